#include "AppPathU.h"

#include "FileUtils.h"

#include <QDir>
#include <QFileInfo>
#ifdef Q_OS_WIN
#include <QTemporaryFile>
#endif

namespace {
QString withSeparator(const QString& dir) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(dir).absolutePath())) + QDir::separator();
}

// Whether files can be made in the folder. Windows keeps that in the folder's access list,
// which QFileInfo does not read (it reports Program Files as writable to every user): a file
// is made there and taken away again.
bool canWriteIn(const QString& dir) {
#ifdef Q_OS_WIN
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".juanxia-probe-XXXXXX")));
    return probe.open();
#else
    return QFileInfo(dir).isWritable();
#endif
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
    if ((!installed && canWriteIn(exeDir)) || dataDir.isEmpty() || !QDir().mkpath(dataDir))
        return withSeparator(exeDir);
    const QString templates = QDir(dataDir).filePath(QStringLiteral("SysFile"));
    if (!QFileInfo::exists(templates))
        CopyFolderTree(sysFile, templates);
    return withSeparator(dataDir);
}
