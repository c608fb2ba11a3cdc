// Document files outside the records: copies that never cut short a file already there, the
// names that stay plain file names, and the flat list of documents an export works through.
#include "DocFiles.h"
#include "Gbk.h"
#include "SystemFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TCodeOb* add(tcxlist& list, const QString& name, TDocType kind, qint32 id = 0) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = kind;
    ob->ID = id;
    if (kind == TDocType::DtFolder)
        ob->ChildList = std::make_unique<tcxlist>();
    TCodeOb* raw = ob.get();
    list.AddOb(std::move(ob));
    return raw;
}

} // namespace

class tst_DocFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void copyNeverCutsShortAFileThatIsThere() {
        write(path(u"源.doc"_qs), "new");
        write(path(u"在.doc"_qs), "old");

        // A new file: made, and writable by its owner even from a read-only source.
        QFile::setPermissions(path(u"源.doc"_qs), QFile::ReadOwner);
        QVERIFY(CopyDocumentFile(path(u"源.doc"_qs), path(u"新.doc"_qs), CopyMode::NewFile));
        QCOMPARE(read(path(u"新.doc"_qs)), QByteArray("new"));
        QVERIFY(QFile::permissions(path(u"新.doc"_qs)) & QFile::WriteOwner);

        // NewFile refuses a file that is there; Replace puts the copy in its place.
        QString why;
        QVERIFY(!CopyDocumentFile(path(u"源.doc"_qs), path(u"在.doc"_qs), CopyMode::NewFile, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(read(path(u"在.doc"_qs)), QByteArray("old"));
        QVERIFY(CopyDocumentFile(path(u"源.doc"_qs), path(u"在.doc"_qs), CopyMode::Replace));
        QCOMPARE(read(path(u"在.doc"_qs)), QByteArray("new"));

        // A failed copy leaves the file there as it was, and nothing of its own.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(!before.contains(u"另.doc"_qs));
        for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace}) {
            QVERIFY(!CopyDocumentFile(path(u"无.doc"_qs), path(u"在.doc"_qs), mode, &why));
            QVERIFY(!CopyDocumentFile(path(u"无.doc"_qs), path(u"另.doc"_qs), mode));
        }
        QVERIFY(!CopyDocumentFile(path(u"源.doc"_qs), path(u"无此/x.doc"_qs), CopyMode::NewFile));
        QVERIFY(QDir(dir.path()).mkdir(u"夹.doc"_qs));
        QVERIFY(!CopyDocumentFile(path(u"夹.doc"_qs), path(u"另.doc"_qs), CopyMode::NewFile));
        QCOMPARE(read(path(u"在.doc"_qs)), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);

