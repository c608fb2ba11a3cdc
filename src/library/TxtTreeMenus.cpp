// The popup menus of the library window's two trees. Every item carries its command's name
// as object name; the main frame forwards its own buttons and menu entries to these items.
#include "TxtTreeU.h"

#include "AppState.h"
#include "MenuLetters.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <optional>

namespace {

using Handler = void (TTxtFrm::*)();

// Whether the command may change the library tree. Those that do end a find first, keeping
// the node the user picked among the found ones, so that they work on the whole tree; the
// others (copy, open, export, the attached library) leave the find as it is.
bool changesTree(const char* name) {
    for (const char* keeps : {"N_Copy", "N_Cut", "N_ModiDoc", "N_ExpNowDoc", "N_ExpFolder",
                              "N_ExpAll", "N_OpenFS", "N_CloseFS"})
        if (qstrcmp(name, keeps) == 0)
            return false;
    return true;
}

// An item of the library tree's menu. While the window shows a library whose load failed
// (only the root, no records) its command does nothing rather than touch a missing list.
QAction* addItem(TTxtFrm* frm, QMenu* menu, const char* name, const QString& caption,
                 Handler handler, bool needsRecords = true) {
    auto* action = new QAction(caption, frm);
    action->setObjectName(QLatin1String(name));
    menu->addAction(action);
    const bool endsFind = changesTree(name);
    const QString verb = TTxtFrm::UndoVerb(name);
    QObject::connect(action, &QAction::triggered, frm,
                     [frm, handler, needsRecords, endsFind, verb] {
                         if (needsRecords && !app().CurCodeList)
                             return;
                         if (endsFind)
                             frm->ClearFind(false);
                         // What the command changes is one step of the undo history.
                         std::optional<UndoStack::Scope> step;
                         if (!verb.isEmpty())
                             step.emplace(frm->Undo(), verb);
                         (frm->*handler)();
                     });
    return action;
}

QMenu* addSubmenu(TTxtFrm* frm, QMenu* menu, const char* name, const QString& caption) {
    auto* sub = new QMenu(caption, frm);
    sub->setObjectName(QLatin1String(name));
    menu->addMenu(sub);
    return sub;
}

} // namespace

