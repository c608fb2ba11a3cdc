#pragma once
// Opening the maker's home page and a new mail to the maker through the desktop.
#include <QString>
#include <QUrl>

// The page as a web address; invalid unless it is an http or https address.
QUrl HomePageUrl(const QString& address);
// A "mailto:" address for a new mail to address; invalid unless address looks like one
// (something, '@', something, no blanks). Characters such as '?' stay part of the address.
QUrl MailToUrl(const QString& address);

// Hands the address to the desktop. When it is not valid or the desktop cannot open it,
// shows failed (the command's own message, under caption) followed by the address and why,
// so that the user can go there by hand; returns false then.
bool OpenHomePage(const QString& address, const QString& failed, const QString& caption);
bool OpenMailTo(const QString& address, const QString& failed, const QString& caption);
