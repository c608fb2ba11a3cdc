/*
 * Answers the questions of SystemFacts.h by trying each thing: a native symbolic link on Windows,
 * two comparisons under a Chinese collator, and one probe file sent to the trash, whose answer is
 * kept for the rest of the run.
 */
#include "SystemFacts.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

bool MakeSymLink(const QString& target, const QString& link) {
#ifdef Q_OS_WIN
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (QFileInfo(target).isDir())
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    const QString name = QDir::toNativeSeparators(link);
    const QString to = QDir::toNativeSeparators(target);
    if (!CreateSymbolicLinkW(reinterpret_cast<LPCWSTR>(name.utf16()),
                             reinterpret_cast<LPCWSTR>(to.utf16()), flags))
        return false;
    return QFileInfo(link).isSymbolicLink();
#else
    return QFile::link(target, link);
#endif
}

bool CollatesByPinyin() {
    const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // In each pair pinyin puts the first character first while code-point order puts it second, so
    // a collation by code point fails both comparisons.
    return collator.compare(QStringLiteral("阿"), QStringLiteral("不")) < 0 &&
           collator.compare(QStringLiteral("张"), QStringLiteral("中")) < 0;
}

bool TrashTakesFiles() {
    static const bool takes = [] {
        QTemporaryDir dir;
        const QString probe = dir.filePath(QStringLiteral("trash-probe.txt"));
        QFile file(probe);
        if (!file.open(QIODevice::WriteOnly) || file.write("probe") != 5)
            return false;
        file.close();
        QString inTrash;
        if (!QFile::moveToTrash(probe, &inTrash) || inTrash.isEmpty())
            return false;
        // Existence is checked before the cleanup. The cleanup removes the trashed file and,
        // outside Windows, its .trashinfo record in the info folder beside the trash's files
        // folder.
        const bool kept = QFileInfo::exists(inTrash);
        QFile::remove(inTrash);
#ifndef Q_OS_WIN // and what the trash knows of it
        const QFileInfo trashed(inTrash);
        QFile::remove(trashed.dir().filePath(QStringLiteral("../info/") + trashed.fileName() +
                                             QStringLiteral(".trashinfo")));
#endif
        return kept;
    }();
    return takes;
}
