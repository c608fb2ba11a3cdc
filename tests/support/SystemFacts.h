#pragma once
// What the system the tests run on can do, for tests whose subject it decides: symbolic
// links, a Chinese order by pinyin, a trash that keeps what it is given. Each answers for
// Linux, Windows and Wine alike.
#include <QString>

// Makes a symbolic link at link to target; false where the system makes none. On Windows
// QFile::link makes a shortcut, an ordinary file under any name but ".lnk", and Wine makes
// no symbolic links at all (it says it did): there this asks for a real one and checks it.
bool MakeSymLink(const QString& target, const QString& link);

// Whether the system's collation orders Chinese by pinyin ("阿" before "不"), as Linux's
// and Windows' do; Wine's orders it by code point.
bool CollatesByPinyin();

// Whether QFile::moveToTrash keeps what it is given where it says it put it: so on Linux
// with a trash folder, on Windows with a Recycle Bin; Wine's deletes the file.
bool TrashTakesFiles();
