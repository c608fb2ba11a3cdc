// The main frame's side of a later start of the program: coming to the front, and opening
// a library file handed over (the desktop's "open with").
#include "MainU.h"

#include "AppState.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "LibraryWindowOps.h"
#include "Prompter.h"
#include "ShellFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString caption() {
    return QCoreApplication::translate("TMainFrm", "Orra 提示");
}
} // namespace

void TMainFrm::OpenLibraryFile(const QString& path) {
    AppState& s = app();
    if (!s.GcList || !s.GcAttOb)
        return;
    // Behind the logon password the libraries stay closed until the user has logged on.
    if (!s.GcAttOb->PassWord.isEmpty() && s.LogonState != 1) {
        showMessage(tr("请先输入登陆密码，再打开信息库。"), caption(), MsgIcon::Information);
        return;
    }
    const QFileInfo file(path);
    const QString name = file.completeBaseName();
    const bool here = file.suffix() == QLatin1String("xxk") && file.isFile() &&
                      SameFile(file.absolutePath(), libraryFolder());
    int row = 0;
    for (int i = 0; here && i < s.GcList->Count() && row == 0; ++i)
        if (const TGcOb* entry = s.GcList->GetObject(i); entry && fromGbk(entry->Mc) == name)
            row = i + 1;
    if (row == 0) {
        showMessage(
            tr("只能打开本程序信息库台帐中列出的信息库：\n%1").arg(QDir::toNativeSeparators(path)),
            caption(), MsgIcon::Warning);
        return;
    }
    // The ledger window is up: the library opens from it, as if the user had chosen it there,
    // and the ledger command that showed it then opens the library window.
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* shown = qobject_cast<TGcTzFrm*>(modal)) {
        shown->SelectRow(row);
        shown->fcOutlookBar1OutlookList1Items0Click();
        return;
    }
    if (modal) {
        showMessage(
            tr("请先关闭正在打开的窗口，再打开信息库：\n%1").arg(QDir::toNativeSeparators(path)),
            caption(), MsgIcon::Information);
        return;
    }
    // Otherwise the ledger's own open command runs on a ledger window that is never shown.
    int result = QDialog::Rejected;
    {
        TGcTzFrm frm(this);
        frm.SelectRow(row);
        frm.fcOutlookBar1OutlookList1Items0Click();
        result = frm.result();
    }
    if (result != QDialog::Accepted || !s.CurGcOb)
        return;
    CloseLibraryWindow(); // the ledger has already saved and closed the previous one
    ShowLibraryWindow();
}

void TMainFrm::BringToFront() {
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
    // A dialog of the program stays in front of the frame.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}
