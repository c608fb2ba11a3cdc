#pragma once
// Records, their owning lists and the class registry. Each record class declares its
// persistent properties once (name, kind, order); that declaration drives the stream writer
// and reader, the deep copy and the release of nested lists.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

class TCxOb;
class tcxlist;

// Stored type codes of the property kinds.
enum class PropKind : qint32 {
    String = 1,
    Integer = 2,
    Float = 3,
    Enumeration = 4,
    List = 5,
    Set = 6
};

// A 32-bit bit set property (the format has them; no record class of ours uses one).
struct TBitSet {
    quint32 bits = 0;
};

// The value names of an enumeration, by ordinal.
struct EnumInfo {
    std::span<const QByteArrayView> names;
    // An enumeration that later versions extend keeps the value names it does not have, so
    // that a record read from a later version's file is written back as it came: keepName
    // gives such a name an ordinal past the known ones (-1 when it cannot be kept) and
    // keptName gives the name back. Both nullptr: an unknown name is damaged data.
    int (*keepName)(QByteArrayView name) = nullptr;
    QByteArrayView (*keptName)(int ordinal) = nullptr;

    // Ordinal of the value called name (ASCII case ignored), or -1.
    int ordinalOf(QByteArrayView name) const;
    // Like ordinalOf, and a name the enumeration does not have is kept where it can be.
    int ordinalKeeping(QByteArrayView name) const;
    // The name stored for ordinal.
    QByteArrayView nameOf(int ordinal) const {
        if (ordinal >= 0 && size_t(ordinal) < names.size())
            return names[size_t(ordinal)];
        return keptName ? keptName(ordinal) : QByteArrayView();
    }
};

const EnumInfo& enumInfo(bool*); // "False", "True"

struct PropInfo {
    QByteArrayView name;
    PropKind kind;
    const EnumInfo* enumeration = nullptr;
    // Address of the value in a record of the declaring class: QByteArray, qint32, double,
    // TBitSet or std::unique_ptr<tcxlist> by kind. Enumerations go through the two below.
    void* (*field)(TCxOb&) = nullptr;
    int (*getOrdinal)(const TCxOb&) = nullptr;
    void (*setOrdinal)(TCxOb&, int) = nullptr;
};

struct ClassInfo {
    QByteArrayView name;
    const ClassInfo* base = nullptr;
    TCxOb* (*create)() = nullptr;
    std::vector<PropInfo> props; // the base's properties first, then the class's own

    ClassInfo(QByteArrayView name, const ClassInfo* base, TCxOb* (*create)(),
              std::initializer_list<PropInfo> own);
    // The property called name (ASCII case ignored), or nullptr.
    const PropInfo* findProp(QByteArrayView propName) const;
};

namespace detail {
template <class M> struct MemberOf;
template <class C, class T> struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};
} // namespace detail

// Declares one persistent property from a data member; the kind follows the member's type.
template <auto Member> PropInfo prop(QByteArrayView name) {
    using C = typename detail::MemberOf<decltype(Member)>::Class;
    using T = typename detail::MemberOf<decltype(Member)>::Type;
    PropInfo p{name, PropKind::String};
    if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T>) {
        p.kind = PropKind::Enumeration;
        p.enumeration = &enumInfo(static_cast<T*>(nullptr));
        p.getOrdinal = [](const TCxOb& o) { return int(static_cast<const C&>(o).*Member); };
        p.setOrdinal = [](TCxOb& o, int v) { static_cast<C&>(o).*Member = static_cast<T>(v); };
    } else {
        if constexpr (std::is_same_v<T, QByteArray>)
            p.kind = PropKind::String;
        else if constexpr (std::is_same_v<T, qint32>)
            p.kind = PropKind::Integer;
        else if constexpr (std::is_same_v<T, double>)
            p.kind = PropKind::Float;
        else if constexpr (std::is_same_v<T, TBitSet>)
            p.kind = PropKind::Set;
        else if constexpr (std::is_same_v<T, std::unique_ptr<tcxlist>>)
            p.kind = PropKind::List;
        else
            static_assert(sizeof(T) == 0, "unsupported property type");
        p.field = [](TCxOb& o) -> void* { return &(static_cast<C&>(o).*Member); };
    }
    return p;
}

class TCxOb {
public:
    virtual ~TCxOb() = default;
    virtual const ClassInfo& classInfo() const { return staticClass(); }
    static const ClassInfo& staticClass();

    // Deep copy: a blank record of the same class with every value copied; a list property
    // becomes a new list holding copies of the source's elements (none becomes empty).
    std::unique_ptr<TCxOb> CopySelf() const;

    QByteArray Mc; // the record's name, GBK bytes

protected:
    TCxOb() = default;
    friend struct ClassInfo;
    template <class T> friend TCxOb* createRecord();
};

template <class T> TCxOb* createRecord() {
    return new T();
}

class tcxlist {
public:
    tcxlist() = default;
    virtual ~tcxlist();
    tcxlist(const tcxlist&) = delete;
    tcxlist& operator=(const tcxlist&) = delete;

    int Count() const { return int(items_.size()); }
    TCxOb* at(int index) const { return items_.at(size_t(index)).get(); }
    // Appends; the list takes ownership. Returns the new element's index.
    int AddOb(std::unique_ptr<TCxOb> ob);
    // Inserts before index (index == Count appends); the list takes ownership.
    void InsertOb(int index, std::unique_ptr<TCxOb> ob);
    // Removes and releases the element at index with everything it owns.
    void DeleteOb(int index);
    // Removes the element at index and hands it to the caller.
    std::unique_ptr<TCxOb> TakeOb(int index);
    // Releases every element and the attribute object.
    void Clear();
    void reserve(int n) { items_.reserve(size_t(n)); }

    std::unique_ptr<TCxOb> AttOb;
    QByteArray HeadPassword;
    QByteArray HeadText;

private:
    std::vector<std::unique_ptr<TCxOb>> items_;
};

// Class registry. Names match ignoring ASCII letter case; registering a class also
// registers its bases.
void RegisterRecordClass(const ClassInfo& info);
const ClassInfo* FindClass(QByteArrayView name);
// Like FindClass, but a name that is not registered throws UnknownClassError.
const ClassInfo& LookUpClass(QByteArrayView name);

class UnknownClassError : public std::runtime_error {
public:
    explicit UnknownClassError(QByteArrayView name);
};

bool equalsNoCase(QByteArrayView a, QByteArrayView b);
