// The object stream: exact bytes of the writer and the reader's tolerance and limits.
#include "DataStruc.h"
#include "ObjectStream.h"
#include "StreamBytes.h"

#include <QTest>

namespace {

// The progress total 10000 is written into the header; headerTextsFillTheirTokens expects it right
// after the two header texts.
QByteArray writeAll(const tcxlist& list) {
    ObjectWriter w;
    w.WriteHeader(list, 10000);
    w.WriteBody(list);
    return w.buffer();
}

// Reads a whole stream (header included) into list; rethrows what the reader throws.
void readAll(const QByteArray& bytes, tcxlist& list) {
    // The reader must go in this order: password first, then the rest of the header, then the
    // body; the two header texts are copied onto the list so round trips can compare them.
    ObjectReader r(bytes);
    list.HeadPassword = r.ReadHeaderPassword();
    StreamHeader h;
    r.ReadHeaderRest(h);
    list.HeadText = h.text;
    r.ReadBody(list);
}

std::unique_ptr<TCodeOb> codeOb(QByteArray name, qint32 id, TDocType kind) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = name;
    ob->ID = id;
    ob->NodeStyle = kind;
    return ob;
}

// The library of the worked example: counter 3, one folder holding one document.
std::unique_ptr<TCodeList> exampleLibrary() {
    // ID 3 on the attribute object is the counter that GetMaxId reads back.
    auto list = std::make_unique<TCodeList>();
    auto att = std::make_unique<TAttOb>();
    att->ID = 3;
    list->AttOb = std::move(att);
    auto folder = codeOb("F", 0, TDocType::DtFolder);
    folder->ChildList = std::make_unique<tcxlist>();
    folder->ChildList->AddOb(codeOb("D", 2, TDocType::DtDoc));
    list->AddOb(std::move(folder));
    return list;
}

// The expected stream, built token by token from the header through the final end token.
QByteArray exampleBytes() {
    StreamBytes s;
    s.header();
    // The attribute object: a field table for Mc, ID and PassWord with their type codes, then the
    // class name TAttOb and the values in table order: empty Mc, ID 3, empty password.
    s.tok("BeginObject")
        .tok("BFieldName")
        .tok("Mc")
        .i32(1)
        .tok("ID")
        .i32(2)
        .tok("PassWord")
        .i32(1)
        .tok("EFieldName")
        .tok("TAttOb")
        .str("")
        .i32(3)
        .str("")
        .tok("EndObject");
    // The top list opens with "ychild" and its element count 1, then the element class and the
    // TCodeOb field table.
    s.tok("BeginHead").tok("ychild").i32(1).tok("TCodeOb").codeObTable();
    // The folder's Mc, ID, NodeID and NodeStyle in declaration order, the kind written by name.
    s.str("F").i32(0).i32(0).en("DtFolder");
    // ChildList: the owner's class token, then the list's class token.
    s.tok("TCodeOb").tok("TCodeOb");
    // The nested list: one element, the field table again, the document, and its own end token.
    s.elements(1).codeObTable().doc("D", 2).tok("EndHead");
    // The folder's empty Text and IsExpand False close the record; the last token ends the top
    // list.
    s.str("").en("False");
    s.tok("EndHead");
    return s.b;
}

} // namespace

