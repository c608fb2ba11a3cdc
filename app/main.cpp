// Program entry: registers the record classes, works out AppPath and shows the main frame.
#include "AppState.h"
#include "DataStruc.h"
#include "WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

namespace {
// The executable's folder, unless the command line names another with --app-path DIR.
QString appPathFrom(const QStringList& args) {
    QString path = QCoreApplication::applicationDirPath();
    const qsizetype i = args.indexOf(QStringLiteral("--app-path"));
    if (i >= 0 && i + 1 < args.size())
        path = QDir(args.at(i + 1)).absolutePath();
    return QDir::toNativeSeparators(QDir::cleanPath(path)) + QDir::separator();
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    RegisterDataClasses();
    app().AppPath = appPathFrom(QCoreApplication::arguments());
    WidgetPrompter prompts;
    setPrompter(&prompts);

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("卷匣 VV4.2"));
    prompts.setParentWidget(&frame);
    frame.showMaximized();
    const int rc = QApplication::exec();
    setPrompter(nullptr);
    return rc;
}
