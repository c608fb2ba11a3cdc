// Finding documents by what they say. With "内容" chosen beside the find line, typing
// searches the library's index and lists the documents found under the find line, best
// first: name, folder, and a passage with the words found marked, made as its row comes into
// view. Up and Down move through
// the list and select each document in the tree, Enter opens it, Esc goes back to the tree.
// While the index is being built the list says "索引未完成", and the status bar shows how
// far indexing got.
#include "TxtTreeU.h"

#include "AppState.h"
#include "DocKinds.h"
#include "Gbk.h"
#include "LibraryFiles.h"
#include "LibrarySearch.h"
#include "RowColors.h"
#include "Settings.h"
#include "TxtTreeOps.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxResults = 100;

// The document node of record id in the library tree, or nullptr.
TMyTreeNode* documentNode(TMyTreeNode* node, qint32 id) {
    if (!node)
        return nullptr;
    if (node->ID == id && node->Level() > 0)
        return node;
    for (int i = 0; i < node->Count(); ++i)
        if (TMyTreeNode* found = documentNode(node->Item(i), id))
            return found;
    return nullptr;
}

// The folders that lead to node below the root, joined by "/".
QString folderPath(const TMyTreeNode* node) {
    QStringList folders;
    for (const TMyTreeNode* p = node->Parent(); p && p->Level() > 0; p = p->Parent())
        folders.prepend(p->Text());
    return folders.join(u'/');
}

void showPassages(QListWidget* list, const LibrarySearch* search);
void readableSelection(QListWidget* list);

// Enter opens, Esc goes back to the tree, Up at the top goes back to the find line; rows that
// come into view as the list grows get their passages.
class ResultKeys : public QObject {
public:
    explicit ResultKeys(TTxtFrm* frm) : QObject(frm), frm_(frm) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange && !repainting_) {
            // The application's colours changed (a dark desktop theme, say); the list's own
            // change of its palette is not another one.
            const QScopedValueRollback busy(repainting_, true);
            readableSelection(frm_->lstFound);
            return false;
        }
        if (event->type() == QEvent::Resize) {
            QMetaObject::invokeMethod(
                frm_, [frm = frm_] { showPassages(frm->lstFound, frm->Search()); },
                Qt::QueuedConnection);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            frm_->lstFoundEnter();
            return true;
        case Qt::Key_Escape:
            frm_->ShowResults(false);
            frm_->MTV->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Up:
            if (frm_->lstFound->currentRow() <= 0) {
                frm_->edtFind->setFocus(Qt::OtherFocusReason);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    TTxtFrm* frm_;
    bool repainting_ = false;
};

// Keeps each result row as high as its text needs at the list's width: a wider list shows a
// passage on fewer lines.
class RowHeights : public QObject {
public:
    explicit RowHeights(QListWidget* list) : QObject(list), list_(list) {}
    static void fit(QListWidget* list) {
        const int width = list->viewport()->width();
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (auto* label = qobject_cast<QLabel*>(list->itemWidget(item)))
                item->setSizeHint(QSize(width, label->heightForWidth(width)));
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize &&
            static_cast<QResizeEvent*>(event)->oldSize().width() != list_->viewport()->width())
            fit(list_);
        return false;
    }

private:
    QListWidget* list_;
};

// A row of the result list: the document's name (with its extension beside a namesake of
// another kind), its kind and folder on the first line, and its passage below once made; in
// colours that are readable on the row, selected or not.
constexpr int kPassageMadeRole = Qt::UserRole + 1;
QString rowHtml(const QString& name, const QString& where, const QString& snippet,
                const RowColors& colors) {
    return u"<b>%1</b>&nbsp;&nbsp;<span style=\"color:%2\">%3</span><br>%4"_qs.arg(
        name.toHtmlEscaped(), colors.secondary.name(), where,
        QString(snippet).replace(u"<b>"_qs, u"<b style=\"color:%1\">"_qs.arg(colors.mark.name())));
}