        // Replacing a link replaces the link, never the file it points at.
        write(path(u"远.doc"_qs), "far");
        QVERIFY(QFile::link(path(u"远.doc"_qs), path(u"链.doc"_qs)));
        QVERIFY(CopyDocumentFile(path(u"源.doc"_qs), path(u"链.doc"_qs), CopyMode::Replace));
        QCOMPARE(read(path(u"远.doc"_qs)), QByteArray("far"));
        QCOMPARE(read(path(u"链.doc"_qs)), QByteArray("new"));
        QVERIFY(!QFileInfo(path(u"链.doc"_qs)).isSymLink());
    }

    // A link at the source is refused: a document folder may be shared, and a link in it may
    // point at any file the user may read (a paste, export or backup would copy it as a
    // document). Nothing is made. A file the user picks to bring in is followed when asked.
    void linkedSourcesAreRefused() {
        QTemporaryDir here;
        QTemporaryDir outside;
        const QString secret = outside.filePath(u"secret"_qs);
        write(secret, "secret");
        if (!MakeSymLink(secret, here.filePath(u"链_1.doc"_qs)))
            QSKIP("no symbolic links here");
        QVERIFY(MakeSymLink(here.filePath(u"无此_2.doc"_qs), here.filePath(u"断_2.doc"_qs)));
        for (const char16_t* name : {u"链_1.doc", u"断_2.doc"})
            for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace}) {
                const QString source = here.filePath(QString::fromUtf16(name));
                QString why;
                QVERIFY(!CopyDocumentFile(source, here.filePath(u"出.doc"_qs), mode, &why));
                QVERIFY2(why.contains(u"link"_qs), qPrintable(why));
                QCOMPARE(CopyDocumentFileUpTo(source, here.filePath(u"出.doc"_qs), mode, 1 << 20),
                         CopyResult::Failed);
            }
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{u"断_2.doc"_qs, u"链_1.doc"_qs}));
        QVERIFY(CopyDocumentFile(here.filePath(u"链_1.doc"_qs), here.filePath(u"入.doc"_qs),
                                 CopyMode::NewFile, nullptr, SourceLinks::Follow));
        QCOMPARE(read(here.filePath(u"入.doc"_qs)), QByteArray("secret"));
        QVERIFY(!QFileInfo(here.filePath(u"入.doc"_qs)).isSymLink());
    }

    // What a copy reports, for callers that treat each case on its own: a file that is there,
    // a source above the limit (nothing made), and a source that gives no size.
    void copyResults() {
        write(path(u"大.doc"_qs), QByteArray(5000, 'x'));
        write(path(u"有.doc"_qs), "there");
        QCOMPARE(CopyDocumentFileUpTo(path(u"大.doc"_qs), path(u"有.doc"_qs), CopyMode::NewFile,
                                      1 << 20),
                 CopyResult::Exists);
        QCOMPARE(read(path(u"有.doc"_qs)), QByteArray("there"));
        for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace}) {
            QCOMPARE(CopyDocumentFileUpTo(path(u"大.doc"_qs), path(u"有.doc"_qs), mode, 4999),
                     CopyResult::TooLarge);
            QCOMPARE(read(path(u"有.doc"_qs)), QByteArray("there"));
        }
        QCOMPARE(
            CopyDocumentFileUpTo(path(u"大.doc"_qs), path(u"小.doc"_qs), CopyMode::NewFile, 5000),
            CopyResult::Copied);
        QCOMPARE(read(path(u"小.doc"_qs)), QByteArray(5000, 'x'));
        QVERIFY(
            QDir(dir.path()).entryList({u".juanxia-*"_qs}, QDir::Files | QDir::Hidden).isEmpty());
#ifdef Q_OS_LINUX
        // Files of the system's own folders say they are empty and still have content.
        QVERIFY(CopyDocumentFile(u"/proc/self/status"_qs, path(u"状态.doc"_qs), CopyMode::NewFile));
        QVERIFY(read(path(u"状态.doc"_qs)).startsWith("Name:"));
        // What is no plain file is refused at once: a pipe would never end, a device would
        // fill the disk. Nothing is made.
        QVERIFY(::mkfifo(QFile::encodeName(path(u"管道.doc"_qs)).constData(), 0600) == 0);
        for (const QString& source : {path(u"管道.doc"_qs), u"/dev/zero"_qs})
            for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace})
                QVERIFY(!CopyDocumentFile(source, path(u"不该有.doc"_qs), mode));
        QVERIFY(!QFileInfo::exists(path(u"不该有.doc"_qs)));
