/*
 * Writes and reads the object stream. It is built from 15-byte tokens (a length byte, up to 14
 * text bytes, then zero padding), little-endian 32-bit integers and raw values, and is laid out as
 * a header followed by a list body. A list body holds an optional attribute object, a field table
 * and the records; lists inside records nest the same shape. ObjectWriter fills a growing buffer
 * or passes chunks to a sink. ObjectReader moves a pointer over data that may still be arriving.
 * It resolves each stored field table against the registered class, keeps it by its bytes for
 * later lists of that class, and treats damage inside element sections as ending only that list.
 */
#include "ObjectStream.h"

#include "Prompter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Copying into an integer allows unaligned data; the swap on big-endian hosts keeps the stored
// order little-endian.
qint32 le32(const char* p) {
    quint32 v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return qint32(v);
}

void fatal(const char* what) {
    throw StreamError(what, true);
}
void recoverable(const char* what) {
    throw StreamError(what, false);
}

const QByteArrayView kNil("nil");

// The class name is the first element's; a null or empty list gives an empty name, which becomes a
// token of length 0.
QByteArrayView className(const tcxlist* list) {
    return list && list->Count() > 0 ? list->at(0)->classInfo().name : QByteArrayView();
}

} // namespace

// ---------------------------------------------------------------- writer

void ObjectWriter::makeRoom(qsizetype n) {
    // With a sink, pending bytes are handed on before any growth, so the buffer holds about one
    // chunk plus the write in progress.
    if (sink_ && len_ > 0)
        flush();
    if (len_ + n > cap_) {
        // Grows to the largest of what is needed, twice the current size and 4096. Cap 0 with n 15
        // gives 4096; cap 4096 with len 4090 and n 15 gives 8192.
        buf_.resize(std::max<qsizetype>(len_ + n, std::max<qsizetype>(cap_ * 2, 4096)));
        // resize may move the storage, so data_ is taken again.
        data_ = buf_.data();
        cap_ = buf_.size();
    }
}

void ObjectWriter::flush() {
    if (sink_ && len_ > 0)
        sink_(buf_.constData(), len_);
    // len_ returns to 0 whether or not a sink took the bytes.
    len_ = 0;
}

void ObjectWriter::writeToken(QByteArrayView text) {
    // A token holds at most 14 bytes of text; longer header texts are cut.
    const qsizetype n = std::min<qsizetype>(text.size(), kTokenSize - 1);
    // "BeginObject" gives the byte 11, its 11 letters and three zero bytes; a 20-byte text keeps
    // its first 14 bytes.
    char* token = room(kTokenSize);
    // Zero padding makes equal texts give equal tokens, which the reader's byte comparison of
    // known field tables and the shared nilTail rely on.
    std::memset(token, 0, kTokenSize);
    token[0] = char(n);
    if (n > 0)
        std::memcpy(token + 1, text.data(), size_t(n));
}

void ObjectWriter::writeInt(qint32 v) {
    quint32 u = quint32(v);
    if constexpr (std::endian::native == std::endian::big)
        u = __builtin_bswap32(u);
    std::memcpy(room(4), &u, 4);
}

// ReadHeaderPassword skips the first token and reads the second, so the password can be checked
// before the rest of the header is read.
void ObjectWriter::WriteHeader(const tcxlist& list, qint32 progressTotal) {
    writeToken("BeginHead");
    writeToken(list.HeadPassword);
    writeToken(list.HeadText);
    writeInt(progressTotal);
    writeToken("EndHead");
}

// Each property is written as a name token followed by its kind code. No count is written;
// EFieldName closes the table.
void ObjectWriter::WriteFieldTable(const ClassInfo& cls) {
    writeToken("BFieldName");
    for (const PropInfo& p : cls.props) {
        writeToken(p.name);
        writeInt(qint32(p.kind));
    }
    writeToken("EFieldName");
}

