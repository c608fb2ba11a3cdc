/*
 * Provides the record machinery the stream code relies on: ASCII case-blind name matching,
 * enumeration name lookup, class descriptors whose property lists extend their base's, a deep copy
 * driven by those lists, the owning record list, and a process-wide class registry searched by
 * name. A descriptor is built once; TCxOb's is a function-local static. RegisterRecordClass then
 * adds it and its bases, so that FindClass, LookUpClass and CopySelf can reach a class through the
 * name its records report.
 */
#include "ObjectList.h"

#include <array>

namespace {

// Indexed by ordinal: false is 0 and true is 1, which is what int(bool) gives in the getOrdinal
// that prop<> builds.
constexpr std::array<QByteArrayView, 2> kBoolNames{"False", "True"};
// No keepName is set, so any other name read for a bool property gives -1.
const EnumInfo kBoolInfo{kBoolNames};

// A function-local static, so the vector is built on first use, even when registration runs while
// other statics are being initialized.
std::vector<const ClassInfo*>& registry() {
    static std::vector<const ClassInfo*> classes;
    return classes;
}

// Only A to Z are lowered; every other byte, including the bytes of GBK text, must match exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

} // namespace

bool equalsNoCase(QByteArrayView a, QByteArrayView b) {
    // Names are short; a plain loop beats a library call here, on a hot path of every load.
    if (a.size() != b.size())
        return false;
    // The exact-byte test skips lower() for bytes that already agree; "Mc" against "MC" matches on
    // 'M', then on lower('c') == lower('C').
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

int EnumInfo::ordinalOf(QByteArrayView name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (equalsNoCase(names[i], name))
            return int(i);
    return -1;
}

int EnumInfo::ordinalKeeping(QByteArrayView name) const {
    const int known = ordinalOf(name);
    // A known name wins. Otherwise keepName, when set, may give an ordinal past the known ones;
    // without keepName, ordinalOf's -1 stands.
    return known >= 0 || !keepName ? known : keepName(name);
}

// prop<> picks this overload by passing a null bool*, which gives bool members the False/True
// names.
const EnumInfo& enumInfo(bool*) {
    return kBoolInfo;
}

// The base's props must be complete before this runs. They are copied first and own is appended,
// so field order in the stream runs from the root class down.
ClassInfo::ClassInfo(QByteArrayView className, const ClassInfo* baseClass, TCxOb* (*factory)(),
                     std::initializer_list<PropInfo> own)
    : name(className), base(baseClass), create(factory) {
    if (base)
        props = base->props;
    props.insert(props.end(), own.begin(), own.end());
}

// Searches from the root class's properties onward, so when a name repeats, the base's entry is
// found first.
const PropInfo* ClassInfo::findProp(QByteArrayView propName) const {
    for (const PropInfo& p : props)
        if (equalsNoCase(p.name, propName))
            return &p;
    return nullptr;
}

const ClassInfo& TCxOb::staticClass() {
    static const ClassInfo info("TCxOb", nullptr, &createRecord<TCxOb>, {prop<&TCxOb::Mc>("Mc")});
    return info;
}

std::unique_ptr<TCxOb> TCxOb::CopySelf() const {
    // The class is looked up by name in the registry, so a record whose class is not registered
    // makes the copy throw UnknownClassError.
    const ClassInfo& cls = LookUpClass(classInfo().name);
    std::unique_ptr<TCxOb> copy(cls.create());
    auto* self = const_cast<TCxOb*>(this); // fields are only read
    for (const PropInfo& p : cls.props) {
        switch (p.kind) {
        case PropKind::String:
            *static_cast<QByteArray*>(p.field(*copy)) = *static_cast<QByteArray*>(p.field(*self));
            break;
        case PropKind::Integer:
            *static_cast<qint32*>(p.field(*copy)) = *static_cast<qint32*>(p.field(*self));
            break;
        case PropKind::Float:
            *static_cast<double*>(p.field(*copy)) = *static_cast<double*>(p.field(*self));
            break;
        case PropKind::Enumeration:
            // Enumerations have no field pointer, so the ordinal moves through the getOrdinal and
            // setOrdinal accessors.
            p.setOrdinal(*copy, p.getOrdinal(*this));
            break;
        case PropKind::Set:
            break; // keeps its default
        case PropKind::List: {
            auto& target = *static_cast<std::unique_ptr<tcxlist>*>(p.field(*copy));
            target = std::make_unique<tcxlist>();
            if (const auto& source = *static_cast<std::unique_ptr<tcxlist>*>(p.field(*self))) {
                target->reserve(source->Count());
                // Each element is copied with its own CopySelf, so nested lists are copied to any
                // depth.
                for (int i = 0; i < source->Count(); ++i)
                    target->AddOb(source->at(i)->CopySelf());
            }
            break;
        }
        }
    }
    return copy;
}

tcxlist::~tcxlist() = default;

int tcxlist::AddOb(std::unique_ptr<TCxOb> ob) {
    items_.push_back(std::move(ob));
    // The index of the element just pushed; on an empty list this is 0.
    return Count() - 1;
}

void tcxlist::InsertOb(int index, std::unique_ptr<TCxOb> ob) {
    if (index < 0 || index > Count())
        throw std::out_of_range("tcxlist::InsertOb: index out of range");
    items_.insert(items_.begin() + index, std::move(ob));
}

void tcxlist::DeleteOb(int index) {
    // The unique_ptr returned by TakeOb is discarded at the end of this statement, which releases
    // the element.
    TakeOb(index);
}

std::unique_ptr<TCxOb> tcxlist::TakeOb(int index) {
    if (index < 0 || index >= Count())
        throw std::out_of_range("tcxlist::TakeOb: index out of range");
    // The element is moved out before erase, so it outlives its slot.
    std::unique_ptr<TCxOb> ob = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    return ob;
}

void tcxlist::Clear() {
    items_.clear();
    // HeadPassword and HeadText are left as they are.
    AttOb.reset();
}

void RegisterRecordClass(const ClassInfo& info) {
    // Walks from the class up through its bases. Identity is by pointer, so a second descriptor
    // with an already registered name is still added; FindClass returns the one registered first.
    for (const ClassInfo* c = &info; c; c = c->base) {
        bool known = false;
        for (const ClassInfo* r : registry())
            known = known || r == c;
        if (!known)
            registry().push_back(c);
    }
}

const ClassInfo* FindClass(QByteArrayView name) {
    for (const ClassInfo* c : registry())
        if (equalsNoCase(c->name, name))
            return c;
    return nullptr;
}

UnknownClassError::UnknownClassError(QByteArrayView name)
    : std::runtime_error("class not registered: " + name.toByteArray().toStdString()) {}

const ClassInfo& LookUpClass(QByteArrayView name) {
    if (const ClassInfo* c = FindClass(name))
        return *c;
    throw UnknownClassError(name);
}
