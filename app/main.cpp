// Program entry: registers the record classes, works out AppPath and runs the main frame.
#include "AppState.h"
#include "DataStruc.h"
#include "MainU.h"
#include "WidgetPrompter.h"

#include <QApplication>
#include <QDir>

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

    int rc = 0;
    {
        // The frame loads the ledger; its first activation asks for the logon password and
        // opens the ledger window. Closing it writes the ledger and ends the run.
        TMainFrm frame;
        prompts.setParentWidget(&frame);
        frame.showMaximized();
        rc = QApplication::exec();
    }
    setPrompter(nullptr);
    return rc;
}
