// The library engine on its own: each change on one record and on several, with the document
// files kept in step, the history taking every step back and doing it again byte for byte,
// the refusals in the library window's words, and a view told of everything that changed.
#include "EditFixture.h"

#include "DocImport.h"
#include "FileUtils.h"

#include <functional>

namespace {

using Change = std::function<EditOutcome(EditFixture&)>;

// 合同/{甲, 乙, 子/}, 空 (no child list), 说明
void build(EditFixture& f) {
    TCodeOb* contracts = f.folder(f.records, u"合同"_qs);
    f.doc(*contracts->ChildList, u"甲"_qs);
    f.doc(*contracts->ChildList, u"乙"_qs, TDocType::DtXls);
    f.folder(*contracts->ChildList, u"子"_qs);
    TCodeOb* empty = f.folder(f.records, u"空"_qs);
    empty->ChildList.reset();
    f.doc(f.records, u"说明"_qs, TDocType::DtTxt);
    f.showRecords();
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(RecordPath)
Q_DECLARE_METATYPE(std::vector<RecordPath>)

class tst_LibraryEditor : public QObject {
    Q_OBJECT
private slots:
    void changesUndoAndRedo();
    void refusals_data();
    void refusals();
    void moveInto_data();
    void moveInto();
    void deleteHoldsFiles();
};

// A run of changes of every kind; then every step taken back, each leaving the library as it
// was before that step, and done again, each leaving it as it was after.
void tst_LibraryEditor::changesUndoAndRedo() {
    EditFixture f;
    build(f);
    const std::vector<std::pair<const char*, Change>> changes = {
        {"new folder in the root",
         [](EditFixture& g) { return g.editor.MakeFolder({}, u"新"_qs); }},
        {"new folder where there was no list",
         [](EditFixture& g) { return g.editor.MakeFolder({1}, u"内"_qs); }},
        {"insert folder", [](EditFixture& g) { return g.editor.InsertFolder({0}, u"前"_qs); }},
        {"rename document",
         [](EditFixture& g) {
             return g.editor.Rename({1, 0}, u"甲方"_qs);
         }},
        {"rename folder", [](EditFixture& g) { return g.editor.Rename({1}, u"合约"_qs); }},
        {"move down",
         [](EditFixture& g) {
             return g.editor.MoveBy({1, 0}, +1);
         }},
        {"move several into a folder without a list",
         [](EditFixture& g) {
             return g.editor.MoveInto({{1, 1}, {3}}, {0});
         }},
        {"delete several, one inside another",
         [](EditFixture& g) {
             return g.editor.Remove({{1}, {1, 0}, {0, 0}});
         }},
        {"delete a document",
         [](EditFixture& g) {
             return g.editor.Remove({{0, 0}});
         }},
    };
    std::vector<EditFixture::State> states{f.state()};
    for (const auto& [name, change] : changes) {
        EditHistory::Scope step(f.history, QString::fromUtf8(name));
        const EditOutcome out = change(f);
        QVERIFY2(out.done(), name);
        QVERIFY2(f.mirrorInStep(), name);
        states.push_back(f.state());
        QVERIFY2(states.back() != states[states.size() - 2], name);
    }
    QCOMPARE(f.history.Depth(), changes.size());
    for (size_t i = changes.size(); i-- > 0;) {
        QCOMPARE(f.history.Undo(), QString());
        QVERIFY2(f.state() == states[i], changes[i].first);
        QVERIFY2(f.mirrorInStep(), changes[i].first);
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        QCOMPARE(f.history.Redo(), QString());
        QVERIFY2(f.state() == states[i + 1], changes[i].first);
        QVERIFY2(f.mirrorInStep(), changes[i].first);
    }
}

void tst_LibraryEditor::refusals_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");
    const QString illegal = illegalCharMessage();
    QTest::newRow("delete the root")
        << Change([](EditFixture& f) { return f.editor.Remove({{}}); }) << rules::rootNotDeleted();
    QTest::newRow("rename the root")
        << Change([](EditFixture& f) { return f.editor.Rename({}, u"x"_qs); })
        << rules::rootNotRenamed();
    QTest::newRow("folder below a document")
        << Change([](EditFixture& f) { return f.editor.MakeFolder({2}, u"x"_qs); })
        << rules::noFolderBelowDocument();
    QTest::newRow("folder before the root")
        << Change([](EditFixture& f) { return f.editor.InsertFolder({}, u"x"_qs); })
        << rules::noFolderBeforeRoot();
    QTest::newRow("folder before a document")
        << Change([](EditFixture& f) { return f.editor.InsertFolder({2}, u"x"_qs); })
        << rules::noFolderBeforeDocument();
    QTest::newRow("folder name with a newline")
        << Change([](EditFixture& f) { return f.editor.MakeFolder({}, u"a\nb"_qs); }) << illegal;
    QTest::newRow("document name with a separator") << Change([](EditFixture& f) {
        return f.editor.Rename({0, 0}, u"a/b"_qs);
    }) << illegal;
    QTest::newRow("document name too long") << Change([](EditFixture& f) {
        return f.editor.Rename({0, 0}, QString(200, QChar(u'长')));
    }) << rules::nameTooLong();
    QTest::newRow("folder differing only in case") << Change([](EditFixture& f) {
        f.editor.MakeFolder({}, u"Abc"_qs);
        f.history.Clear();
        return f.editor.MakeFolder({}, u"aBC"_qs);
    }) << CaseOnlyClashMessage(u"Abc"_qs);
    QTest::newRow("move into itself") << Change([](EditFixture& f) {
        return f.editor.MoveInto({{0}}, {0, 2});
    }) << rules::intoOwnSubtree();
    QTest::newRow("move the root")
        << Change([](EditFixture& f) { return f.editor.MoveInto({{}}, {1}); })
        << rules::rootNotMoved();
    QTest::newRow("too deep") << Change([](EditFixture& f) {
        RecordPath at;
        for (EditOutcome made; (made = f.editor.MakeFolder(at, u"d"_qs)).done();)
            at = made.at.front();
        f.history.Clear();
        return f.editor.MakeFolder(at, u"d"_qs);
    }) << rules::tooDeep();
}

// A refused change says why in the window's words and changes nothing: records, files,
// history and view.
void tst_LibraryEditor::refusals() {
    QFETCH(Change, change);
    QFETCH(QString, message);
    EditFixture f;
    build(f);
    const EditOutcome out = change(f);
    QVERIFY(!out.done());
    QCOMPARE(out.refused->message, message);
    QCOMPARE(f.history.Depth(), size_t(0));
    QVERIFY(f.mirrorInStep());
}

void tst_LibraryEditor::moveInto_data() {
    QTest::addColumn<std::vector<RecordPath>>("sources");
    QTest::addColumn<RecordPath>("folder");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("top");
    using P = std::vector<RecordPath>;
    // The root holds A B C D (documents) and F (a folder).
    QTest::newRow("two to the end") << P{{0}, {2}} << RecordPath{} << -1
                                    << QStringList{u"B"_qs, u"D"_qs, u"F"_qs, u"A"_qs, u"C"_qs};
    QTest::newRow("two before a later one")
        << P{{2}, {0}} << RecordPath{} << 3
        << QStringList{u"B"_qs, u"A"_qs, u"C"_qs, u"D"_qs, u"F"_qs};
    QTest::newRow("one before an earlier one")
        << P{{3}} << RecordPath{} << 1 << QStringList{u"A"_qs, u"D"_qs, u"B"_qs, u"C"_qs, u"F"_qs};
    QTest::newRow("into a folder") << P{{1}, {3}} << RecordPath{4} << -1
                                   << QStringList{u"A"_qs, u"C"_qs, u"F"_qs, u" B"_qs, u" D"_qs};
}

// Records moved into a list stand where they were put, in their tree order, whatever list
// they came from; undone, each is back where it was.
void tst_LibraryEditor::moveInto() {
    QFETCH(std::vector<RecordPath>, sources);
    QFETCH(RecordPath, folder);
    QFETCH(int, index);
    QFETCH(QStringList, top);
    EditFixture f;
    for (const QString& name : {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs})
        f.doc(f.records, name);
    f.folder(f.records, u"F"_qs);
    f.showRecords();
    const EditFixture::State before = f.state();
    {
        EditHistory::Scope step(f.history, u"移动"_qs);
        const EditOutcome out = f.editor.MoveInto(sources, folder, index);
        QVERIFY(out.done());
        QCOMPARE(out.at.size(), LibraryEditor::Tops(sources).size());
        for (const RecordPath& at : out.at)
            QVERIFY(edit::recordAt(&f.records, at));
    }
    QCOMPARE(outlineOf(&f.records), top);
    QVERIFY(f.mirrorInStep());
    QCOMPARE(f.history.Depth(), size_t(1));
    QCOMPARE(f.history.Undo(), QString());
    QVERIFY(f.state() == before);
    QVERIFY(f.mirrorInStep());
}

// Deleted documents' files go to the holding folder, where the history can bring them back;
// one that cannot be taken away is named, and its record goes all the same.
void tst_LibraryEditor::deleteHoldsFiles() {
    EditFixture f;
    build(f);
    const TCodeOb* second = edit::recordAt(&f.records, {0, 1});
    const QString blocked = DocumentFileName({u"乙"_qs, second->ID, second->NodeStyle});
    QVERIFY(QFile::remove(f.docFolder() + blocked));
    QVERIFY(QDir().mkdir(f.docFolder() + blocked)); // a folder in the file's place
    const EditOutcome out = f.editor.Remove({{0}});
    QVERIFY(out.done());
    QCOMPARE(out.unheld, QStringList{blocked});
    QCOMPARE(outlineOf(&f.records), (QStringList{u"空"_qs, u"说明"_qs}));
    QCOMPARE(f.history.HeldFiles().size(), 1); // 甲's file
    const QStringList left = QDir(f.docFolder()).entryList(QDir::Files);
    QCOMPARE(left.size(), 1); // 说明's
}

QTEST_GUILESS_MAIN(tst_LibraryEditor)
#include "tst_LibraryEditor.moc"
