/*
 * Connects the backup engine's restore to the program's state through a RestorePlace built afresh
 * on each call: the program path, the library folder, and a callback that lists a restored library
 * in the ledger and writes the ledger file.
 */
#include "LibraryRestore.h"

#include "AppState.h"
#include "CreDate.h"
#include "Gbk.h"
#include "ShellFiles.h"

#include <QDir>

namespace {

// Matching is by exact GBK bytes against each entry's Mc, and app().GcList must exist.
bool isListed(const QString& name) {
    const QByteArray stored = toGbk(name);
    for (int i = 0; i < app().GcList->Count(); ++i)
        if (app().GcList->at(i)->Mc == stored)
            return true;
    return false;
}

// Lists name at the top of the ledger (unless it is listed) and writes the ledger file.
bool listInLedger(const QString& name, double creDate) {
    // An already listed name keeps its entry and date, but the ledger file is written either way,
    // and that write's result is returned.
    if (!isListed(name)) {
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(name);
        entry->CreDate = creDate;
        app().GcList->InsertOb(0, std::move(entry));
    }
    return SaveLedgerFile();
}

backup::RestorePlace restorePlace() {
    return backup::RestorePlace{app().AppPath, libraryFolder(), listInLedger};
}

} // namespace

RestoreOutcome RestoreGeneration(const backup::RestorePlan& plan, const QString& name,
                                 QString* why) {
    return backup::restoreGeneration(restorePlace(), plan, name, NowCreDate(), why);
}

void FinishInterruptedRestores() {
    // Without a ledger there is nowhere to list a restored library, so nothing is finished.
    if (!app().GcList)
        return;
    backup::finishInterruptedRestores(restorePlace());
}
