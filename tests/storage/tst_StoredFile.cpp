// The stored-file container: compression, raw fallback, header password, atomic saves.
#include "DataStruc.h"
#include "ScriptedPrompter.h"
#include "StoredFile.h"
#include "StreamBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A folder "文件" holding one Word document, counter 2.
const char kSmallLibrary[] =
    "7e0300007801e553cb8ec2300c0cafd2b217fe62bf63a1ad40e2255169cf21b120ab6c83480ef06f"
    "1cf7cc2721ec80ba2517045722399227f6d833559301ac5539022ed9e3d3ff64ac9b95b256fee1fb"
    "e7ab1f100e097a835c819633fe0b44d79c8a3a6b83a0715a879a98c40b6eedb7d9dd56a0aa5e76c7"
    "13155fcecd576123e509ee538dc7f45e4f74101ba52b6d44dd2d86464245f6d2c6d10c29fe859088"
    "84a0a53b682f9cb5091ad2ec89b2e40c631d8c7601fb6be621da271edb6cbfe5e56d496a0cd41374"
    "fa3b9e7d0b5e09469cbadc6809bb404e90069fe70dcc6aa139d20872964e84d1495d6a44e04cab54"
    "da575cafa78c0afe0162f07372ae2d3cf3780193ec8b42";
// SHA-256 of the whole container that largeLibrary() saves to; it pins those bytes without storing
// them in the test.
const char kLargeLibrarySha256[] =
    "11223e9734e2c1d8af631a2c4616763dac62da04fdded4bad3c474144e363c08";

// Returns an empty array when the file cannot be opened, so a file that is missing compares equal
// to an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY here returns from this helper only, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Only folders get a child list, which starts empty; documents are left without one.
std::unique_ptr<TCodeOb> node(QByteArray name, qint32 id, TDocType kind) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = std::move(name);
    ob->ID = id;
    ob->NodeStyle = kind;
    if (kind == TDocType::DtFolder)
        ob->ChildList = std::make_unique<tcxlist>();
    return ob;
}

// Three levels of folders, documents of both kinds at each level, counter 12.
std::unique_ptr<TCodeList> sampleLibrary() {
    // Sets the counter to 12 with the incrementer alone, as many times as it takes from the value
    // a new list starts with.
    auto list = std::make_unique<TCodeList>();
    while (list->GetMaxId() < 12)
        list->IncMaxId();
    tcxlist* at = list.get();
    // Documents are numbered from 1 on through all levels; folders keep id 0.
    qint32 id = 1;
    for (int level = 0; level < 3; ++level) {
        auto folder = node(QByteArray("文件夹") + QByteArray::number(level), 0, TDocType::DtFolder);
        // The name from the line above is replaced, so the stored name is the GBK bytes plus the
        // level digit, for example the GBK name then "2" at the deepest level.
        folder->Mc = "\xce\xc4\xbc\xfe" + QByteArray::number(level); // "文件" in GBK
        // Taken before the move on the next line, which leaves folder empty; next is where the
        // following level goes.
        tcxlist* next = folder->ChildList.get();
        at->AddOb(std::move(folder));
        at->AddOb(node("\xb1\xa8\xb8\xe6", id++, TDocType::DtDoc)); // "报告"
        at->AddOb(node("sheet", id++, TDocType::DtXls));
        // Moves one level down, so each folder holds the next folder and two documents, and the
        // top list holds three entries.
        at = next;
    }
    return list;
}

// 4000 documents with names that compress poorly, always the same.
std::unique_ptr<TCodeList> largeLibrary() {
    auto list = std::make_unique<TCodeList>();
    quint32 seed = 1;
    for (int i = 0; i < 4000; ++i) {
        QByteArray name;
        for (int k = 0; k < 12; ++k) {
            // A fixed linear step on an unsigned seed that wraps modulo 2^32, so the 4000 names
            // are the same on every run. The letter comes from the upper bits, which vary more
            // than the lowest ones.
            seed = seed * 1103515245u + 12345u;
            name += char('a' + (seed >> 16) % 26);
        }
        // Odd indices become spreadsheets and even ones documents, with ids 1 to 4000.
        list->AddOb(node(name, i + 1, i % 2 ? TDocType::DtXls : TDocType::DtDoc));
    }
    return list;
}

