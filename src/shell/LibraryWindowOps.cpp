#include "LibraryWindowOps.h"

#include "AppState.h"
#include "TxtTreeU.h"

#include <QMdiSubWindow>
#include <QPointer>

bool CloseLibraryWindow() {
    TTxtFrm* frm = app().TxtFrm;
    if (!frm)
        return true;
    // Closing the MDI child closes the window inside it first, and stays when that refuses.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frm->parentWidget()))
        return sub->close();
    return frm->close();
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
