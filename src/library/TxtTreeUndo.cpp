// Undo and redo in the library window: the two menu items, which name the step they take
// back or do again, and what the commands' changes are called there. The history itself is
// UndoStack.
#include "TxtTreeU.h"

#include "Prompter.h"
#include "TxtTreeOps.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// What the steps of a command are called, by the command's object name. Commands that change
// nothing in the library have none.
struct CommandVerb {
    const char* command;
    const char* verb;
};
const CommandVerb kVerbs[] = {
    {"N_AddNode", QT_TRANSLATE_NOOP("TTxtFrm", "新建文件夹")},
    {"N_InsertNode", QT_TRANSLATE_NOOP("TTxtFrm", "插入文件夹")},
    {"N_AddTxt", QT_TRANSLATE_NOOP("TTxtFrm", "导入文档")},
    {"N_InsertDoc", QT_TRANSLATE_NOOP("TTxtFrm", "导入文档")},
    {"N_BatchImp", QT_TRANSLATE_NOOP("TTxtFrm", "批量导入")},
    {"N_NewBlankWord", QT_TRANSLATE_NOOP("TTxtFrm", "新增空文档")},
    {"N_NewBlankXLS", QT_TRANSLATE_NOOP("TTxtFrm", "新增空文档")},
    {"N_InsBlankWord", QT_TRANSLATE_NOOP("TTxtFrm", "插入空文档")},
    {"N_InsBlankExcel", QT_TRANSLATE_NOOP("TTxtFrm", "插入空文档")},
    {"N_EditName", QT_TRANSLATE_NOOP("TTxtFrm", "修改名称")},
    // Opening a document whose file is gone offers to delete it.
    {"N_ModiDoc", QT_TRANSLATE_NOOP("TTxtFrm", "删除")},
    {"N_Paste", QT_TRANSLATE_NOOP("TTxtFrm", "粘贴")},
    {"N_DleNode", QT_TRANSLATE_NOOP("TTxtFrm", "删除")},
    {"N_MoveUp", QT_TRANSLATE_NOOP("TTxtFrm", "节点上移")},
    {"N_MoveDown", QT_TRANSLATE_NOOP("TTxtFrm", "节点下移")},
    {"N_CheckLib", QT_TRANSLATE_NOOP("TTxtFrm", "检查信息库")},
    {"MoveWithinTree", QT_TRANSLATE_NOOP("TTxtFrm", "拖动")},
    {"DropFromAttached", QT_TRANSLATE_NOOP("TTxtFrm", "从附属信息库拖入")},
    {"FilesDropped", QT_TRANSLATE_NOOP("TTxtFrm", "拖入文件")},
    {"CheckAdopt", QT_TRANSLATE_NOOP("TTxtFrm", "登记未登记文件")},
    {"CheckRemoveMissing", QT_TRANSLATE_NOOP("TTxtFrm", "删除文件缺失的记录")},
    {"CheckRelink", QT_TRANSLATE_NOOP("TTxtFrm", "重新关联文档")},
};

// A name shown in a menu item: "&" is a letter there, not the mark of a shortcut key.
QString menuText(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

QString TTxtFrm::UndoVerb(const char* command) {
    for (const CommandVerb& v : kVerbs)
        if (qstrcmp(v.command, command) == 0)
            return QCoreApplication::translate("TTxtFrm", v.verb);
    return QString();
}

void TTxtFrm::UpdateUndoItems() {
    const QString undo = undo_->UndoLabel();
    const QString redo = undo_->RedoLabel();
    // The keys are the main frame's (a key claimed twice would start nothing); the menu shows
    // them after a tab.
    N_Undo->setText((undo.isEmpty() ? tr("撤销") : tr("撤销 %1").arg(menuText(undo))) +
                    QStringLiteral("\tCtrl+Z"));
    N_Redo->setText((redo.isEmpty() ? tr("重做") : tr("重做 %1").arg(menuText(redo))) +
                    QStringLiteral("\tCtrl+Shift+Z"));
    N_Undo->setEnabled(undo_->CanUndo());
    N_Redo->setEnabled(undo_->CanRedo());
}

void TTxtFrm::N_UndoClick() {
    ShowUndone(undo_->Undo());
}

void TTxtFrm::N_RedoClick() {
    ShowUndone(undo_->Redo());
}

void TTxtFrm::ShowUndone(const QString& failure) {
    if (!failure.isEmpty()) {
        showMessage(failure, txtops::caption(), MsgIcon::Error);
        return;
    }
    TMyTreeNode* node = undo_->NodeAt(undo_->Changed());
    if (!node)
        return;
    node->SetSelected(true); // opens the folders above it and scrolls it into view
    // A step of several records shows them all selected.
    const QList<TMyTreeNode*> all = undo_->ChangedNodes();
    if (all.size() > 1 && all.contains(node))
        MTV->SelectNodes(all, node);
    MTVChange(node); // the location line, also when it was selected already
}