// Writes the row's label anew in the colours of its state.
void paintRow(QListWidget* list, QListWidgetItem* item) {
    auto* label = qobject_cast<QLabel*>(list->itemWidget(item));
    if (!label)
        return;
    const bool selected = item->isSelected();
    const RowColors colors = RowColorsOf(list->palette(), selected);
    label->setProperty("selected", selected);
    label->setText(rowHtml(label->property("name").toString(), label->property("where").toString(),
                           label->property("passage").toString(), colors));
    // A label on the list's viewport draws with the role that goes with the viewport's
    // background (Text on Base), not WindowText.
    QPalette palette = label->palette();
    palette.setColor(label->foregroundRole(), colors.text);
    // A selected row's label draws its own background: a style may draw the selection of a
    // list in colours of its own (Windows' pale panel of a list without the focus), on which
    // the highlighted text would not be read.
    palette.setColor(label->backgroundRole(), colors.background);
    label->setAutoFillBackground(selected);
    label->setPalette(palette);
}

// The rows whose selection changed, in the colours of their state.
void paintChangedRows(QListWidget* list) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const QWidget* label = list->itemWidget(item);
        if (label && label->property("selected").toBool() != item->isSelected())
            paintRow(list, item);
    }
}

// The list's selection in colours that leave room for readable secondary text on it, from
// the application's palette, now and when that changes.
void readableSelection(QListWidget* list) {
    list->setPalette(WithReadableSelection(QApplication::palette(list)));
    for (int i = 0; i < list->count(); ++i)
        paintRow(list, list->item(i));
}

// Makes the passages of the rows the list shows that have none yet: a passage is made for a
// row when it comes into view, not for the rows below it. A row grows with its passage, so
// that fewer may then be in view; it is looked again until every row in view has one.
void showPassages(QListWidget* list, const LibrarySearch* search) {
    const QString query = list->property("query").toString();
    if (!search || query.isEmpty())
        return;
    const QRect view = list->viewport()->rect();
    list->doItemsLayout();
    for (int round = 0; round < 8; ++round) {
        std::vector<QListWidgetItem*> rows;
        std::vector<qint32> ids;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (item->data(kPassageMadeRole).toBool() ||
                !list->visualItemRect(item).intersects(view))
                continue;
            rows.push_back(item);
            ids.push_back(item->data(Qt::UserRole).toInt());
        }
        if (rows.empty())
            return;
        const std::vector<QString> passages = search->Passages(query, ids);
        for (size_t i = 0; i < rows.size(); ++i) {
            auto* label = qobject_cast<QLabel*>(list->itemWidget(rows[i]));
            rows[i]->setData(kPassageMadeRole, true);
            if (!label)
                continue;
            label->setProperty("passage", passages[i]);
            paintRow(list, rows[i]);
            const int width = list->viewport()->width();
            rows[i]->setSizeHint(QSize(width, label->heightForWidth(width)));
        }
        list->doItemsLayout();
    }
}

} // namespace

