#include "TxtTreeU.h"

#include "AppState.h"
#include "BackupJob.h"
#include "Clock.h"
#include "DocKinds.h"
#include "Gbk.h"
#include "LibraryFiles.h"
#include "LibraryLock.h"
#include "Prompter.h"
#include "Settings.h"
#include "StoredFile.h"
#include "TxtTreeOps.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

constexpr int kLeftPaneWidth = 283;

// A panel of the main frame's status bar, or nullptr while there is no main frame.
QLabel* statusPanel(const QString& name) {
    return app().MainFrm ? app().MainFrm->findChild<QLabel*>(name) : nullptr;
}

// A root's placeholder record may be pointed at a library's list (the attached root when it
// is dragged); that list belongs to the library, so it is let go, never released.
void dropPlaceholder(std::unique_ptr<TCodeOb>& placeholder) {
    if (placeholder)
        static_cast<void>(placeholder->ChildList.release());
    placeholder.reset();
}

// A document's extension where a document of the same name and another kind lies in the
// same folder ("季度总结.ppt" beside "季度总结.pptx"); nothing otherwise.
QString sameNameSuffix(const TMyTreeNode& node) {
    const TCodeOb* ob = txtops::recordOf(&node);
    const TMyTreeNode* parent = node.Parent();
    if (node.ID <= 0 || !parent || !txtops::isDocument(ob))
        return QString();
    for (const TMyTreeNode* sibling : parent->ChildrenNamed(node.Text())) {
        if (sibling == &node || sibling->ID <= 0)
            continue;
        const TCodeOb* other = txtops::recordOf(sibling);
        if (txtops::isDocument(other) && other->NodeStyle != ob->NodeStyle)
            return DocumentExtension(ob->NodeStyle);
    }
    return QString();
}

} // namespace

