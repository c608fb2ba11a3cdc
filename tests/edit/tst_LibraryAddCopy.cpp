// Records that come into a library through the engine: records made with their files (an
// import, a blank document) placed as they are, and copies of records from this library or
// another, every document with a new identifier and a file of its own. Each on one record and
// several, with its files, its undo and redo, and what it refuses.
#include "EditFixture.h"

#include "DocImport.h"
#include "FileUtils.h"

namespace {

// 合同/{甲#2, 乙#3}, 空 (no child list), 说明#4; the counter gives 5 next.
void build(EditFixture& f) {
    TCodeOb* contracts = f.folder(f.records, u"合同"_qs);
    f.doc(*contracts->ChildList, u"甲"_qs);
    f.doc(*contracts->ChildList, u"乙"_qs, TDocType::DtXls);
    TCodeOb* empty = f.folder(f.records, u"空"_qs);
    empty->ChildList.reset();
    f.doc(f.records, u"说明"_qs, TDocType::DtTxt);
    f.records.GetAttOb()->ID = 5;
    f.showRecords();
}

// The records and files without the counter, which no undo takes back.
EditFixture::State withoutCounter(EditFixture& f) {
    const qint32 counter = f.records.GetMaxId();
    f.records.GetAttOb()->ID = 0;
    EditFixture::State s = f.state();
    f.records.GetAttOb()->ID = counter;
    return s;
}

QString fileOf(const TCodeOb* ob) {
    return DocumentFileName({fromGbk(ob->Mc), ob->ID, ob->NodeStyle});
}

QByteArray content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// A library elsewhere whose records are copied: 外/{丙, 丁}, 戊 (its file missing).
struct OtherLibrary {
    QTemporaryDir dir;
    TCodeList records;
    QString docs() const { return dir.path() + u"/docs/"_qs; }
    OtherLibrary() {
        QDir().mkpath(docs());
        auto folder = std::make_unique<TCodeOb>();
        folder->Mc = toGbk(u"外"_qs);
        folder->ChildList = std::make_unique<tcxlist>();
        add(*folder->ChildList, u"丙"_qs, 1, true);
        add(*folder->ChildList, u"丁"_qs, 2, true);
        records.AddOb(std::move(folder));
        add(records, u"戊"_qs, 3, false);
    }
    void add(tcxlist& list, const QString& name, qint32 id, bool file) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(name);
        ob->NodeStyle = TDocType::DtDoc;
        ob->ID = id;
        if (file) {
            QFile f(docs() + DocumentFileName({name, id, TDocType::DtDoc}));
            f.open(QIODevice::WriteOnly);
            f.write("other " + name.toUtf8());
        }
        list.AddOb(std::move(ob));
    }
};

std::unique_ptr<TCxOb> newDocument(EditFixture& f, const QString& name, qint32 id) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = TDocType::DtDoc;
    ob->ID = id;
    QFile file(f.docFolder() + DocumentFileName({name, id, TDocType::DtDoc}));
    file.open(QIODevice::WriteOnly);
    file.write("new " + name.toUtf8());
    return ob;
}

} // namespace

class tst_LibraryAddCopy : public QObject {
    Q_OBJECT
private slots:
    void addRecords_data();
    void addRecords();
    void addRecordsTooDeep();
    void copyInto_data();
    void copyInto();
    void copyFromAnotherLibrary();
    void copyCounterRunsOut();
    void copyTakesAHeldSourceAndStepsOverALeftFile();
    void movesOfSeveral();
};

