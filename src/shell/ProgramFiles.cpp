#include "ProgramFiles.h"

#include "AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolder() {
    const QString dir =
        app().ExeDir.isEmpty() ? QCoreApplication::applicationDirPath() : app().ExeDir;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(dir).absolutePath())) + QDir::separator();
}

QString ProgramDataFile(const QString& name) {
    const QDir exe(ProgramFolder());
    for (const QString& candidate :
         {exe.filePath(name), exe.filePath(QStringLiteral("../share/juanxia/") + name)}) {
        if (QFileInfo(candidate).isFile())
            return QDir::toNativeSeparators(QDir::cleanPath(candidate));
    }
    return {};
}

QString UpdaterPath() {
#ifdef Q_OS_WIN
    return ProgramFolder() + QStringLiteral("Update.exe");
#else
    return ProgramFolder() + QStringLiteral("Update");
#endif
}