#ifdef Q_OS_UNIX
// Saves list to fileName in a child process that may not write files larger than limit
// bytes; what SaveToFile returned there.
bool saveUnderSizeLimit(const tcxlist& list, const QString& fileName, rlim_t limit) {
    // The limit is set in a child process so that the test process itself can go on writing files
    // of any size.
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        const rlimit r{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0)
            _exit(2);
        // Exit code 0 means saved, 1 means refused; 2 is kept for a limit that could not be set.
        _exit(SaveToFile(list, fileName, 10000, false) ? 0 : 1);
    }
    int status = 0;
    // A fork that failed, a wait that failed or a child killed by a signal all give true. A caller
    // that expects a refused save, as the full-disk test does, then fails instead of passing.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return true;
    return WEXITSTATUS(status) != 1;
}
#endif

QStringList filesIn(const QString& folder) {
    // Sorted by name and counting hidden files and folders, so anything a save leaves behind shows
    // up in the list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

void compareTrees(const tcxlist* a, const tcxlist* b) {
    // An absent list counts as zero, so the counts match whether or not a side has a child list.
    QCOMPARE(a ? a->Count() : 0, b ? b->Count() : 0);
    for (int i = 0; a && i < a->Count(); ++i) {
        const TCodeOb* x = TCodeList::GetObject(a, i);
        const TCodeOb* y = TCodeList::GetObject(b, i);
        // The loaded tree b goes first as the actual value and a as the expected one, recursing
        // into every folder.
        QCOMPARE(y->Mc, x->Mc);
        QCOMPARE(y->ID, x->ID);
        QCOMPARE(y->NodeStyle, x->NodeStyle);
        compareTrees(x->GetChildList(), y->GetChildList());
    }
}

} // namespace

