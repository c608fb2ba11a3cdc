// The main frame's construction: shared state, menus, toolbar and status bar.
#include "MainU.h"

#include "AppState.h"
#include "FsGcU.h"
#include "Gbk.h"
#include "Ledger.h"
#include "LibraryName.h"
#include "LibraryRestore.h"
#include "MenuLetters.h"
#include "Prompter.h"
#include "Settings.h"
#include "ShellFiles.h"
#include "StoredFile.h"
#include "TxtTreeU.h"
#include "U_TDownFile.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

// The icon lives in a static library; make sure its resources are registered.
static void initAppIcon() {
    Q_INIT_RESOURCE(app_icon);
}

namespace {

struct MenuItem {
    const char* name;    // objectName; nullptr: a separator
    const char* caption; // nullptr: the caption of the submenu that follows
    const char* shortcut;
    const char* forwardTo; // the library window's popup item, or nullptr
};

// Each menu's items in order. A row with a caption but no name opens a submenu holding the
// rows up to the next row named "-".
const MenuItem kDataMenu[] = {
    {"NewN", QT_TRANSLATE_NOOP("TMainFrm", "新建信息库(&N)..."), nullptr, nullptr},
    {"OpenN", QT_TRANSLATE_NOOP("TMainFrm", "信息库台帐(&O)"), nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {"mm_OpenFS", QT_TRANSLATE_NOOP("TMainFrm", "打开附属信息库"), nullptr, "N_OpenFS"},
    {"mm_CloseFS", QT_TRANSLATE_NOOP("TMainFrm", "关闭附属信息库"), nullptr, "N_CloseFS"},
    {nullptr, nullptr, nullptr, nullptr},
    {"mmSave", QT_TRANSLATE_NOOP("TMainFrm", "保存信息库"), "Ctrl+S", nullptr},
    {"mm_CheckLib", QT_TRANSLATE_NOOP("TMainFrm", "检查信息库"), nullptr, "N_CheckLib"},
    {nullptr, nullptr, nullptr, nullptr},
    {"mmSaveExit", QT_TRANSLATE_NOOP("TMainFrm", "存盘退出"), "Ctrl+Q", nullptr},
    {"mm_NotSaveExit", QT_TRANSLATE_NOOP("TMainFrm", "不存盘退出"), "Ctrl+N", nullptr},
};

const MenuItem kSystemMenu[] = {
    {"mmPwdSet", QT_TRANSLATE_NOOP("TMainFrm", "登陆密码设置"), nullptr, nullptr},
    {"mm_OperateSet", QT_TRANSLATE_NOOP("TMainFrm", "信息库设置"), "Ctrl+Y", nullptr},
};

const MenuItem kNodeMenu[] = {
    {"mm_Undo", QT_TRANSLATE_NOOP("TMainFrm", "撤销"), "Ctrl+Z", "N_Undo"},
    {"mm_Redo", QT_TRANSLATE_NOOP("TMainFrm", "重做"), "Ctrl+Shift+Z", "N_Redo"},
    {nullptr, nullptr, nullptr, nullptr},
    {"mm_AddNode", QT_TRANSLATE_NOOP("TMainFrm", "新建文件夹"), "Ctrl+F", "N_AddNode"},
    {"mm_InsertNode", QT_TRANSLATE_NOOP("TMainFrm", "插入文件夹"), "Ctrl+I", "N_InsertNode"},
    {"mm_ImpDoc", QT_TRANSLATE_NOOP("TMainFrm", "导入文档"), nullptr, "submenu"},
    {"mm_AddDoc", QT_TRANSLATE_NOOP("TMainFrm", "导入文档(新增)"), "Ctrl+W", "N_AddTxt"},
    {"mm_InsertDoc", QT_TRANSLATE_NOOP("TMainFrm", "导入文档(插入)"), "Ctrl+J", "N_InsertDoc"},
    {"mm_BatchImp", QT_TRANSLATE_NOOP("TMainFrm", "批量导入文档"), nullptr, "N_BatchImp"},
    {"-", nullptr, nullptr, nullptr},
    {"mm_ExpDoc", QT_TRANSLATE_NOOP("TMainFrm", "导出文档"), nullptr, "submenu"},
    {"mm_ExpNowDoc", QT_TRANSLATE_NOOP("TMainFrm", "导出当前文档"), nullptr, "N_ExpNowDoc"},
    {"mm_ExpFolder", QT_TRANSLATE_NOOP("TMainFrm", "导出当前文件夹下文档"), nullptr, "N_ExpFolder"},
    {"mm_ExpAll", QT_TRANSLATE_NOOP("TMainFrm", "导出当前所有文档"), nullptr, "N_ExpAll"},
    {"-", nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {"mm_NewBlank", QT_TRANSLATE_NOOP("TMainFrm", "新建空文档"), nullptr, "submenu"},
    {"mm_AddBlankWord", QT_TRANSLATE_NOOP("TMainFrm", "新增空 Word 文档"), nullptr,
     "N_NewBlankWord"},
    {"mm_AddBlankExcel", QT_TRANSLATE_NOOP("TMainFrm", "新增空 Excel 文档"), nullptr,
     "N_NewBlankXLS"},
    {"mm_AddBlankDocx", QT_TRANSLATE_NOOP("TMainFrm", "新建 Word 文档 (.docx)"), nullptr,
     "N_NewBlankDocx"},
    {"mm_AddBlankXlsx", QT_TRANSLATE_NOOP("TMainFrm", "新建 Excel 工作簿 (.xlsx)"), nullptr,
     "N_NewBlankXlsx"},
    {"-", nullptr, nullptr, nullptr},
    {"mm_InsBlank", QT_TRANSLATE_NOOP("TMainFrm", "插入空文档"), nullptr, "submenu"},
    {"mm_InsBlankWord", QT_TRANSLATE_NOOP("TMainFrm", "插入空 Word  文档"), nullptr,
     "N_InsBlankWord"},
    {"mm_InsBlankExcel", QT_TRANSLATE_NOOP("TMainFrm", "插入空 Excel  文档"), nullptr,
     "N_InsBlankExcel"},
    {"-", nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {"mm_ModiNode", QT_TRANSLATE_NOOP("TMainFrm", "修改名称"), "Ctrl+R", "N_EditName"},
    {"mm_ModiDoc", QT_TRANSLATE_NOOP("TMainFrm", "编辑文档信息"), nullptr, "N_ModiDoc"},
    {nullptr, nullptr, nullptr, nullptr},
    {"mm_Copy", QT_TRANSLATE_NOOP("TMainFrm", "复制"), nullptr, "N_Copy"},
    {"mm_Paste", QT_TRANSLATE_NOOP("TMainFrm", "粘贴"), nullptr, "N_Paste"},
    {"mm_DelNode", QT_TRANSLATE_NOOP("TMainFrm", "删除"), "Ctrl+D", "N_DleNode"},
    {nullptr, nullptr, nullptr, nullptr},
    {"mm_FullExp", QT_TRANSLATE_NOOP("TMainFrm", "展开所有目录"), nullptr, "N_FullExpand"},
    {"mmOneLev", QT_TRANSLATE_NOOP("TMainFrm", "展开一级目录"), nullptr, "mm_OneLevel"},
    {"mm_FullCol", QT_TRANSLATE_NOOP("TMainFrm", "折叠所有目录"), nullptr, "N_FullCollapse"},
};

const MenuItem kHelpMenu[] = {
    {"N_Help", QT_TRANSLATE_NOOP("TMainFrm", "帮助文档"), "F1", nullptr},
    {"mm_About", QT_TRANSLATE_NOOP("TMainFrm", "关于"), nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {"mm_OnLine", QT_TRANSLATE_NOOP("TMainFrm", "在线帮助"), "Ctrl+O", nullptr},
    {"mm_mailMe", QT_TRANSLATE_NOOP("TMainFrm", "给我写信"), "Ctrl+E", nullptr},
    {"mm_CheckUpdate", QT_TRANSLATE_NOOP("TMainFrm", "检查新版本"), nullptr, nullptr},
};

struct ToolItem {
    const char* name;
    const char* tip; // nullptr: no tool tip
    QStyle::StandardPixmap icon;
    const char* forwardTo;
};

const ToolItem kToolItems[] = {
    {"Newtbt", QT_TRANSLATE_NOOP("TMainFrm", "新建信息库"), QStyle::SP_FileIcon, nullptr},
    {"Opentbt", QT_TRANSLATE_NOOP("TMainFrm", "信息库台帐"), QStyle::SP_DirOpenIcon, nullptr},
    {"tbFS", QT_TRANSLATE_NOOP("TMainFrm", "打开附属信息库"), QStyle::SP_DirLinkIcon, "N_OpenFS"},
    {"tbSave", QT_TRANSLATE_NOOP("TMainFrm", "保存信息库"), QStyle::SP_DialogSaveButton, nullptr},
    {"tbUndo", QT_TRANSLATE_NOOP("TMainFrm", "撤销"), QStyle::SP_ArrowBack, "N_Undo"},
    {"tbRedo", QT_TRANSLATE_NOOP("TMainFrm", "重做"), QStyle::SP_ArrowForward, "N_Redo"},
    {"tbAddNode", QT_TRANSLATE_NOOP("TMainFrm", "新增文件夹"), QStyle::SP_FileDialogNewFolder,
     "N_AddNode"},
    {"tb_InsertNode", QT_TRANSLATE_NOOP("TMainFrm", "插入文件夹"), QStyle::SP_DirClosedIcon,
     "N_InsertNode"},
    {"tbAddDoc", QT_TRANSLATE_NOOP("TMainFrm", "导入文档(新增)"), QStyle::SP_FileDialogStart,
     "N_AddTxt"},
    {"tb_InsertDoc", QT_TRANSLATE_NOOP("TMainFrm", "导入文档(插入)"),
     QStyle::SP_FileDialogContentsView, "N_InsertDoc"},
    {"tbNewBlankWord", QT_TRANSLATE_NOOP("TMainFrm", "新增空 Word 文档"),
     QStyle::SP_FileDialogDetailedView, "N_NewBlankWord"},
    {"tbNewBlankExcel", QT_TRANSLATE_NOOP("TMainFrm", "新增空 Excel 文档"),
     QStyle::SP_FileDialogListView, "N_NewBlankXLS"},
    {"tbReName", QT_TRANSLATE_NOOP("TMainFrm", "修改节点名称"), QStyle::SP_FileDialogInfoView,
     "N_EditName"},
    {"tbModiDoc", QT_TRANSLATE_NOOP("TMainFrm", "编辑文档"), QStyle::SP_FileLinkIcon, "N_ModiDoc"},
    {"tbDelNode", QT_TRANSLATE_NOOP("TMainFrm", "删除"), QStyle::SP_TrashIcon, "N_DleNode"},
    {"tbMoveUp", QT_TRANSLATE_NOOP("TMainFrm", "节点上移"), QStyle::SP_ArrowUp, "N_MoveUp"},
    {"tbMoveDown", QT_TRANSLATE_NOOP("TMainFrm", "节点下移"), QStyle::SP_ArrowDown, "N_MoveDown"},
    {"ToolButton18", nullptr, QStyle::SP_MessageBoxInformation, nullptr},
    {"ToolButton21", nullptr, QStyle::SP_BrowserReload, nullptr},
    {"tbExit", QT_TRANSLATE_NOOP("TMainFrm", "退出"), QStyle::SP_DialogCloseButton, nullptr},
};

// Keeps the keys of the frame's commands for them whatever has the focus in the frame. A line
// edit claims its editing keys before any window shortcut, and where its redo includes Ctrl+Y
// (on Windows) the key of "信息库设置" would never reach the command from the find line.
//
// A menu of the menu bar closed with Escape leaves the bar holding the focus, taken from the
// pane that had it, so that the arrow keys choose among its titles; the keys that belong to
// that pane (copy, cut and paste in the library tree) would then do nothing. A key with Ctrl
// there is meant for a command: the bar first gives the focus back, as a second Escape does.
class KeptKeys : public QObject {
public:
    KeptKeys(QWidget* frame, QList<QAction*> commands)
        : QObject(frame), frame_(frame), commands_(std::move(commands)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        if (static_cast<QWidget*>(watched)->window() != frame_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (auto* bar = qobject_cast<QMenuBar*>(watched);
            bar && bar->hasFocus() && (key->modifiers() & Qt::ControlModifier) &&
            !QApplication::activePopupWidget()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &escape);
        }
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* command : commands_)
            if (command->isEnabled() && command->shortcuts().contains(pressed)) {
                event->ignore(); // not the widget's: the shortcut goes to the command
                return true;
            }
        return false;
    }

private:
    QWidget* frame_;
    QList<QAction*> commands_;
};

} // namespace

QString TMainFrm::CreditLine() {
    return tr("卷匣 · 文档信息库管理");
}

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainFrm"));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    createMenus();
    createToolBar();
    createStatusBar();
    FormCreate();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &TMainFrm::onApplicationStateChanged);
}

TMainFrm::~TMainFrm() {
    if (shownAsBefore_)
        RememberGeometry();
    // The library window goes with the frame's children; nothing is saved here.
    app().TxtFrm = nullptr;
    if (app().MainFrm == this)
        app().MainFrm = nullptr;
}

void TMainFrm::FormCreate() {
    QCoreApplication::setApplicationName(QStringLiteral("卷匣"));
    // Every window of the program shows its icon, the library window maximised in the frame
    // too (which would otherwise show Qt's).
    initAppIcon();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app/juanxia.svg")));
    if (app().AppPath.isEmpty())
        app().AppPath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    app().LogonState = 0;
    DownFile = new TDownFile(this);
    setWindowTitle(tr("卷匣 VV4.2"));
    app().MainFrm = this;
    InstallAttachedLedger();

    // A fresh installation has no library folder; saving the ledger and the first library
    // need it.
    EnsureLibraryFolder();
    EnsureSettingsFile();
    links_ = CurrentUpdateSettings();
    MainHint(QString());

    app().GcList = std::make_unique<TGcList>();
    const LoadResult loaded = LoadFromFile(*app().GcList, ledgerFile(), false);
    if (loaded.status == LoadStatus::Damaged || loaded.status == LoadStatus::Refused) {
        // The ledger written at the end would replace the file: keep what is there aside.
        const QString aside =
            ledgerFile() + QLatin1Char('.') +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        CopyFileReplacing(ledgerFile(), aside);
        if (loaded.status == LoadStatus::Damaged)
            showMessage(tr("文件已经被损坏！"), tr("Orra 提示"), MsgIcon::Error);
        app().GcList = std::make_unique<TGcList>();
    }
    app().GcAttOb = PrepareLedger(*app().GcList);
    RememberLedgerFile();
    FinishInterruptedRestores();
    StatusPanel0->setText(CreditLine());
}

void TMainFrm::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mm"));

