// Files and folders imported through the engine: a folder tree with its subfolders, every
// document's file a byte-exact copy, what the walk leaves out named with its reason, the whole
// import one step of the caller's scope that undo takes back with its files, and an import
// whose copies fail or whose records cannot be placed leaving the library as it was. Each with
// the copies made in line and on threads.
#include "EditFixture.h"

#include "DocImport.h"

#include <QDir>
#include <QFile>

namespace {

// 说明#1; the counter gives 2 next.
void build(EditFixture& f) {
    f.doc(f.records, u"说明"_qs);
    f.showRecords();
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// The records and files without the counter, which no undo takes back.
EditFixture::State withoutCounter(EditFixture& f) {
    const qint32 counter = f.records.GetMaxId();
    f.records.GetAttOb()->ID = 0;
    EditFixture::State s = f.state();
    f.records.GetAttOb()->ID = counter;
    return s;
}

} // namespace

class tst_LibraryImport : public QObject {
    Q_OBJECT

private slots:
    void tree_data() {
        QTest::addColumn<bool>("onThreads");
        QTest::newRow("in line") << false;
        QTest::newRow("on threads") << true;
    }
    // 资料/{甲.doc, 子/{乙.xls, 深/丙.doc}, 说明.zzz, .藏/丁.doc, 链.doc -> 甲.doc, .隐.doc}
    // into the root before 说明: the folders come with their subfolders, each document a copy
    // of its file; the other kind, the link and the hidden folder are named as left out.
    void tree() {
        QFETCH(bool, onThreads);
        EditFixture f;
        build(f);
        const EditFixture::State before = withoutCounter(f);
        QTemporaryDir sources;
        const QString top = sources.path() + u"/资料"_qs;
        // Bytes no text conversion leaves alone.
        const QByteArray binary("\xd0\xcf\x11\xe0\r\n\0\x1a\xff", 9);
        write(top + u"/甲.doc"_qs, binary + "甲");
        write(top + u"/子/乙.xls"_qs, binary + "乙");
        write(top + u"/子/深/丙.doc"_qs, binary + "丙");
        write(top + u"/说明.zzz"_qs, "other");
        write(top + u"/.藏/丁.doc"_qs, "hidden");
        write(top + u"/.隐.doc"_qs, binary + "隐");
        QVERIFY(QFile::link(top + u"/甲.doc"_qs, top + u"/链.doc"_qs));

        ImportOptions options;
        options.onThreads = onThreads;
        int steps = 0;
        options.onStep = [&steps] { ++steps; };
        ImportOutcome out;
        {
            EditHistory::Scope scope(f.history, u"导入"_qs);
            out = f.editor.Import({QFileInfo(top)}, {}, 0, std::move(options));
        }
        QVERIFY(out.placed.done());
        QCOMPARE(out.placed.at, std::vector<RecordPath>{{0}});
        QCOMPARE(outlineOf(&f.records),
                 (QStringList{u"资料"_qs, u" 子"_qs, u"  深"_qs, u"   丙"_qs, u"  乙"_qs,
                              u" .隐"_qs, u" 甲"_qs, u"说明"_qs}));
        QVERIFY(f.mirrorInStep());
        QCOMPARE(out.added(), 4);
        QCOMPARE(steps, int(out.files.size()));

        QMap<QString, ImportedFile::Outcome> skipped;
        for (const ImportedFile& file : out.files) {
            const QString relative = QDir(top).relativeFilePath(file.source);
            if (file.outcome != ImportedFile::Outcome::Added) {
                skipped.insert(relative, file.outcome);
                continue;
            }
            QVERIFY(file.record);
            QCOMPARE(file.record->ID, file.id);
            QCOMPARE(content(f.docFolder() + file.file), content(file.source));
        }
        QCOMPARE(skipped, (QMap<QString, ImportedFile::Outcome>{
                              {u"说明.zzz"_qs, ImportedFile::Outcome::NotDocument},
                              {u".藏"_qs, ImportedFile::Outcome::Hidden},
                              {u"链.doc"_qs, ImportedFile::Outcome::Link}}));

        // One step, which takes the records and their files back.
        QCOMPARE(f.history.Depth(), size_t(1));
        QCOMPARE(f.history.Undo(), QString());
        QCOMPARE(withoutCounter(f), before);
        QVERIFY(f.mirrorInStep());
        QCOMPARE(f.history.Redo(), QString());
        QCOMPARE(outlineOf(&f.records).size(), 8);
        for (const ImportedFile& file : out.files)
            if (file.outcome == ImportedFile::Outcome::Added)
                QCOMPARE(content(f.docFolder() + file.file), content(file.source));
    }

