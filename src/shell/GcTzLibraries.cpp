// The ledger window's commands on one library: open, new, delete and rename.
#include "GcTzU.h"

#include "AppState.h"
#include "FileUtils.h"
#include "FsGcU.h"
#include "Gbk.h"
#include "InputU.h"
#include "LibraryDocuments.h"
#include "LibraryFiles.h"
#include "LibraryLock.h"
#include "LibraryName.h"
#include "LibraryWindowOps.h"
#include "NewGcU.h"
#include "Prompter.h"
#include "ShellFiles.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableWidget>

namespace {

// Read when used, so that it speaks the language chosen at start.
QString kCaption() {
    return QCoreApplication::translate("TGcTzFrm", "Orra 提示");
}

void missingFileMessage() {
    showMessage(QCoreApplication::translate("TGcTzFrm", "信息库文件不存在！"), kCaption(),
                MsgIcon::Error);
}

// The path of a folder without its trailing separator, as a rename wants it.
QString folderPath(const QString& name) {
    return QDir::cleanPath(libraryDocFolder(name));
}

} // namespace

bool TGcTzFrm::CheckLibFile() {
    const QString name = SelectedName();
    if (name.isEmpty()) {
        missingFileMessage();
        FillList();
        return false;
    }
    // The open library's file was removed outside the program: its records are in memory,
    // so it is written again, and its entry, which the library window still uses, stays.
    if (selectedIsOpen() && !QFileInfo(libraryFile(name)).isFile())
        return SaveOpenLibrary();
    // A name that would lead out of the library folder names no library file either.
    if (!IsLegalLibraryName(name) || !QFileInfo(libraryFile(name)).isFile()) {
        missingFileMessage();
        app().GcList->DeleteOb(SelectedRow() - 1);
        SaveLedgerFile();
        FillList();
        return false;
    }
    return true;
}

// 打开信息库
void TGcTzFrm::fcOutlookBar1OutlookList1Items0Click() {
    AppState& s = app();
    s.LogonState = 3;
    if (!s.GcList || !CheckLibFile())
        return;
    const int r = SelectedRow();
    const QString name = SelectedName();
    // Another copy of the program (another user's, on a shared folder) may have it open.
    if (!LockLibrary(name, tr("打开", "what a library in use cannot be")))
        return;
    // Until the new library is open, only the one still shown keeps its lock.
    auto unlock = qScopeGuard([] { UnlockLibrariesButOpen(); });

    // The library shown so far is saved and its window goes without its own close steps.
    // When the save fails it stays open, and so does the ledger.
    if (s.CurCodeList && s.SaveOnClose && !SaveOpenLibrary())
        return;
    // The window goes first, and its undo history with it: the files only the history held
    // end with the rest.
    DestroyLibraryWindow();
    if (s.CurCodeList && !s.SaveOnClose)
        LeftOpenLibraryUnsaved();
    else if (s.CurCodeList)
        EndHeldFiles();
    if (s.CurCodeList)
        LeftOpenLibrary();
    s.CurCodeList.reset();
    s.CurGcOb = nullptr;

    auto records = std::make_unique<TCodeList>();
    const LoadResult loaded = LoadFromFile(*records, libraryFile(name), false);
    switch (loaded.status) {
    case LoadStatus::Loaded:
        break;
    case LoadStatus::Refused:
        // The header password was not given: the library is not opened, so an empty list
        // can never be saved over it.
        return;
    case LoadStatus::Missing:
        missingFileMessage();
        s.GcList->DeleteOb(r - 1);
        SaveLedgerFile();
        FillList();
        return;
    case LoadStatus::Damaged:
        showMessage(tr("文件已经被损坏！"), kCaption(), MsgIcon::Error);
        return;
    }
    if (!records->AttOb)
        records->AttOb = std::make_unique<TAttOb>();
    s.CurCodeList = std::move(records);
    s.CurGcOb = s.GcList->GetObject(r - 1);
    unlock.dismiss();
    UnlockLibrariesBut(name);
    accept();
}

// 新建信息库: the new library is listed, not opened. It is selected, on top, and the keyboard
// is in the list, so that Enter opens it.
void TGcTzFrm::fcOutlookBar1OutlookList1Items1Click() {
    bool made = false;
    {
        TNewGcFrm frm(this);
        made = prompter().execDialog(frm) == QDialog::Accepted;
    }
    FillList();
    if (made && sgFileList->rowCount() > 0) {
        SelectRow(1);
        sgFileList->setFocus(Qt::OtherFocusReason);
    }
}

