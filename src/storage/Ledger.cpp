#include "Ledger.h"

TGcAttOb* PrepareLedger(TGcList& list) {
    for (int i = list.Count() - 1; i >= 0; --i)
        if (!list.GetObject(i))
            list.DeleteOb(i);
    TGcAttOb* att = list.GetAttOb();
    if (!att) {
        auto fresh = std::make_unique<TGcAttOb>();
        att = fresh.get();
        list.AttOb = std::move(fresh);
    }
    att->Count = 1;
    return att;
}
