// Commands of the library window that are not built yet: the timed backup. It does nothing.
#include "TxtTreeU.h"

void TTxtFrm::TimerBakTimer() {
    BackupLibrary();
}
void TTxtFrm::BackupLibrary() {}
