// The attached library's pane: opening it through the attached-library ledger, closing it,
// and the help window behind a double click. The pane is read-only; its folders and
// documents are dragged into the library tree as copies (TxtTreeDragOps.cpp).
#include "TxtTreeU.h"

#include "AppState.h"
#include "Gbk.h"
#include "HelpU.h"
#include "Prompter.h"
#include "TxtTreeOps.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QPlainTextEdit>

std::function<int(QWidget* parent)> TTxtFrm::ShowAttachedLedger;

void TTxtFrm::N_OpenFSClick() {
    if (!ShowAttachedLedger) {
        showMessage(QCoreApplication::translate("TTxtFrm", "附属信息库台帐无法打开！"),
                    txtops::caption(), MsgIcon::Error);
        return;
    }
    if (ShowAttachedLedger(this) != QDialog::Accepted || !app().FsGcOb)
        return;
    app().FsDocPath = libraryDocFolder(fromGbk(app().FsGcOb->Mc)).mid(app().AppPath.size());
    N_CloseFS->setEnabled(true);
}

void TTxtFrm::N_CloseFSClick() {
    ClearAttachedPane();
    app().FsCodeList.reset();
    app().FsGcOb = nullptr;
}

void TTxtFrm::TvMBDblClick() {
    THelpFrm frm(this);
    frm.Mem->setPlainText(QCoreApplication::translate(
        "TTxtFrm", "打开附属信息库后，可以直接拖拉附属信息库中的文件夹或者文档到主窗体的信息库"
                   "中！（相当于复制功能）\r\n\r\n主窗体信息库中也可直接拖拉文件夹或者文档到所要"
                   "放置的位置！（相当于剪切功能）"));
    prompter().execDialog(frm);
}
