#pragma once
// What a folder holds, to compare before and after: each entry below it as "<path> <size>"
// (-1 for a folder), in name order, links listed but not followed.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

inline QStringList FolderTree(const QString& folder) {
    QStringList tree;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        tree
            << QStringLiteral("%1 %2").arg(entry.fileName()).arg(entry.isDir() ? -1 : entry.size());
        if (entry.isDir() && !entry.isSymLink())
            for (const QString& below : FolderTree(entry.filePath()))
                tree << entry.fileName() + QLatin1Char('/') + below;
    }
    return tree;
}