void ObjectWriter::WriteBody(const tcxlist& list) {
    writeToken("BeginObject");
    // The attribute object is written as its field table, then its class name, then its record;
    // ReadBody reads these in the same order.
    if (list.AttOb) {
        WriteFieldTable(list.AttOb->classInfo());
        writeToken(list.AttOb->classInfo().name);
        WriteRecord(*list.AttOb, className(&list));
    }
    writeToken("EndObject");
    writeToken("BeginHead");
    // A non-empty list writes "ychild", the count, the class name, one field table and then the
    // records with nothing between them.
    if (list.Count() > 0) {
        writeToken("ychild");
        writeInt(list.Count());
        const ClassInfo& cls = list.at(0)->classInfo();
        writeToken(cls.name);
        WriteFieldTable(cls);
        for (int i = 0; i < list.Count(); ++i)
            WriteRecord(*list.at(i), cls.name);
    } else {
        writeToken("nchild");
    }
    writeToken("EndHead");
}

void ObjectWriter::WriteRecord(const TCxOb& ob, QByteArrayView ownerClass) {
    // One progress step per record, attribute objects included.
    if (progress_)
        progress_->step();
    auto& self = const_cast<TCxOb&>(ob); // fields are only read
    // Every element of a list is written with the first element's field table.
    for (const PropInfo& p : ob.classInfo().props) {
        switch (p.kind) {
        case PropKind::String: {
            const auto& s = *static_cast<const QByteArray*>(p.field(self));
            // A length followed by the raw bytes, with no terminator.
            writeInt(qint32(s.size()));
            writeBytes(s.constData(), s.size());
            break;
        }
        case PropKind::Integer:
            writeInt(*static_cast<const qint32*>(p.field(self)));
            break;
        case PropKind::Float: {
            double d = *static_cast<const double*>(p.field(self));
            // The 8 bytes of the double as they lie in memory.
            writeBytes(&d, 8);
            break;
        }
        case PropKind::Enumeration: {
            const QByteArrayView name = p.enumeration->nameOf(p.getOrdinal(ob));
            // A length that counts the length byte, then that byte, then the name: "True" gives 5,
            // 4 and "True". An ordinal with no name gives 1 and 0.
            writeInt(qint32(name.size() + 1));
            const char k = char(name.size());
            writeBytes(&k, 1);
            writeBytes(name.data(), name.size());
            break;
        }
        case PropKind::Set:
            writeInt(qint32(static_cast<const TBitSet*>(p.field(self))->bits));
            break;
        case PropKind::List: {
            const auto& list = *static_cast<const std::unique_ptr<tcxlist>*>(p.field(self));
            // Every list value starts with the owner's class name, then either "nil" and an empty
            // body, or the list's class name and its body.
            writeToken(ownerClass);
            if (!list) {
                // The marker and the four-token empty body, the same bytes every time.
                static const QByteArray nilTail = [] {
                    // A sink-less writer, used once on first use, so its buffer holds the whole
                    // tail.
                    ObjectWriter w;
                    for (QByteArrayView t :
                         {kNil, QByteArrayView("BeginObject"), QByteArrayView("EndObject"),
                          QByteArrayView("BeginHead"), QByteArrayView("EndHead")})
                        w.writeToken(t);
                    return w.buffer();
                }();
                writeBytes(nilTail.constData(), nilTail.size());
            } else {
                writeToken(className(list.get()));
                WriteBody(*list);
            }
            break;
        }
        }
    }
}

// ---------------------------------------------------------------- reader

bool ObjectReader::more(qsizetype n) {
    // Without a source, the data given is all there is.
    if (!source_)
        return false;
    // The wanted size is counted from the stream start; end_ takes whatever end exists, even when
    // fewer bytes came.
    end_ = source_->waitFor((p_ - begin_) + n);
    return end_ - p_ >= n;
}

QByteArrayView ObjectReader::readToken() {
    if (!have(kTokenSize))
        fatal("data ends inside a token");
    // The length byte is clamped to 14 so it cannot reach past the token: 200 reads as 14.
    const auto n = std::min<qsizetype>(static_cast<unsigned char>(*p_), kTokenSize - 1);
    QByteArrayView text(p_ + 1, n);
    p_ += kTokenSize;
    return text;
}

