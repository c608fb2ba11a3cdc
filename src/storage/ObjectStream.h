#pragma once
// The self-describing object stream: the uncompressed byte image of one tcxlist with its
// attribute object, its records and, recursively, the lists inside the records.
#include "ObjectList.h"

#include <QByteArray>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class ProgressWindow;

// Damaged stream data. A recoverable error ends the reading of the innermost list body whose
// element section encloses it; a fatal one ends the whole load.
class StreamError : public std::runtime_error {
public:
    StreamError(const char* what, bool fatal) : std::runtime_error(what), fatal_(fatal) {}
    bool fatal() const { return fatal_; }

private:
    bool fatal_;
};

constexpr int kTokenSize = 15;
constexpr int kMaxListDepth = 1000;

class ObjectWriter {
public:
    // Receives the stream piece by piece when the writer is given one (see setSink).
    using Sink = std::function<void(const char* data, qsizetype size)>;

    explicit ObjectWriter(ProgressWindow* progress = nullptr) : progress_(progress) {}
    // From now on the stream goes to sink in pieces of about chunk bytes instead of piling
    // up in buffer(); call flush() after the last write.
    void setSink(Sink sink, qsizetype chunk) {
        sink_ = std::move(sink);
        chunk_ = chunk;
    }
    void flush();
    void WriteHeader(const tcxlist& list, qint32 progressTotal);
    void WriteBody(const tcxlist& list);
    // The stream written so far.
    QByteArray& buffer() {
        buf_.truncate(len_);
        cap_ = len_;
        return buf_;
    }

private:
    void WriteFieldTable(const ClassInfo& cls);
    void WriteRecord(const TCxOb& ob, QByteArrayView ownerClass);
    void writeToken(QByteArrayView text);
    void writeInt(qint32 v);
    // Room for n more bytes; returns where they go.
    char* room(qsizetype n) {
        if (len_ + n > cap_ || (sink_ && len_ >= chunk_))
            makeRoom(n);
        char* at = data_ + len_;
        len_ += n;
        return at;
    }
    void writeBytes(const void* p, qsizetype n) {
        if (n > 0)
            std::memcpy(room(n), p, size_t(n));
    }
    void makeRoom(qsizetype n);

    // Written bytes are data_[0, len_) of buf_, whose size cap_ is the room there is.
    QByteArray buf_;
    char* data_ = nullptr;
    qsizetype len_ = 0;
    qsizetype cap_ = 0;
    Sink sink_;
    qsizetype chunk_ = 0;
    ProgressWindow* progress_;
};

// What the header holds besides its keywords.
struct StreamHeader {
    QByteArray password;
    QByteArray text;
    bool hasTotal = false;
    qint32 total = 0;
};

// Data that arrives while the reader works (a stream still being inflated).
class StreamSource {
public:
    virtual ~StreamSource() = default;
    // Waits until at least `wanted` bytes exist from the start of the stream, or until no more
    // will come, and returns the end of the data that exists now.
    virtual const char* waitFor(qsizetype wanted) = 0;
};

class ObjectReader {
public:
    // Reads data; when a source is given, data is what has arrived so far and the reader
    // asks the source for more as it needs it.
    explicit ObjectReader(QByteArrayView data, StreamSource* source = nullptr)
        : begin_(data.data()), p_(data.data()), end_(data.data() + data.size()), source_(source) {}
    // The header's first two tokens: the password is checked before the rest is read.
    QByteArray ReadHeaderPassword();
    // The rest of the header: the second text and the optional progress total.
    void ReadHeaderRest(StreamHeader& header);
    // Reads a list body into an empty list. Throws StreamError for damage outside an
    // element section (and for fatal damage anywhere).
    void ReadBody(tcxlist& list);
    void setProgress(ProgressWindow* progress) { progress_ = progress; }

private:
    // The longest enumeration name a field remembers (see Field).
    static constexpr int kRememberedName = 31;
    struct Field {
        PropKind type;
        const PropInfo* prop; // nullptr: the class has no such property; the value is dropped
        // Where the value lies in a record of the table's class (String, Integer, Float, Set).
        qsizetype offset = 0;
        // Enumerations: the stored bytes of the last few values met, and their ordinals. Records
        // mostly repeat a few values, which then cost no look-up.
        struct Remembered {
            int size = -1;
            int ordinal = 0;
            char name[kRememberedName + 1] = {};
        };
        std::array<Remembered, 4> remembered{};
        unsigned next = 0; // the one replaced next
    };
    using FieldTable = std::vector<Field>;
    struct RawField {
        QByteArrayView name;
        PropKind type;
    };
    using RawTable = std::vector<RawField>;
    // A field table met before, by its bytes: every list of a class stores the same table,
    // which is then resolved once for the whole stream.
    struct KnownTable {
        const ClassInfo* cls;
        QByteArray bytes; // from the first field's name to the closing EFieldName token
        FieldTable table;
    };

    QByteArrayView readToken();
    void skipTokens(int n);
    qint32 readInt();
    qint32 readValueInt();
    bool nextTokenIs(QByteArrayView keyword);
    RawTable ReadFieldTable();
    static FieldTable resolve(const ClassInfo& cls, const RawTable& raw);
    // The table that follows (after its BFieldName token) for records of cls; scratch holds
    // it when it cannot be kept.
    FieldTable& elementTable(const ClassInfo& cls, FieldTable& scratch);
    const ClassInfo& readClass();
    std::unique_ptr<TCxOb> ReadRecord(const ClassInfo& cls, FieldTable& table);
    inline int enumOrdinal(Field& f, QByteArrayView name);
    void readElements(tcxlist& list);
    void readListValue(TCxOb& ob, const Field& field);
    qsizetype left() const { return end_ - p_; }
    // True when n more bytes are there (waiting for the source if need be).
    bool have(qsizetype n) { return end_ - p_ >= n || more(n); }
    bool more(qsizetype n);

    const char* begin_;
    const char* p_;
    const char* end_;
    StreamSource* source_;
    ProgressWindow* progress_ = nullptr;
    int depth_ = 0;
    std::vector<std::unique_ptr<KnownTable>> tables_;
    const ClassInfo* lastClass_ = nullptr; // the class named last, and its name as stored
    QByteArray lastClassName_;
};