#endif
    }

    // Copies made on threads that end, round after round, as an import makes them: each
    // thread's copies are whole and the threads' ends leave the heap sound (a buffer kept
    // per thread and freed at its end once corrupted the heap of the Windows build).
    void copiesOnThreadsThatEnd() {
        QTemporaryDir here;
        const QString source = here.filePath(u"源.doc"_qs);
        write(source, QByteArray(3000, 's'));
        for (int round = 0; round < 60; ++round) {
            std::vector<std::thread> threads;
            std::atomic<int> copied = 0;
            for (int i = 0; i < 4; ++i)
                threads.emplace_back([&, i] {
                    const QString dest = here.filePath(u"%1-%2.doc"_qs.arg(round).arg(i));
                    if (CopyDocumentFile(source, dest, CopyMode::NewFile))
                        ++copied;
                });
            for (std::thread& t : threads)
                t.join();
            QCOMPARE(copied.load(), 4);
        }
        QCOMPARE(read(here.filePath(u"59-3.doc"_qs)), QByteArray(3000, 's'));
    }

    // A copy is written beside its target and takes the target's name only when whole: one
    // that runs out of room leaves neither a short file under the name nor its temporary.
    // What a killed copy left is removed at the next run, unless its maker still runs.
    void copiesAreWholeOrAbsent() {
        QTemporaryDir here;
        const QString source = here.filePath(u"源.doc"_qs);
        write(source, QByteArray(5000, 's'));
        write(here.filePath(u"旧.doc"_qs), "old");
#ifdef Q_OS_UNIX
        for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace}) {
            rlimit saved{};
            getrlimit(RLIMIT_FSIZE, &saved);
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit full = saved;
            full.rlim_cur = 1000;
            setrlimit(RLIMIT_FSIZE, &full);
            const bool made = CopyDocumentFile(source, here.filePath(u"新.doc"_qs), mode);
            const bool replaced = CopyDocumentFile(source, here.filePath(u"旧.doc"_qs), mode);
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
            QVERIFY(!made && !replaced);
            QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{u"旧.doc"_qs, u"源.doc"_qs}));
            QCOMPARE(read(here.filePath(u"旧.doc"_qs)), QByteArray("old"));
        }
#endif
#ifdef Q_OS_UNIX
        // A copy killed in the middle (here by the signal of a write past the file size limit,
        // at a known byte) leaves only its temporary, which the next run removes; a new file
        // on Linux is written without a name until whole, and leaves nothing at all.
        for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace}) {
            QProcess child;
            child.setChildProcessModifier([] {
                std::signal(SIGXFSZ, SIG_DFL);
                rlimit full{};
                getrlimit(RLIMIT_FSIZE, &full);
                full.rlim_cur = 1000;
                setrlimit(RLIMIT_FSIZE, &full);
            });
            const QString target =
                here.filePath(mode == CopyMode::NewFile ? u"新.doc"_qs : u"旧.doc"_qs);
            child.start(QCoreApplication::applicationFilePath(),
                        {u"--copy"_qs, source, target,
                         mode == CopyMode::NewFile ? u"new"_qs : u"replace"_qs,
                         UnnamedCopies() ? u"unnamed"_qs : u"named"_qs});
            QVERIFY(child.waitForFinished());
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QStringList left = QDir(here.path()).entryList(QDir::Files | QDir::Hidden);
            QCOMPARE(read(here.filePath(u"旧.doc"_qs)), QByteArray("old"));
#ifdef Q_OS_LINUX
            if (mode == CopyMode::NewFile && UnnamedCopies()) {
                QCOMPARE(left, (QStringList{u"旧.doc"_qs, u"源.doc"_qs}));
                continue;
            }
#endif
            QCOMPARE(left.size(), 3);
            QVERIFY(IsCopyTemporary(left.first()));
            QCOMPARE(RemoveCopyLeftovers(here.path()), 1);
        }
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"旧.doc"_qs, u"源.doc"_qs}));
#endif
        const QString own = u".juanxia-%1-7.part"_qs.arg(QCoreApplication::applicationPid());
        const QStringList kept{own, u".juanxia-x.part"_qs, u".juanxia-12-.part"_qs,
                               u"a.juanxia-999999999-1.part"_qs};
        for (const QString& name : kept + QStringList{u".juanxia-999999999-3.part"_qs})
            write(here.filePath(name), "piece");
        QVERIFY(IsCopyTemporary(u".juanxia-999999999-3.part"_qs));
        QVERIFY(!IsCopyTemporary(u".juanxia-x.part"_qs));
        QCOMPARE(RemoveCopyLeftovers(here.path()), 1);
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(here.filePath(name)), qPrintable(name));
        QVERIFY(!QFileInfo::exists(here.filePath(u".juanxia-999999999-3.part"_qs)));
    }

    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << u"年度 报告"_qs << true << u"年度 报告"_qs;
        QTest::newRow("separator") << u"a/b"_qs << false << u"a_b"_qs;
        QTest::newRow("backslash") << u"..\\b"_qs << false << u".._b"_qs;
        QTest::newRow("illegal") << u"问?:*<>|\""_qs << false << u"问______\""_qs;
