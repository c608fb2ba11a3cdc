#pragma once
// juanxia-cli's search commands:
//   juanxia-cli search LIBRARY.xxk QUERY [--json] [--limit N]
//   juanxia-cli index LIBRARY.xxk
#include <QStringList>

#include <functional>

class TCodeList;

// Loads a library file, or says in why what stops it.
using LibraryLoader = std::function<bool(TCodeList& library, const QString& file, QString& why)>;

bool IsSearchCommand(const QStringList& args);
// Runs search or index; returns the exit status. dataFolder: the program's data folder, where
// the indexes lie (IndexPathOf).
int RunSearchCommand(QStringList args, const QString& dataFolder, const LibraryLoader& load);