TTxtFrm::TTxtFrm(QWidget* parent) : QWidget(parent), undo_(std::make_unique<UndoStack>(*this)) {
    setObjectName(QStringLiteral("TxtFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(798, 498);
    setWindowTitle(tr("信息库操作"));
    createControls();
    createMenus();
    app().TxtFrm = this;
    FormCreate();
}

TTxtFrm::~TTxtFrm() {
    saveLayout();
    KeepHeldFiles(nullptr);
    delete lblFound; // it may live in the main frame's status bar
    StopSearch();
    // The trees point into records that may already be gone; drop the nodes first.
    MTV->Clear();
    TvMB->Clear();
    dropPlaceholder(mtvRootOb_);
    dropPlaceholder(tvmbRootOb_);
    backupJob_->cancel();
    verifyJob_->cancel();
    delete backupStatus_;
    if (app().TxtFrm == this)
        app().TxtFrm = nullptr;
}

void TTxtFrm::createControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* top = new QVBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    Memo = new QPlainTextEdit(Panel1);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(tr("位置"));
    Memo->setAccessibleDescription(tr("所选文件夹或文档在信息库中的位置"));
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont memoFont;
    memoFont.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC")});
    memoFont.setPixelSize(12);
    Memo->setFont(memoFont);
    // One line of the memo's font shows whole, descenders (an underscore) included.
    Memo->document()->setDocumentMargin(2);
    Panel1->setFixedHeight(QFontMetrics(memoFont).height() +
                           2 * int(Memo->document()->documentMargin()) + 2 * Memo->frameWidth());
    top->addWidget(Memo);
    layout->addWidget(Panel1);

    SplitterV = new QSplitter(Qt::Vertical, this);
    SplitterV->setObjectName(QStringLiteral("SplitterV"));
    SplitterV->setHandleWidth(4);
    SplitterV->setChildrenCollapsible(false);
    layout->addWidget(SplitterV, 1);
    Splitter = new QSplitter(Qt::Horizontal, SplitterV);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(2);
    Splitter->setChildrenCollapsible(false);
    SplitterV->addWidget(Splitter);

    Panel3 = new QWidget(Splitter);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* left = new QVBoxLayout(Panel3);
    left->setContentsMargins(0, 0, 0, 0);
    MTV = new TMyTreeView(Panel3);
    MTV->setObjectName(QStringLiteral("MTV"));
    MTV->setAccessibleName(tr("信息库目录"));
    MTV->setAccessibleDescription(tr("信息库的文件夹和文档：Enter 打开，F2 修改名称，Delete 删除"));
    MTV->SetDragAutomatic(true);
    MTV->SetHotTrack(true);
    MTV->SetRowSelect(true);
    MTV->SetMultiSelect(true);
    MTV->SetToolTips(false);
    MTV->SetHintText(tr("可直接拖拉文件夹或者文档！"));
    MTV->SetShowHint(false);
    createFind(left);
    left->addWidget(MTV, 3);

    // The attached pane begins where the library tree does, below the find line, so that
    // the rows of the two trees stand side by side.
    // Its title, as high as the find line, says what the pane is for.
    auto* attached = new QWidget(Splitter);
    attached->setObjectName(QStringLiteral("Panel4"));
    Panel4 = attached;
    auto* right = new QVBoxLayout(attached);
    right->setContentsMargins(left->contentsMargins());
    lblAttached =
        new QLabel(tr("附属信息库：把其中的文件夹或文档拖到左边，即复制到本信息库"), attached);
    lblAttached->setObjectName(QStringLiteral("lblAttached"));
    lblAttached->setFixedHeight(edtFind->sizeHint().height());
    lblAttached->setIndent(4);
    lblAttached->setMinimumWidth(0);
    lblAttached->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lblAttached->setToolTip(lblAttached->text());
    right->addWidget(lblAttached);
    TvMB = new TMyTreeView(attached);
    TvMB->setObjectName(QStringLiteral("TvMB"));
    TvMB->setAccessibleName(tr("附属信息库目录"));
    TvMB->setAccessibleDescription(tr("附属信息库的文件夹和文档，可拖入信息库目录"));
    TvMB->SetDragAutomatic(true);
    TvMB->SetHintText(tr("双击打开即时帮助信息！"));
    TvMB->SetShowHint(true);
    right->addWidget(TvMB);
    // A screen reader tells a row's kind with its name: two documents of one name and
    // different kinds are told apart.
    const auto describe = [](const TMyTreeNode* node) -> QString {
        if (node->Level() == 0)
            return tr("信息库");
        const auto* ob = dynamic_cast<const TCodeOb*>(node->CodeOb);
        if (node->ID > 0 && ob) {
            const QString extension = DocumentExtension(ob->NodeStyle);
            const QString label = DocKindLabel(ob->NodeStyle);
            return extension.isEmpty() ? label : tr("%1（%2）").arg(label, extension);
        }
        return tr("文件夹，%n 项", nullptr, node->Count());
    };
    MTV->SetAccessibleDescriber(describe);
    TvMB->SetAccessibleDescriber(describe);

    Splitter->addWidget(Panel3);
    Splitter->addWidget(attached);
    // Tab goes from the find line to the library tree and on to the attached pane; the
    // location line above them is read, or copied from, with the mouse.
    Memo->setFocusPolicy(Qt::ClickFocus);
    setTabOrder(edtFind, MTV);
    setTabOrder(MTV, TvMB);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({kLeftPaneWidth, width() - kLeftPaneWidth});
    createPreview();
    createLayout();
    MTV->SetLabelSuffix(sameNameSuffix);
    TvMB->SetLabelSuffix(sameNameSuffix);

    TimerBak = appClock().createTimer(this);
    TimerBak->setObjectName(QStringLiteral("TimerBak"));
    backupJob_ = new BackupJob(this);
    connect(backupJob_, &BackupJob::finished, this, &TTxtFrm::BackupFinished);
    verifyJob_ = new VerifyJob(this);
    connect(verifyJob_, &VerifyJob::finished, this, &TTxtFrm::VerifyFinished);

    MTV->installEventFilter(this);
    connect(MTV, &TMyTreeView::Change, this, &TTxtFrm::MTVChange);
    connect(MTV, &TMyTreeView::DblClick, this, &TTxtFrm::MTVDblClick);
    connect(MTV, &TMyTreeView::DragOver, this, &TTxtFrm::MTVDragOver);
    connect(MTV, &TMyTreeView::DragDrop, this, [this](QWidget* source, QPoint pos) {
        if (app().CurCodeList) { // nothing to drop into while the load failed
            UndoStack::Scope step(Undo(),
                                  UndoVerb(source == TvMB ? "DropFromAttached" : "MoveWithinTree"));
            MTVDragDrop(source, pos);
        }
        // The drop found its target among the rows shown; what it changed shows whole.
        ClearFind(false);
    });
    connect(TvMB, &TMyTreeView::DblClick, this, &TTxtFrm::TvMBDblClick);
    setUpDragAndDrop();
    connect(Splitter, &QSplitter::splitterMoved, this, &TTxtFrm::SplitterMoved);
    connect(TimerBak, &IntervalTimer::timeout, this, &TTxtFrm::TimerBakTimer);
}

QString TTxtFrm::LibraryName() const {
    return app().CurGcOb ? fromGbk(app().CurGcOb->Mc) : QString();
}

void TTxtFrm::FormCreate() {
    setFocusProxy(MTV);
    MTV->SetPopupMenu(PmTxt);
    TvMB->SetPopupMenu(pmFs);
    // What was copied in an earlier window (another library, say) can be pasted here: the
    // snapshot and the folder it came from outlive the window.
    N_Paste->setEnabled(app().CopyOb != nullptr);
    app().SaveOnClose = true;
    if (QLabel* panel0 = statusPanel(QStringLiteral("StatusPanel0")))
        panel0->setFixedWidth(paneSizes_.tree);
    const QString name = LibraryName();
    setWindowTitle(name);
    QList<StoredDocKey> documents;
    BuildTree(MTV, app().CurCodeList.get(), name, &documents);
    if (MTV->ItemsCount() > 0)
        MTV->ItemAt(0)->SetSelected(true);
    ReadSettings();
    const QStringList unnamed = OpenedLibrary(std::move(documents));
    StartSearch();
    undo_->onChanged = [this] {
        UpdateUndoItems();
        forgetGoneCut();
    };
    KeepHeldFiles([this] { return undo_->HeldFiles(); });
    UpdateUndoItems();
    // Asked once the window shows, not from inside its making.
    if (!unnamed.isEmpty())
        QTimer::singleShot(0, this, [this, unnamed] { OfferUnsavedFiles(unnamed); });
}

bool SaveOpenLibrary() {
    const AppState& s = app();
    if (!s.CurCodeList || !s.CurGcOb)
        return true;
    if (WriteOpenLibrary())
        return true;
    showMessage(QCoreApplication::translate("TTxtFrm", "信息库保存失败！"),
                QCoreApplication::translate("TTxtFrm", "Orra 提示"), MsgIcon::Error);
    return false;
}

void TTxtFrm::closeEvent(QCloseEvent* event) {
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool TTxtFrm::FormClose() {
    if (closed_)
        return true;
    // A failed save keeps the window open with its records, so that nothing is lost and the
    // user can act (free some room, save elsewhere, or leave without saving).
    if (app().CurCodeList && app().SaveOnClose && !SaveOpenLibrary())
        return false;
    closed_ = true;
    TimerBak->stop();
    // Indexing stops at once; what it indexed stays.
    StopSearch();
    // A running document copy ends before the library goes, and so does a verification.
    backupJob_->cancel();
    verifyJob_->cancel();
    // The nodes point into the records released below.
    MTV->Clear();
    dropPlaceholder(mtvRootOb_);
    // The history ends with the window; the files only it still held go now.
    undo_->Clear();
    KeepHeldFiles(nullptr);
    if (app().CurCodeList && !app().SaveOnClose)
        LeftOpenLibraryUnsaved();
    else if (app().CurCodeList)
        EndHeldFiles();
    if (app().CurCodeList)
        LeftOpenLibrary();
    app().CurCodeList.reset();
    UnlockLibrariesBut();
    app().LogonState = 3;
    if (app().TxtFrm == this)
        app().TxtFrm = nullptr;
    return true;
}

void TTxtFrm::ClearAttachedPane() {
    TvMB->Clear();
    dropPlaceholder(tvmbRootOb_);
    N_CloseFS->setEnabled(false);
    Panel4->hide(); // its room goes to the other panes until a library is attached again
}

// ---------------------------------------------------------------------------------------
// Building a tree from records

void TTxtFrm::BuildTree(TMyTreeView* view, TCodeList* records, const QString& rootCaption,
                        QList<StoredDocKey>* documents) {
    view->Clear();
    std::unique_ptr<TCodeOb>& placeholder = view == TvMB ? tvmbRootOb_ : mtvRootOb_;
    dropPlaceholder(placeholder);

    // The subtree is assembled off the view and attached once: no per-node signals.
    auto* root = new TMyTreeNode(rootCaption);
    root->SetImages(ImgTree::House, ImgTree::GreenTree);
    root->CodeOb = app().CurGcOb;
    root->ChildList = records;
    if (records) {
        if (records->Count() == 0)
            records->GetMaxId(); // a new library gets its ID counter here
        placeholder = std::make_unique<TCodeOb>();
        root->CodeOb = placeholder.get();
        buildDocuments_ = documents;
        AddChildNodes(records, root);
        buildDocuments_ = nullptr;
    }
    view->AddTopLevelNode(root);
    root->SetExpanded(true); // only opens when there are children
    if (view == TvMB)
        Panel4->show();
}

void TTxtFrm::AddChildNodes(tcxlist* list, TMyTreeNode* parent) {
    const int count = list->Count();
    for (int i = 0; i < count; ++i) {
        TCxOb* record = list->at(i);
        TMyTreeNode* node = parent->AddDetachedChild(fromGbk(record->Mc));
        if (record == buildFocus_)
            builtFocus_ = node;
        BindRecordNode(node, record);
    }
}

void TTxtFrm::BindRecordNode(TMyTreeNode* node, TCxOb* record) {
    node->CodeOb = record;
    // A record of another class (only a damaged file holds one) shows as an empty
    // folder, so that node and record positions still agree.
    if (&record->classInfo() != &TCodeOb::staticClass()) {
        node->SetImages(ImgTree::FolderClosed, ImgTree::FolderOpen);
        return;
    }
    auto* ob = static_cast<TCodeOb*>(record);
    if (txtops::isDocument(ob)) {
        node->ID = ob->ID;
        if (buildDocuments_)
            buildDocuments_->append({ob->Mc, ob->ID, ob->NodeStyle});
        node->SetImages(txtops::imageOf(ob->NodeStyle), ImgTree::TickedSheet);
    } else {
        node->SetImages(ImgTree::FolderClosed, ImgTree::FolderOpen);
    }
    node->ChildList = ob->ChildList.get();
    if (node->ChildList)
        AddChildNodes(node->ChildList, node);
}

TMyTreeNode* TTxtFrm::InsertRecordNode(TMyTreeNode* parent, int index, TCxOb* record) {
    auto node = std::make_unique<TMyTreeNode>(fromGbk(record->Mc));
    BindRecordNode(node.get(), record); // assembled detached: no signal per node
    return MTV->InsertNode(parent, index, node.release());
}

// ---------------------------------------------------------------------------------------
// Location line, double click, status bar, settings

void TTxtFrm::MTVChange(TMyTreeNode* node) {
    TvMB->SelectNone();
    Memo->clear();
    if (!node)
        return;
    if (node->Level() == 0) {
        Memo->setPlainText(tr("根节点，即信息库名称"));
    } else if (node->ID != 0) {
        const auto* ob = dynamic_cast<const TCodeOb*>(node->CodeOb);
        const QString path = ob ? DocumentPath(fromGbk(ob->Mc), ob->ID, ob->NodeStyle)
                                : DocumentPath(node->Text(), node->ID, TDocType::DtDoc);
        Memo->setPlainText(tr("文档位置：") + path);
    } else {
        Memo->setPlainText(tr("文件夹"));
    }
}

void TTxtFrm::MTVDblClick() {
    TMyTreeNode* node = MTV->Selected();
    if (node && node->ID > 0)
        LaunchDocument();
    else if (node && MTV->Filtering())
        ClearFind(false); // a found folder: show it in the whole tree
}

void TTxtFrm::SplitterMoved() {
    rememberPaneSizes();
    if (QLabel* panel0 = statusPanel(QStringLiteral("StatusPanel0")))
        panel0->setFixedWidth(Splitter->sizes().value(0));
}

void TTxtFrm::ShowHintInStatus(const QString& hint) {
    if (hint.isEmpty())
        return; // the main frame shows its own default text
    if (QLabel* panel1 = statusPanel(QStringLiteral("StatusPanel1")))
        panel1->setText(hint);
}

bool TTxtFrm::event(QEvent* event) {
    // Status tips of the controls inside this window (the trees' hints) rise to here on
    // their way to the main frame; a non-empty one is shown in panel 1 and stops here.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (!tip.isEmpty()) {
            ShowHintInStatus(tip);
            return true;
        }
    }
    return QWidget::event(event);
}

bool TTxtFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != MTV || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_F2:
        N_EditName->trigger();
        return true;
    case Qt::Key_Delete:
        N_DleNode->trigger();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (TMyTreeNode* node = MTV->Selected()) {
            if (node->ID > 0)
                MTVDblClick();
            else
                node->SetExpanded(!node->Expanded());
        }
        return true;
    default:
        return false;
    }
}

void TTxtFrm::ReadSettings() {
    const Settings settings = ::ReadSettings(settingsFile());
    TimerBak->stop();
    app().AutoSaveTime = settings.AutoSaveTime;
    app().IsDelOrgNode = settings.IsDelOrgNode;
    app().KeepPlace = settings.KeepPlace;
    app().CheckDuplicates = settings.CheckDuplicates;
    BackupKeep = settings.keptBackups();
    BackupSecond = settings.BackupSecond;
    BackupVerifyDays = settings.verifyDays();
    app().TrashOnDelete = settings.TrashOnDelete;
    if (app().AutoSaveTime > 0) {
        // An interval the timer cannot hold is cut to the longest it can.
        const int minutes = qMin(app().AutoSaveTime, INT_MAX / 60000);
        TimerBak->setInterval(minutes * 60000);
        TimerBak->start();
    }
}
