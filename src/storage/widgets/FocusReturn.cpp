#include "FocusReturn.h"

#include <QApplication>

FocusReturn::FocusReturn() : focus_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
    // Some window managers activate no window once a dialog (or the progress window a run
    // showed) has gone: the keyboard would reach nothing, and the next shortcut would do
    // nothing in silence. The widget that had the keys before gets them back.
    QWidget* focus = focus_;
    if (!focus || !focus->isVisible() || QApplication::focusWidget() == focus)
        return;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != focus->window())
        return; // still inside a dialog that stays up, which keeps the keys
    focus->window()->activateWindow();
    focus->setFocus(Qt::OtherFocusReason);
}
