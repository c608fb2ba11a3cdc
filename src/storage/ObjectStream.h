#pragma once
// The self-describing object stream: the uncompressed byte image of one tcxlist with its
// attribute object, its records and, recursively, the lists inside the records.
#include "ObjectList.h"

#include <QByteArray>
#include <stdexcept>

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
    explicit ObjectWriter(ProgressWindow* progress = nullptr) : progress_(progress) {}
    void WriteHeader(const tcxlist& list, qint32 progressTotal);
    void WriteBody(const tcxlist& list);
    QByteArray& buffer() { return buf_; }

private:
    void WriteFieldTable(const ClassInfo& cls);
    void WriteRecord(const TCxOb& ob, QByteArrayView ownerClass);
    void writeToken(QByteArrayView text);
    void writeInt(qint32 v);
    void writeBytes(const void* p, qsizetype n) { buf_.append(static_cast<const char*>(p), n); }

    QByteArray buf_;
    ProgressWindow* progress_;
};

// What the header holds besides its keywords.
struct StreamHeader {
    QByteArray password;
    QByteArray text;
    bool hasTotal = false;
    qint32 total = 0;
};

class ObjectReader {
public:
    explicit ObjectReader(QByteArrayView data) : p_(data.data()), end_(data.data() + data.size()) {}
    // The header's first two tokens: the password is checked before the rest is read.
    QByteArray ReadHeaderPassword();
    // The rest of the header: the second text and the optional progress total.
    void ReadHeaderRest(StreamHeader& header);
    // Reads a list body into an empty list. Throws StreamError for damage outside an
    // element section (and for fatal damage anywhere).
    void ReadBody(tcxlist& list);
    void setProgress(ProgressWindow* progress) { progress_ = progress; }

private:
    struct Field {
        PropKind type;
        const PropInfo* prop; // nullptr: the class has no such property; the value is dropped
    };
    using FieldTable = std::vector<Field>;
    struct RawField {
        QByteArrayView name;
        PropKind type;
    };
    using RawTable = std::vector<RawField>;

    QByteArrayView readToken();
    void skipTokens(int n);
    qint32 readInt();
    qint32 readValueInt();
    bool nextTokenIs(QByteArrayView keyword) const;
    RawTable ReadFieldTable();
    static FieldTable resolve(const ClassInfo& cls, const RawTable& raw);
    std::unique_ptr<TCxOb> ReadRecord(const ClassInfo& cls, const FieldTable& table);
    void readElements(tcxlist& list);
    void readListValue(TCxOb& ob, const Field& field);
    qsizetype left() const { return end_ - p_; }

    const char* p_;
    const char* end_;
    ProgressWindow* progress_ = nullptr;
    int depth_ = 0;
};