void TTxtFrm::createMenus() {
    PmTxt = new QMenu(this);
    PmTxt->setObjectName(QStringLiteral("PmTxt"));
    // Their keys belong to the main frame's items; UpdateUndoItems shows them here.
    N_Undo = addItem(this, PmTxt, "N_Undo", tr("撤销"), &TTxtFrm::N_UndoClick);
    N_Redo = addItem(this, PmTxt, "N_Redo", tr("重做"), &TTxtFrm::N_RedoClick);
    PmTxt->addSeparator();
    N_AddNode = addItem(this, PmTxt, "N_AddNode", tr("新建文件夹"), &TTxtFrm::N_AddNodeClick);
    N_InsertNode =
        addItem(this, PmTxt, "N_InsertNode", tr("插入文件夹"), &TTxtFrm::N_InsertNodeClick);
    N_ImpDoc = addSubmenu(this, PmTxt, "N_ImpDoc", tr("导入文档"));
    N_AddTxt = addItem(this, N_ImpDoc, "N_AddTxt", tr("导入文档(新增)"), &TTxtFrm::N_AddTxtClick);
    N_InsertDoc =
        addItem(this, N_ImpDoc, "N_InsertDoc", tr("导入文档(插入)"), &TTxtFrm::N_InsertDocClick);
    N_BatchImp =
        addItem(this, N_ImpDoc, "N_BatchImp", tr("批量导入文档"), &TTxtFrm::N_BatchImpClick);
    N_ExpDoc = addSubmenu(this, PmTxt, "N_ExpDoc", tr("导出文档"));
    N_ExpNowDoc =
        addItem(this, N_ExpDoc, "N_ExpNowDoc", tr("导出当前文档"), &TTxtFrm::N_ExpNowDocClick);
    N_ExpFolder = addItem(this, N_ExpDoc, "N_ExpFolder", tr("导出当前文件夹下文档"),
                          &TTxtFrm::N_ExpFolderClick);
    N_ExpAll = addItem(this, N_ExpDoc, "N_ExpAll", tr("导出当前所有文档"), &TTxtFrm::N_ExpAllClick);
    PmTxt->addSeparator();
    N_NewBlank = addSubmenu(this, PmTxt, "N_NewBlank", tr("新建空文档"));
    N_NewBlankWord = addItem(this, N_NewBlank, "N_NewBlankWord", tr("新增空 Word 文档"),
                             &TTxtFrm::N_NewBlankWordClick);
    N_NewBlankXLS = addItem(this, N_NewBlank, "N_NewBlankXLS", tr("新增空 Excel 文档"),
                            &TTxtFrm::N_NewBlankXLSClick);
    N_NewBlankDocx = addItem(this, N_NewBlank, "N_NewBlankDocx", tr("新建 Word 文档 (.docx)"),
                             &TTxtFrm::N_NewBlankDocxClick);
    N_NewBlankXlsx = addItem(this, N_NewBlank, "N_NewBlankXlsx", tr("新建 Excel 工作簿 (.xlsx)"),
                             &TTxtFrm::N_NewBlankXlsxClick);
    N_InsBlank = addSubmenu(this, PmTxt, "N_InsBlank", tr("插入空文档"));
    N_InsBlankWord = addItem(this, N_InsBlank, "N_InsBlankWord", tr("插入空 Word  文档"),
                             &TTxtFrm::N_InsBlankWordClick);
    N_InsBlankExcel = addItem(this, N_InsBlank, "N_InsBlankExcel", tr("插入空 Excel 文档"),
                              &TTxtFrm::N_InsBlankExcelClick);
    PmTxt->addSeparator();
    N_EditName = addItem(this, PmTxt, "N_EditName", tr("修改名称"), &TTxtFrm::N_EditNameClick);
    N_ModiDoc = addItem(this, PmTxt, "N_ModiDoc", tr("编辑文档"), &TTxtFrm::N_ModiDocClick);
    PmTxt->addSeparator();
    N_Copy = addItem(this, PmTxt, "N_Copy", tr("复制"), &TTxtFrm::N_CopyClick);
    N_Cut = addItem(this, PmTxt, "N_Cut", tr("剪切"), &TTxtFrm::N_CutClick);
    N_Paste = addItem(this, PmTxt, "N_Paste", tr("粘贴"), &TTxtFrm::N_PasteClick);
    N_Paste->setEnabled(false);
    // The desktop's keys for copy, cut and paste work in the library tree (and only there:
    // the find line keeps them for its text).
    for (auto [item, key] : {std::pair{N_Copy, QKeySequence::Copy},
                             {N_Cut, QKeySequence::Cut},
                             {N_Paste, QKeySequence::Paste}}) {
        item->setShortcuts(key);
        item->setShortcutContext(Qt::WidgetShortcut);
        MTV->addAction(item);
    }
    N_DleNode = addItem(this, PmTxt, "N_DleNode", tr("删除"), &TTxtFrm::N_DleNodeClick);
    PmTxt->addSeparator();
    N_MoveUp = addItem(this, PmTxt, "N_MoveUp", tr("节点上移"), &TTxtFrm::N_MoveUpClick);
    N_MoveDown = addItem(this, PmTxt, "N_MoveDown", tr("节点下移"), &TTxtFrm::N_MoveDownClick);
    PmTxt->addSeparator();
    N_FullExpand =
        addItem(this, PmTxt, "N_FullExpand", tr("展开所有目录"), &TTxtFrm::N_FullExpandClick);
    mm_OneLevel =
        addItem(this, PmTxt, "mm_OneLevel", tr("展开一级目录"), &TTxtFrm::pm_OneLevelClick);
    N_FullCollapse =
        addItem(this, PmTxt, "N_FullCollapse", tr("折叠所有目录"), &TTxtFrm::N_FullCollapseClick);
    PmTxt->addSeparator();
    N_CheckLib = addItem(this, PmTxt, "N_CheckLib", tr("检查信息库"), &TTxtFrm::N_CheckLibClick);

    pmFs = new QMenu(this);
    pmFs->setObjectName(QStringLiteral("pmFs"));
    N_OpenFS =
        addItem(this, pmFs, "N_OpenFS", tr("打开附属信息库"), &TTxtFrm::N_OpenFSClick, false);
    pmFs->addSeparator();
    N_CloseFS =
        addItem(this, pmFs, "N_CloseFS", tr("关闭附属信息库"), &TTxtFrm::N_CloseFSClick, false);
    N_CloseFS->setEnabled(false);
    GiveMenuLetters(PmTxt);
    GiveMenuLetters(pmFs);
}
