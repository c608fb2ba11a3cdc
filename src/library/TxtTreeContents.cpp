// Finding documents by what they say. With "内容" chosen beside the find line, typing
// searches the library's index and lists the documents found under the find line, best
// first: name, folder, and a passage with the words found marked. Up and Down move through
// the list and select each document in the tree, Enter opens it, Esc goes back to the tree.
// While the index is being built the list says "索引未完成", and the status bar shows how
// far indexing got.
#include "TxtTreeU.h"

#include "AppState.h"
#include "Gbk.h"
#include "IniFile.h"
#include "LibraryFiles.h"
#include "LibrarySearch.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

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

// Enter opens, Esc goes back to the tree, Up at the top goes back to the find line.
class ResultKeys : public QObject {
public:
    explicit ResultKeys(TTxtFrm* frm) : QObject(frm), frm_(frm) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            frm_->lstFoundEnter();
            return true;
        case Qt::Key_Escape:
            frm_->lstFound->hide();
            frm_->lblIndexState->hide();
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
};

} // namespace

void TTxtFrm::createContentsFind(QVBoxLayout* pane) {
    cbFindIn = new QComboBox(Panel3);
    cbFindIn->setObjectName(QStringLiteral("cbFindIn"));
    cbFindIn->addItems({tr("名称"), tr("内容")});
    cbFindIn->setToolTip(tr("查找文档的名称或内容"));
    cbFindIn->setAccessibleName(tr("查找范围"));
    cbFindIn->view()->setAccessibleName(cbFindIn->accessibleName());
    cbFindIn->setCurrentIndex(
        IniReadInt(settingsFile(), QStringLiteral("Config"), QStringLiteral("FindIn"), 0) == 1 ? 1
                                                                                               : 0);
    // The find line and the choice share one row.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    pane->removeWidget(edtFind);
    row->addWidget(edtFind, 1);
    row->addWidget(cbFindIn);
    pane->addLayout(row);

    lblIndexState = new QLabel(tr("索引未完成"), Panel3);
    lblIndexState->setObjectName(QStringLiteral("lblIndexState"));
    lblIndexState->hide();
    pane->addWidget(lblIndexState);
    lstFound = new QListWidget(Panel3);
    lstFound->setObjectName(QStringLiteral("lstFound"));
    lstFound->setAccessibleName(tr("查找结果"));
    lstFound->setAccessibleDescription(tr("内容符合的文档：Enter 打开，Esc 回到信息库目录"));
    lstFound->setWordWrap(true);
    lstFound->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstFound->hide();
    lstFound->installEventFilter(new ResultKeys(this));
    pane->addWidget(lstFound, 2);

    contentsTimer_ = new QTimer(this);
    contentsTimer_->setSingleShot(true);
    contentsTimer_->setInterval(250);
    connect(contentsTimer_, &QTimer::timeout, this, &TTxtFrm::ContentsFindChange);
    connect(cbFindIn, &QComboBox::currentIndexChanged, this, &TTxtFrm::cbFindInChange);
    connect(lstFound, &QListWidget::currentRowChanged, this, &TTxtFrm::lstFoundChange);
    connect(lstFound, &QListWidget::itemActivated, this, [this] { lstFoundEnter(); });
}

bool TTxtFrm::FindingContents() const {
    return cbFindIn && cbFindIn->currentIndex() == 1;
}

void TTxtFrm::cbFindInChange(int index) {
    IniWriteInt(settingsFile(), QStringLiteral("Config"), QStringLiteral("FindIn"), index);
    const QString text = edtFind->text();
    ClearFind(true);
    lstFound->clear();
    lstFound->hide();
    lblIndexState->hide();
    {
        const QSignalBlocker quiet(edtFind);
        edtFind->setText(text);
    }
    edtFindChange(text);
    edtFind->setFocus(Qt::OtherFocusReason);
}

void TTxtFrm::ContentsFindChange() {
    const QString query = edtFind->text().trimmed();
    lstFound->clear();
    if (query.isEmpty() || !search_ || !FindingContents()) {
        lstFound->hide();
        lblIndexState->hide();
        if (lblFound)
            lblFound->hide();
        return;
    }
    TMyTreeNode* root = MTV->ItemsCount() > 0 ? MTV->ItemAt(0) : nullptr;
    {
        const QSignalBlocker quiet(lstFound);
        for (const SearchHit& hit : search_->Search(query, kMaxResults)) {
            const TMyTreeNode* node = documentNode(root, hit.id);
            if (!node) // indexed before its record went
                continue;
            auto* item = new QListWidgetItem(lstFound);
            item->setData(Qt::UserRole, hit.id);
            item->setData(Qt::AccessibleTextRole, node->Text());
            const QString folder = folderPath(node);
            auto* label = new QLabel(
                u"<b>%1</b>%2<br>%3"_qs.arg(
                    node->Text().toHtmlEscaped(),
                    folder.isEmpty()
                        ? QString()
                        : u" <span style=\"color:gray\">%1</span>"_qs.arg(folder.toHtmlEscaped()),
                    QString(hit.snippet).replace(u"<b>"_qs, u"<b style=\"color:#c00000\">"_qs)),
                lstFound);
            label->setWordWrap(true);
            label->setTextFormat(Qt::RichText);
            label->setContentsMargins(4, 2, 4, 2);
            item->setSizeHint(label->sizeHint());
            lstFound->setItemWidget(item, label);
        }
    }
    lstFound->show();
    lblIndexState->setVisible(!search_->Complete());
    if (lblFound) {
        const int found = lstFound->count();
        lblFound->setText(found > 0 ? tr("找到 %n 项", nullptr, found) : tr("没有找到"));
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
        node->SetSelected(true);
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
    connect(search_, &LibrarySearch::Progress, this, &TTxtFrm::IndexProgress);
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
