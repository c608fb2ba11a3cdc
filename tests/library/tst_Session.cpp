// One whole session the way a new user plays it: a new library, folders, an imported Word
// document and Excel workbook, a blank document, a rename, a move and a delete; the window
// closes with saving, and the next start finds the same tree, identifiers and files.
#include "LibraryFixture.h"

#include "StoredFile.h"

namespace {
// The tree below a node as "label#ID" lines, indented by depth.
void describe(TMyTreeNode* node, int depth, QStringList& out) {
    for (int i = 0; i < node->Count(); ++i) {
        TMyTreeNode* child = node->Item(i);
        QString line = QString(depth * 2, u' ') + child->Text();
        if (child->ID > 0) {
            const auto* ob = dynamic_cast<const TCodeOb*>(child->CodeOb);
            line += (ob && ob->NodeStyle == TDocType::DtXls ? u" xls#"_qs : u" doc#"_qs) +
                    QString::number(child->ID);
        }
        out << line;
        describe(child, depth + 1, out);
    }
}
QStringList describe(TMyTreeNode* root) {
    QStringList out;
    describe(root, 0, out);
    return out;
}
QStringList docFiles(const QString& folder) {
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    return files;
}
} // namespace

class tst_Session : public QObject {
    Q_OBJECT
private slots:
    void newUserSession() {
        const QString name = u"工作"_qs;
        LibraryFixture f(name);
        // A new library as the ledger makes it: its entry, its document folder and an empty
        // library file.
        QVERIFY(SaveToFile(f.records(), libraryFile(name), 10000, false));
        QVERIFY(SaveToFile(*app().GcList, ledgerFile(), 10000, false));
        const QString plan = f.outside(u"下载/计划.doc"_qs);
        const QString budget = f.outside(u"下载/预算.xls"_qs);
        LibraryFixture::touch(plan, "plan");
        LibraryFixture::touch(budget, "budget");

        f.open();
        QCOMPARE(f.tree().ItemsCount(), 1);
        f.select(QString());
        f.prompts.answerInput(u"项目"_qs);
        f.run("N_AddNode");
        f.select(QString());
        f.prompts.answerInput(u"归档"_qs);
        f.run("N_AddNode");
        f.select(u"项目"_qs);
        f.prompts.answerInput(u"子项"_qs);
        f.run("N_AddNode");

        f.select(u"项目"_qs);
        f.prompts.answerOpenFile(plan);
        f.run("N_AddTxt");
        f.select(u"项目/子项"_qs);
        f.prompts.answerOpenFile(budget);
        f.run("N_AddTxt");
        f.select(u"项目/计划"_qs); // a blank document goes into the document's folder
        f.prompts.answerInput(u"周报"_qs);
        f.run("N_NewBlankWord");

        f.select(u"项目/计划"_qs);
        f.prompts.answerInput(u"总计划"_qs);
        f.run("N_EditName");
        f.select(u"归档"_qs);
        f.run("N_MoveUp");
        f.select(u"项目/子项"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");

        const QStringList tree{u"归档"_qs, u"项目"_qs, u"  总计划 doc#1"_qs, u"  周报 doc#3"_qs};
        QCOMPARE(describe(f.node(QString())), tree);
        const QStringList files{u"周报_3.doc"_qs, u"总计划_1.doc"_qs};
        QCOMPARE(docFiles(f.docFolder()), files);
        QCOMPARE(f.counter(), 4);
        CHECK_PROMPTS(f);

        // Closing the window saves the library.
        QVERIFY(app().SaveOnClose);
        f.close();
        QVERIFY(!app().CurCodeList);

        // The next start: the ledger and the library are read back from disk.
        app().GcList = std::make_unique<TGcList>();
        app().CurGcOb = nullptr;
        QCOMPARE(LoadFromFile(*app().GcList, ledgerFile(), false).status, LoadStatus::Loaded);
        QCOMPARE(app().GcList->Count(), 1);
        app().CurGcOb = app().GcList->GetObject(0);
        QCOMPARE(fromGbk(app().CurGcOb->Mc), name);
        app().CurCodeList = std::make_unique<TCodeList>();
        QCOMPARE(LoadFromFile(*app().CurCodeList, libraryFile(name), false).status,
                 LoadStatus::Loaded);
        f.open();
        f.run("N_FullExpand");
        QCOMPARE(describe(f.node(QString())), tree);
        QCOMPARE(docFiles(f.docFolder()), files);
        QCOMPARE(f.counter(), 4);
        QCOMPARE(LibraryFixture::content(f.docFile(u"总计划"_qs, 1, TDocType::DtDoc)),
                 QByteArray("plan"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"周报"_qs, 3, TDocType::DtDoc)),
                 LibraryFixture::content(f.blank(TDocType::DtDoc)));

        // The counter goes on where it stopped, and the documents still open.
        f.select(u"归档"_qs);
        f.prompts.answerInput(u"新"_qs);
        f.run("N_NewBlankXLS");
        QCOMPARE(f.tree().Selected()->ID, 4);
        f.select(u"项目/总计划"_qs);
        f.run("N_ModiDoc");
        QCOMPARE(f.prompts.openedUrls().size(), size_t(1));
        QCOMPARE(f.prompts.openedUrls()[0],
                 QUrl::fromLocalFile(f.docFile(u"总计划"_qs, 1, TDocType::DtDoc)));
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_Session)
#include "tst_Session.moc"