    auto build = [this, bar](const char* menuName, const char* title, const auto& items) {
        QMenu* menu = bar->addMenu(tr(title));
        menu->setObjectName(QLatin1String(menuName));
        QMenu* target = menu;
        for (const MenuItem& item : items) {
            if (!item.name) {
                target->addSeparator();
            } else if (qstrcmp(item.name, "-") == 0) {
                target = menu;
            } else if (item.forwardTo && qstrcmp(item.forwardTo, "submenu") == 0) {
                target = menu->addMenu(tr(item.caption));
                target->setObjectName(QLatin1String(item.name));
            } else {
                QAction* action = target->addAction(tr(item.caption));
                action->setObjectName(QLatin1String(item.name));
                if (item.shortcut)
                    action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
                if (item.forwardTo) {
                    const QString to = QLatin1String(item.forwardTo);
                    connect(action, &QAction::triggered, this, [this, to] { Forward(to); });
                }
            }
        }
        return menu;
    };
    QMenu* dataMenu = build("mmData", QT_TRANSLATE_NOOP("TMainFrm", "数据管理(&M)"), kDataMenu);
    build("mmSystem", QT_TRANSLATE_NOOP("TMainFrm", "系统设置(&S)"), kSystemMenu);
    QMenu* nodeMenu = build("mmNode", QT_TRANSLATE_NOOP("TMainFrm", "节点管理(&N)"), kNodeMenu);
    build("mmHelp", QT_TRANSLATE_NOOP("TMainFrm", "帮助(&H)"), kHelpMenu);

