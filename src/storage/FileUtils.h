#pragma once
// Small routines on names and folders shared by the ledger, the library window and backups.
#include <QByteArray>
#include <QString>

#include <functional>

#include <filesystem>

// The eight characters a file name cannot hold, in the order they are searched.
inline constexpr char kIllegalNameChars[] = "\\/:*?<>|";
// The message shown when a name holds one of them.
QString illegalCharMessage();

// True when any of the eight characters occurs among the GBK bytes of text (so the second
// byte of a double-byte character counts as well).
bool ContainsIllegalChar(const QByteArray& gbkText);
bool ContainsIllegalChar(const QString& text);

// path as the standard library's file calls take it: the file system's bytes on Linux, the
// wide name on Windows.
std::filesystem::path FsPath(const QString& path);

// True when anything is at path: a file, a folder, or a symbolic link, followed or not (one
// look at the folder entry, where QFileInfo takes two for a link to nothing).
bool FileOrLinkExists(const QString& path);

// True when the names from and to differ in letter case alone and name one file: a file
// system that ignores case finds a file under either. A rename from one to the other then
// only changes how the name is written.
bool SameFileInOtherCase(const QString& from, const QString& to);

// Gives the file at existing a second name: a hard link, or a whole copy where the file
// system has none. Never replaces anything at secondName; false when it could not be made.
bool SecondName(const QString& existing, const QString& secondName);

// Makes the folders of relative (folder names joined by "/") below root, one at a time, each a
// real folder: a symbolic link in the way (to a folder or to anything else) is never followed,
// so that what is written below cannot land outside root. root itself is taken as given (the
// user chose it) and made when missing. Ready when every folder is there; otherwise blocked
// receives the path that stopped it (the link, or what could not be made).
enum class FoldersMade { Ready, Link, Failed };
FoldersMade MakeRealFolders(const QString& root, const QString& relative, QString* blocked);

// Deletes a folder with everything in it. True when the folder no longer exists afterwards;
// a file that cannot be deleted stays with the folders above it. Symbolic links are removed,
// never followed.
bool DeleteFolderTree(const QString& path);

// Copies a folder's content into dest (created with its parents when missing), replacing
// files of the same name. False only when the source cannot be listed. Symbolic links are
// not followed, so nothing outside the source folder is copied. Entries of source itself
// (not of its subfolders) whose names leaveOut takes are not copied.
bool CopyFolderTree(const QString& source, const QString& dest,
                    const std::function<bool(const QString&)>& leaveOut = {});