#ifdef Q_OS_WIN
        // A name there cannot end with a dot or a blank.
        QTest::newRow("dot") << u"."_qs << false << u"_._"_qs;
        QTest::newRow("dotdot") << u".."_qs << false << u"_.._"_qs;
        QTest::newRow("trailing dot and blank") << u"纪要. "_qs << true << u"纪要. _"_qs;
#else
        QTest::newRow("dot") << u"."_qs << false << u"_."_qs;
        QTest::newRow("dotdot") << u".."_qs << false << u"_.."_qs;
        QTest::newRow("trailing dot and blank") << u"纪要. "_qs << true << u"纪要. "_qs;
#endif
        QTest::newRow("dots inside") << u"a..b"_qs << true << u"a..b"_qs;
        QTest::newRow("empty") << QString() << true << u"_"_qs;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QFETCH(QString, folder);
        QCOMPARE(IsPlainFileName(name), plain);
        QCOMPARE(SafeFolderName(name), folder);
        QCOMPARE(DocumentFileName(u"报告"_qs, 12, TDocType::DtDoc), u"报告_12.doc"_qs);
        QCOMPARE(DocumentFileName(u"表"_qs, 3, TDocType::DtXls), u"表_3.xls"_qs);
    }

    void listInTreeOrder() {
        RegisterDataClasses();
        // A {a1, B {b1}, a2}, c, D {} , ../x {y}
        tcxlist top;
        TCodeOb* a = add(top, u"A"_qs, TDocType::DtFolder);
        add(*a->ChildList, u"a1"_qs, TDocType::DtDoc, 1);
        TCodeOb* b = add(*a->ChildList, u"B"_qs, TDocType::DtFolder);
        add(*b->ChildList, u"b1"_qs, TDocType::DtXls, 2);
        add(*a->ChildList, u"a2"_qs, TDocType::DtDoc, 3);
        add(top, u"c"_qs, TDocType::DtXls, 4);
        add(top, u"D"_qs, TDocType::DtFolder);
        add(top, u"E"_qs, TDocType::DtFolder)->ChildList.reset(); // never had children
        TCodeOb* odd = add(top, u"../x"_qs, TDocType::DtFolder);
        add(*odd->ChildList, u"y"_qs, TDocType::DtDoc, 5);

        QStringList got;
        for (const DocumentEntry& e : ListDocuments(&top))
            got << e.folder + u'|' + e.name + u'#' + QString::number(e.record->ID);
        const QStringList want{u"A|a1#1"_qs, u"A/B|b1#2"_qs, u"A|a2#3"_qs, u"|c#4"_qs,
                               u".._x|y#5"_qs};
        QCOMPARE(got, want);
        QVERIFY(ListDocuments(nullptr).empty());
        QVERIFY(ListDocuments(a->ChildList.get()).front().folder.isEmpty());
    }
};

int main(int argc, char* argv[]) {
    // The child of copiesAreWholeOrAbsent: one copy, killed in the middle.
    if (argc == 6 && qstrcmp(argv[1], "--copy") == 0) {
        QCoreApplication app(argc, argv);
        const bool replace = qstrcmp(argv[4], "replace") == 0;
        SetUnnamedCopies(qstrcmp(argv[5], "unnamed") == 0);
        return CopyDocumentFile(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]),
                                replace ? CopyMode::Replace : CopyMode::NewFile)
                   ? 0
                   : 1;
    }
    QCoreApplication app(argc, argv);
    // Every test twice: with the unnamed files new copies are written into where the file
    // system has them, and the way of file systems without them (network and FAT file
    // systems: a temporary of ours, renamed when whole).
    int failed = 0;
    for (const bool unnamed : {true, false}) {
        SetUnnamedCopies(unnamed);
        tst_DocFiles test;
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}
#include "tst_DocFiles.moc"
