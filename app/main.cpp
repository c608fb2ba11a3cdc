// Program entry: registers the record classes, works out AppPath and runs the main frame.
#include "AppInstance.h"
#include "AppPathU.h"
#include "AppState.h"
#include "DataStruc.h"
#include "Language.h"
#include "MainU.h"
#include "SessionEnd.h"
#include "Settings.h"
#include "WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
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
    const QString language =
        ChosenLanguage(ReadSettings(settingsFile()).Language, QLocale::system());
    const auto translators =
        InstallLanguage(language, ProgramDataPath(exeDir, QStringLiteral("translations")));
    WidgetPrompter prompts;
    setPrompter(&prompts);

    // One copy per program folder: a later start hands its library files (the desktop's
    // "open with") to the running copy, which comes to the front, and ends.
    const QStringList files = TAppInstance::fileArguments(QCoreApplication::arguments());
    TAppInstance instance(app().AppPath);
    switch (instance.start(files)) {
    case TAppInstance::Start::First:
        break;
    case TAppInstance::Start::HandedOver:
        setPrompter(nullptr);
        return 0;
    case TAppInstance::Start::Unreachable:
        showMessage(QCoreApplication::translate(
                        "main", "卷匣已经在这个文件夹上运行，但没有响应。请关闭它后再启动。"),
                    QCoreApplication::translate("main", "Orra 提示"), MsgIcon::Warning);
        setPrompter(nullptr);
        return 1;
    }

    int rc = 0;
    {
        // The frame loads the ledger; its first activation asks for the logon password and
        // opens the ledger window. Closing it writes the ledger and ends the run.
        TMainFrm frame;
        prompts.setParentWidget(&frame);
        // Queued: a request arrives while the copy may be inside a dialog of its own.
        QObject::connect(&instance, &TAppInstance::activateRequested, &frame,
                         &TMainFrm::BringToFront, Qt::QueuedConnection);
        QObject::connect(&instance, &TAppInstance::openRequested, &frame,
                         &TMainFrm::OpenLibraryFile, Qt::QueuedConnection);
        InstallSessionEndHandlers(&frame);
        // Files named at start open before the first activation, which then leaves the
        // ledger closed.
        for (const QString& file : files)
            frame.OpenLibraryFile(file);
        frame.ShowAsBefore();
        // Ask for the focus: the first activation opens the ledger, and some window managers
        // (or none at all) would otherwise leave a new window inactive.
        frame.raise();
        frame.activateWindow();
        rc = QApplication::exec();
    }
    setPrompter(nullptr);
    return rc;
}