class tst_StoredFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Made fresh for each test in init(); cleanup() fails the test if it recorded any problem.
    std::unique_ptr<ScriptedPrompter> prompts;
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Registered once, before any test saves or loads.
    void initTestCase() { RegisterDataClasses(); }
    void init() { prompts = std::make_unique<ScriptedPrompter>(); }
    void cleanup() {
        QVERIFY2(prompts->problems().isEmpty(), qPrintable(prompts->problems().join(u'\n')));
        prompts.reset();
    }

    void emptyLibraryFile() {
        TCodeList empty;
        QVERIFY(SaveToFile(empty, path(u"e.xxk"_qs), 10000, false));
        const QByteArray file = readFile(path(u"e.xxk"_qs));
        // The container starts with the inflated stream's length as a little-endian 32-bit number;
        // by roundTripIsByteIdentical, an empty library's stream is therefore 139 bytes.
        QCOMPARE(qFromLittleEndian<quint32>(file.constData()), 139u);
        QByteArray stream;
        QVERIFY(inflateContainer(file, stream));
        QCOMPARE(stream, StreamBytes().header().emptyBody().b);
        TCodeList back;
        QCOMPARE(LoadFromFile(back, path(u"e.xxk"_qs), true).status, LoadStatus::Loaded);
        QCOMPARE(back.Count(), 0);
        QVERIFY(!back.AttOb);
        QCOMPARE(prompts->progressShown(), 1); // the load showed its window; the save did not
    }

    void roundTripIsByteIdentical() {
        auto lib = sampleLibrary();
        // This save passes true as its last argument and the save into b.xxk passes false, yet the
        // two files must be byte for byte equal.
        QVERIFY(SaveToFile(*lib, path(u"a.xxk"_qs), 10000, true));
        TCodeList back;
        QVERIFY(LoadFromFile(back, path(u"a.xxk"_qs), false));
        // The counter survives the load even though no document carries id 12.
        QCOMPARE(back.GetMaxId(), 12);
        compareTrees(lib.get(), &back);
        QVERIFY(SaveToFile(back, path(u"b.xxk"_qs), 10000, false));
        QCOMPARE(readFile(path(u"b.xxk"_qs)), readFile(path(u"a.xxk"_qs)));
        const QByteArray file = readFile(path(u"a.xxk"_qs));
        QByteArray stream;
        QVERIFY(inflateContainer(file, stream));
        // The length prefix equals the size of what the rest of the file inflates to.
        QCOMPARE(qFromLittleEndian<quint32>(file.constData()), quint32(stream.size()));
    }

    void containerBytesArePinned() {
        // Level 1, window 15, memory level 8, default strategy, on zlib's own format: the
        // exact bytes of a small library, and of a large one whose deflate blocks end where
        // the memory level puts them.
        TCodeList small;
        small.IncMaxId();
        small.AddOb(node("\xce\xc4\xbc\xfe", 0, TDocType::DtFolder)); // "文件"
        small.GetObject(0)->ChildList->AddOb(node("doc", 1, TDocType::DtDoc));
        QVERIFY(SaveToFile(small, path(u"small.xxk"_qs), 10000, false));
        // Any change to the compression settings or to the stream layout changes this hex text.
        QCOMPARE(readFile(path(u"small.xxk"_qs)).toHex(), QByteArray(kSmallLibrary));

        QVERIFY(SaveToFile(*largeLibrary(), path(u"large.xxk"_qs), 10000, false));
        const QByteArray file = readFile(path(u"large.xxk"_qs));
        // Bytes 4 and 5, right after the length, are the zlib header, and they carry the level
        // named above.
        QCOMPARE(file.mid(4, 2).toHex(), QByteArray("7801"));
        QCOMPARE(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex(),
                 QByteArray(kLargeLibrarySha256));
    }

    void stringBytesSurviveUnchanged() {
        // Bytes that are not valid GBK, a NUL, and a float that is not a number.
        TGcList ledger;
        auto entry = std::make_unique<TGcOb>();
        // The explicit size keeps all 5 bytes; built from the literal alone, the array would stop
        // at the NUL after 3.
        entry->Mc = QByteArray("\xff\x80\x81\x00z", 5);
        entry->CreDate = std::numeric_limits<double>::quiet_NaN();
        ledger.AddOb(std::move(entry));
        QVERIFY(SaveToFile(ledger, path(u"l.orr"_qs), 10000, false));
        TGcList back;
        QVERIFY(LoadFromFile(back, path(u"l.orr"_qs), false));
        QCOMPARE(back.GetObject(0)->Mc, QByteArray("\xff\x80\x81\x00z", 5));
        // Comparing the files byte for byte covers the NaN date as well, which no equality test on
        // the value could do, since NaN never equals itself.
        QVERIFY(SaveToFile(back, path(u"l2.orr"_qs), 10000, false));
        QCOMPARE(readFile(path(u"l2.orr"_qs)), readFile(path(u"l.orr"_qs)));
    }

    void uncompressedStreamLoads() {
        StreamBytes s;
        // Only the stream is written, with no length prefix or compression, so the load has to
        // fall back to reading it raw.
        s.header().elements(1).codeObTable().doc("raw", 4).tok("EndHead");
        writeFile(path(u"raw.xxk"_qs), s.b);
        TCodeList list;
        QVERIFY(LoadFromFile(list, path(u"raw.xxk"_qs), false));
        QCOMPARE(list.GetObject(0)->Mc, QByteArray("raw"));
    }

    void missingFileLeavesListUntouched() {
        TCodeList list;
        QCOMPARE(LoadFromFile(list, path(u"nothing.xxk"_qs), true).status, LoadStatus::Missing);
        QCOMPARE(list.Count(), 0);
        // A missing file shows no progress window at all.
        QCOMPARE(prompts->progressWindows(), 0);
    }

    void headerPassword_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("answer"); // 0: none asked, 1: right, 2: other case, 3: cancel
        QTest::addColumn<int>("status");
        // Blank and whitespace-only passwords count as none, so no prompt is scripted.
        QTest::newRow("blank asks nothing") << QByteArray(" \t ") << 0 << int(LoadStatus::Loaded);
        QTest::newRow("right") << QByteArray("Key") << 1 << int(LoadStatus::Loaded);
        QTest::newRow("letter case differs") << QByteArray("Key") << 2 << int(LoadStatus::Refused);
        QTest::newRow("cancelled") << QByteArray("Key") << 3 << int(LoadStatus::Refused);
    }

    void headerPassword() {
        QFETCH(QByteArray, stored);
        QFETCH(int, answer);
        QFETCH(int, status);
        TCodeList list;
        list.HeadPassword = stored;
        list.AddOb(node("doc", 1, TDocType::DtDoc));
        QVERIFY(SaveToFile(list, path(u"p.xxk"_qs), 10000, false));
        // Answers are scripted before the load; an unused or unexpected prompt would show up as a
        // problem in cleanup().
        if (answer == 1)
            prompts->answerPassword(u"Key"_qs);
        else if (answer == 2)
            prompts->answerPassword(u"key"_qs);
        else if (answer == 3)
            prompts->answerPassword(std::nullopt);
        // A wrong password also brings an error box, which the script acknowledges with OK.
        if (answer == 2)
            prompts->answerMessage(MbOk);
        TCodeList back;
        QCOMPARE(int(LoadFromFile(back, path(u"p.xxk"_qs), false).status), status);
        if (status == int(LoadStatus::Loaded)) {
            QCOMPARE(back.Count(), 1);
            QCOMPARE(back.HeadPassword, stored); // written back unchanged on the next save
        } else {
            QCOMPARE(back.Count(), 0);
        }
        if (answer == 2) {
            const auto& m = prompts->shown().back();
            QCOMPARE(m.text, u"密码错误！"_qs);
            QCOMPARE(m.caption, u"青岚软件"_qs);
            QCOMPARE(m.icon, MsgIcon::Error);
            // After a refused password the list keeps no password from the file.
            QVERIFY(back.HeadPassword.isEmpty());
        }
        if (answer >= 1)
            QCOMPARE(prompts->shown().front().caption, u"密码验证"_qs);
    }

    void damagedContainers_data() {
        QTest::addColumn<QByteArray>("file");
        // Builds the 4-byte little-endian length prefix that each damaged row starts with.
        const auto le32 = [](quint32 n) {
            char d[4];
            qToLittleEndian(n, d);
            return QByteArray(d, 4);
        };
        // A whole, valid container of an empty library; the rows below damage copies of it.
        const QByteArray whole = compressStream(StreamBytes().header().emptyBody().b);
        QTest::newRow("three bytes") << QByteArray("abc");
        QTest::newRow("empty") << QByteArray();
        // The prefix claims 0xffffffff bytes while the body holds four, so the declared length
        // alone must not decide the outcome.
        QTest::newRow("N of 4 GiB, few bytes")
            << le32(0xffffffff) + QByteArray("\x78\x01\x03\x00", 4);
        // The body is padded with 1 MiB, so only the prefix, one byte over kMaxStreamSize, is what
        // goes wrong.
        QTest::newRow("N over the stream cap")
            << le32(quint32(kMaxStreamSize) + 1) + whole.mid(4) + QByteArray(1 << 20, 'x');
        // The real stream is 139 bytes, so a prefix of 140 is off by exactly one.
        QTest::newRow("N one more than the stream") << le32(140) + whole.mid(4);
        // Read raw, its second "token" would be compressed bytes: a password nobody knows.
        QTest::newRow("truncated zlib") << whole.left(whole.size() / 2);
        // The header inflates and carries a password; the rest of the file is gone.
        StreamBytes locked;
        // A hand-built header with the password "Key" before 2000 documents, which make the
        // container long enough that its first half holds the header.
        locked.tok("BeginHead").tok("Key").tok("").i32(10000).tok("EndHead");
        locked.elements(2000).codeObTable();
        for (int i = 0; i < 2000; ++i)
            locked.doc("d" + QByteArray::number(i * 7919 % 100003), i);
        const QByteArray big = compressStream(locked.tok("EndHead").b);
        QTest::newRow("truncated, with a header password") << big.left(big.size() / 2);
    }

    void damagedContainers() {
        // Each is damaged, and none asks for a password (the prompter refuses to be asked).
        QFETCH(QByteArray, file);
        TCodeList list;
        const LoadResult r = loadFromBytes(list, file, false);
        QCOMPARE(r.status, LoadStatus::Damaged);
        QCOMPARE(list.Count(), 0);
        // No password is kept from a damaged file.
        QVERIFY(list.HeadPassword.isEmpty());
        writeFile(path(u"d.xxk"_qs), file);
        // A check of the same bytes on disk reaches the same verdict as the load.
        QCOMPARE(CheckStoredFile(path(u"d.xxk"_qs)).status, LoadStatus::Damaged);
    }

    void checkingAFileAsksNothing() {
        TCodeList list;
        list.HeadPassword = "Key";
        list.AddOb(node("doc", 1, TDocType::DtDoc));
        QVERIFY(SaveToFile(list, path(u"c.xxk"_qs), 10000, false));
        // A file with a password checks as loaded without asking for it and without a progress
        // window.
        QCOMPARE(CheckStoredFile(path(u"c.xxk"_qs)).status, LoadStatus::Loaded);
        QCOMPARE(CheckStoredFile(path(u"none.xxk"_qs)).status, LoadStatus::Missing);
        QCOMPARE(prompts->progressShown(), 0);
    }

    void failedSaveKeepsThePreviousFile() {
        TCodeList list;
        list.AddOb(node("keep", 1, TDocType::DtDoc));
        QVERIFY(SaveToFile(list, path(u"k.xxk"_qs), 10000, false));
        const QByteArray before = readFile(path(u"k.xxk"_qs));
        TCodeList other;
        // A folder where the file should go, and a folder that does not exist.
        QVERIFY(QDir(dir.path()).mkdir(u"isdir.xxk"_qs));
        // A folder under the target name and a path through folders that do not exist must both be
        // refused.
        QVERIFY(!SaveToFile(other, path(u"isdir.xxk"_qs), 10000, false));
        QVERIFY(!SaveToFile(other, path(u"no/such/k.xxk"_qs), 10000, false));
#ifdef Q_OS_WIN
        QSKIP("Windows has no per-process file-size limit to fill the disk with; the saves "
              "killed part way in tst_SaveFaults show the previous file kept there");
#else
        // A disk that fills up part way through the new file (a file-size limit, which binds
        // whoever runs the test): the save fails, and the previous file stays byte for byte
        // with nothing left beside it.
        QVERIFY(QDir().mkpath(path(u"limited"_qs)));
        const QString target = path(u"limited/k.xxk"_qs);
        QVERIFY(QFile::copy(path(u"k.xxk"_qs), target));
        const auto large = largeLibrary();
        // 4096 bytes is less than this library needs, as the save without a limit shows below.
        QVERIFY(!saveUnderSizeLimit(*large, target, 4096));
        QCOMPARE(readFile(target), before);
        // Only the previous file remains; no temporary is left beside it.
        QCOMPARE(filesIn(path(u"limited"_qs)), QStringList{u"k.xxk"_qs});
        // Without the limit the same save goes through.
        QVERIFY(saveUnderSizeLimit(*large, target, RLIM_INFINITY));
        // Confirms that the limit above was indeed too small for this save.
        QVERIFY(readFile(target).size() > 4096);
#endif
    }

    void staleTemporariesAreRemoved() {
        // What a save killed before its rename leaves: an empty file or a whole container
        // under the name of a temporary. Files that only look alike stay.
        QVERIFY(QDir().mkpath(path(u"stale"_qs)));
        const QString target = path(u"stale/k.xxk"_qs);
        const QByteArray container = compressStream(StreamBytes().header().emptyBody().b);
        // Names ending in a dot and six letters or digits next to the target count as temporaries,
        // whether they hold 20 bytes of a container or nothing. A seventh character, another
        // target's name, a folder or text that is no container keeps an entry.
        writeFile(target + u".AbCdEf"_qs, container.left(20));
        writeFile(target + u".x1Y2z3"_qs, {});
        writeFile(target + u".backup"_qs, "the user's own notes");
        writeFile(target + u".AbCdEfG"_qs, container);
        writeFile(path(u"stale/other.xxk.AbCdEf"_qs), container);
        QVERIFY(QDir().mkpath(target + u".ZZZZZZ"_qs));
        TCodeList list;
        QVERIFY(SaveToFile(list, target, 10000, false));
        QCOMPARE(filesIn(path(u"stale"_qs)),
                 (QStringList{u"k.xxk"_qs, u"k.xxk.AbCdEfG"_qs, u"k.xxk.ZZZZZZ"_qs,
                              u"k.xxk.backup"_qs, u"other.xxk.AbCdEf"_qs}));
    }
};

// Runs without a GUI application object; every prompt goes to the scripted prompter.
QTEST_GUILESS_MAIN(tst_StoredFile)
#include "tst_StoredFile.moc"
