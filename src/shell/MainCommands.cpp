// The main frame's commands: the ledger, a new library, saving, leaving, the settings and
// the commands it forwards to the library window.
#include "MainU.h"

#include "AppState.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "LibraryFiles.h"
#include "LibraryLock.h"
#include "LibraryWindowOps.h"
#include "MenuLetters.h"
#include "ModiPwdU.h"
#include "NewGcU.h"
#include "OperateSetU.h"
#include "Prompter.h"
#include "ShellFiles.h"
#include "StoredFile.h"
#include "TxtTreeU.h"
#include "U_TDownFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

namespace {
// Read when used, so that it speaks the language chosen at start.
QString kCaption() {
    return QCoreApplication::translate("TMainFrm", "Orra 提示");
}
} // namespace

void TMainFrm::OpentbtClick() {
    if (!app().GcList)
        return;
    int result = QDialog::Rejected;
    {
        TGcTzFrm frm(this);
        result = prompter().execDialog(frm);
    }
    if (result != QDialog::Accepted || !app().CurGcOb)
        return;
    CloseLibraryWindow(); // the ledger has already saved and closed the previous one
    ShowLibraryWindow();
}

void TMainFrm::NewtbtClick() {
    app().LogonState = 3;
    if (!app().GcList)
        return;
    {
        TNewGcFrm frm(this);
        if (prompter().execDialog(frm) != QDialog::Accepted)
            return;
    }
    // The new library is listed either way; it opens once the previous one is saved.
    if (!CloseLibraryWindow())
        return;
    app().CurCodeList = std::make_unique<TCodeList>();
    app().CurGcOb = app().GcList->GetObject(0); // the dialog put the new library on top
    if (!app().CurGcOb)
        return;
    if (!LockLibrary(
            fromGbk(app().CurGcOb->Mc),
            QCoreApplication::translate("TMainFrm", "打开", "what a library in use cannot be"))) {
        app().CurCodeList.reset();
        app().CurGcOb = nullptr;
        return;
    }
    const LoadResult loaded =
        LoadFromFile(*app().CurCodeList, libraryFile(fromGbk(app().CurGcOb->Mc)), true);
    if (loaded.status == LoadStatus::Refused) {
        // Nothing is opened, so nothing can later be saved over the file.
        app().CurCodeList.reset();
        return;
    }
    if (!loaded) {
        showMessage(QCoreApplication::translate("TMainFrm", "新建的信息库件出错！"), kCaption(),
                    MsgIcon::Error);
        app().CurCodeList.reset();
    }
    ShowLibraryWindow();
}

void TMainFrm::ShowLibraryWindow() {
    auto* frm = new TTxtFrm; // registers itself as app().TxtFrm
    QMdiSubWindow* sub = MdiArea->addSubWindow(frm);
    // The sub-window's own menu claims Ctrl+W and Ctrl+F4 for closing; Ctrl+W is the frame's
    // "导入文档(新增)", which an ambiguous shortcut would silence.
    if (QMenu* menu = sub->systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    sub->showMaximized();
    frm->MTV->setFocus(); // the keyboard works on the library at once
    FollowUndoItems();
}

void TMainFrm::FollowUndoItems() {
    TTxtFrm* frm = app().TxtFrm;
    for (const char* item : {"N_Undo", "N_Redo"}) {
        QAction* from = frm ? frm->findChild<QAction*>(QLatin1String(item)) : nullptr;
        const bool undo = qstrcmp(item, "N_Undo") == 0;
        QAction* menu =
            findChild<QAction*>(undo ? QStringLiteral("mm_Undo") : QStringLiteral("mm_Redo"));
        QAction* tool = ToolBar ? ToolBar->findChild<QAction*>(undo ? QStringLiteral("tbUndo")
                                                                    : QStringLiteral("tbRedo"))
                                : nullptr;
        const QString plain = undo ? QCoreApplication::translate("TMainFrm", "撤销")
                                   : QCoreApplication::translate("TMainFrm", "重做");
        auto follow = [from = QPointer<QAction>(from), menu, tool, plain] {
            const bool on = from && from->isEnabled();
            // Without the key the window's item shows after a tab (these carry it themselves)
            // and without its letter (the frame's menu gives its own).
            const QString text = from ? MenuCaption(from->text().section(u'\t', 0, 0)) : plain;
            for (QAction* a : {menu, tool}) {
                if (!a)
                    continue;
                a->setEnabled(on);
                a->setText(text);
                if (a == tool) {
                    // A tool tip shows "&&" as it is.
                    QString tip = text;
                    tip.replace(QLatin1String("&&"), QLatin1String("&"));
                    a->setToolTip(tip);
                    a->setStatusTip(tip);
                }
            }
        };
        follow();
        if (!from)
            continue;
        connect(from, &QAction::changed, this, follow);
        connect(from, &QObject::destroyed, this, [menu, tool, plain] {
            for (QAction* a : {menu, tool})
                if (a) {
                    a->setEnabled(false);
                    a->setText(plain);
                    a->setToolTip(plain);
                }
        });
    }
}

void TMainFrm::tbSaveClick() {
    if (!app().TxtFrm) {
        showMessage(QCoreApplication::translate("TMainFrm", "您还没有选择信息库"), kCaption(),
                    MsgIcon::Information);
        return;
    }
    SaveOpenLibrary();
}

void TMainFrm::tbExitClick() {
    if (showMessage(QCoreApplication::translate("TMainFrm", "你确定要离开嘛?"), kCaption(),
                    MsgIcon::Question, MbOk | MbCancel) != MbOk)
        return;
    app().SaveOnClose = true;
    close();
}

bool TMainFrm::SaveAtSessionEnd() {
    bool saved = SaveOpenLibrary();
    if (app().GcList)
        saved = SaveLedgerFile() && saved;
    return saved;
}

void TMainFrm::mmSaveExitClick() {
    app().SaveOnClose = true;
    close();
}

void TMainFrm::mm_NotSaveExitClick() {
    // Ctrl+N is pressed by habit too: what would be lost is not lost without asking.
    if (OpenLibraryUnsaved() &&
        showMessage(QCoreApplication::translate("TMainFrm", "放弃本次修改并退出吗？"), kCaption(),
                    MsgIcon::Question, MbYes | MbNo, MbNo) != MbYes)
        return;
    app().SaveOnClose = false;
    close();
}

void TMainFrm::mmPwdSetClick() {
    if (!app().GcAttOb)
        return;
    TModiPwdFrm frm(this);
    prompter().execDialog(frm);
}

void TMainFrm::mm_OperateSetClick() {
    if (ShowSettingsDialog(settingsFile(), this) && app().TxtFrm)
        app().TxtFrm->ReadSettings();
}

void TMainFrm::Forward(const QString& itemName) {
    if (!app().TxtFrm)
        return;
    QAction* item = app().TxtFrm->findChild<QAction*>(itemName);
    if (item && item->isEnabled())
        item->trigger();
}

void TMainFrm::ReleaseAll() {
    AppState& s = app();
    s.CurGcOb = nullptr;
    s.FsGcOb = nullptr;
    s.GcAttOb = nullptr;
    s.GcList.reset();
    s.CurCodeList.reset();
    UnlockLibrariesBut();
    s.FsCodeList.reset();
    s.CopyOb.reset();
    s.CopyMore.clear();
    delete DownFile;
    DownFile = nullptr;
}
