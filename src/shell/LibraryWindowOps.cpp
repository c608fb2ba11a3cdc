#include "LibraryWindowOps.h"

#include "AppState.h"
#include "TxtTreeU.h"

#include <QMdiSubWindow>
#include <QPointer>

void CloseLibraryWindow() {
    TTxtFrm* frm = app().TxtFrm;
    if (!frm)
        return;
    // Closing the MDI child closes the window inside it first, then goes away itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frm->parentWidget()))
        sub->close();
    else
        frm->close();
}

void DestroyLibraryWindow() {
    TTxtFrm* frm = app().TxtFrm;
    app().TxtFrm = nullptr;
    if (!frm)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frm->parentWidget()))
        delete sub;
    else
        delete frm;
}
