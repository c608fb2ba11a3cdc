// Commands of the library window that are not built yet: export and the batch dialogs.
// Each does nothing.
#include "TxtTreeU.h"

void TTxtFrm::N_BatchImpClick() {}

void TTxtFrm::N_ExpNowDocClick() {}
void TTxtFrm::N_ExpFolderClick() {}
void TTxtFrm::N_ExpAllClick() {}

