#pragma once
// The order a file manager shows a folder in: folders first, then each part by name as the
// user's language sorts names (Chinese by the pinyin of each character), numbers within names
// by their value ("第2章" before "第10章"), letter case aside. Imports take files in this
// order, so that documents come into the library as the user saw them.
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

// The language names are sorted by: the system's until set. The program sets its interface's
// language when that is Chinese, whatever the system's.
void SetFileOrderLocale(const QLocale& locale);
QLocale FileOrderLocale();

// Sorts names in that order, the part before the extension first ("纪要.doc" before
// "纪要 (2).doc"); names equal to it (differing only in case) by their characters.
void SortFileNames(QStringList& names);
// Sorts entries: folders (and links to folders) first, each part by name.
void SortFileEntries(QFileInfoList& entries);
