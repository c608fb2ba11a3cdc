#pragma once
// The program's version and where it reaches its maker: the update server, the home page and
// the e-mail address, kept in section [Update] of the settings file.
#include <QString>

// The version text the update check compares with the server's, and the About box shows.
inline QString ProgramVersion() {
    return QStringLiteral("V4.2");
}
inline QString ProgramBuild() {
    return QStringLiteral("Bulid 2005.04");
}

struct UpdateSettings {
    QString Server;   // "https://host[:port]", without the path of the version files
    QString HomePage; // the maker's home page
    QString Mail;     // the maker's e-mail address
};

// The values used for a key that is missing or empty.
UpdateSettings DefaultUpdateSettings();

// Section [Update] of the settings file at path (keys Server, HomePage, Mail); a missing file,
// key or empty value gives the default.
UpdateSettings ReadUpdateSettings(const QString& path);

// Section [Update] of the program's own settings file below AppPath.
UpdateSettings CurrentUpdateSettings();
