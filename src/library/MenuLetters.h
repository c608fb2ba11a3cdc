#pragma once
// Accelerator letters for the items of the menus below the menu bar, so that every item can
// be chosen from the keyboard with one letter, and a screen reader reads each item's letter
// even in a menu never opened.
class QMenu;
class QString;

// Gives each item of menu that has no accelerator letter one that no other item of the menu
// has: a Latin letter of an English caption is marked where it stands ("New &folder"), a
// Chinese caption gets the letter in parentheses after it, as Chinese programs write it
// ("复制(&C)"). The letters are given at once; an item added later gets its letter once the
// code adding it is done (at the next turn of the event loop, as it may be named after it
// is added), a caption set anew (the undo item's) as it is set; submenus get theirs
// likewise. Installing twice does nothing more.
void GiveMenuLetters(QMenu* menu);

// A menu item's text without its accelerator mark ("复制(&C)" -> "复制", "&New folder" ->
// "New folder"); a "&&" (an ampersand of the caption itself) stays as it is.
QString MenuCaption(const QString& text);
