// One document of every kind the library keeps, through every way a document comes in or goes
// out: single import, batch import, a drop from the file manager, paste, export, the timed
// backup and the check. Each must give the record its kind, the stored file its name
// "<name>_<ID><extension>", the export the document's name with that extension, and the tree
// node its family's picture.
#include "BackupJob.h"
#include "BatchU.h"
#include "CheckLibU.h"
#include "LibraryBackup.h"
#include "LibraryCheck.h"
#include "LibraryFixture.h"
#include "TxtTreeOps.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

Q_DECLARE_METATYPE(TDocType)

namespace {

// The picture each family's documents show, written out here so that a wrong mapping shows.
int expectedImage(TDocType kind) {
    switch (kind) {
    case TDocType::DtDoc:
    case TDocType::DtDocx:
    case TDocType::DtWps:
    case TDocType::DtOdt:
        return ImgTree::WordDoc;
    case TDocType::DtXls:
    case TDocType::DtXlsx:
    case TDocType::DtEt:
    case TDocType::DtOds:
        return ImgTree::ExcelDoc;
    case TDocType::DtPpt:
    case TDocType::DtPptx:
    case TDocType::DtDps:
    case TDocType::DtOdp:
        return ImgTree::PresentationDoc;
    case TDocType::DtPdf:
        return ImgTree::PdfDoc;
    case TDocType::DtTxt:
        return ImgTree::TextDoc;
    case TDocType::DtJpg:
    case TDocType::DtJpeg:
    case TDocType::DtPng:
    case TDocType::DtTif:
    case TDocType::DtTiff:
    case TDocType::DtBmp:
        return ImgTree::PictureDoc;
    default:
        return ImgTree::OtherDoc;
    }
}

// The document called name below the root: its record's kind, ID and picture.
struct Seen {
    TDocType kind = TDocType::DtFolder;
    qint32 id = 0;
    int image = -1;
};
Seen seen(LibraryFixture& f, const QString& name) {
    Seen out;
    if (TMyTreeNode* n = f.node(name)) {
        if (const TCodeOb* ob = txtops::recordOf(n)) {
            out.kind = ob->NodeStyle;
            out.id = n->ID;
            out.image = n->ImageIndex();
        }
    }
    return out;
}

QPoint belowRows(LibraryFixture& f) {
    f.tree().FullExpand();
    return QPoint(5, f.tree().RowHeight() * (f.tree().VisibleRowCount() + 3));
}

} // namespace

