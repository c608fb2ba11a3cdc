#include "AppState.h"

#include <QDir>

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
    return app().AppPath + QStringLiteral("Vell.ini");
}
