// The main frame's activation (logon, then the ledger) and its closing.
#include "MainU.h"

#include "AppEnd.h"
#include "AppState.h"
#include "LibraryWindowOps.h"
#include "LogonPassword.h"
#include "LogonU.h"
#include "Prompter.h"
#include "ShellFiles.h"
#include "TxtTreeU.h"
#include "U_TDownFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QStatusTipEvent>
#include <QTimer>

namespace {
// Read when used, so that it speaks the language chosen at start.
QString kCaption() {
    return QCoreApplication::translate("TMainFrm", "Orra 提示");
}
} // namespace

void TMainFrm::FormActivate() {
    // A modal window of the activation itself may hand the activation back to the frame.
    if (inActivation_)
        return;
    inActivation_ = true;
    const auto done = qScopeGuard([this] { inActivation_ = false; });
    AppState& s = app();
    for (;;) {
        MainHint(QString());
        if (s.LogonState == 1) {
            if (s.TxtFrm) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(s.TxtFrm->parentWidget()))
                    MdiArea->setActiveSubWindow(sub);
                s.TxtFrm->raise();
            }
            return;
        }
        if (s.LogonState != 0 || !s.GcAttOb)
            return;
        if (s.GcAttOb->PassWord.isEmpty()) {
            OpentbtClick(); // LogonState stays 0: the ledger comes back until a library opens
            return;
        }
        QString typed;
        {
            TLogonFrm logon(this);
            if (prompter().execDialog(logon) != QDialog::Accepted)
                return;
            typed = logon.edtPwd->text();
        }
        if (!s.GcAttOb)
            return;
        if (CheckLogonPassword(s.GcAttOb->PassWord, typed)) {
            // A password from an older ledger, kept as typed or in an older digest, is stored
            // as a current digest from now on (unless no memory could be had for one).
            if (NeedsRehash(s.GcAttOb->PassWord))
                if (QByteArray renewed = HashLogonPassword(typed); !renewed.isEmpty())
                    s.GcAttOb->PassWord = std::move(renewed);
            s.LogonState = 1;
            OpentbtClick();
            return;
        }
        if (s.GcAttOb->Count <= 2) {
            showMessage(QCoreApplication::translate("TMainFrm", "您输入的密码错误！请重新输入"),
                        kCaption(), MsgIcon::None, MbOk);
            ++s.GcAttOb->Count;
            s.LogonState = 0;
            continue; // a fresh logon window
        }
        showMessage(QCoreApplication::translate("TMainFrm",
                                                "您输入的密码已经连续三次错误！软件将强制退出！"),
                    kCaption(), MsgIcon::None, MbOk);
        EndApplication(); // the ledger is not written on this path
        return;
    }
}

bool TMainFrm::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!activatedOnce_) {
            activatedOnce_ = true;
            QTimer::singleShot(0, this, &TMainFrm::FormActivate);
        } else {
            QTimer::singleShot(0, this, &TMainFrm::activateAgainIfReturned);
        }
        break;
    case QEvent::StatusTip:
        MainHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    default:
        break;
    }
    return QMainWindow::event(event);
}

// The frame is activated again both when the user comes back from another program and when
// one of the program's own dialogs closes; only the first runs the activation step, or
// leaving the ledger would open it again at once.
void TMainFrm::onApplicationStateChanged(Qt::ApplicationState state) {
    appActive_ = state == Qt::ApplicationActive;
    if (!appActive_) {
        if (activatedOnce_)
            leftApplication_ = true;
        return;
    }
    QTimer::singleShot(0, this, &TMainFrm::activateAgainIfReturned);
}

void TMainFrm::activateAgainIfReturned() {
    if (!leftApplication_ || !appActive_)
        return;
    leftApplication_ = false;
    // Back into a modal window of the program: that window carries on, nothing starts anew.
    if (QApplication::activeModalWidget() || inActivation_ || closed_)
        return;
    FormActivate();
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    // The update check is waiting for the server inside a handler of this frame; closing now
    // would release what it works with. It ends by itself within its time limit.
    if (DownFile && DownFile->isBusy()) {
        event->ignore();
        return;
    }
    if (!closed_ && !FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TMainFrm::FormClose() {
    // A library that could not be saved keeps the program open; its window has said so.
    if (!CloseLibraryWindow())
        return false;
    // Nor does a ledger that could not be written: its changes live only in memory.
    if (app().GcList && !SaveLedgerFile())
        return false;
    closed_ = true;
    if (shownAsBefore_) {
        RememberGeometry();
        shownAsBefore_ = false;
    }
    ReleaseAll();
    // The updater takes over from a program that has ended the normal way, all saved.
    if (!updaterOnClose_.isEmpty() && !prompter().startDetached(updaterOnClose_, {}, app().AppPath))
        showMessage(tr("升级程序启动失败！"), kCaption(), MsgIcon::Warning);
    EndApplication();
    return true;
}