class tst_DocKindEntries : public QObject {
    Q_OBJECT
private slots:
    void everyEntryPoint_data() {
        QTest::addColumn<TDocType>("kind");
        QTest::addColumn<QString>("ext");
        const QStringList expected{u".doc"_qs,  u".xls"_qs, u".docx"_qs, u".xlsx"_qs, u".ppt"_qs,
                                   u".pptx"_qs, u".pdf"_qs, u".wps"_qs,  u".et"_qs,   u".dps"_qs,
                                   u".odt"_qs,  u".ods"_qs, u".odp"_qs,  u".txt"_qs,  u".jpg"_qs,
                                   u".jpeg"_qs, u".png"_qs, u".tif"_qs,  u".tiff"_qs, u".bmp"_qs};
        QCOMPARE(DocumentKinds().size(), size_t(expected.size()));
        for (const DocKind& kind : DocumentKinds()) {
            QCOMPARE(QString::fromLatin1(kind.extension), expected.at(int(kind.type) - 1));
            QTest::newRow(kind.name) << kind.type << QString::fromLatin1(kind.extension);
        }
    }
    void everyEntryPoint() {
        QFETCH(TDocType, kind);
        QFETCH(QString, ext);
        LibraryFixture f;
        const QString from = f.outside(u"来源"_qs);
        const QByteArray bytes = "content of " + ext.toLatin1();
        // The batch import and the drop see the extension in capitals: its case does not count.
        LibraryFixture::touch(from + u"/报告"_qs + ext, bytes);
        LibraryFixture::touch(from + u"/批量/批量"_qs + ext.toUpper(), bytes + " (batch)");
        LibraryFixture::touch(from + u"/拖入"_qs + ext.toUpper(), bytes + " (drop)");
        f.open();

        // Single import: every kind is in the dialog's filter.
        f.select(QString());
        f.prompts.answerOpenFile(from + u"/报告"_qs + ext);
        f.run("N_AddTxt");
        QCOMPARE(f.prompts.lastFileRequest.filter, ImportFilter());
        QVERIFY(f.prompts.lastFileRequest.filter.contains(u'*' + ext + u' ') ||
                f.prompts.lastFileRequest.filter.contains(u'*' + ext + u')'));

        // Batch import: the file list shows it.
        QStringList listed;
        f.select(QString());
        f.prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TBatchFrm&>(d);
            frm.SetDirectory(from + u"/批量"_qs);
            for (int i = 0; i < frm.flb->count(); ++i)
                listed << frm.flb->item(i)->text();
            frm.rbAll->click();
            frm.bbtnBatch->click();
            return d.result();
        });
        f.prompts.answerMessage(MbOk);
        f.run("N_BatchImp");
        QCOMPARE(listed, QStringList(u"批量"_qs + ext.toUpper()));

        // A drop from the file manager.
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(from + u"/拖入"_qs + ext.toUpper())},
                            belowRows(f));

        // Paste of a copy.
        f.select(u"报告"_qs);
        f.run("N_Copy");
        f.select(QString());
        f.run("N_Paste");
        CHECK_PROMPTS(f);

        QCOMPARE(f.children(QString()),
                 (QStringList{u"报告"_qs, u"批量"_qs, u"拖入"_qs, u"报告"_qs}));
        const int image = expectedImage(kind);
        for (const auto& [name, id] :
             {std::pair{u"报告"_qs, 1}, {u"批量"_qs, 2}, {u"拖入"_qs, 3}}) {
            const Seen s = seen(f, name);
            QCOMPARE(s.kind, kind);
            QCOMPARE(s.id, id);
            QCOMPARE(s.image, image);
        }
        TMyTreeNode* pasted = f.tree().ItemAt(0)->Item(3);
        QCOMPARE(pasted->ID, 4);
        QCOMPARE(txtops::recordOf(pasted)->NodeStyle, kind);
        QCOMPARE(pasted->ImageIndex(), image);
        QStringList files = QDir(f.docFolder()).entryList(QDir::Files);
        files.sort();
        QStringList expected{u"批量_2"_qs + ext, u"拖入_3"_qs + ext, u"报告_1"_qs + ext,
                             u"报告_4"_qs + ext};
        expected.sort();
        QCOMPARE(files, expected);
        QCOMPARE(LibraryFixture::content(f.docFile(u"报告"_qs, 4, kind)), bytes);
        QCOMPARE(LibraryFixture::content(f.docFile(u"拖入"_qs, 3, kind)), bytes + " (drop)");

        // Export of one document: the kind's filter, its extension on a bare name.
        const QString out = f.outside(u"出"_qs);
        QDir().mkpath(out);
        f.select(u"批量"_qs);
        f.prompts.answerSaveFile(out + u"/年度"_qs);
        f.prompts.answerMessage(MbOk); // where it went
        f.run("N_ExpNowDoc");
        QCOMPARE(f.prompts.lastFileRequest.fileName, u"批量"_qs + ext);
        QCOMPARE(f.prompts.lastFileRequest.filter, ExportFilter(kind));
        QVERIFY(f.prompts.lastFileRequest.filter.endsWith(u"(*"_qs + ext + u')'));
        QCOMPARE(LibraryFixture::content(out + u"/年度"_qs + ext), bytes + " (batch)");

        // The timed backup holds every file.
        f.frm->BackupLibrary();
        f.frm->Backup()->waitForFinished();
        const QList<backup::Generation> generations = backup::generations(u"行政"_qs);
        QVERIFY(!generations.isEmpty());
        QCOMPARE(QDir(generations.first().documentFolder).entryList(QDir::Files, QDir::Name),
                 QDir(f.docFolder()).entryList(QDir::Files, QDir::Name));

        // The check finds every file named by its record.
        const LibraryCheckReport report = CheckLibrary(f.records(), f.docFolder());
        QVERIFY2(report.clean(), report.toJson().constData());
        QCOMPARE(report.documents, 4);
        CHECK_PROMPTS(f);
    }

    // A document of a kind a later version wrote shows with the "other" picture and goes in
    // and out by its file: opened, copied, exported and checked.
    void laterKindByItsFile() {
        LibraryFixture f;
        const TDocType later = *DocKindNamed("DtMemo");
        f.addDoc(f.records(), u"笔记"_qs, 1, later);
        f.setCounter(2);
        f.open();
        TMyTreeNode* node = f.node(u"笔记"_qs);
        QVERIFY(node);
        QCOMPARE(node->ID, 1);
        QCOMPARE(node->ImageIndex(), int(ImgTree::OtherDoc));
        f.select(u"笔记"_qs);
        f.run("N_ModiDoc");
        QCOMPARE(f.prompts.openedUrls().size(), size_t(1));
        QCOMPARE(f.prompts.openedUrls()[0], QUrl::fromLocalFile(f.docFolder() + u"笔记_1.memo"_qs));
        f.run("N_Copy");
        f.select(QString());
        f.run("N_Paste");
        QCOMPARE(LibraryFixture::content(f.docFolder() + u"笔记_2.memo"_qs), QByteArray("笔记"));
        QCOMPARE(DocKindName(txtops::recordOf(f.tree().ItemAt(0)->Item(1))->NodeStyle),
                 QByteArray("DtMemo"));
        const QString out = f.outside(u"出"_qs);
        QDir().mkpath(out);
        f.select(u"笔记"_qs);
        f.prompts.answerSaveFile(out + u"/笔记"_qs);
        f.prompts.answerMessage(MbOk); // where it went
        f.run("N_ExpNowDoc");
        QCOMPARE(f.prompts.lastFileRequest.filter, u"其他文档 (*.memo)"_qs);
        QCOMPARE(LibraryFixture::content(out + u"/笔记.memo"_qs), QByteArray("笔记"));
        QVERIFY(CheckLibrary(f.records(), f.docFolder()).clean());
        CHECK_PROMPTS(f);
    }

    // The check registers the files it finds under the names the library gives its
    // documents: a file that does not carry that name exactly (leading zeros in its number,
    // its extension in capitals) is renamed, and the library is clean afterwards.
    void checkRegistersUnderTheLibrarysNames() {
        LibraryFixture f;
        f.setCounter(1);
        LibraryFixture::touch(f.docFolder() + u"旧_007.doc"_qs, "a");
        LibraryFixture::touch(f.docFolder() + u"扫描_3.PDF"_qs, "b");
        LibraryFixture::touch(f.docFolder() + u"表_4.xlsx"_qs, "c");
        f.open();
        f.prompts.answerDialog([](QDialog& d) {
            auto& dlg = dynamic_cast<TCheckLibFrm&>(d);
            dlg.bbtnAdopt->click();
            dlg.bbtnClose->click();
            return d.result();
        });
        f.prompts.answerMessage(MbOk); // what was registered
        f.run("N_CheckLib");
        CHECK_PROMPTS(f);
        const LibraryCheckReport report = CheckLibrary(f.records(), f.docFolder());
        QVERIFY2(report.clean(), report.toJson().constData());
        QCOMPARE(report.documents, 3);
        const Seen table = seen(f, u"未登记文档/表"_qs);
        QCOMPARE(table.kind, TDocType::DtXlsx);
        QCOMPARE(table.id, 4);
        QCOMPARE(seen(f, u"未登记文档/扫描"_qs).kind, TDocType::DtPdf);
    }
};

QTEST_MAIN(tst_DocKindEntries)
#include "tst_DocKindEntries.moc"
