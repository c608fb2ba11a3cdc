/*
 * Keeps the one AppState, made on the first call to app(), and builds the library and settings
 * paths from its AppPath, which they expect to end in a separator.
 */
#include "AppState.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

AppState& app() {
    static AppState state;
    return state;
}

QString libraryFolder() {
    return app().AppPath + QStringLiteral("信息库文件") + QDir::separator();
}
QString ledgerFile() {
    return libraryFolder() + QStringLiteral("XxkList.orr");
}
QString libraryFile(const QString& name) {
    return libraryFolder() + name + QStringLiteral(".xxk");
}
QString libraryDocFolder(const QString& name) {
    return libraryFolder() + name + QDir::separator();
}
QString settingsFile() {
    return SettingsFileIn(app().AppPath);
}

QString ProgramDataFile(const QString& rel) {
    const QString exe =
        app().ExeDir.isEmpty() ? QCoreApplication::applicationDirPath() : app().ExeDir;
    // The folder beside the executable is tried before the installed layout, so a copy there wins;
    // only regular files count, so a folder of that name is passed over.
    for (const QString& dir : {exe, exe + QStringLiteral("/../share/juanxia")}) {
        const QString path = QDir::cleanPath(QDir(dir).absoluteFilePath(rel));
        if (QFileInfo(path).isFile())
            return QDir::toNativeSeparators(path);
    }
    return {};
}
