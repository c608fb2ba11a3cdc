/*
 * Builds the paths of files shipped with the program from a single folder string.
 */
#include "ProgramFiles.h"

#include "AppPathU.h"
#include "AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolder() {
    const QString dir =
        app().ExeDir.isEmpty() ? QCoreApplication::applicationDirPath() : app().ExeDir;
    // cleanPath and absolutePath normalise a relative or dotted ExeDir. The trailing separator
    // lets callers append a bare file name.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(dir).absolutePath())) + QDir::separator();
}

QString UpdaterPath() {
#ifdef Q_OS_WIN
    return ProgramFolder() + QStringLiteral("Update.exe");
#else
    return ProgramFolder() + QStringLiteral("Update");
#endif
}