    auto on = [this](const char* name, void (TMainFrm::*handler)()) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("NewN", &TMainFrm::NewtbtClick);
    on("OpenN", &TMainFrm::OpentbtClick);
    on("mmSave", &TMainFrm::tbSaveClick);
    on("mmSaveExit", &TMainFrm::mmSaveExitClick);
    on("mm_NotSaveExit", &TMainFrm::mm_NotSaveExitClick);
    on("mmPwdSet", &TMainFrm::mmPwdSetClick);
    on("mm_OperateSet", &TMainFrm::mm_OperateSetClick);
    on("N_Help", &TMainFrm::N_HelpClick);
    on("mm_About", &TMainFrm::mm_AboutClick);
    on("mm_OnLine", &TMainFrm::mm_OnLineClick);
    on("mm_mailMe", &TMainFrm::mm_mailMeClick);
    on("mm_CheckUpdate", &TMainFrm::ToolButton21Click);
    // The application sees a key before the focused widget's own filters and handlers.
    qApp->installEventFilter(
        new KeptKeys(this, {findChild<QAction*>(QStringLiteral("mm_OperateSet"))}));

    // "关闭附属信息库" follows the library window's own item; without it, it stays off.
    QAction* closeFs = findChild<QAction*>(QStringLiteral("mm_CloseFS"));
    closeFs->setEnabled(false);
    connect(dataMenu, &QMenu::aboutToShow, this, [closeFs] {
        QAction* item =
            app().TxtFrm ? app().TxtFrm->findChild<QAction*>(QStringLiteral("N_CloseFS")) : nullptr;
        closeFs->setEnabled(item && item->isEnabled());
    });
    // "粘贴" likewise follows the library window's item, which the first copy enables.
    QAction* paste = findChild<QAction*>(QStringLiteral("mm_Paste"));
    connect(nodeMenu, &QMenu::aboutToShow, this, [paste] {
        QAction* item =
            app().TxtFrm ? app().TxtFrm->findChild<QAction*>(QStringLiteral("N_Paste")) : nullptr;
        paste->setEnabled(!app().TxtFrm || (item && item->isEnabled()));
    });
    for (QMenu* menu : bar->findChildren<QMenu*>())
        GiveMenuLetters(menu);
}