class tst_ObjectStream : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterDataClasses(); }

    void writesTheWorkedExampleByteForByte() {
        QCOMPARE(writeAll(*exampleLibrary()).toHex(), exampleBytes().toHex());
    }

    // An empty list with no AttOb writes 139 bytes; reading them leaves AttOb null, so the reader
    // invents no attribute object.
    void emptyListIs139Bytes() {
        TCodeList empty;
        const QByteArray bytes = writeAll(empty);
        QCOMPARE(bytes.size(), 139);
        QCOMPARE(bytes, StreamBytes().header().emptyBody().b);
        TCodeList back;
        readAll(bytes, back);
        QCOMPARE(back.Count(), 0);
        QVERIFY(!back.AttOb);
    }

    void readsTheWorkedExampleBack() {
        TCodeList list;
        readAll(exampleBytes(), list);
        QCOMPARE(list.GetMaxId(), 3);
        QCOMPARE(list.Count(), 1);
        const TCodeOb* folder = list.GetObject(0);
        QCOMPARE(folder->Mc, QByteArray("F"));
        QCOMPARE(folder->NodeStyle, TDocType::DtFolder);
        const TCodeOb* doc = TCodeList::GetObject(folder->GetChildList(), 0);
        QVERIFY(doc);
        QCOMPARE(doc->ID, 2);
        QCOMPARE(doc->NodeStyle, TDocType::DtDoc);
        QVERIFY(!doc->ChildList);
        // Writing what was read gives the same bytes again, so the reader keeps everything the
        // writer needs.
        QCOMPARE(writeAll(list), exampleBytes());
    }

    void headerTextsFillTheirTokens() {
        // 14 bytes is the most a token holds: they come back whole; a longer text is cut.
        TCodeList list;
        // Both texts are exactly 14 bytes, the full capacity of a token.
        list.HeadPassword = "Pass-word_1234";
        // The text includes bytes above 0x7F, which must come back unchanged.
        list.HeadText = "\xce\xc4\xbc\xfe"
                        "0123456789";
        QCOMPARE(list.HeadPassword.size(), 14);
        QCOMPARE(list.HeadText.size(), 14);
        const QByteArray bytes = writeAll(list);
        // The header takes the first 64 bytes: begin token, password, text, progress total and end
        // token.
        QCOMPARE(bytes.left(64), StreamBytes()
                                     .tok("BeginHead")
                                     .tok(list.HeadPassword)
                                     .tok(list.HeadText)
                                     .i32(10000)
                                     .tok("EndHead")
                                     .b);
        TCodeList back;
        readAll(bytes, back);
        QCOMPARE(back.HeadPassword, list.HeadPassword);
        QCOMPARE(back.HeadText, list.HeadText);
        // At 15 bytes the text no longer fits; the reader gets the first 14, the same as before.
        list.HeadText += "X";
        TCodeList cut;
        readAll(writeAll(list), cut);
        QCOMPARE(cut.HeadText, back.HeadText);
    }

    // A record with no ChildList and one with an empty list must be written differently and come
    // back as they were.
    void nilAndEmptyListsStayApart() {
        TCodeList list;
        list.AddOb(codeOb("none", 1, TDocType::DtDoc));
        auto empty = codeOb("empty", 0, TDocType::DtFolder);
        empty->ChildList = std::make_unique<tcxlist>();
        list.AddOb(std::move(empty));
        const QByteArray bytes = writeAll(list);
        QVERIFY(bytes.contains(StreamBytes().nilList().b));
        // The empty list: owner's class token, then an empty marker and the empty body.
        QVERIFY(bytes.contains(StreamBytes().tok("TCodeOb").tok("").emptyBody().b));
        TCodeList back;
        readAll(bytes, back);
        QVERIFY(!back.GetObject(0)->ChildList);
        QVERIFY(back.GetObject(1)->ChildList);
        QCOMPARE(back.GetObject(1)->ChildList->Count(), 0);
    }

    void readsWhatOtherWritersMayProduce() {
        // No progress total, keywords in capitals, junk filler, an extra field of each plain
        // kind and a list field the class does not have, a missing Text field, IsExpand True.
        StreamBytes s;
        // A header with an empty password, the text "hint" and no progress total.
        s.tok("BEGINHEAD").tok("").tok("hint").tok("ENDHEAD");
        // An attribute block with nothing in it, its tokens padded with junk instead of the usual
        // filler.
        s.tok("BEGINOBJECT", 'x').tok("ENDOBJECT", 'y').tok("BEGINHEAD").tok("YCHILD").i32(2);
        s.tok("tcodeob").tok("BFIELDNAME");
        // Unknown fields of several type codes sit between known ones; the reader must skip each
        // value by its code to stay in step.
        s.tok("mc")
            .i32(1)
            .tok("Extra")
            .i32(1)
            .tok("Num")
            .i32(2)
            .tok("Day")
            .i32(3)
            .tok("Bits")
            .i32(6)
            .tok("ID")
            .i32(2)
            .tok("Kids")
            .i32(5)
            .tok("NodeStyle")
            .i32(4)
            .tok("ISEXPAND")
            .i32(4)
            .tok("EFIELDNAME");
        for (int i = 0; i < 2; ++i) {
            // Values in table order: Mc, Extra, Num, an 8-byte float for Day, Bits, ID 40 + i, the
            // Kids list, then NodeStyle and IsExpand as names in any letter case.
            s.str(i ? "b" : "a").str("dropped").i32(7).f64(1.5).i32(9).i32(40 + i);
            // Kids holds a whole list that is read past, not stored; its record "lost" never
            // appears.
            s.tok("TCodeOb").tok("TCodeOb").elements(1).codeObTable().doc("lost", 5).tok("EndHead");
            s.en("dtxls").en("True");
        }
        s.tok("ENDHEAD");
        TCodeList list;
        readAll(s.b, list);
        QCOMPARE(list.HeadText, QByteArray("hint"));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.GetObject(1)->Mc, QByteArray("b"));
        QCOMPARE(list.GetObject(1)->ID, 41);
        QCOMPARE(list.GetObject(1)->NodeStyle, TDocType::DtXls);
        QCOMPARE(list.GetObject(1)->IsExpand, true);
        // Text is absent from the table and stays empty; Kids is not ChildList, so none is made.
        QVERIFY(list.GetObject(1)->Text.isEmpty());
        QVERIFY(!list.GetObject(1)->ChildList);
    }

    void nilMarkerIsExactLowerCase() {
        // "NIL" is not the nil marker: it names the list's class, and a body follows.
        StreamBytes s;
        s.header().elements(1).codeObTable();
        // After "NIL" an empty body has to follow; a reader taking it for the nil marker would
        // read that body as the next record.
        s.str("x").i32(0).i32(0).en("DtFolder").tok("TCodeOb").tok("NIL").emptyBody();
        s.str("").en("False").tok("EndHead");
        TCodeList list;
        readAll(s.b, list);
        QCOMPARE(list.Count(), 1);
        QVERIFY(list.GetObject(0)->ChildList);
    }

    void shortDataKeepsWhatWasRead() {
        StreamBytes s;
        // Five elements are promised but the data ends after two; the two are kept and nothing is
        // thrown.
        s.header().elements(5).codeObTable().doc("one", 1).doc("two", 2);
        TCodeList list;
        readAll(s.b, list);
        QCOMPARE(list.Count(), 2);
    }

    void recoverableDamageEndsTheInnermostList() {
        // A bad second top-level record: a name the enumeration does not have (and that no
        // later version can have written: no kind name has a blank), a string longer than the
        // data that is left, a string of negative length. The first stays.
        const auto second = [](int damage) {
            StreamBytes s;
            s.header().elements(3).codeObTable().doc("one", 1);
            // Damage 0 is an unknown kind name; 1 a string length far beyond the data; 2 a
            // negative length. Each ends the top list, so "three" is never reached.
            if (damage == 0)
                s.doc("two", 2, "Dt Pdf");
            else
                s.i32(damage == 1 ? 0x7ffffff0 : -2).b += "two";
            return s.doc("three", 3).tok("EndHead").b;
        };
        for (int damage = 0; damage < 3; ++damage) {
            TCodeList list;
            readAll(second(damage), list);
            QCOMPARE(list.Count(), 1);
            QCOMPARE(list.GetObject(0)->Mc, QByteArray("one"));
        }

        // An unknown class in a nested list: the folder keeps an empty list, and the
        // enclosing record goes on from where the error left the data.
        StreamBytes n;
        n.header().elements(1).codeObTable();
        // The nested list names the class TMystery, which ends that list; the data then stops, so
        // the folder's Text and IsExpand are missing and the folder is not added.
        n.str("folder")
            .i32(0)
            .i32(0)
            .en("DtFolder")
            .tok("TCodeOb")
            .tok("TMystery")
            .tok("BeginObject")
            .tok("EndObject")
            .tok("BeginHead")
            .tok("ychild")
            .i32(1)
            .tok("TMystery");
        TCodeList nested;
        readAll(n.b, nested);
        QCOMPARE(nested.Count(), 0); // the folder's remaining values could not be read
    }

    // Damage in the stream's structure is fatal; damage inside the attribute object is not, and an
    // unknown attribute class throws UnknownClassError instead.
    void fatalDamageFailsTheLoad_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fatal");
        const auto top = [] {
            StreamBytes s;
            s.header().elements(1);
            return s;
        };
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ends inside the header")
            << StreamBytes().tok("BeginHead").b.left(20) << true;
        QTest::newRow("type code 7") << top().tok("BFieldName").tok("Mc").i32(7).b << true;
        QTest::newRow("field table without end")
            << top().tok("BFieldName").tok("Mc").i32(1).b << true;
        QTest::newRow("empty field table") << top().tok("BFieldName").tok("EFieldName").b << true;
        // Kind names of length 0 and of length 257 both fail the load.
        QTest::newRow("enumeration length 0")
            << top().codeObTable().str("x").i32(0).i32(0).i32(0).b << true;
        QTest::newRow("enumeration length 257")
            << top().codeObTable().str("x").i32(0).i32(0).i32(257).b << true;
        const auto attribute = [] {
            StreamBytes s;
            s.header().tok("BeginObject").tok("BFieldName").tok("Mc").i32(1).tok("EFieldName");
            return s.tok("TAttOb");
        };
        QTest::newRow("attribute string longer than the data")
            << attribute().i32(1000).str("short").b << false;
        QTest::newRow("attribute string of negative length") << attribute().i32(-1).b << false;
        QTest::newRow("unknown attribute class") << StreamBytes()
                                                        .header()
                                                        .tok("BeginObject")
                                                        .tok("BFieldName")
                                                        .tok("Mc")
                                                        .i32(1)
                                                        .tok("EFieldName")
                                                        .tok("TNobody")
                                                        .str("")
                                                        .tok("EndObject")
                                                        .b
                                                 << false;
    }

    void fatalDamageFailsTheLoad() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fatal);
        TCodeList list;
        // Either exception counts; UnknownClassError is accepted only for rows marked not fatal.
        bool threw = false;
        try {
            readAll(bytes, list);
        } catch (const StreamError& e) {
            threw = true;
            QCOMPARE(e.fatal(), fatal);
        } catch (const UnknownClassError&) {
            threw = true;
            QVERIFY(!fatal);
        }
        QVERIFY(threw);
    }

    void nestingDepthIsBounded() {
        // Folders nested `levels` deep, written by the writer itself.
        const auto nested = [](int levels) {
            auto list = std::make_unique<TCodeList>();
            tcxlist* at = list.get();
            for (int i = 0; i < levels; ++i) {
                auto f = codeOb("f", 0, TDocType::DtFolder);
                f->ChildList = std::make_unique<tcxlist>();
                tcxlist* next = f->ChildList.get();
                at->AddOb(std::move(f));
                at = next;
            }
            return writeAll(*list);
        };
        TCodeList ok;
        // One level below kMaxListDepth still loads; five above it fails the whole load instead of
        // cutting the tree.
        readAll(nested(kMaxListDepth - 1), ok);
        QCOMPARE(ok.Count(), 1);
        TCodeList deep;
        QVERIFY_THROWS_EXCEPTION(StreamError, readAll(nested(kMaxListDepth + 5), deep));
    }

    void hugeCountsCostNothingUpFront() {
        StreamBytes s;
        // A count near 2^31 must not be used to reserve room up front. The second record stops
        // after its Mc and ID, so only "one" is kept.
        s.header().elements(0x7fffffff).codeObTable().doc("one", 1).str("x").i32(0x7fffffff);
        TCodeList list;
        readAll(s.b, list);
        QCOMPARE(list.Count(), 1);
    }

    void countsThatReadAsNegative() {
        // A nested list whose count field is 2^31 or more holds nothing; the folder's other
        // values and the next top-level record are read as usual.
        for (const qint32 count : {qint32(0x80000000), qint32(-1)}) {
            StreamBytes s;
            s.header().elements(2).codeObTable();
            // The nested list's element table is followed at once by its end token, with no
            // records in it.
            s.str("folder").i32(0).i32(0).en("DtFolder").tok("TCodeOb").tok("TCodeOb");
            s.elements(count).codeObTable().tok("EndHead");
            // The folder's Text and IsExpand follow the list and must still be read.
            s.str("text").en("True");
            s.doc("next", 7).tok("EndHead");
            TCodeList list;
            readAll(s.b, list);
            QCOMPARE(list.Count(), 2);
            QCOMPARE(list.GetObject(0)->ChildList->Count(), 0);
            QCOMPARE(list.GetObject(0)->Text, QByteArray("text"));
            QCOMPARE(list.GetObject(1)->ID, 7);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ObjectStream)
#include "tst_ObjectStream.moc"
