// Commands of the library window that are not built yet: copy and paste, drag and drop,
// export, the attached library and the batch dialogs. Each does nothing.
#include "TxtTreeU.h"

void TTxtFrm::N_BatchImpClick() {}

void TTxtFrm::N_CopyClick() {}
void TTxtFrm::N_PasteClick() {}
void TTxtFrm::MTVDragOver(QWidget* source, QPoint pos, bool* accept) {
    Q_UNUSED(source);
    Q_UNUSED(pos);
    // The library tree takes every drag; the drop decides what happens.
    *accept = true;
}
void TTxtFrm::MTVDragDrop(QWidget* source, QPoint pos) {
    Q_UNUSED(source);
    Q_UNUSED(pos);
}
void TTxtFrm::CopyPastedFiles(tcxlist* list) {
    Q_UNUSED(list);
}
void TTxtFrm::CopyAttachedFiles(tcxlist* list) {
    Q_UNUSED(list);
}
void TTxtFrm::RemoveNode(TMyTreeNode* node, int flag) {
    Q_UNUSED(node);
    Q_UNUSED(flag);
}

void TTxtFrm::N_ExpNowDocClick() {}
void TTxtFrm::N_ExpFolderClick() {}
void TTxtFrm::N_ExpAllClick() {}

void TTxtFrm::N_OpenFSClick() {}
void TTxtFrm::N_CloseFSClick() {}
void TTxtFrm::TvMBDblClick() {}
