/*
 * Describes the ledger and code-tree record classes to the property-based record system and gives
 * their lists typed accessors. The lookups return null rather than a record or attribute object of
 * the wrong class. ensureAttOb puts a TAttOb in place when the attribute object is missing or of
 * another class, so the code list's id counter always has a home. RegisterDataClasses passes each
 * class description to RegisterRecordClass.
 */
#include "DataStruc.h"

namespace {
template <class T> T* recordAt(const tcxlist* list, int index) {
    // A null list, an index out of range or a record of another class all give nullptr.
    if (!list || index < 0 || index >= list->Count())
        return nullptr;
    return dynamic_cast<T*>(list->at(index));
}

TAttOb& ensureAttOb(TCodeList& list) {
    if (!list.AttOb) {
        auto att = std::make_unique<TAttOb>();
        // A new counter starts at 1, so on a fresh list the first IncMaxId returns 2.
        att->ID = 1;
        list.AttOb = std::move(att);
    }
    if (auto* att = dynamic_cast<TAttOb*>(list.AttOb.get()))
        return *att;
    // A file may carry an attribute object of another class; the counter needs a TAttOb.
    auto att = std::make_unique<TAttOb>();
    att->ID = 1;
    list.AttOb = std::move(att);
    // The foreign object is discarded along with whatever it held.
    return static_cast<TAttOb&>(*list.AttOb);
}
} // namespace

const ClassInfo& TCodeOb::staticClass() {
    // These names are the property names written to the file, listed in this order.
    static const ClassInfo info(
        "TCodeOb", &TCxOb::staticClass(), &createRecord<TCodeOb>,
        {prop<&TCodeOb::ID>("ID"), prop<&TCodeOb::NodeID>("NodeID"),
         prop<&TCodeOb::NodeStyle>("NodeStyle"), prop<&TCodeOb::ChildList>("ChildList"),
         prop<&TCodeOb::Text>("Text"), prop<&TCodeOb::IsExpand>("IsExpand")});
    return info;
}

const ClassInfo& TAttOb::staticClass() {
    static const ClassInfo info("TAttOb", &TCxOb::staticClass(), &createRecord<TAttOb>,
                                {prop<&TAttOb::ID>("ID"), prop<&TAttOb::PassWord>("PassWord")});
    return info;
}

const ClassInfo& TGcOb::staticClass() {
    static const ClassInfo info("TGcOb", &TCxOb::staticClass(), &createRecord<TGcOb>,
                                {prop<&TGcOb::CreDate>("CreDate"), prop<&TGcOb::Id>("Id")});
    return info;
}

const ClassInfo& TGcAttOb::staticClass() {
    static const ClassInfo info(
        "TGcAttOb", &TCxOb::staticClass(), &createRecord<TGcAttOb>,
        {prop<&TGcAttOb::Count>("Count"), prop<&TGcAttOb::PassWord>("PassWord")});
    return info;
}

TCodeOb* TCodeList::GetObject(const tcxlist* list, int index) {
    return recordAt<TCodeOb>(list, index);
}

TAttOb* TCodeList::GetAttOb(const tcxlist* list) {
    return list ? dynamic_cast<TAttOb*>(list->AttOb.get()) : nullptr;
}

qint32 TCodeList::GetMaxId() {
    // Not a pure read: it may create or replace the attribute object.
    return ensureAttOb(*this).ID;
}

qint32 TCodeList::IncMaxId() {
    return ++ensureAttOb(*this).ID;
}

TGcOb* TGcList::GetObject(const tcxlist* list, int index) {
    return recordAt<TGcOb>(list, index);
}

// Unlike the code list, nothing is created here: a missing or foreign attribute object gives
// nullptr.
TGcAttOb* TGcList::GetAttOb() const {
    return dynamic_cast<TGcAttOb*>(AttOb.get());
}

void RegisterDataClasses() {
    RegisterRecordClass(TGcOb::staticClass());
    RegisterRecordClass(TCodeOb::staticClass());
    RegisterRecordClass(TGcAttOb::staticClass());
    RegisterRecordClass(TAttOb::staticClass());
}