void TTxtFrm::createContentsFind(QVBoxLayout* pane) {
    cbFindIn = new QComboBox(Panel3);
    cbFindIn->setObjectName(QStringLiteral("cbFindIn"));
    cbFindIn->addItems({tr("名称"), tr("内容")});
    cbFindIn->setToolTip(tr("查找文档的名称或内容"));
    cbFindIn->setAccessibleName(tr("查找范围"));
    cbFindIn->view()->setAccessibleName(cbFindIn->accessibleName());
    cbFindIn->setCurrentIndex(::ReadSettings(settingsFile()).FindIn);
    // The find line and the choice share one row.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    pane->removeWidget(edtFind);
    row->addWidget(edtFind, 1);
    row->addWidget(lblFound);
    row->addWidget(cbFindIn);
    pane->addLayout(row);

    // The results' own pane (placed by createLayout): a title with the choice of where the
    // pane stands, the index state, and the list.
    PanelFound = new QWidget(this);
    PanelFound->setObjectName(QStringLiteral("PanelFound"));
    auto* found = new QVBoxLayout(PanelFound);
    found->setContentsMargins(0, 0, 0, 0);
    found->setSpacing(0);
    auto* title = new QHBoxLayout;
    title->setContentsMargins(4, 0, 0, 0);
    auto* caption = new QLabel(tr("按内容查找的结果"), PanelFound);
    caption->setObjectName(QStringLiteral("lblFoundTitle"));
    title->addWidget(caption, 1);
    tbFoundPlace = new QToolButton(PanelFound);
    tbFoundPlace->setObjectName(QStringLiteral("tbFoundPlace"));
    tbFoundPlace->setAutoRaise(true);
    title->addWidget(tbFoundPlace);
    found->addLayout(title);
    lblIndexState = new QLabel(tr("索引未完成"), PanelFound);
    lblIndexState->setObjectName(QStringLiteral("lblIndexState"));
    lblIndexState->hide();
    found->addWidget(lblIndexState);
    lblCutShort = new QLabel(PanelFound);
    lblCutShort->setObjectName(QStringLiteral("lblCutShort"));
    lblCutShort->setWordWrap(true);
    lblCutShort->hide();
    found->addWidget(lblCutShort);
    lstFound = new QListWidget(PanelFound);
    lstFound->setObjectName(QStringLiteral("lstFound"));
    lstFound->setAccessibleName(tr("查找结果"));
    lstFound->setAccessibleDescription(tr("内容符合的文档：Enter 打开，Esc 回到信息库目录"));
    lstFound->setWordWrap(true);
    lstFound->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstFound->hide();
    readableSelection(lstFound);
    lstFound->installEventFilter(new ResultKeys(this));
    lstFound->viewport()->installEventFilter(new RowHeights(lstFound));
    found->addWidget(lstFound, 1);
    lblNoFound = new QLabel(lstFound->viewport());
    lblNoFound->setObjectName(QStringLiteral("lblNoFound"));
    lblNoFound->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblNoFound->setWordWrap(true);
    lblNoFound->setMargin(16);
    lblNoFound->hide();
    (new QVBoxLayout(lstFound->viewport()))->addWidget(lblNoFound);
    PanelFound->hide();

    contentsTimer_ = new QTimer(this);
    contentsTimer_->setSingleShot(true);
    contentsTimer_->setInterval(250);
    connect(contentsTimer_, &QTimer::timeout, this, &TTxtFrm::ContentsFindChange);
    connect(cbFindIn, &QComboBox::currentIndexChanged, this, &TTxtFrm::cbFindInChange);
    connect(lstFound, &QListWidget::currentRowChanged, this, &TTxtFrm::lstFoundChange);
    connect(lstFound, &QListWidget::itemSelectionChanged, this,
            [this] { paintChangedRows(lstFound); });
    connect(lstFound, &QListWidget::itemActivated, this, [this] { lstFoundEnter(); });
    // A click on the result already chosen shows its document at the words again.
    connect(lstFound, &QListWidget::itemClicked, this, [this] { ShowResultPreview(); });
    connect(lstFound->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { showPassages(lstFound, search_); });
}

bool TTxtFrm::FindingContents() const {
    return cbFindIn && cbFindIn->currentIndex() == 1;
}

void TTxtFrm::cbFindInChange(int index) {
    Settings chosen;
    chosen.FindIn = index;
    WriteSettings(settingsFile(), chosen, {SettingKey::FindIn});
    const QString text = edtFind->text();
    ClearFind(true);
    lstFound->clear();
    ShowResults(false);
    {
        const QSignalBlocker quiet(edtFind);
        edtFind->setText(text);
    }
    edtFindChange(text);
    edtFind->setFocus(Qt::OtherFocusReason);
}