void ObjectReader::skipTokens(int n) {
    if (!have(qsizetype(n) * kTokenSize))
        fatal("data ends inside a token");
    // Skipped tokens are not checked against any keyword.
    p_ += qsizetype(n) * kTokenSize;
}

qint32 ObjectReader::readInt() {
    if (!have(4))
        fatal("data ends inside a number");
    const qint32 v = le32(p_);
    p_ += 4;
    return v;
}

// A value inside a record: data that ends there ends the list being read, not the load.
qint32 ObjectReader::readValueInt() {
    if (!have(4))
        recoverable("data ends inside a value");
    const qint32 v = le32(p_);
    p_ += 4;
    return v;
}

QByteArray ObjectReader::ReadHeaderPassword() {
    // Skips "BeginHead". The returned text is copied out of the stream data.
    skipTokens(1);
    return readToken().toByteArray();
}

bool ObjectReader::nextTokenIs(QByteArrayView keyword) {
    // Peeks without moving p_; at the end of the data the answer is false.
    if (!have(kTokenSize))
        return false;
    const auto n = std::min<qsizetype>(static_cast<unsigned char>(*p_), kTokenSize - 1);
    return equalsNoCase(QByteArrayView(p_ + 1, n), keyword);
}

void ObjectReader::ReadHeaderRest(StreamHeader& header) {
    header.text = readToken().toByteArray();
    // The progress total is optional: "EndHead" may follow the texts directly.
    if (!nextTokenIs("EndHead")) {
        header.total = readInt();
        header.hasTotal = true;
    }
    // Skips "EndHead".
    skipTokens(1);
}

ObjectReader::RawTable ObjectReader::ReadFieldTable() {
    RawTable table;
    for (;;) {
        // Names are views into the stream data, and stay valid while the reader's data does.
        const QByteArrayView name = readToken();
        if (equalsNoCase(name, "EFieldName"))
            break;
        const qint32 code = readInt();
        // Type codes outside 1 to 6 leave no way to know a value's size, so they end the load.
        if (code < 1 || code > 6)
            fatal("unknown type code in a field table");
        table.push_back({name, PropKind(code)});
    }
    if (table.empty())
        fatal("empty field table");
    return table;
}

// Matches each stored field to cls's property by name, and records where the value lies inside a
// sample record, so ReadRecord can write to base + offset.
ObjectReader::FieldTable ObjectReader::resolve(const ClassInfo& cls, const RawTable& raw) {
    FieldTable table;
    table.reserve(raw.size());
    std::unique_ptr<TCxOb> sample; // a record of cls, to see where its values lie
    for (const RawField& r : raw) {
        const PropInfo* prop = cls.findProp(r.name);
        // A value whose stored kind differs from the property's is dropped like an unknown one.
        Field f{r.type, prop && prop->kind == r.type ? prop : nullptr};
        if (f.prop && f.prop->field) {
            // The sample is made only when some field needs an offset; enumerations have no field
            // pointer and keep offset 0.
            if (!sample)
                sample.reset(cls.create());
            f.offset =
                static_cast<char*>(f.prop->field(*sample)) - reinterpret_cast<char*>(sample.get());
        }
        table.push_back(f);
    }
    return table;
}

ObjectReader::FieldTable& ObjectReader::elementTable(const ClassInfo& cls, FieldTable& scratch) {
    for (const auto& known : tables_) {
        const qsizetype n = known->bytes.size();
        // A known table counts only for the same class and the same bytes at p_; a match skips
        // those bytes without parsing.
        if (known->cls == &cls && have(n) &&
            std::memcmp(p_, known->bytes.constData(), size_t(n)) == 0) {
            p_ += n;
            return known->table;
        }
    }
    const char* const start = p_; // the data before p_ stays where it is while the reader lives
    scratch = resolve(cls, ReadFieldTable());
    // A stream names few classes; a stream of ever new tables keeps only the first ones.
    constexpr size_t kKnownTables = 8;
    if (tables_.size() >= kKnownTables)
        return scratch;
    // Each entry is kept behind a unique_ptr, so the returned reference stays valid when tables_
    // grows.
    tables_.push_back(std::make_unique<KnownTable>(
        KnownTable{&cls, QByteArray(start, p_ - start), std::move(scratch)}));
    return tables_.back()->table;
}