void TMainFrm::createToolBar() {
    ToolBar = addToolBar(QString());
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // The button that shows the buttons a narrow window has no room for.
    if (auto* more = ToolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("更多按钮"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(25, 25));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolItem& item : kToolItems) {
        QAction* action = ToolBar->addAction(style()->standardIcon(item.icon), QString());
        action->setObjectName(QLatin1String(item.name));
        if (item.tip) {
            const QString tip = tr(item.tip);
            action->setText(tip);
            action->setToolTip(tip);
            action->setStatusTip(tip);
        }
        if (item.forwardTo) {
            const QString to = QLatin1String(item.forwardTo);
            connect(action, &QAction::triggered, this, [this, to] { Forward(to); });
        }
    }
    auto on = [this](const char* name, void (TMainFrm::*handler)()) {
        connect(ToolBar->findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this,
                handler);
    };
    on("Newtbt", &TMainFrm::NewtbtClick);
    on("Opentbt", &TMainFrm::OpentbtClick);
    on("tbSave", &TMainFrm::tbSaveClick);
    on("tbExit", &TMainFrm::tbExitClick);
    on("ToolButton18", &TMainFrm::ToolButton18Click);
    on("ToolButton21", &TMainFrm::ToolButton21Click);
    FollowUndoItems();
    // The two buttons without a tool tip still tell a screen reader what they do.
    for (auto [name, what] : {std::pair{"ToolButton18", QT_TRANSLATE_NOOP("TMainFrm", "关于")},
                              {"ToolButton21", QT_TRANSLATE_NOOP("TMainFrm", "检查新版本")}})
        if (QWidget* button =
                ToolBar->widgetForAction(ToolBar->findChild<QAction*>(QLatin1String(name))))
            button->setAccessibleName(tr(what));
}

void TMainFrm::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel0 = new QLabel(bar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(220);
    StatusPanel1 = new QLabel(bar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(300);
    bar->addWidget(StatusPanel0);
    bar->addWidget(StatusPanel1);
}

void TMainFrm::MainHint(const QString& hint) {
    StatusPanel1->setText(hint.isEmpty() ? HomePage() : hint);
}

void TMainFrm::ShowAsBefore() {
    shownAsBefore_ = true;
    if (RestoreGeometry())
        show();
    else
        showMaximized();
}

bool TMainFrm::RestoreGeometry() {
    const std::optional<QString> kept =
        ReadLayoutValue(settingsFile(), QStringLiteral("MainGeometry"));
    return kept && !kept->isEmpty() && restoreGeometry(QByteArray::fromBase64(kept->toLatin1()));
}

void TMainFrm::RememberGeometry() {
    WriteLayoutValues(settingsFile(), {{QStringLiteral("MainGeometry"),
                                        QString::fromLatin1(saveGeometry().toBase64())}});
}
