#pragma once
// Builds object-stream bytes by hand, independently of the writer, for exact comparisons
// and for damaged inputs.
#include <QByteArray>
#include <QtEndian>

struct StreamBytes {
    QByteArray b;
    StreamBytes& tok(QByteArray text, char filler = 0) {
        QByteArray t(15, filler);
        t[0] = char(text.size());
        t.replace(1, text.size(), text);
        b += t.left(15);
        return *this;
    }
    StreamBytes& i32(qint32 v) {
        char d[4];
        qToLittleEndian(v, d);
        b.append(d, 4);
        return *this;
    }
    StreamBytes& f64(double v) {
        b.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    StreamBytes& str(QByteArray s) {
        i32(qint32(s.size()));
        b += s;
        return *this;
    }
    StreamBytes& en(QByteArray name) {
        i32(qint32(name.size() + 1));
        b += char(name.size());
        b += name;
        return *this;
    }
    StreamBytes& header(qint32 total = 10000) {
        return tok("BeginHead").tok("").tok("").i32(total).tok("EndHead");
    }
    // The opening of a list body without attribute object and with `count` elements of cls,
    // up to the field table.
    StreamBytes& elements(qint32 count, QByteArray cls = "TCodeOb") {
        return tok("BeginObject")
            .tok("EndObject")
            .tok("BeginHead")
            .tok("ychild")
            .i32(count)
            .tok(cls);
    }
    StreamBytes& codeObTable() {
        return tok("BFieldName")
            .tok("Mc")
            .i32(1)
            .tok("ID")
            .i32(2)
            .tok("NodeID")
            .i32(2)
            .tok("NodeStyle")
            .i32(4)
            .tok("ChildList")
            .i32(5)
            .tok("Text")
            .i32(1)
            .tok("IsExpand")
            .i32(4)
            .tok("EFieldName");
    }
    StreamBytes& nilList(QByteArray owner = "TCodeOb") {
        return tok(owner)
            .tok("nil")
            .tok("BeginObject")
            .tok("EndObject")
            .tok("BeginHead")
            .tok("EndHead");
    }
    StreamBytes& emptyBody() {
        return tok("BeginObject").tok("EndObject").tok("BeginHead").tok("nchild").tok("EndHead");
    }
    // A document record as TCodeOb's table lays it out.
    StreamBytes& doc(QByteArray name, qint32 id, QByteArray kind = "DtDoc") {
        return str(name).i32(id).i32(0).en(kind).nilList().str("").en("False");
    }
};
