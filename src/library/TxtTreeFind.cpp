// The find line above the library tree: the tree shows what matches as the user types;
// Enter or a double click opens a found document, or shows a found folder in the whole tree;
// Esc gives the search up and brings the tree back as it was.
#include "TxtTreeU.h"

#include "AppState.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Esc gives the search up; Down goes on into the found rows.
class FindKeys : public QObject {
public:
    FindKeys(TTxtFrm* frm) : QObject(frm), frm_(frm) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape && (watched == frm_->edtFind || frm_->MTV->Filtering())) {
            const bool had = frm_->MTV->Filtering() || !frm_->edtFind->text().isEmpty();
            frm_->ShowResults(false);
            frm_->ClearFind(true);
            frm_->edtFind->clear();
            frm_->MTV->setFocus(Qt::ShortcutFocusReason);
            return had;
        }
        if (watched == frm_->edtFind && key == Qt::Key_Down) {
            if (frm_->FindingContents() && frm_->lstFound->count() > 0) {
                frm_->lstFound->setFocus(Qt::TabFocusReason);
                frm_->lstFound->setCurrentRow(std::max(0, frm_->lstFound->currentRow()));
                return true;
            }
            frm_->MTV->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }

private:
    TTxtFrm* frm_;
};

} // namespace

void TTxtFrm::createFind(QVBoxLayout* pane) {
    edtFind = new QLineEdit(Panel3);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setClearButtonEnabled(true);
    edtFind->setPlaceholderText(tr("查找文件夹或文档（Ctrl+Shift+F）"));
    edtFind->setAccessibleName(tr("查找"));
    edtFind->setAccessibleDescription(edtFind->placeholderText());
    for (QToolButton* clear : edtFind->findChildren<QToolButton*>())
        clear->setAccessibleName(tr("清除查找内容"));
    pane->addWidget(edtFind);

    // Beside the find line, where the eye is (createContentsFind puts it in the row).
    lblFound = new QLabel(Panel3);
    lblFound->setObjectName(QStringLiteral("lblFound"));
    lblFound->hide();
    // Over the tree when no name matched.
    lblTreeNoFound = new QLabel(MTV->viewport());
    lblTreeNoFound->setObjectName(QStringLiteral("lblTreeNoFound"));
    lblTreeNoFound->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblTreeNoFound->setWordWrap(true);
    lblTreeNoFound->setMargin(16);
    lblTreeNoFound->hide();
    (new QVBoxLayout(MTV->viewport()))->addWidget(lblTreeNoFound);

    auto* keys = new FindKeys(this);
    edtFind->installEventFilter(keys);
    MTV->installEventFilter(keys);
    // Ctrl+F belongs to the new-folder command of the main menu.
    auto* focusFind = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    focusFind->setContext(Qt::WidgetWithChildrenShortcut);
    connect(focusFind, &QShortcut::activated, this, [this] {
        edtFind->setFocus(Qt::ShortcutFocusReason);
        edtFind->selectAll();
    });
    connect(edtFind, &QLineEdit::textChanged, this, &TTxtFrm::edtFindChange);
    connect(edtFind, &QLineEdit::returnPressed, this, &TTxtFrm::edtFindEnter);
    createContentsFind(pane);
}

void TTxtFrm::edtFindChange(const QString& text) {
    if (FindingContents()) {
        contentsTimer_->start();
        return;
    }
    const int found = MTV->SetFilter(text);
    lblTreeNoFound->setText(
        tr("没有名称含“%1”的文件夹或文档。\n\n试试更短的词，或在查找框旁改选“内容”，"
           "按文档里的文字查找。")
            .arg(text));
    lblTreeNoFound->setVisible(!text.isEmpty() && found == 0);
    if (!lblFound)
        return;
    if (text.isEmpty()) {
        lblFound->clear();
        lblFound->hide();
        return;
    }
    lblFound->setText(found > 0 ? tr("找到 %n 项", nullptr, found) : tr("没有找到"));
    lblFound->setToolTip(QString()); // a contents search's note does not stay
    lblFound->show();
}

void TTxtFrm::edtFindEnter() {
    if (FindingContents()) {
        contentsTimer_->stop();
        ContentsFindChange();
        lstFoundEnter();
        return;
    }
    TMyTreeNode* node = MTV->Selected();
    if (!MTV->Filtering() || !node)
        return;
    if (node->ID > 0) {
        LaunchDocument();
    } else {
        ClearFind(false);
        MTV->setFocus(Qt::OtherFocusReason);
    }
}

void TTxtFrm::ClearFind(bool restoreSelection) {
    if (!MTV->Filtering())
        return;
    {
        const QSignalBlocker quiet(edtFind);
        edtFind->clear();
    }
    MTV->ClearFilter(restoreSelection);
    lblTreeNoFound->hide();
    if (lblFound) {
        lblFound->clear();
        lblFound->hide();
    }
}
