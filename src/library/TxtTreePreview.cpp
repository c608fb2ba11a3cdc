// The preview pane beside the library tree: the selected document's text as the index holds
// it, with the words of the search that led there marked. 查看 > 预览窗格 shows and hides it,
// and the choice is kept in the settings file. A long text is shown a piece at a time, as
// the reader scrolls down to its end.
#include "TxtTreeU.h"

#include "AppState.h"
#include "IniFile.h"
#include "LibrarySearch.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>

namespace {

constexpr qsizetype kPiece = 64 * 1024; // characters shown at once

// What is not shown yet of the text in the pane.
class RestOfText : public QObject {
public:
    explicit RestOfText(QPlainTextEdit* pane) : QObject(pane), pane_(pane) {
        setObjectName(kName);
        connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (!rest_.isEmpty() && value >= pane_->verticalScrollBar()->maximum())
                showMore();
        });
    }
    static constexpr QLatin1StringView kName{"RestOfText"};
    static RestOfText* of(QPlainTextEdit* pane) {
        return static_cast<RestOfText*>(
            pane->findChild<QObject*>(QString(kName), Qt::FindDirectChildrenOnly));
    }
    void show(const QString& text) {
        // Emptying the pane moves its scroll bar, whose handler would append the old text's
        // next piece: the old text goes first.
        rest_.clear();
        pane_->clear();
        rest_ = text;
        showMore();
        pane_->moveCursor(QTextCursor::Start);
    }

private:
    void showMore() {
        const QString piece = rest_.left(kPiece);
        rest_.remove(0, piece.size());
        QTextCursor end(pane_->document());
        end.movePosition(QTextCursor::End);
        end.insertText(piece);
    }
    QPlainTextEdit* pane_;
    QString rest_;
};

// The words of a query, without quotes.
QStringList queryWords(const QString& query) {
    QString plain = query;
    plain.remove(u'"');
    return plain.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
}

} // namespace

void TTxtFrm::createPreview() {
    Preview = new QPlainTextEdit(Splitter);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setReadOnly(true);
    new RestOfText(Preview);
    // Between the tree and the attached library, sharing the attached library's room.
    QList<int> sizes = Splitter->sizes();
    Splitter->insertWidget(1, Preview);
    Splitter->setStretchFactor(1, 1);
    if (sizes.size() == 2) {
        const int right = sizes[1];
        Splitter->setSizes({sizes[0], right / 2, right - right / 2});
    }
    const bool shown =
        IniReadInt(settingsFile(), QStringLiteral("Config"), QStringLiteral("Preview"), 0) == 1;
    Preview->setVisible(shown);
    connect(MTV, &TMyTreeView::Change, this, &TTxtFrm::ShowPreview);

    // The window owns the action: it leaves the main frame's menu with the window.
    mmPreview = new QAction(tr("预览窗格(&P)"), this);
    mmPreview->setObjectName(QStringLiteral("mmPreview"));
    mmPreview->setCheckable(true);
    mmPreview->setChecked(shown);
    connect(mmPreview, &QAction::triggered, this, &TTxtFrm::mmPreviewClick);
    if (!app().MainFrm)
        return;
    QMenuBar* bar = app().MainFrm->menuBar();
    auto* view = bar->findChild<QMenu*>(QStringLiteral("mmView"));
    if (!view) {
        view = new QMenu(tr("查看(&V)"), bar);
        view->setObjectName(QStringLiteral("mmView"));
        QAction* before = nullptr;
        if (auto* help = bar->findChild<QMenu*>(QStringLiteral("mmHelp")))
            before = help->menuAction();
        bar->insertMenu(before, view);
    }
    view->addAction(mmPreview);
}

void TTxtFrm::mmPreviewClick(bool checked) {
    IniWriteInt(settingsFile(), QStringLiteral("Config"), QStringLiteral("Preview"),
                checked ? 1 : 0);
    Preview->setVisible(checked);
    if (checked)
        ShowPreview(MTV->Selected());
}

void TTxtFrm::ShowPreview(TMyTreeNode* node) {
    if (!Preview || !Preview->isVisible())
        return;
    RestOfText* rest = RestOfText::of(Preview);
    Preview->setExtraSelections({});
    if (!node || node->ID <= 0 || node->Level() == 0 || !search_) {
        rest->show(QString());
        return;
    }
    QString text, why;
    if (!search_->Text(node->ID, &text, &why)) {
        const QString failure = search_->Failure();
        rest->show(!why.isEmpty()        ? tr("无法读取文档内容")
                   : search_->Building() ? tr("正在建立索引，请稍候……")
                   : !failure.isEmpty()  ? IndexFailureText(failure, -1)
                                         : tr("该文档还没有建立索引"));
        return;
    }
    rest->show(text);
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 230, 80));
    for (const QString& word : queryWords(previewQuery_)) {
        QTextCursor at(Preview->document());
        while (marks.size() < 500) {
            at = Preview->document()->find(word, at);
            if (at.isNull())
                break;
            marks.append({at, marked});
        }
    }
    Preview->setExtraSelections(marks);
    if (!marks.isEmpty())
        Preview->setTextCursor(QTextCursor(marks.front().cursor.block()));
}
