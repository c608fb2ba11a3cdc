#pragma once
// Accelerator letters for the items of the menus below the menu bar, so that every item can
// be chosen from the keyboard with one letter once its menu is open.
class QMenu;

// Before menu shows, gives each of its items that has no accelerator letter one that no
// other item of the menu has: a Latin letter of an English caption is marked where it
// stands ("New &folder"), a Chinese caption gets the letter in parentheses after it, as
// Chinese programs write it ("复制(&C)"). Captions set anew (the undo item's) get theirs
// again at the next showing. Submenus are given theirs as they show. Installing twice does
// nothing more.
void GiveMenuLetters(QMenu* menu);
