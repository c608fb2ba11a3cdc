#include "AppPathU.h"

#include "FileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString withSeparator(const QString& dir) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(dir).absolutePath())) + QDir::separator();
}

QString installedDataDir(const QString& exeDir) {
    return QDir::cleanPath(QDir(exeDir).absoluteFilePath(QStringLiteral("../share/juanxia")));
}
} // namespace

QString ProgramDataPath(const QString& exeDir, const QString& relative) {
    const QString beside = QDir(exeDir).absoluteFilePath(relative);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir(installedDataDir(exeDir)).absoluteFilePath(relative);
    return QFileInfo::exists(installed) ? installed : beside;
}

QString ResolveAppPath(const QStringList& args, const QString& exeDir, const QString& dataDir) {
    const qsizetype i = args.indexOf(QStringLiteral("--app-path"));
    if (i >= 0 && i + 1 < args.size())
        return withSeparator(args.at(i + 1));
    // Installed in the system's layout, the program's folder is no place for a user's
    // libraries, even for a user who may write to it.
    const QString sysFile = ProgramDataPath(exeDir, QStringLiteral("SysFile"));
    const bool installed = QFileInfo(sysFile).absolutePath() == installedDataDir(exeDir);
    if ((!installed && QFileInfo(exeDir).isWritable()) || dataDir.isEmpty() ||
        !QDir().mkpath(dataDir))
        return withSeparator(exeDir);
    const QString templates = QDir(dataDir).filePath(QStringLiteral("SysFile"));
    if (!QFileInfo::exists(templates))
        CopyFolderTree(sysFile, templates);
    return withSeparator(dataDir);
}
