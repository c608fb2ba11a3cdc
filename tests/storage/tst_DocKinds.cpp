// The table of document kinds: names and extensions, the kind of a file, a document's name
// from its file, the dialogs' filters, and kind names of later versions kept and written back.
#include "DataStruc.h"
#include "DocKinds.h"
#include "Gbk.h"
#include "ObjectStream.h"
#include "StoredFile.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TDocType)
Q_DECLARE_METATYPE(std::optional<TDocType>)

class tst_DocKinds : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterDataClasses(); }

    // Every row follows the naming rule a version that does not know the kind relies on:
    // "Dt" and the extension with its first letter in upper case. No name or extension twice.
    void rowsFollowTheNamingRule() {
        QSet<QString> names, extensions;
        for (const DocKind& kind : DocumentKinds()) {
            const QString ext = QString::fromLatin1(kind.extension);
            QVERIFY(ext.startsWith(u'.') && ext == ext.toLower());
            QCOMPARE(QString::fromLatin1(kind.name),
                     u"Dt"_qs + ext.mid(1, 1).toUpper() + ext.mid(2));
            QCOMPARE(DocKindName(kind.type), QByteArray(kind.name));
            QCOMPARE(DocKindNamed(kind.name), std::optional(kind.type));
            QCOMPARE(DocumentExtension(kind.type), ext);
            names.insert(QString::fromLatin1(kind.name));
            extensions.insert(ext);
        }
        QCOMPARE(names.size(), qsizetype(DocumentKinds().size()));
        QCOMPARE(extensions.size(), qsizetype(DocumentKinds().size()));
        QCOMPARE(DocumentKinds().size(), size_t(20));
        QCOMPARE(DocumentExtension(TDocType::DtFolder), QString());
        QVERIFY(!FindDocKind(TDocType::DtFolder));
    }

    void kindAndNameOfAFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<std::optional<TDocType>>("kind");
        QTest::addColumn<QString>("name");
        const auto none = std::optional<TDocType>();
        QTest::newRow("doc") << u"/甲/会议纪要.doc"_qs << std::optional(TDocType::DtDoc)
                             << u"会议纪要"_qs;
        QTest::newRow("docx: the whole extension goes")
            << u"报告.docx"_qs << std::optional(TDocType::DtDocx) << u"报告"_qs;
        QTest::newRow("capitals") << u"表.XLSX"_qs << std::optional(TDocType::DtXlsx) << u"表"_qs;
        QTest::newRow("mixed case") << u"a.Pdf"_qs << std::optional(TDocType::DtPdf) << u"a"_qs;
        QTest::newRow("two letters") << u"账.et"_qs << std::optional(TDocType::DtEt) << u"账"_qs;
        QTest::newRow("picture") << u"收据.JPEG"_qs << std::optional(TDocType::DtJpeg)
                                 << u"收据"_qs;
        QTest::newRow("dots inside")
            << u"v1.2.说明.txt"_qs << std::optional(TDocType::DtTxt) << u"v1.2.说明"_qs;
        QTest::newRow("only the last one counts") << u"a.doc.bak"_qs << none << u"a.doc.bak"_qs;
        QTest::newRow("near miss") << u"宏.docm"_qs << none << u"宏.docm"_qs;
        QTest::newRow("no extension") << u"README"_qs << none << u"README"_qs;
        QTest::newRow("a dot alone") << u"x."_qs << none << u"x."_qs;
    }
    void kindAndNameOfAFile() {
        QFETCH(QString, file);
        QFETCH(std::optional<TDocType>, kind);
        QFETCH(QString, name);
        QCOMPARE(DocKindOfFile(file), kind);
        QCOMPARE(DocumentNameOfFile(file), name);
    }

    void fileNamesAndExportNames() {
        QCOMPARE(DocumentFileName(u"会议纪要"_qs, 27, TDocType::DtDoc), u"会议纪要_27.doc"_qs);
        QCOMPARE(DocumentFileName(u"报告"_qs, 3, TDocType::DtPptx), u"报告_3.pptx"_qs);
        QCOMPARE(WithDocumentExtension(u"年度"_qs, TDocType::DtDoc), u"年度.doc"_qs);
        QCOMPARE(WithDocumentExtension(u"年度.DOC"_qs, TDocType::DtDoc), u"年度.DOC"_qs);
        QCOMPARE(WithDocumentExtension(u"a.doc.bak"_qs, TDocType::DtDoc), u"a.doc.bak"_qs);
        QCOMPARE(WithDocumentExtension(u"/x.doc/年度"_qs, TDocType::DtDoc), u"/x.doc/年度.doc"_qs);
        QCOMPARE(WithDocumentExtension(u"年度.doc"_qs, TDocType::DtDocx), u"年度.doc.docx"_qs);
        QCOMPARE(WithDocumentExtension(u"年度.Et"_qs, TDocType::DtEt), u"年度.Et"_qs);
    }

    void filters() {
        QCOMPARE(ImportFilter(),
                 u"所有文档 (*.doc *.xls *.docx *.xlsx *.ppt *.pptx *.pdf *.wps *.et *.dps *.odt "
                 "*.ods *.odp *.txt *.jpg *.jpeg *.png *.tif *.tiff *.bmp);;"
                 "文字文档 (*.doc *.docx *.wps *.odt);;电子表格 (*.xls *.xlsx *.et *.ods);;"
                 "演示文稿 (*.ppt *.pptx *.dps *.odp);;PDF文档 (*.pdf);;文本文件 (*.txt);;"
                 "图片 (*.jpg *.jpeg *.png *.tif *.tiff *.bmp)"_qs);
        QCOMPARE(ExportFilter(TDocType::DtDoc), u"Word文档 (*.doc)"_qs);
        QCOMPARE(ExportFilter(TDocType::DtXls), u"Excel文档 (*.xls)"_qs);
        QCOMPARE(ExportFilter(TDocType::DtOds), u"OpenDocument电子表格 (*.ods)"_qs);
    }

    // A kind name of a later version is kept for the run: a document of the family Other
    // whose file the naming rule finds. Names no version can write are not kept.
    void laterKindNames() {
        const std::optional<TDocType> md = DocKindNamed("DtMd");
        QVERIFY(md);
        QVERIFY(IsKeptDocKind(*md));
        QVERIFY(!FindDocKind(*md));
        QCOMPARE(DocKindNamed("DtMd"), md);  // the same value every time
        QVERIFY(DocKindNamed("DtMD") != md); // written back as it was spelled
        QCOMPARE(DocKindName(*md), QByteArray("DtMd"));
        QCOMPARE(DocumentExtension(*md), u".md"_qs);
        QCOMPARE(DocumentFileName(u"说明"_qs, 5, *md), u"说明_5.md"_qs);
        QCOMPARE(DocFamilyOf(*md), DocFamily::Other);
        QCOMPARE(DocKindLabel(*md), u"其他文档"_qs);
        QVERIFY(!DocKindOfFile(u"说明.md"_qs)); // nothing is imported as a kind not in the table
        QCOMPARE(DocKindNamed("dtdocx"), std::optional(TDocType::DtDocx));
        QVERIFY(!IsKeptDocKind(TDocType::DtDocx));
        for (const char* bad : {"Dt", "Md", "Dt.x", "Dt/../a", "Dt x", "DtVeryLongName1"})
            QVERIFY2(!DocKindNamed(bad), bad);
    }

    // A library written by a later version, holding a document of a kind this one does not
    // know, loads whole; a folder is added; saved and loaded again, the record comes back
    // with its name, identifier and kind name as they were.
    void laterKindWrittenBack() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"新版.xxk"_qs);
        // The later version's file, made through the stream writer with a kind this run has
        // never seen: written as ".pptx", then given a name of the same length.
        {
            TCodeList list;
            list.GetMaxId();
            for (const auto& [name, id, kind] : {std::tuple{"纪要", 1, TDocType::DtDoc},
                                                 {"笔记", 2, TDocType::DtPptx},
                                                 {"表", 3, TDocType::DtXls}}) {
                auto ob = std::make_unique<TCodeOb>();
                ob->Mc = toGbk(QString::fromUtf8(name));
                ob->ID = id;
                ob->NodeStyle = kind;
                list.AddOb(std::move(ob));
            }
            ObjectWriter w;
            w.WriteHeader(list, 10000);
            w.WriteBody(list);
            QByteArray stream = w.buffer();
            const qsizetype at = stream.indexOf(QByteArray("\x07\0\0\0\x06"
                                                           "DtPptx",
                                                           11));
            QVERIFY(at > 0);
            stream.replace(at + 5, 6, "DtMemo");
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(compressStream(stream));
        }
        TCodeList loaded;
        QCOMPARE(LoadFromFile(loaded, file, false).status, LoadStatus::Loaded);
        QCOMPARE(loaded.Count(), 3);
        TCodeOb* later = loaded.GetObject(1);
        QCOMPARE(fromGbk(later->Mc), u"笔记"_qs);
        QCOMPARE(later->ID, 2);
        QCOMPARE(DocKindName(later->NodeStyle), QByteArray("DtMemo"));
        QCOMPARE(DocumentFileName(fromGbk(later->Mc), later->ID, later->NodeStyle),
                 u"笔记_2.memo"_qs);
        QCOMPARE(loaded.GetObject(2)->NodeStyle, TDocType::DtXls);

        auto folder = std::make_unique<TCodeOb>();
        folder->Mc = toGbk(u"新文件夹"_qs);
        loaded.AddOb(std::move(folder));
        // A copy (paste) keeps the kind too.
        loaded.AddOb(later->CopySelf());
        QVERIFY(SaveToFile(loaded, file, 10000, false));

        TCodeList again;
        QCOMPARE(LoadFromFile(again, file, false).status, LoadStatus::Loaded);
        QCOMPARE(again.Count(), 5);
        for (int i : {1, 4}) {
            QCOMPARE(fromGbk(again.GetObject(i)->Mc), u"笔记"_qs);
            QCOMPARE(again.GetObject(i)->ID, 2);
            QCOMPARE(DocKindName(again.GetObject(i)->NodeStyle), QByteArray("DtMemo"));
        }
        QCOMPARE(fromGbk(again.GetObject(3)->Mc), u"新文件夹"_qs);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QByteArray stream;
        QVERIFY(inflateContainer(saved.readAll(), stream));
        QCOMPARE(stream.count(QByteArray("\x07\0\0\0\x06"
                                         "DtMemo",
                                         11)),
                 2);
    }
};

QTEST_MAIN(tst_DocKinds)
#include "tst_DocKinds.moc"
