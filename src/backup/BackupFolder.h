#pragma once
// What the backup engine touches in a backup folder: folders and files it made, never anything
// through a symbolic link (or a junction on Windows). A backup folder may be shared (a folder
// on a network disk, a folder every user may write to), so whatever is in it may have been put
// there by someone else: a link named like a backup would otherwise have the engine list,
// fill, rename or read a folder elsewhere, or write over files outside the backup folder.
// Where the system allows it, each check is made on the opened handle itself, not by a look
// before the opening.
#include <QString>

class QFile;

namespace backup {

// Whether folder is a folder itself, not a link to one, and so is every folder of below (a
// relative path, each of its folders looked up in the one before it).
bool isRealFolder(const QString& folder, const QString& below = QString());

// Opens path for reading when it is a plain file itself: not a link, a pipe or a device.
bool openPlainFile(const QString& path, QFile& file);

// The size of the plain file at path, not looked up through a link; -1 when it is none.
qint64 plainFileSize(const QString& path);

// Makes folder, which must not be there: never a folder reached through a link of that name.
bool makeNewFolder(const QString& folder);

// Why folder cannot be the second backup folder of the settings, in one line; empty when it
// can. It must be a whole path (a relative one would be taken from wherever the program was
// started), and one the settings file keeps as it is.
QString secondFolderProblem(const QString& folder);

} // namespace backup
