/*
 * Keeps the characters listed in kIllegalNameChars out of a line edit. A single typed character is
 * swallowed in the event filter. Anything else that changes the text, such as a paste, a drop or
 * an input method, is stripped in onTextEdited. Both paths show the same refusal message.
 */
#include "NameFilter.h"

#include "FileUtils.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
bool isIllegal(QChar c) {
    // Only ASCII is checked. NUL is excluded because strchr would match the string's terminator
    // for it.
    return c.unicode() < 0x80 && std::strchr(kIllegalNameChars, char(c.unicode())) != nullptr &&
           c.unicode() != 0;
}
void refuse() {
    showMessage(illegalCharMessage(), QCoreApplication::translate("NameFilter", "提示"));
}
} // namespace

bool FilterNameKey(QLineEdit* edit) {
    // The filter is parented to the edit, so the edit deletes it.
    new NameKeyFilter(edit);
    return true;
}

NameKeyFilter::NameKeyFilter(QLineEdit* edit)
    : QObject(edit), edit_(edit), accepted_(edit->text()) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, &NameKeyFilter::onTextEdited);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Programmatic changes are the new baseline.
        if (!edit_->isModified())
            accepted_ = t;
    });
}

bool NameKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Text of more than one character passes here and is stripped later in onTextEdited.
        if (typed.size() == 1 && isIllegal(typed.at(0))) {
            refuse();
            return true; // the key is not inserted
        }
    }
    return QObject::eventFilter(watched, event);
}

void NameKeyFilter::onTextEdited(const QString& text) {
    // Reached by pasting, dropping or an input method: strip what a name cannot hold.
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (!isIllegal(c))
            clean += c;
    if (clean != text) {
        // For example, "a/b" with the cursor at 3 becomes "ab" with the cursor at 2.
        const int cursor = edit_->cursorPosition() - int(text.size() - clean.size());
        edit_->setText(clean);
        // setText clears the modified flag, so it is set again and the text still counts as the
        // user's edit.
        edit_->setModified(true);
        edit_->setCursorPosition(std::max(0, cursor));
        refuse();
    }
    accepted_ = clean;
}
