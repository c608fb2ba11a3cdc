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
#include <QString>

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
