// Program entry: registers the record classes, works out AppPath and runs the main frame.
#include "AppPathU.h"
#include "AppState.h"
#include "DataStruc.h"
#include "MainU.h"
#include "WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Qt's own dialogs and buttons speak the program's language.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    RegisterDataClasses();
    app().AppPath =
        ResolveAppPath(QCoreApplication::arguments(), QCoreApplication::applicationDirPath(),
                       QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    WidgetPrompter prompts;
    setPrompter(&prompts);

    int rc = 0;
    {
        // The frame loads the ledger; its first activation asks for the logon password and
        // opens the ledger window. Closing it writes the ledger and ends the run.
        TMainFrm frame;
        prompts.setParentWidget(&frame);
        frame.showMaximized();
        // Ask for the focus: the first activation opens the ledger, and some window managers
        // (or none at all) would otherwise leave a new window inactive.
        frame.raise();
        frame.activateWindow();
        rc = QApplication::exec();
    }
    setPrompter(nullptr);
    return rc;
}
