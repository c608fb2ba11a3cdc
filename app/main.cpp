// Program entry: registers the record classes, works out AppPath and runs the main frame.
#include "AppPathU.h"
#include "AppState.h"
#include "DataStruc.h"
#include "Language.h"
#include "MainU.h"
#include "WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    RegisterDataClasses();
    const QString exeDir = QCoreApplication::applicationDirPath();
    app().AppPath =
        ResolveAppPath(QCoreApplication::arguments(), exeDir,
                       QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The interface's language, Qt's own dialogs and buttons included: the setting, else the
    // system's language.
    const QString language = ChosenLanguage(QSettings(settingsFile(), QSettings::IniFormat)
                                                .value(QStringLiteral("Config/Language"))
                                                .toString(),
                                            QLocale::system());
    const auto translators =
        InstallLanguage(language, ProgramDataPath(exeDir, QStringLiteral("translations")));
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