    void failed_data() { tree_data(); }
    // Files whose copies fail are named and leave nothing: no record, no file, no step; the
    // others come in.
    void failed() {
        QFETCH(bool, onThreads);
        EditFixture f;
        build(f);
        const EditFixture::State before = withoutCounter(f);
        QTemporaryDir sources;
        const QString gone = sources.path() + u"/没了.doc"_qs;
        ImportOptions options;
        options.onThreads = onThreads;
        const ImportOutcome alone = f.editor.Import({QFileInfo(gone)}, {}, -1, options);
        QVERIFY(alone.placed.done());
        QVERIFY(alone.placed.at.empty());
        QCOMPARE(alone.files.size(), size_t(1));
        QCOMPARE(alone.files.front().outcome, ImportedFile::Outcome::Failed);
        QCOMPARE(withoutCounter(f), before);
        QVERIFY(!f.history.CanUndo());

        const QString kept = sources.path() + u"/在.doc"_qs;
        write(kept, "kept");
        const ImportOutcome both =
            f.editor.Import({QFileInfo(gone), QFileInfo(kept)}, {}, -1, options);
        QCOMPARE(both.added(), 1);
        QCOMPARE(both.files.front().outcome, ImportedFile::Outcome::Failed);
        QCOMPARE(outlineOf(&f.records), (QStringList{u"说明"_qs, u"在"_qs}));
        QCOMPARE(f.state().files.size(), before.files.size() + 1);
    }

    void unplaced_data() { tree_data(); }
    // Records that cannot be placed (a place past the end of the list):
    // refused, and the copies made for them are gone again.
    void unplaced() {
        QFETCH(bool, onThreads);
        EditFixture f;
        build(f);
        const EditFixture::State before = withoutCounter(f);
        QTemporaryDir sources;
        write(sources.path() + u"/甲.doc"_qs, "a");
        write(sources.path() + u"/夹/乙.doc"_qs, "b");
        ImportOptions options;
        options.onThreads = onThreads;
        const ImportOutcome out = f.editor.Import(
            {QFileInfo(sources.path() + u"/甲.doc"_qs), QFileInfo(sources.path() + u"/夹"_qs)}, {},
            5, options);
        QVERIFY(!out.placed.done());
        QCOMPARE(out.added(), 2);
        for (const ImportedFile& file : out.files)
            QVERIFY(!file.record);
        QCOMPARE(withoutCounter(f), before);
        QVERIFY(!f.history.CanUndo());

        // A document is no folder to import into: refused before anything is copied.
        const ImportOutcome intoDoc =
            f.editor.Import({QFileInfo(sources.path() + u"/甲.doc"_qs)}, {0}, -1, options);
        QVERIFY(!intoDoc.placed.done());
        QVERIFY(intoDoc.files.empty());
        QCOMPARE(withoutCounter(f), before);
    }

    // Files the caller chose to leave out as duplicates are named so, and not copied.
    void skipped() {
        EditFixture f;
        build(f);
        QTemporaryDir sources;
        const QString same = sources.path() + u"/同.doc"_qs;
        write(same, "说明-content");
        ImportOptions options;
        options.skip = {same};
        const ImportOutcome out = f.editor.Import({QFileInfo(same)}, {}, -1, options);
        QVERIFY(out.placed.done());
        QCOMPARE(out.files.size(), size_t(1));
        QCOMPARE(out.files.front().outcome, ImportedFile::Outcome::Duplicate);
        QCOMPARE(outlineOf(&f.records), QStringList{u"说明"_qs});
        QCOMPARE(f.state().files.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_LibraryImport)
#include "tst_LibraryImport.moc"