const ClassInfo& ObjectReader::readClass() {
    const QByteArrayView name = readToken();
    // An exact byte match with the last class name skips the registry search; any other name,
    // including a case variant, goes to LookUpClass.
    if (lastClass_ && name.size() == lastClassName_.size() &&
        std::memcmp(name.data(), lastClassName_.constData(), size_t(name.size())) == 0)
        return *lastClass_;
    // Throws UnknownClassError for an unregistered name.
    const ClassInfo& cls = LookUpClass(name);
    lastClass_ = &cls;
    lastClassName_ = name.toByteArray();
    return cls;
}

void ObjectReader::ReadBody(tcxlist& list) {
    // depth_ goes up on entry and down on every exit, including a throw; more than 1000 nested
    // bodies end the load.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) {
            if (++depth > kMaxListDepth)
                fatal("lists nested too deeply");
        }
        ~DepthGuard() { --depth; }
    } guard(depth_);
    skipTokens(1); // BeginObject
    if (!equalsNoCase(readToken(), "EndObject")) {
        // The token just read opened the attribute object's field table; its class follows.
        const RawTable raw = ReadFieldTable();
        const ClassInfo& cls = readClass();
        // Attribute tables are resolved every time and are not kept in tables_.
        FieldTable table = resolve(cls, raw);
        list.AttOb = ReadRecord(cls, table);
        skipTokens(1); // EndObject
    }
    skipTokens(1); // BeginHead
    const QByteArrayView t = readToken();
    // After "ychild", readElements also consumes the closing EndHead; "nchild" is followed by an
    // EndHead that is skipped here.
    if (equalsNoCase(t, "ychild"))
        readElements(list);
    else if (!equalsNoCase(t, "EndHead"))
        skipTokens(1); // EndHead after "nchild"
}

void ObjectReader::readElements(tcxlist& list) {
    // Read outside the try, so data that ends here ends the load.
    const qint32 count = readInt();
    // Recoverable damage and an unregistered class end only this list, which keeps the records
    // already read; fatal errors go on up.
    try {
        const ClassInfo& cls = readClass();
        skipTokens(1); // BFieldName
        FieldTable scratch;
        FieldTable& table = elementTable(cls, scratch);
        if (progress_)
            progress_->step();
        // Room for the records the data can really hold (each takes at least four bytes); a
        // count that reads as negative reserves nothing and the loop below reads nothing.
        list.reserve(int(std::clamp<qint64>(count, 0, left() / 4)));
        while (list.Count() < count && have(1))
            list.AddOb(ReadRecord(cls, table));
        // The end of the data, or EndHead after count records, closes the list.
        if (!have(1) || equalsNoCase(readToken(), "EndHead"))
            return;
        // The count was wrong: what follows up to the end of the data is taken as records.
        if (progress_)
            progress_->step();
        // Runs only when the token after count records was not EndHead.
        while (have(1))
            list.AddOb(ReadRecord(cls, table));
    } catch (const StreamError& e) {
        if (e.fatal())
            throw;
    } catch (const UnknownClassError&) {
    }
}

