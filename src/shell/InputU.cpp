/*
 * Builds the one-line name dialog: a label tied to the edit, and OK and Cancel buttons that accept
 * or reject it. OK is enabled only while the trimmed text is not empty. Enter in the edit moves
 * focus to OK instead of accepting, and Shared keeps a single instance under the main frame.
 */
#include "InputU.h"

#include "AppState.h"
#include "NameFilter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TInputFrm::TInputFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InputFrm"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    lbl = new QLabel(this);
    lbl->setObjectName(QStringLiteral("lbl"));
    edtName = new QLineEdit(this);
    lbl->setBuddy(edtName);
    edtName->setObjectName(QStringLiteral("edtName"));
    bbtnOk = new QPushButton(tr("确定(&O)"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnCancel = new QPushButton(tr("取消(&C)"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl);
    layout->addWidget(edtName);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtName->setMinimumWidth(260);

    connect(bbtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtName, &QLineEdit::textChanged, this, &TInputFrm::edtNameChange);
    FilterNameKey(edtName);
    edtName->installEventFilter(this);
    // FormCreate: an empty name, OK off.
    edtName->clear();
    bbtnOk->setEnabled(false);
}

TInputFrm& TInputFrm::Shared() {
    // QPointer turns null once the dialog is destroyed, so the next call makes a fresh one instead
    // of returning a dangling reference.
    static QPointer<TInputFrm> shared;
    if (!shared)
        shared = new TInputFrm(app().MainFrm);
    return *shared;
}

void TInputFrm::edtNameChange() {
    // Text of only spaces, such as "   ", trims to empty and keeps OK off.
    bbtnOk->setEnabled(!edtName->text().trimmed().isEmpty());
}

bool TInputFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter leads to OK without pressing it.
            if (bbtnOk->isEnabled())
                bbtnOk->setFocus();
            // Enter is swallowed even while OK is off, so it never reaches the dialog's own Enter
            // handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TInputFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, so the reused dialog always starts with the cursor in the name.
    edtName->setFocus();
}