void TTxtFrm::ContentsFindChange() {
    const QString query = edtFind->text().trimmed();
    DropPreviewMarks(query);
    lstFound->clear();
    lblCutShort->hide();
    if (query.isEmpty() || !search_ || !FindingContents()) {
        ShowResults(false);
        if (lblFound)
            lblFound->hide();
        return;
    }
    TMyTreeNode* root = MTV->ItemsCount() > 0 ? MTV->ItemAt(0) : nullptr;
    lstFound->setProperty("query", query);
    SearchIndex::SearchCost cost;
    {
        const QSignalBlocker quiet(lstFound);
        for (const SearchHit& hit : search_->Search(query, kMaxResults, 0, &cost)) {
            const TMyTreeNode* node = documentNode(root, hit.id);
            if (!node) // indexed before its record went
                continue;
            auto* item = new QListWidgetItem(lstFound);
            item->setData(Qt::UserRole, hit.id);
            item->setData(Qt::AccessibleTextRole, node->Text());
            // Name (with its extension beside a namesake of another kind), kind and folder on
            // the first line, the passage below, as wide as the list is.
            const QString folder = folderPath(node);
            const TCodeOb* ob = txtops::recordOf(node);
            const QString kind = ob ? DocKindLabel(ob->NodeStyle) : QString();
            QStringList where{kind.toHtmlEscaped()};
            if (hit.recognized)
                where << tr("识别文字").toHtmlEscaped();
            if (!folder.isEmpty())
                where << folder.toHtmlEscaped();
            const QString name = MTV->DisplayText(*node);
            const QString whereHtml = where.join(u"&nbsp;·&nbsp;"_qs);
            auto* label = new QLabel(lstFound);
            label->setProperty("name", name);
            label->setProperty("where", whereHtml);
            label->setWordWrap(true);
            label->setTextFormat(Qt::RichText);
            label->setContentsMargins(4, 2, 4, 2);
            lstFound->setItemWidget(item, label);
            paintRow(lstFound, item);
            item->setSizeHint(label->sizeHint());
        }
    }
    ShowResults(true);
    RowHeights::fit(lstFound);
    showPassages(lstFound, search_);
    lblIndexState->setVisible(!search_->Complete());
    const int found = lstFound->count();
    QString none = tr("没有找到含“%1”的文档。\n\n试试更少或别的词，或在查找框旁改选“名称”，"
                      "按文档的名称查找。")
                       .arg(query);
    if (!search_->Complete())
        none += u"\n\n"_qs + tr("索引还没有建完，建完后结果会更全。");
    // Too many candidates to check them all: what was found may not be all there is.
    const QString cut = tr("结果可能不全：含这些字词的文档太多，只核对了其中 %1 个。"
                           "再加一个文档里的词（用空格隔开）可以缩小范围。")
                            .arg(cost.checked);
    if (cost.cutShort)
        none += u"\n\n"_qs + cut;
    lblNoFound->setText(none);
    lblNoFound->setVisible(found == 0);
    lblCutShort->setText(cut);
    lblCutShort->setVisible(cost.cutShort && found > 0);
    if (lblFound) {
        lblFound->setText(found == 0      ? tr("没有找到")
                          : cost.cutShort ? tr("找到 %n 项，可能不全", nullptr, found)
                                          : tr("找到 %n 项", nullptr, found));
        lblFound->setToolTip(cost.cutShort ? cut : QString());
        lblFound->show();
    }
}

void TTxtFrm::lstFoundChange(int row) {
    QListWidgetItem* item = lstFound->item(row);
    if (!item)
        return;
    TMyTreeNode* root = MTV->ItemsCount() > 0 ? MTV->ItemAt(0) : nullptr;
    if (TMyTreeNode* node = documentNode(root, item->data(Qt::UserRole).toInt())) {
        previewQuery_ = edtFind->text();
        // The document chosen already (by an earlier search) is shown again at these words.
        const bool chosen = MTV->Selected() == node;
        node->SetSelected(true);
        if (chosen)
            ShowPreview(node);
        previewQuery_.clear();
    }
}

