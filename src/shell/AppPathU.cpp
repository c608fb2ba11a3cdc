#include "AppPathU.h"

#include "FileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString withSeparator(const QString& dir) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(dir).absolutePath())) + QDir::separator();
}
} // namespace

QString ResolveAppPath(const QStringList& args, const QString& exeDir, const QString& dataDir) {
    const qsizetype i = args.indexOf(QStringLiteral("--app-path"));
    if (i >= 0 && i + 1 < args.size())
        return withSeparator(args.at(i + 1));
    if (QFileInfo(exeDir).isWritable() || dataDir.isEmpty() || !QDir().mkpath(dataDir))
        return withSeparator(exeDir);
    const QString templates = QDir(dataDir).filePath(QStringLiteral("SysFile"));
    if (!QFileInfo::exists(templates))
        CopyFolderTree(QDir(exeDir).filePath(QStringLiteral("SysFile")), templates);
    return withSeparator(dataDir);
}
