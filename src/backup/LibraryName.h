#pragma once
// A library's name is used as a file name and a folder name below the library folder, so a
// name from any source (typed, taken from a file name, read from a ledger file) is checked
// before it reaches a path.
#include <QString>

// True when name stays one plain entry of the library folder on every platform: not blank,
// not made of dots only, without the eight characters a file name cannot hold, without
// control characters and not a device name.
bool IsLegalLibraryName(const QString& name);

// "信息库名为非法值!"
QString IllegalLibraryNameText();
