/*
 * Readies a freshly read ledger and folds another copy's changes into it. Ledgers are TGcList
 * values whose entries are matched by their Mc name. MergeLedgerChanges needs three lists: ours,
 * base (the file as this copy read it) and disk (the file now). It compares them through sets of
 * names built by namesOf.
 */
#include "Ledger.h"

#include <QSet>

TGcAttOb* PrepareLedger(TGcList& list) {
    // Runs from the back so that deleting index i never shifts an entry not yet visited; every
    // entry for which GetObject gives null is removed.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (!list.GetObject(i))
            list.DeleteOb(i);
    TGcAttOb* att = list.GetAttOb();
    if (!att) {
        auto fresh = std::make_unique<TGcAttOb>();
        att = fresh.get();
        list.AttOb = std::move(fresh);
    }
    // Reset on every call, whatever count the file held.
    att->Count = 1;
    return att;
}

namespace {
QSet<QByteArray> namesOf(const TGcList& list) {
    QSet<QByteArray> names;
    for (int i = 0; i < list.Count(); ++i)
        if (const TGcOb* ob = list.GetObject(i))
            names.insert(ob->Mc);
    return names;
}
} // namespace

void MergeLedgerChanges(TGcList& ours, const TGcList& base, const TGcList& disk,
                        const std::function<bool(const QByteArray& name)>& libraryExists) {
    const QSet<QByteArray> before = namesOf(base);
    const QSet<QByteArray> now = namesOf(disk);
    for (int i = ours.Count() - 1; i >= 0; --i) {
        const TGcOb* ob = ours.GetObject(i);
        // Drops a name only when base had it, disk lacks it and its library is gone. Example: base
        // {A,B}, disk {B}, libraryExists(A) false removes A from ours. A name this copy added is
        // not in before, so it stays.
        if (ob && before.contains(ob->Mc) && !now.contains(ob->Mc) && !libraryExists(ob->Mc))
            ours.DeleteOb(i);
    }
    QSet<QByteArray> listed = namesOf(ours);
    int top = 0;
    for (int i = 0; i < disk.Count(); ++i) {
        const TGcOb* ob = disk.GetObject(i);
        // A name base held was either kept or deliberately removed by this copy, so it is never
        // re-added.
        if (!ob || before.contains(ob->Mc) || listed.contains(ob->Mc))
            continue;
        auto added = std::make_unique<TGcOb>();
        added->Mc = ob->Mc;
        added->CreDate = ob->CreDate;
        added->Id = ob->Id;
        // top++ keeps the file's order: new X then Y land at 0 and 1.
        ours.InsertOb(top++, std::move(added));
        listed.insert(ob->Mc);
    }
    const TGcAttOb* was = base.GetAttOb();
    const TGcAttOb* theirs = disk.GetAttOb();
    TGcAttOb* mine = ours.GetAttOb();
    // With no base attribute object the comparison is against an empty array.
    const QByteArray basePassword = was ? was->PassWord : QByteArray();
    if (mine && theirs && mine->PassWord == basePassword)
        mine->PassWord = theirs->PassWord;
}