void TTxtFrm::lstFoundEnter() {
    if (lstFound->currentRow() < 0 && lstFound->count() > 0)
        lstFound->setCurrentRow(0);
    QListWidgetItem* item = lstFound->currentItem();
    if (!item)
        return;
    lstFoundChange(lstFound->currentRow());
    TMyTreeNode* node = MTV->Selected();
    if (node && node->ID == item->data(Qt::UserRole).toInt())
        LaunchDocument();
}

void TTxtFrm::StartSearch() {
    if (search_ || !app().CurCodeList || !app().CurGcOb)
        return;
    const QString name = LibraryName();
    search_ =
        new LibrarySearch(libraryFile(name), libraryDocFolder(name),
                          IndexPathOf(app().AppPath, libraryFile(name)), SavedDocuments(), this);
    search_->Records = [] { return app().CurCodeList.get(); };
    lblIndex = new QLabel(this);
    lblIndex->setObjectName(QStringLiteral("lblIndex"));
    lblIndex->hide();
    if (app().MainFrm)
        app().MainFrm->statusBar()->addPermanentWidget(lblIndex);
    // Recognition runs after the rest is indexed, and can be stopped from the status bar.
    tbStopOcr = new QToolButton(this);
    tbStopOcr->setObjectName(QStringLiteral("tbStopOcr"));
    tbStopOcr->setText(tr("停止识别"));
    tbStopOcr->setAutoRaise(true);
    tbStopOcr->hide();
    connect(tbStopOcr, &QToolButton::clicked, this, [this] {
        if (search_)
            search_->StopRecognition();
        tbStopOcr->setEnabled(false);
    });
    if (app().MainFrm)
        app().MainFrm->statusBar()->addPermanentWidget(tbStopOcr);
    connect(search_, &LibrarySearch::Progress, this, &TTxtFrm::IndexProgress);
    connect(search_, &LibrarySearch::RecognizeProgress, this, &TTxtFrm::RecognizeProgress);
    connect(search_, &LibrarySearch::Finished, this, [this] {
        if (search_ && !search_->Building() && lblIndex)
            IndexFailure(search_->Failure());
        if (lstFound->isVisible())
            ContentsFindChange();
        if (Preview && Preview->isVisible())
            ShowPreview(MTV->Selected());
    });
}

void TTxtFrm::StopSearch() {
    if (search_)
        search_->Stop();
    delete lblIndex;
    delete tbStopOcr;
}

void TTxtFrm::IndexProgress(int done, int total) {
    if (!lblIndex)
        return;
    if (total == 0 || done >= total) {
        lblIndex->hide();
        return;
    }
    const QLocale digits(QLocale::English);
    lblIndex->setText(tr("正在建立索引 %1/%2").arg(digits.toString(done), digits.toString(total)));
    lblIndex->show();
}

void TTxtFrm::RecognizeProgress(int done, int total) {
    if (!lblIndex || !tbStopOcr)
        return;
    const bool running = total > 0 && done < total;
    tbStopOcr->setVisible(running);
    tbStopOcr->setEnabled(running);
    if (!running) {
        lblIndex->hide();
        return;
    }
    const QLocale digits(QLocale::English);
    lblIndex->setText(
        tr("正在识别扫描件 %1/%2").arg(digits.toString(done + 1), digits.toString(total)));
    lblIndex->show();
}

// A refresh that could not write the index says why in the status bar until one can.
void TTxtFrm::IndexFailure(const QString& why) {
    lblIndex->setText(why.isEmpty() ? QString() : IndexFailureText(why, 60));
    lblIndex->setToolTip(why.isEmpty() ? QString() : IndexFailureText(why, -1));
    lblIndex->setVisible(!why.isEmpty());
}

// What the window says of a refresh that could not write the index, the index's own account
// cut to at most length characters (-1: whole).
QString TTxtFrm::IndexFailureText(const QString& why, int length) {
    const QString detail = why == SearchIndex::heldElsewhere() ? tr("另一个程序正在写入索引")
                           : length >= 0 && why.size() > length ? why.left(length) + u'…'
                                                                : why;
    return tr("无法建立索引：%1").arg(detail);
}