// 删除信息库
void TGcTzFrm::fcOutlookBar1OutlookList1Items2Click() {
    const QString name = SelectedName();
    if (name.isEmpty() || !app().GcList)
        return;
    if (selectedIsOpen()) {
        showMessage(tr("要删除的信息库正在运行!不能删除！要删除的话，请先关闭该信息库！"),
                    tr("青岚提示"), MsgIcon::Error);
        return;
    }
    // Another copy of the program may be using it.
    if (IsLegalLibraryName(name) &&
        !LockLibrary(name, tr("删除", "what a library in use cannot be")))
        return;
    const auto unlock = qScopeGuard([] { UnlockLibrariesButOpen(); });
    if (showMessage(QCoreApplication::translate(
                        "TGcTzFrm", "此操作将永久删除信息库文件，不可恢复，请确认是否删除?"),
                    kCaption(), MsgIcon::Warning, MbYes | MbNo, MbNo) != MbYes)
        return;
    // The attached pane shows the library's records and copies from its folder: it goes
    // first, so that nothing is copied from files that are gone.
    if (IsAttachedLibrary(app().GcList->GetObject(SelectedRow() - 1), name))
        ReleaseAttachedLibrary();
    // An entry whose name leads out of the library folder is only taken off the list.
    if (IsLegalLibraryName(name)) {
        const QString folder = folderPath(name);
        const QFileInfo info(folder);
        if (info.exists() || info.isSymLink()) {
            if (!DeleteFolderTree(folder)) {
                showMessage(tr("删除名文件夹时出现异常，可能是文件夹里面的文件被打开了！"),
                            kCaption());
                return;
            }
        }
        QFile::remove(libraryFile(name));
        RemoveIndexOf(app().AppPath, libraryFile(name));
    }
    app().GcList->DeleteOb(SelectedRow() - 1);
    SaveLedgerFile();
    FillList();
}

// 更名信息库
void TGcTzFrm::fcOutlookBar1OutlookList1Items5Click() {
    const QString old = SelectedName();
    TGcOb* entry = app().GcList ? app().GcList->GetObject(SelectedRow() - 1) : nullptr;
    if (old.isEmpty() || !entry)
        return;
    if (selectedIsOpen()) {
        showMessage(tr("要更名的信息库正在运行!不能更名！要更名的话，请先关闭该信息库！"),
                    kCaption(), MsgIcon::Error);
        return;
    }
    if (!IsLegalLibraryName(old)) {
        showMessage(IllegalLibraryNameText(), kCaption(), MsgIcon::Error);
        return;
    }
    if (!LockLibrary(old, tr("更名", "what a library in use cannot be")))
        return;
    const auto unlock = qScopeGuard([] { UnlockLibrariesButOpen(); });
    TInputFrm& input = TInputFrm::Shared();
    input.setWindowTitle(tr("更名信息库"));
    input.lbl->setText(tr("请输入新信息库名称："));
    input.edtName->setText(fromGbk(entry->Mc));
    const QString typed = prompter().execDialog(input) == QDialog::Accepted ? input.edtName->text()
                                                                            : fromGbk(entry->Mc);
    if (typed == old)
        return;
    if (!IsLegalLibraryName(typed)) {
        showMessage(IllegalLibraryNameText(), kCaption(), MsgIcon::Error);
        return;
    }
    if (FileOrLinkExists(libraryFile(typed))) {
        showMessage(tr("已经存在同名的文件，请重新命名！"), kCaption());
        return;
    }
    // The attached pane would go on copying from the folder under its old name.
    if (IsAttachedLibrary(entry, old))
        ReleaseAttachedLibrary();
    // A library imported without documents has no folder to rename.
    const QFileInfo folder(folderPath(old));
    if ((folder.exists() || folder.isSymLink()) &&
        !QDir().rename(folderPath(old), folderPath(typed))) {
        showMessage(tr("重命名文件夹时出现异常，可能是文件夹里面的文件被打开了！"), kCaption());
        return;
    }
    // The file and the folder are renamed together or not at all: a ledger entry whose file
    // kept the old name would drop out of the ledger at its next opening.
    if (!QFile::rename(libraryFile(old), libraryFile(typed))) {
        if (folder.exists() || folder.isSymLink())
            QDir().rename(folderPath(typed), folderPath(old));
        showMessage(
            QCoreApplication::translate("TGcTzFrm", "重命名信息库文件时出现异常，信息库没有更名！"),
            kCaption());
        return;
    }
    RenameIndexOf(app().AppPath, libraryFile(old), libraryFile(typed));
    entry->Mc = toGbk(typed);
    SaveLedgerFile();
    FillList();
}
