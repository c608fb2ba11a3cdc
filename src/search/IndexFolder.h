#pragma once
// Where a library's index lies, and how the program tells an index folder of its own from
// anybody else's before it writes into one or removes one.
//
// A library's files are "<name>.xxk" and the folder "<name>/" in "信息库文件/", and any name
// may be a library's: no name in that folder is free for the program's own files. The indexes
// lie in a folder of the program's own in the data folder, "搜索索引/", beside "信息库文件/":
// "搜索索引/信息库/<name>" for the library "信息库文件/<name>.xxk" of a data folder, and
// "搜索索引/其他/<digest of its path>" for a library file kept anywhere else (the command line
// reads any), in the data folder the command runs with.
//
// Every index folder holds a marker file, written whole when the folder is made; a folder
// without it is not the program's and is never written into nor removed. Nothing on the way
// is followed through a symbolic link.
//
// Earlier versions kept a library's index in "信息库文件/<name>.index", without a marker. Such
// a folder is taken away once the index at its new place is complete, and only when it holds
// the index library's files and nothing else: the name is also that of the document folder of
// a library "<name>.index".
#include <QString>
#include <QStringList>

// The index of library file xxkPath, the data folder being dataFolder when the library file
// lies in no data folder's "信息库文件/". Empty when the library's name can give no folder
// (empty, "." or "..").
QString IndexPathOf(const QString& dataFolder, const QString& xxkPath);

// Makes the index folder path (and the folders above it that are missing, up to the data
// folder) with its marker. True when path is an index folder of the program's afterwards;
// false, with why, when it cannot be made or is someone else's folder (one that holds
// anything but no marker, or a link).
bool MakeIndexFolder(const QString& path, QString* why = nullptr);
// Whether path is a folder (not a link) that holds the program's index marker.
bool IsIndexFolder(const QString& path);
// Removes the index folder path with everything in it when it is the program's (true), and
// leaves any other folder or file there alone (false). True when nothing is there.
bool RemoveIndexFolder(const QString& path);

// The folders of the index path that are not there (the index folder, and the two of the
// program's above it), deepest first: what a run that writes the index makes.
QStringList AbsentIndexFolders(const QString& path);
// Takes away what a run that failed wrote: the index folder path when it is the program's,
// and the folders of made (AbsentIndexFolders before the run) that are empty. A failed run
// leaves the disk as it found it, and no index or the previous one; the next refresh builds
// it again.
void RemoveFailedIndex(const QString& path, const QStringList& made);

// Where an earlier version kept the index that lies at indexPath now: "信息库文件/<name>.index"
// for "搜索索引/信息库/<name>" in the same data folder; empty for any other index.
QString OldIndexPathOf(const QString& indexPath);
// Removes the folder oldPath an earlier version's index left, when it provably is one: a real
// folder holding the index library's version file and otherwise only files the index library
// writes (plain files, no links, no folders), and no library file "<oldPath>.xxk" beside it
// whose document folder it would be. True when it was removed.
bool RemoveOldIndexFolder(const QString& oldPath);