namespace {
bool sameBytes(const char* a, const char* b, int n) {
    // A plain loop for names of at most 31 bytes.
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

inline int ObjectReader::enumOrdinal(Field& f, QByteArrayView name) {
    const auto size = int(name.size());
    // The size and last byte are checked first, so a mismatch seldom costs a full comparison.
    if (size > 0 && size <= kRememberedName) {
        const char last = name[size - 1];
        for (const Field::Remembered& r : f.remembered)
            if (r.size == size && r.name[size - 1] == last && sameBytes(r.name, name.data(), size))
                return r.ordinal;
    }
    const int ordinal = f.prop->enumeration->ordinalKeeping(name);
    // The same bytes always give the same ordinal: a kept name keeps its ordinal.
    if (ordinal >= 0 && size > 0 && size <= kRememberedName) {
        // Slots are replaced in turn: the fifth new name replaces slot 0.
        Field::Remembered& r = f.remembered[f.next++ % f.remembered.size()];
        std::memcpy(r.name, name.data(), size_t(size));
        r.size = size;
        r.ordinal = ordinal;
    }
    return ordinal;
}

std::unique_ptr<TCxOb> ObjectReader::ReadRecord(const ClassInfo& cls, FieldTable& table) {
    std::unique_ptr<TCxOb> ob(cls.create());
    // Values are set where resolve() found them in a record of this class.
    char* const base = reinterpret_cast<char*>(ob.get());
    // The stored table, not the class, decides each value's kind and size. Values of fields with
    // no property are read and dropped to keep the place.
    for (Field& f : table) {
        switch (f.type) {
        case PropKind::String: {
            const qint32 n = readValueInt();
            // A negative length, or one past the data, ends this list.
            if (n < 0 || !have(n))
                recoverable("string longer than the data");
            if (f.prop)
                *reinterpret_cast<QByteArray*>(base + f.offset) = QByteArray(p_, n);
            p_ += n;
            break;
        }
        case PropKind::Integer: {
            const qint32 v = readValueInt();
            if (f.prop)
                std::memcpy(base + f.offset, &v, 4);
            break;
        }
        case PropKind::Float: {
            if (!have(8))
                recoverable("data ends inside a number");
            if (f.prop)
                std::memcpy(base + f.offset, p_, 8);
            p_ += 8;
            break;
        }
        case PropKind::Set: {
            const qint32 v = readValueInt();
            if (f.prop)
                reinterpret_cast<TBitSet*>(base + f.offset)->bits = quint32(v);
            break;
        }
        case PropKind::Enumeration: {
            const qint32 m = readValueInt();
            // m counts the length byte, so 1 to 256 covers a one-byte length and up to 255 name
            // bytes; anything else ends the load.
            if (m < 1 || m > 256)
                fatal("enumeration length out of range");
            if (!have(m))
                recoverable("enumeration longer than the data");
            // The name is clamped to m-1 bytes, and all m bytes are passed over in any case: m 5
            // with the length byte 4 gives "True".
            const qsizetype k = std::min<qsizetype>(uchar(*p_), m - 1);
            const QByteArrayView name(p_ + 1, k);
            p_ += m;
            if (f.prop) {
                const int ordinal = enumOrdinal(f, name);
                // A name the enumeration cannot keep ends this list.
                if (ordinal < 0)
                    recoverable("unknown enumeration value");
                f.prop->setOrdinal(*ob, ordinal);
            }
            break;
        }
        case PropKind::List:
            // Also read when the class lacks the property, so the data that follows stays in
            // place.
            readListValue(*ob, f);
            break;
        }
    }
    return ob;
}

void ObjectReader::readListValue(TCxOb& ob, const Field& field) {
    // The writer puts the owner's class name here; it is not checked.
    skipTokens(1); // the class name of the list that holds ob
    const QByteArrayView marker = readToken();
    // Matched case-sensitively; the four tokens of the empty body are skipped, and the property
    // keeps whatever value the new record gave it.
    if (marker.size() == 3 && marker[0] == 'n' && marker[1] == 'i' && marker[2] == 'l') {
        skipTokens(4);
        return;
    }
    auto list = std::make_unique<tcxlist>();
    // Steps only for lists that are kept.
    if (field.prop && progress_)
        progress_->step();
    ReadBody(*list);
    // A list the class does not declare is read to keep the place, then dropped.
    if (field.prop)
        *static_cast<std::unique_ptr<tcxlist>*>(field.prop->field(ob)) = std::move(list);
}
