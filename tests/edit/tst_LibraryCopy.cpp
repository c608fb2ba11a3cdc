// Copies with their files (LibraryEditor::CopyInto): every document of a copy gets the next
// identifier of the library's counter and a file of its own, byte for byte the original's;
// undone, the copies and their files go; a file that cannot be copied refuses the whole copy.
#include "EditFixture.h"

#include "DocKinds.h"

namespace {

// The counter names the next identifier to give, as a library's does.
void nextId(EditFixture& f) {
    f.records.GetAttOb()->ID = f.records.GetMaxId() + 1;
}

// 合同/{甲, 乙 (xls), 子/}, 空 (no child list), 说明 (txt).
void build(EditFixture& f) {
    TCodeOb* contracts = f.folder(f.records, u"合同"_qs);
    f.doc(*contracts->ChildList, u"甲"_qs);
    f.doc(*contracts->ChildList, u"乙"_qs, TDocType::DtXls);
    f.folder(*contracts->ChildList, u"子"_qs);
    TCodeOb* empty = f.folder(f.records, u"空"_qs);
    empty->ChildList.reset();
    f.doc(f.records, u"说明"_qs, TDocType::DtTxt);
    nextId(f);
    f.showRecords();
}

QString fileOf(const TCodeOb* ob) {
    return DocumentFileName(fromGbk(ob->Mc), ob->ID, ob->NodeStyle);
}

QByteArray bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class tst_LibraryCopy : public QObject {
    Q_OBJECT
private slots:
    void copiesGetIdentifiersAndFiles();
    void copiesFromAnotherLibrary();
    void aFailedFileIsLeftOut();
    void refusals();
};

// A folder and a document copied into a folder that had no list: new identifiers, in tree
// order, from the counter; each file a copy of its original; undo takes the copies and their
// files away, redo brings both back.
void tst_LibraryCopy::copiesGetIdentifiersAndFiles() {
    EditFixture f;
    build(f);
    const qint32 counter = f.records.GetMaxId();
    const EditFixture::State before = f.state();
    const QStringList outline = outlineOf(&f.records);
    EditOutcome out;
    {
        EditHistory::Scope step(f.history, u"粘贴"_qs);
        out = f.editor.CopyInto({{2}, {0}, {0, 1}}, {1}); // 乙 goes with 合同, once
    }
    QVERIFY(out.done());
    QCOMPARE(out.at, (std::vector<RecordPath>{{1, 0}, {1, 1}}));
    QCOMPARE(outlineOf(&f.records),
             QStringList({u"合同"_qs, u" 甲"_qs, u" 乙"_qs, u" 子"_qs, u"空"_qs, u" 合同"_qs,
                          u"  甲"_qs, u"  乙"_qs, u"  子"_qs, u" 说明"_qs, u"说明"_qs}));
    QVERIFY(f.mirrorInStep());
    const std::vector<std::pair<RecordPath, RecordPath>> pairs = {
        {{0, 0}, {1, 0, 0}}, {{0, 1}, {1, 0, 1}}, {{2}, {1, 1}}};
    qint32 next = counter;
    for (const auto& [original, copy] : pairs) {
        const TCodeOb* o = edit::recordAt(&f.records, original);
        const TCodeOb* c = edit::recordAt(&f.records, copy);
        QCOMPARE(c->ID, next++);
        QCOMPARE(c->NodeStyle, o->NodeStyle);
        QCOMPARE(bytes(f.docFolder() + fileOf(c)), bytes(f.docFolder() + fileOf(o)));
    }
    QCOMPARE(f.records.GetMaxId(), next);
    const EditFixture::State copied = f.state();

    QCOMPARE(f.history.UndoLabel(), u"粘贴 (3 个文档)"_qs);
    QCOMPARE(f.history.Undo(), QString());
    EditFixture::State undone = f.state();
    QCOMPARE(undone.files, before.files);
    QCOMPARE(outlineOf(&f.records), outline);
    QVERIFY(!edit::recordAt(&f.records, {1})->ChildList); // its list made for the copies went
    QVERIFY(f.mirrorInStep());
    QCOMPARE(f.history.HeldFiles().size(), 3);

    QCOMPARE(f.history.Redo(), QString());
    QVERIFY(f.state() == copied);
    QVERIFY(f.mirrorInStep());
}

// Records of another library: their files are read from its document folder, or from its
// holding folder when its record left it after the copy was taken.
void tst_LibraryCopy::copiesFromAnotherLibrary() {
    EditFixture source;
    build(source);
    EditFixture f;
    f.doc(f.records, u"已有"_qs);
    nextId(f);
    f.showRecords();
    const qint32 next = f.records.GetMaxId();
    const TCxOb* contracts = source.records.at(0);
    const TCxOb* notes = source.records.at(2);
    const TCodeOb* first = edit::recordAt(&source.records, {0, 0});
    QVERIFY(DocFolder(source.docFolder()).hold(fileOf(first))); // 甲 deleted over there

    const EditOutcome out = f.editor.CopyInto({contracts, notes}, source.docFolder(), {}, 0);
    QVERIFY(out.done());
    QCOMPARE(outlineOf(&f.records),
             QStringList({u"合同"_qs, u" 甲"_qs, u" 乙"_qs, u" 子"_qs, u"说明"_qs, u"已有"_qs}));
    QVERIFY(f.mirrorInStep());
    const QString a = u"甲_%1.doc"_qs.arg(next), b = u"乙_%1.xls"_qs.arg(next + 1),
                  c = u"说明_%1.txt"_qs.arg(next + 2);
    QStringList files{a, b, c, fileOf(edit::recordAt(&f.records, {2}))};
    files.sort();
    QCOMPARE(QDir(f.docFolder()).entryList(QDir::Files, QDir::Name), files);
    QCOMPARE(bytes(f.docFolder() + a), QByteArray("甲-content"));
    QCOMPARE(bytes(f.docFolder() + c), QByteArray("说明-content"));
    // The source is untouched.
    QCOMPARE(edit::recordAt(&source.records, {0, 0}), first);
    QVERIFY(!QFileInfo::exists(source.docFolder() + a));
}

// One document's file cannot be copied (a folder in its place): it is left out and named, the
// rest arrive with their files, and undo takes the copy back whole.
void tst_LibraryCopy::aFailedFileIsLeftOut() {
    EditFixture f;
    build(f);
    const QString second = fileOf(edit::recordAt(&f.records, {0, 1}));
    QVERIFY(QFile::remove(f.docFolder() + second));
    QVERIFY(QDir().mkpath(f.docFolder() + second)); // a folder in its place: no file to copy
    const QStringList outlineBefore = outlineOf(&f.records);
    const auto filesBefore = f.state().files;
    EditOutcome out;
    {
        EditHistory::Scope step(f.history, u"粘贴"_qs);
        out = f.editor.CopyInto({{0}, {2}}, {});
    }
    QVERIFY(out.done());
    QCOMPARE(out.uncopied.size(), 1);
    QVERIFY2(out.uncopied.front().endsWith(u"乙.xls"_qs), qPrintable(out.uncopied.front()));
    QVERIFY(!outlineOf(&f.records).contains(u"  乙"_qs)); // the copy of 合同 holds no 乙
    QVERIFY(f.mirrorInStep());
    QCOMPARE(f.history.Undo(), QString());
    QCOMPARE(outlineOf(&f.records), outlineBefore); // the counter stays where the copy left it
    QVERIFY(f.state().files == filesBefore);
}

void tst_LibraryCopy::refusals() {
    EditFixture f;
    build(f);
    const EditFixture::State before = f.state();
    EditOutcome out = f.editor.CopyInto({{}, {0}}, {1});
    QCOMPARE(out.refused->message, rules::rootNotCopied());
    out = f.editor.CopyInto({{0}}, {2}); // into a document: nowhere to go
    QVERIFY(!out.done());
    // A folder at the deepest level takes no copy of a folder with a list.
    RecordPath at{1};
    for (EditOutcome made; (made = f.editor.MakeFolder(at, u"d"_qs)).done();)
        at = made.at.front();
    f.history.Clear();
    const EditFixture::State deep = f.state();
    out = f.editor.CopyInto({{0}}, at);
    QCOMPARE(out.refused->message, rules::tooDeep());
    QVERIFY(f.state() == deep);
    QVERIFY(before.files == deep.files);
}

QTEST_GUILESS_MAIN(tst_LibraryCopy)
#include "tst_LibraryCopy.moc"
