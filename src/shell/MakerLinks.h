#pragma once
// Opening the maker's home page and a new mail to the maker through the desktop.
#include <QString>
#include <QUrl>

// The page as a web address; invalid unless it is an http or https address.
QUrl HomePageUrl(const QString& address);
// A "mailto:" address for a new mail to address; invalid unless address looks like one
// (something, '@', something, no blanks). Characters such as '?' stay part of the address.
QUrl MailToUrl(const QString& address);

// Hands the address to the desktop; false when it is not valid or the desktop fails.
bool OpenHomePage(const QString& address);
bool OpenMailTo(const QString& address);
