// The main frame's update check, manual, links to the maker and About box.
#include "MainU.h"

#include "AboutU.h"
#include "AppState.h"
#include "Language.h"
#include "MakerLinks.h"
#include "ManualU.h"
#include "ProfileFile.h"
#include "ProgramFiles.h"
#include "Prompter.h"
#include "U_TDownFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QUrl>

namespace {
// Read when used, so that it speaks the language chosen at start.
QString kCaption() {
    return QCoreApplication::translate("TMainFrm", "Orra 提示");
}
// Read when used, so that it speaks the language chosen at start.
QString kError() {
    return QCoreApplication::translate("TMainFrm", "错误");
}

QString serverFile(QString server, const QString& name) {
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server + QStringLiteral("/DoZizi/JuanXia/") + name;
}
} // namespace

void TMainFrm::ToolButton21Click() {
    if (!DownFile)
        return;
    const QString server = CurrentUpdateSettings().Server;
    const QString verFile = app().AppPath + QStringLiteral("Ver.txt");
    QString failure;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // A failed download keeps the file of an earlier check, which then decides.
        if (!DownFile->Download(serverFile(server, QStringLiteral("Ver.txt")), verFile))
            failure = DownFile->errorString();
    }
    if (!QFileInfo(verFile).isFile()) {
        showMessage(tr("无法取得最新版本的信息，请稍后再试。\n%1").arg(failure), kCaption(),
                    MsgIcon::Warning);
        return;
    }
    const QString newest =
        ReadProfileFile(verFile, QStringLiteral("SoftAtt"), QStringLiteral("Ver"), tr("未知版本!"));
    if (newest == ProgramVersion()) {
        showMessage(tr("已经是最新版本了!!!"), kCaption());
        return;
    }
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        DownFile->Download(serverFile(server, QStringLiteral("Update.txt")),
                           app().AppPath + QStringLiteral("Update.txt"));
    }
    // The updater is a program installed with this one; nothing downloaded is ever run.
    const QString updater = UpdaterPath();
    if (!QFileInfo(updater).isFile()) {
        showMessage(tr("暂时没有升级文件！"), kCaption());
        return;
    }
    if (!QFileInfo(updater).isExecutable()) {
        showMessage(tr("升级程序启动失败！"), kCaption(), MsgIcon::Warning);
        return;
    }
    // The program closes first, saving the open library and the ledger as every way out
    // does, and the updater starts once it has (FormClose). A close that is refused (a
    // library that could not be saved) starts nothing: the program stays as it was.
    updaterOnClose_ = updater;
    close();
    updaterOnClose_.clear();
}

void TMainFrm::N_HelpClick() {
    QString manual;
#ifdef Q_OS_WIN
    manual = ProgramDataFile(QStringLiteral("help.chm"));
#endif
    if (manual.isEmpty())
        manual = ProgramDataFile(ManualFileName());
    if (manual.isEmpty()) // the Chinese manual is better than none
        manual = ProgramDataFile(QStringLiteral("help.html"));
    if (manual.isEmpty()) {
        showMessage(
            QCoreApplication::translate("TMainFrm", "找不到帮助文档 help.html，请重新安装本软件。"),
            kCaption(), MsgIcon::Warning);
        return;
    }
    if (prompter().openUrl(QUrl::fromLocalFile(manual)))
        return;
    // No program of the desktop opens it: the manual is plain HTML, show it ourselves.
    if (!ManualFrm)
        ManualFrm = new TManualFrm(this);
    if (!manual.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
        !ManualFrm->ShowManual(manual))
        showMessage(tr("帮助文档打开失败！"), kError(), MsgIcon::Warning);
}

void TMainFrm::mm_OnLineClick() {
    OpenHomePage(CurrentUpdateSettings().HomePage, tr("Internet Explorer调用失败！"), kError());
}

void TMainFrm::mm_mailMeClick() {
    OpenMailTo(CurrentUpdateSettings().Mail, tr("OutLook 调用失败"), kCaption());
}

void TMainFrm::mm_AboutClick() {
    TAboutFrm frm(this);
    prompter().execDialog(frm);
}

void TMainFrm::ToolButton18Click() {
    mm_AboutClick();
}