void tst_LibraryAddCopy::addRecords_data() {
    QTest::addColumn<RecordPath>("folder");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("outline");
    QTest::newRow("one at the end of a folder")
        << RecordPath{0} << -1 << QStringList{u"新"_qs}
        << QStringList{u"合同"_qs, u" 甲"_qs, u" 乙"_qs, u" 新"_qs, u"空"_qs, u"说明"_qs};
    QTest::newRow("several before a record of the root")
        << RecordPath{} << 1 << QStringList{u"一"_qs, u"二"_qs}
        << QStringList{u"合同"_qs, u" 甲"_qs, u" 乙"_qs, u"一"_qs, u"二"_qs, u"空"_qs, u"说明"_qs};
    QTest::newRow("several into a folder without a list")
        << RecordPath{1} << -1 << QStringList{u"一"_qs, u"二"_qs}
        << QStringList{u"合同"_qs, u" 甲"_qs, u" 乙"_qs, u"空"_qs,
                       u" 一"_qs,  u" 二"_qs, u"说明"_qs};
}

// Records made with their files stand where they were put, the view told; undone, they go
// and their files with them into the holding folder; done again, both come back.
void tst_LibraryAddCopy::addRecords() {
    QFETCH(RecordPath, folder);
    QFETCH(int, index);
    QFETCH(QStringList, names);
    QFETCH(QStringList, outline);
    EditFixture f;
    build(f);
    const EditFixture::State before = f.state();
    std::vector<std::unique_ptr<TCxOb>> records;
    qint32 id = 10;
    for (const QString& name : names)
        records.push_back(newDocument(f, name, id++));
    EditOutcome out;
    {
        EditHistory::Scope step(f.history, u"导入文档"_qs);
        out = f.editor.AddRecords(folder, index, std::move(records));
    }
    QVERIFY(out.done());
    QCOMPARE(outlineOf(&f.records), outline);
    QCOMPARE(out.at.size(), size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(fromGbk(edit::recordAt(&f.records, out.at[size_t(i)])->Mc), names[i]);
    QVERIFY(f.mirrorInStep());
    QCOMPARE(f.history.Depth(), size_t(1));
    QCOMPARE(f.history.UndoLabel(),
             names.size() == 1 ? u"导入文档“新”"_qs : u"导入文档 (%1 个文档)"_qs.arg(names.size()));
    const EditFixture::State after = f.state();
    QCOMPARE(f.history.Undo(), QString());
    QVERIFY(f.state() == before);
    QCOMPARE(f.history.HeldFiles().size(), names.size());
    QVERIFY(f.mirrorInStep());
    QCOMPARE(f.history.Redo(), QString());
    QVERIFY(f.state() == after);
    QVERIFY(f.mirrorInStep());
}

// A folder at the deepest level takes no list: refused before anything changes.
void tst_LibraryAddCopy::addRecordsTooDeep() {
    EditFixture f;
    RecordPath at;
    for (EditOutcome made; (made = f.editor.MakeFolder(at, u"d"_qs)).done();)
        at = made.at.front();
    f.history.Clear();
    auto folder = std::make_unique<TCodeOb>();
    folder->Mc = toGbk(u"x"_qs);
    folder->ChildList = std::make_unique<tcxlist>();
    std::vector<std::unique_ptr<TCxOb>> records;
    records.push_back(std::move(folder));
    const EditFixture::State before = f.state();
    const EditOutcome out = f.editor.AddRecords(at, -1, std::move(records));
    QVERIFY(!out.done());
    QCOMPARE(out.refused->message, rules::tooDeep());
    QVERIFY(f.state() == before);
    QCOMPARE(f.history.Depth(), size_t(0));
}

void tst_LibraryAddCopy::copyInto_data() {
    QTest::addColumn<std::vector<RecordPath>>("sources");
    QTest::addColumn<RecordPath>("folder");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("outline");
    using P = std::vector<RecordPath>;
    QTest::newRow("a document before itself")
        << P{{2}} << RecordPath{} << 2
        << QStringList{u"合同"_qs, u" 甲#2"_qs, u" 乙#3"_qs, u"空"_qs, u"说明#5"_qs, u"说明#4"_qs};
    QTest::newRow("a folder into itself")
        << P{{0}} << RecordPath{0} << -1
        << QStringList{u"合同"_qs,   u" 甲#2"_qs,  u" 乙#3"_qs, u" 合同"_qs,
                       u"  甲#5"_qs, u"  乙#6"_qs, u"空"_qs,    u"说明#4"_qs};
    QTest::newRow("several into a folder without a list")
        << P{{0, 1}, {2}} << RecordPath{1} << -1
        << QStringList{u"合同"_qs,  u" 甲#2"_qs,   u" 乙#3"_qs, u"空"_qs,
                       u" 乙#5"_qs, u" 说明#6"_qs, u"说明#4"_qs};
}

// Copies arrive with new identifiers from the counter and files of their own, byte for byte
// the sources'; the sources keep theirs. Undone, the copies go with their files; done again,
// they come back.
void tst_LibraryAddCopy::copyInto() {
    QFETCH(std::vector<RecordPath>, sources);
    QFETCH(RecordPath, folder);
    QFETCH(int, index);
    QFETCH(QStringList, outline);
    EditFixture f;
    build(f);
    const EditFixture::State before = withoutCounter(f);
    std::vector<const TCxOb*> records;
    for (const RecordPath& path : sources)
        records.push_back(edit::recordAt(&f.records, path));
    EditOutcome out;
    {
        EditHistory::Scope step(f.history, u"粘贴"_qs);
        out = f.editor.CopyInto(records, f.docFolder(), folder, index);
    }
    QVERIFY(out.done());
    QCOMPARE(f.history.Depth(), size_t(1));
    QVERIFY(out.uncopied.isEmpty());
    QCOMPARE(out.at.size(), sources.size());
    QStringList shown;
    std::function<void(const tcxlist*, const QString&)> walk = [&](const tcxlist* list,
                                                                   const QString& indent) {
        for (int i = 0; list && i < list->Count(); ++i) {
            const auto* ob = static_cast<const TCodeOb*>(list->at(i));
            shown << indent + fromGbk(ob->Mc) +
                         (edit::isDocument(ob) ? u"#%1"_qs.arg(ob->ID) : QString());
            if (edit::isDocument(ob))
                QCOMPARE(content(f.docFolder() + fileOf(ob)),
                         fromGbk(ob->Mc).toUtf8() + "-content");
            walk(ob->ChildList.get(), indent + u' ');
        }
    };
    walk(&f.records, QString());
    QCOMPARE(shown, outline);
    QVERIFY(f.mirrorInStep());
    const EditFixture::State after = f.state();
    QCOMPARE(f.history.Undo(), QString());
    QVERIFY(withoutCounter(f) == before);
    QVERIFY(f.mirrorInStep());
    QCOMPARE(f.history.Redo(), QString());
    QVERIFY(f.state() == after);
    QVERIFY(f.mirrorInStep());
}

// From another library's records and folder: the files come from there. A document whose file
// is missing there is left out and named; copied alone, nothing changes, the counter included.
void tst_LibraryAddCopy::copyFromAnotherLibrary() {
    EditFixture f;
    build(f);
    OtherLibrary other;
    const EditOutcome out =
        f.editor.CopyInto({other.records.at(0), other.records.at(1)}, other.docs(), {}, -1);
    QVERIFY(out.done());
    QCOMPARE(out.uncopied, QStringList{u"戊.doc"_qs});
    QCOMPARE(outlineOf(&f.records).mid(5), (QStringList{u"外"_qs, u" 丙"_qs, u" 丁"_qs}));
    QCOMPARE(content(f.docFolder() + DocumentFileName({u"丙"_qs, 5, TDocType::DtDoc})),
             QByteArray("other 丙"));
    QCOMPARE(content(f.docFolder() + DocumentFileName({u"丁"_qs, 6, TDocType::DtDoc})),
             QByteArray("other 丁"));
    QCOMPARE(f.records.GetMaxId(), 8); // 戊 drew one too
    QVERIFY(f.mirrorInStep());
    QCOMPARE(f.history.UndoLabel(), u"新增“外”"_qs);

    const EditFixture::State before = f.state();
    const EditOutcome alone = f.editor.CopyInto({other.records.at(1)}, other.docs(), {}, -1);
    QVERIFY(!alone.done());
    QCOMPARE(alone.refused->message, QString());
    QCOMPARE(alone.uncopied, QStringList{u"戊.doc"_qs});
    QVERIFY(f.state() == before);
    QCOMPARE(f.history.Depth(), size_t(1));

    // A folder copied alone names its documents from inside it.
    other.add(*static_cast<TCodeOb*>(other.records.at(0))->ChildList, u"己"_qs, 4, false);
    const EditOutcome folder = f.editor.CopyInto({other.records.at(0)}, other.docs(), {}, -1);
    QCOMPARE(folder.uncopied, QStringList{u"己.doc"_qs});
}

// With the counter used up on the way, nothing changes: the files copied so far go, the
// counter is set back.
void tst_LibraryAddCopy::copyCounterRunsOut() {
    EditFixture f;
    build(f);
    f.records.GetAttOb()->ID = kMaxDocumentId - 1; // one identifier left for two documents
    const EditFixture::State before = f.state();
    const EditOutcome out =
        f.editor.CopyInto({edit::recordAt(&f.records, {0})}, f.docFolder(), {}, -1);
    QVERIFY(!out.done());
    QCOMPARE(out.refused->message, rules::noIdentifierLeft());
    QVERIFY(out.refused->error);
    QVERIFY(f.state() == before);
    QCOMPARE(f.history.Depth(), size_t(0));
    QVERIFY(f.mirrorInStep());
}

// A source whose record was deleted after it was copied has its file in the holding folder:
// the copy takes it from there and leaves it held. A file left under the identifier the counter
// gives stays as it is; the copy takes the next one.
void tst_LibraryAddCopy::copyTakesAHeldSourceAndStepsOverALeftFile() {
    EditFixture f;
    build(f);
    const std::unique_ptr<TCxOb> snapshot = edit::recordAt(&f.records, {2})->CopySelf();
    QVERIFY(f.editor.Remove({{2}}).done());
    const QString left = f.docFolder() + DocumentFileName({u"说明"_qs, 5, TDocType::DtTxt});
    QFile file(left);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("left");
    file.close();
    const EditOutcome out = f.editor.CopyInto({snapshot.get()}, f.docFolder(), {}, -1);
    QVERIFY(out.done());
    const TCodeOb* copy = edit::recordAt(&f.records, out.at.front());
    QCOMPARE(copy->ID, 6);
    QCOMPARE(content(f.docFolder() + fileOf(copy)), QByteArray("说明-content"));
    QCOMPARE(content(left), QByteArray("left"));
    QCOMPARE(f.history.HeldFiles().size(), 1);
    // Both steps undone: the deleted document is back with its own file.
    QCOMPARE(f.history.Undo(), QString());
    QCOMPARE(f.history.Undo(), QString());
    QCOMPARE(content(f.docFolder() + DocumentFileName({u"说明"_qs, 4, TDocType::DtTxt})),
             QByteArray("说明-content"));
}

// The window's moves of several (a drag, a paste of cut records) through the engine: the step
// counts the documents moved, and a move before one of the moved records is a move into
// itself, refused in the caller's words.
void tst_LibraryAddCopy::movesOfSeveral() {
    EditFixture f;
    build(f);
    {
        EditHistory::Scope step(f.history, u"粘贴"_qs);
        QVERIFY(f.editor.MoveInto({{0, 0}, {2}}, {1}, -1).done());
    }
    QCOMPARE(f.history.UndoLabel(), u"粘贴 (2 个文档)"_qs);
    const EditFixture::State before = f.state();
    const EditOutcome out = f.editor.MoveInto({{0, 0}, {1, 0}}, {1}, 0, u"自身"_qs);
    QVERIFY(!out.done());
    QCOMPARE(out.refused->message, u"自身"_qs);
    QVERIFY(f.state() == before);
}

QTEST_GUILESS_MAIN(tst_LibraryAddCopy)
#include "tst_LibraryAddCopy.moc"
