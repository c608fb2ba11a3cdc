// The command-line companion, run as a separate process.
#include "DataStruc.h"
#include "DocKinds.h"
#include "Gbk.h"
#include "ObjectStream.h"
#include "StoredFile.h"
#include "SystemFacts.h"
#include "TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "FileSizeLimit.h"

namespace {

// Tests the command-line companion by starting it as a child process through cli(), which feeds it
// standard input, can cap the size of any file it writes on Unix so that writes fail as on a full
// disk, and gathers its exit status and both output streams into a Run. initTestCase writes the
// libraries several slots share into one temporary folder: lib.xxk, locked.xxk with a head
// password, deep.xxk nested as far as the reader accepts, and damaged.xxk, which holds no library.
// It therefore runs before the other slots. The other slots build their own libraries with
// record() and writeFile(), then check the exit status, the JSON on standard output, the lines on
// standard error and the files left on disk.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// fileSizeLimit: with a value, every write of the companion beyond that many bytes of a file
// fails, as on a full disk.
Run cli(const QStringList& args, const QByteArray& input = {},
        std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    QProcess p;
#ifdef Q_OS_UNIX
    // The modifier is installed only when a limit is given. It runs in the child before the
    // companion starts, so only the companion is limited and the test process is not.
    if (fileSizeLimit)
        p.setChildProcessModifier([limit = *fileSizeLimit] {
            // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the
            // process, so the companion gets the chance to report the failure itself.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit full{};
            // The current limits are read first so the hard limit stays as it was and only the
            // soft limit is lowered. With a limit of 10, the first 10 bytes of any file are
            // written and every later byte fails.
            getrlimit(RLIMIT_FSIZE, &full);
            full.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &full);
        });
#else
    Q_UNUSED(fileSizeLimit);
#endif
    p.start(QStringLiteral(JUANXIA_CLI), args);
    // The input is written before the write channel is closed, and closing it gives the child end
    // of file. A --password-stdin read therefore finishes after "Secret\n", and a command that
    // reads nothing sees empty input.
    p.write(input);
    p.closeWriteChannel();
    // Waits up to 30 seconds for the companion to end before its status and output are read.
    p.waitForFinished(30000);
    // Both streams are read whole only after the run, since the process keeps what the child
    // printed until it is read.
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty, so a comparison against expected content fails
    // instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    // Every missing parent folder is made first, so a test can name a file deep in a tree that
    // does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed open is recorded as a test failure but returns only from this helper; the calling
    // slot keeps running.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The name is given as UTF-8 and stored in GBK. A folder gets an empty child list and any other
// kind has none; the tests pass 0 as the id of folders.
std::unique_ptr<TCodeOb> record(const char* utf8, TDocType kind, qint32 id) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(QString::fromUtf8(utf8));
    ob->NodeStyle = kind;
    ob->ID = id;
    if (kind == TDocType::DtFolder)
        ob->ChildList = std::make_unique<tcxlist>();
    return ob;
}

} // namespace

class tst_cli : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Every file the slots share lives in this one temporary folder, which is removed together
    // with the test object.
    QString path(const QString& n) const { return dir.filePath(n); }

private slots:
    void initTestCase() {
        RegisterDataClasses();
        TCodeList lib;
        // After this, the attribute object that dumpShowsEveryProperty reads has the ID 2.
        lib.IncMaxId();
        auto folder = std::make_unique<TCodeOb>();
        // dump prints the byte that does not decode as an escape, and dumpShowsEveryProperty
        // checks for it.
        folder->Mc = QByteArray("\xce\xc4\xbc\xfe\xff", 5); // "文件" and a byte that is not GBK
        folder->ChildList = std::make_unique<tcxlist>();
        auto doc = std::make_unique<TCodeOb>();
        // The quotation mark checks escaping in dump's JSON. In check it also gives a file name
        // that Windows cannot hold.
        doc->Mc = "a\"b";
        doc->ID = 1;
        doc->NodeStyle = TDocType::DtXls;
        // Set so that dump shows how a boolean property is written: as "True".
        doc->IsExpand = true;
        folder->ChildList->AddOb(std::move(doc));
        lib.AddOb(std::move(folder));
        QVERIFY(SaveToFile(lib, path(u"lib.xxk"_qs), 10000, false));
        // The same records are saved again with a head password; lib.xxk, saved before, stays
        // without one.
        lib.HeadPassword = "Secret";
        QVERIFY(SaveToFile(lib, path(u"locked.xxk"_qs), 10000, false));
        // Folders nested as deep as the reader accepts.
        TCodeList deep;
        tcxlist* at = &deep;
        // Makes kMaxListDepth - 1 nested folders, the count that dumpsTheDeepestFile expects. With
        // a depth of 4, for example, there would be three folders, each the only child of the one
        // above.
        for (int level = 0; level < kMaxListDepth - 1; ++level) {
            auto f = std::make_unique<TCodeOb>();
            f->Mc = "f";
            f->ChildList = std::make_unique<tcxlist>();
            // The child list is taken before the move, because the unique_ptr is empty once AddOb
            // has taken it.
            tcxlist* next = f->ChildList.get();
            at->AddOb(std::move(f));
            at = next;
        }
        QVERIFY(SaveToFile(deep, path(u"deep.xxk"_qs), 10000, false));
        QFile damaged(path(u"damaged.xxk"_qs));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // Thirty bytes that no reader accepts as a library: check gives status 2 on them and dump
        // says "damaged file".
        damaged.write("\x05\x00\x00\x00garbage-that-is-no-stream", 30);
    }

    void dumpShowsEveryProperty() {
        const Run r = cli({u"dump"_qs, path(u"lib.xxk"_qs)});
        QCOMPARE(r.code, 0);
        QJsonParseError error;
        const QJsonObject top = QJsonDocument::fromJson(r.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // lib.xxk was saved before a password was set, so the field is present but empty.
        QCOMPARE(top[u"headPassword"_qs].toString(), QString());
        const QJsonObject list = top[u"list"_qs].toObject();
        QCOMPARE(list[u"attOb"_qs][u"class"_qs].toString(), u"TAttOb"_qs);
        QCOMPARE(list[u"attOb"_qs][u"ID"_qs].toInt(), 2);
        const QJsonObject folder = list[u"items"_qs].toArray().at(0).toObject();
        QCOMPARE(folder[u"class"_qs].toString(), u"TCodeOb"_qs);
        QCOMPARE(folder[u"Mc"_qs].toString(), u"文件\\xFF"_qs);
        QCOMPARE(folder[u"NodeStyle"_qs].toString(), u"DtFolder"_qs);
        const QJsonObject doc = folder[u"ChildList"_qs][u"items"_qs].toArray().at(0).toObject();
        QCOMPARE(doc[u"Mc"_qs].toString(), u"a\"b"_qs);
        QCOMPARE(doc[u"NodeStyle"_qs].toString(), u"DtXls"_qs);
        QCOMPARE(doc[u"IsExpand"_qs].toString(), u"True"_qs);
        // A document has no child list, and dump shows the missing list as JSON null.
        QVERIFY(doc[u"ChildList"_qs].isNull());
        // Properties come in declaration order.
        QVERIFY(r.out.indexOf("\"NodeID\"") < r.out.indexOf("\"NodeStyle\""));
        QVERIFY(r.out.indexOf("\"ChildList\"") < r.out.indexOf("\"Text\""));
    }

    void dumpsTheDeepestFile() {
        const Run r = cli({u"dump"_qs, path(u"deep.xxk"_qs)});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.count("\"DtFolder\""), kMaxListDepth - 1);
        // Ending in a closing brace and a newline shows the output ran to its end instead of
        // stopping at the deepest level.
        QVERIFY(r.out.endsWith("}\n"));
    }

    void resaveIsByteIdentical() {
        QCOMPARE(cli({u"resave"_qs, path(u"lib.xxk"_qs), path(u"copy.xxk"_qs)}).code, 0);
        // The whole files are compared byte for byte, so any difference in framing or padding
        // fails.
        QCOMPARE(readFile(path(u"copy.xxk"_qs)), readFile(path(u"lib.xxk"_qs)));
        QCOMPARE(cli({u"resave"_qs, path(u"locked.xxk"_qs), path(u"lcopy.xxk"_qs), u"--password"_qs,
                      u"Secret"_qs})
                     .code,
                 0);
        // With the password given, the locked library also round-trips unchanged, head password
        // included.
        QCOMPARE(readFile(path(u"lcopy.xxk"_qs)), readFile(path(u"locked.xxk"_qs)));
        // The password comes on standard input with a trailing newline, and dump then shows it
        // unchanged.
        const Run fromStdin =
            cli({u"dump"_qs, path(u"locked.xxk"_qs), u"--password-stdin"_qs}, "Secret\n");
        QCOMPARE(fromStdin.code, 0);
        QVERIFY(fromStdin.out.contains("\"headPassword\": \"Secret\""));
    }

    // Every kind of document, and one of a kind a later version wrote, goes out under its
    // name and its kind's extension; dump shows each kind by its stored name.
    void exportEveryKind() {
        TCodeList lib;
        QStringList expected, kinds;
        qint32 id = 0;
        // One record per known kind, with IDs from 1. Each file is named as the library names it
        // and holds its kind's name, so every exported file can be told apart by its content.
        for (const DocKind& kind : DocumentKinds()) {
            lib.AddOb(record(kind.name, kind.type, ++id));
            writeFile(path(u"各类/行政/"_qs) +
                          DocumentFileName(QString::fromLatin1(kind.name), id, kind.type),
                      kind.name);
            expected << QString::fromLatin1(kind.name) + QLatin1String(kind.extension);
            kinds << QString::fromLatin1(kind.name);
        }
        // A kind looked up by its stored name. Its file is written by hand as name_id.vsdx and
        // must still go out with its own extension.
        const TDocType later = *DocKindNamed("DtVsdx");
        lib.AddOb(record("图", later, ++id));
        writeFile(path(u"各类/行政/图_"_qs) + QString::number(id) + u".vsdx"_qs, "图");
        expected << u"图.vsdx"_qs;
        kinds << u"DtVsdx"_qs;
        const QString file = path(u"各类/行政.xxk"_qs);
        QVERIFY(SaveToFile(lib, file, 10000, false));
        const Run r = cli({u"export"_qs, file, path(u"各类出"_qs)});
        QCOMPARE(r.code, 0);
        expected.sort();
        QCOMPARE(filesBelow(path(u"各类出"_qs)), expected);
        QCOMPARE(readFile(path(u"各类出/DtPptx.pptx"_qs)), QByteArray("DtPptx"));
        QCOMPARE(readFile(path(u"各类出/图.vsdx"_qs)), QByteArray("图"));
        const Run dump = cli({u"dump"_qs, file});
        QCOMPARE(dump.code, 0);
        for (const QString& kind : kinds)
            QVERIFY2(dump.out.contains('"' + kind.toLatin1() + '"'), qPrintable(kind));
    }

    void exportCopiesEveryDocument() {
        // 文件 {甲#1, 乙#2.xls}, 丙#3, 丢#4 (its file is gone), a:b#5 (no plain name)
        TCodeList lib;
        auto folder = record("文件", TDocType::DtFolder, 0);
        folder->ChildList->AddOb(record("甲", TDocType::DtDoc, 1));
        folder->ChildList->AddOb(record("乙", TDocType::DtXls, 2));
        lib.AddOb(std::move(folder));
        lib.AddOb(record("丙", TDocType::DtDoc, 3));
        lib.AddOb(record("丢", TDocType::DtDoc, 4));
        lib.AddOb(record("a:b", TDocType::DtDoc, 5));
        const QString file = path(u"库/行政.xxk"_qs);
        QDir().mkpath(path(u"库"_qs));
        QVERIFY(SaveToFile(lib, file, 10000, false));
        for (const QString& name :
             {u"甲_1.doc"_qs, u"乙_2.xls"_qs, u"丙_3.doc"_qs, u"a:b_5.doc"_qs})
            writeFile(path(u"库/行政/"_qs) + name, name.toUtf8());
        const QString out = path(u"出"_qs);
        // A file already waits at 丙's destination name, so the first export must leave it alone
        // and report it.
        writeFile(out + u"/丙.doc"_qs, "mine");

        // What can be copied is; each failure is one line, and the status says so.
        Run r = cli({u"export"_qs, file, out});
        // Status 1 with three failure lines: 丙.doc is already there, 丢's file is gone, and a:b has
        // no plain file name. Everything else is still copied.
        QCOMPARE(r.code, 1);
        // Without --keep-folders every document goes flat into the destination, and 文件 is not
        // made.
        QCOMPARE(filesBelow(out), QStringList({u"丙.doc"_qs, u"乙.xls"_qs, u"甲.doc"_qs}));
        QCOMPARE(readFile(out + u"/丙.doc"_qs), QByteArray("mine"));
        QCOMPARE(readFile(out + u"/甲.doc"_qs), QByteArray("甲_1.doc"));
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains("丙.doc") && lines[0].contains("--overwrite"));
        QVERIFY(lines[1].contains("丢.doc"));
        QVERIFY(lines[2].contains("a:b.doc"));

        // --overwrite replaces; --keep-folders mirrors the library's folders.
        r = cli({u"export"_qs, file, out, u"--overwrite"_qs, u"--keep-folders"_qs});
        QCOMPARE(r.code, 1);
        QCOMPARE(readFile(out + u"/丙.doc"_qs), QByteArray("丙_3.doc"));
        // --keep-folders adds 文件/甲.doc and 文件/乙.xls, and the flat copies from the first run stay.
        // 丙.doc is replaced because of --overwrite.
        QCOMPARE(filesBelow(out), QStringList({u"丙.doc"_qs, u"乙.xls"_qs, u"文件/乙.xls"_qs,
                                               u"文件/甲.doc"_qs, u"甲.doc"_qs}));
        // Only two failures remain: 丢's missing file and the name a:b.
        QCOMPARE(r.err.trimmed().split('\n').size(), 2);

        // Everything there: status 0.
        QFile::remove(path(u"库/行政/a:b_5.doc"_qs));
        lib.DeleteOb(3);
        lib.DeleteOb(2);
        QVERIFY(SaveToFile(lib, file, 10000, false));
        r = cli({u"export"_qs, file, path(u"新"_qs)});
        // The export into a new folder ends with status 0 and nothing on standard error, and
        // exactly three files arrive.
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.isEmpty());
        QCOMPARE(filesBelow(path(u"新"_qs)).size(), 3);
    }

    // An export writes only into folders of its own: a link planted in the destination where
    // a library folder's folder goes is named, nothing is written through it, and the
    // documents below it are left out.
    void exportWritesOnlyIntoRealFolders() {
        TCodeList lib;
        auto folder = record("合同", TDocType::DtFolder, 0);
        auto year = record("2024", TDocType::DtFolder, 0);
        year->ChildList->AddOb(record("报告", TDocType::DtDoc, 1));
        folder->ChildList->AddOb(std::move(year));
        lib.AddOb(std::move(folder));
        lib.AddOb(record("说明", TDocType::DtDoc, 2));
        QTemporaryDir here;
        const QString file = here.filePath(u"行政.xxk"_qs);
        QVERIFY(SaveToFile(lib, file, 10000, false));
        writeFile(here.filePath(u"行政/报告_1.doc"_qs), "report");
        writeFile(here.filePath(u"行政/说明_2.doc"_qs), "notes");
        const QString elsewhere = here.filePath(u"别人的"_qs);
        QVERIFY(QDir().mkpath(elsewhere));
        for (const QString& planted : {u"合同"_qs, u"合同/2024"_qs}) {
            // Each planted path gets its own destination, named after its last part, so the two
            // rounds never share a folder.
            const QString out = here.filePath(u"出/"_qs + planted.section(u'/', -1));
            // section(0, -2) gives the planted path's parent: empty for 合同 and 合同 for 合同/2024.
            // Making it first leaves a place for the link.
            QVERIFY(QDir().mkpath(out + u"/"_qs + planted.section(u'/', 0, -2)));
            // The link points at a folder outside the destination; on a system that makes no
            // symbolic links the test is skipped.
            if (!MakeSymLink(elsewhere, out + u'/' + planted))
                QSKIP("this system makes no symbolic links");
            const Run r = cli({u"export"_qs, file, out, u"--keep-folders"_qs});
            QCOMPARE(r.code, 1);
            QVERIFY2(
                r.err.contains(QFile::encodeName(out + u'/' + planted) + " is a symbolic link"),
                r.err.constData());
            // Exactly one line, the link's, while 说明 at the top level is still exported.
            QCOMPARE(r.err.count('\n'), 1);
            QCOMPARE(readFile(out + u"/说明.doc"_qs), QByteArray("notes"));
            // Nothing appeared through the link: the folder it points at stays empty.
            QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
        }
    }

    // Every command with --help prints its own usage and does nothing else; so does --help
    // alone.
    void helpOfEachCommand_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");
        // The command names are given after --app-path with a placeholder library, so each one's
        // help is reached from a normal command line.
        for (const char* command :
             {"libraries", "ls", "import", "mkdir", "rm", "mv", "rename", "dump", "resave",
              "export", "check", "search", "index", "backup", "backups", "restore"})
            QTest::newRow(command)
                << QStringList{QString::fromLatin1(command), u"lib"_qs, u"--help"_qs}
                << u"usage: juanxia-cli "_qs;
        // --help before the library still prints the usage of backups instead of being read as the
        // library's name.
        QTest::newRow("before the library")
            << QStringList{u"backups"_qs, u"--help"_qs, u"行政"_qs} << u"backups LIBRARY"_qs;
        QTest::newRow("alone") << QStringList{u"--help"_qs} << u"  restore LIBRARY"_qs;
    }
    void helpOfEachCommand() {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        // A fresh, empty app path: the run must leave it as it was, which shows that printing help
        // makes nothing.
        QTemporaryDir app;
        const Run r = cli(QStringList{u"--app-path"_qs, app.path()} + args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        const QString said = QString::fromUtf8(r.out);
        QVERIFY2(said.startsWith(u"usage: juanxia-cli "_qs), qPrintable(said));
        QVERIFY2(said.contains(usage), qPrintable(said));
        // The help of one command names that command, with a space on each side.
        if (args.size() > 1)
            QVERIFY2(said.contains(u' ' + args[0] + u' '), qPrintable(said));
        QCOMPARE(QDir(app.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A name that holds control characters (an old library may) is printed with them
    // escaped, on standard output and standard error alike, so that it cannot clear the
    // terminal or move the cursor; JSON carries it exactly.
    void controlCharactersArePrintedEscaped() {
        // An escape sequence that clears the screen, and a carriage return, both inside one name.
        const QString name = u"报\x1b[2J告\r"_qs;
        TCodeList lib;
        lib.AddOb(record(name.toUtf8().constData(), TDocType::DtDoc, 1));
        QTemporaryDir here;
        const QString file = here.filePath(u"行政.xxk"_qs);
        QVERIFY(SaveToFile(lib, file, 10000, false));
        Run r = cli({u"ls"_qs, file});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("报\\x1b[2J告\\x0d"), r.out.constData());
        // No file was written for the document, so export fails on it and prints its name on
        // standard error.
        r = cli({u"export"_qs, file, here.filePath(u"出"_qs)}); // its file is missing
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("报\\x1b[2J告\\x0d.doc: not exported"), r.err.constData());
        // For both the export run and a new ls, any byte below 0x20 other than a newline fails the
        // check and shows all the output in hex.
        for (const Run& run : {r, cli({u"ls"_qs, file})})
            for (const char c : run.out + run.err)
                QVERIFY2(uchar(c) >= 0x20 || c == '\n', (run.out + run.err).toHex().constData());
        r = cli({u"--json"_qs, u"ls"_qs, file});
        const QJsonArray entries = QJsonDocument::fromJson(r.out).object()[u"entries"_qs].toArray();
        QCOMPARE(entries.size(), 1);
        // In JSON the name comes back with its control characters as they were.
        QCOMPARE(entries[0][u"name"_qs].toString(), name);
    }

    // The check's report, and its status: 1 while a document's file is missing, 0 once the
    // document folder beside the library holds it.
    void checkReportsAndSetsStatus() {
        const QString lib = path(u"lib.xxk"_qs);
        Run r = cli({u"check"_qs, lib});
        QCOMPARE(r.code, 1);
        QJsonObject report = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(report[u"clean"_qs].toBool(), false);
        QCOMPARE(report[u"counts"_qs][u"missing"_qs].toInt(), 1);
        const QJsonObject missing = report[u"missing"_qs].toArray().at(0).toObject();
        QCOMPARE(missing[u"file"_qs].toString(), u"a\"b_1.xls"_qs);
        // The document folder is beside the library and named after it without the .xxk extension.
        QCOMPARE(report[u"documentFolder"_qs].toString(), path(u"lib/"_qs));
        // A file that cannot be read gives 2, which keeps it apart from status 1 for faults found
        // in a readable library.
        QCOMPARE(cli({u"check"_qs, path(u"damaged.xxk"_qs)}).code, 2);
#ifdef Q_OS_WIN
        QSKIP("Windows holds no file name with a quotation mark: the document's file cannot be "
              "put there");
#endif

        QVERIFY(QDir().mkpath(path(u"lib"_qs)));
        // An empty file is enough: check counts the document as present.
        QFile doc(path(u"lib/a\"b_1.xls"_qs));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.close();
        r = cli({u"check"_qs, lib});
        QCOMPARE(r.code, 0);
        report = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(report[u"clean"_qs].toBool(), true);
        QCOMPARE(report[u"counts"_qs][u"documents"_qs].toInt(), 1);
    }

    // An unknown command shows the usage, which names every command.
    void usageNamesEveryCommand() {
        const Run r = cli({u"frobnicate"_qs});
        // An unknown command gives status 2, nothing on standard output, and the usage on standard
        // error after the program's name.
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.startsWith("juanxia-cli: usage:"));
        // Each command must appear as a usage line does, with two spaces before its name and one
        // after.
        for (const char* command : {"libraries", "ls", "import", "mkdir", "rm", "mv", "rename",
                                    "dump", "resave", "export", "check"})
            QVERIFY2(r.err.contains(QByteArray("  ") + command + ' '), command);
    }

    // A resave onto a full disk fails, says so, and leaves no OUT at all, not even an empty
    // one: the library is far smaller than the write buffer, so the disk only says it is
    // full when the file is flushed.
    void resaveOntoAFullDisk() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        const QString out = path(u"full/out.xxk"_qs);
        QVERIFY(QDir().mkpath(path(u"full"_qs)));
        // Rooms of 0 and 10 bytes both fail at the flush. The folder must then be completely
        // empty, with no partial file and no hidden temporary.
        for (rlim_t room : {rlim_t(0), rlim_t(10)}) {
            const Run r = cli({u"resave"_qs, path(u"lib.xxk"_qs), out}, {}, room);
            QVERIFY(r.code != 0);
            QVERIFY2(r.err.contains("cannot be written"), r.err.constData());
            QVERIFY(QDir(path(u"full"_qs))
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        }
        // Over an OUT that is there, the OUT stays as it was.
        QCOMPARE(cli({u"resave"_qs, path(u"lib.xxk"_qs), out}).code, 0);
        const QByteArray before = readFile(out);
        // locked.xxk carries a head password, so its bytes differ from the OUT already there; the
        // failed write must leave that OUT as it was.
        QVERIFY(cli({u"resave"_qs, path(u"locked.xxk"_qs), out, u"--password"_qs, u"Secret"_qs}, {},
                    rlim_t(10))
                    .code != 0);
        QCOMPARE(readFile(out), before);
    }

    // What an export killed in the middle left beside its files (the temporary of the copy
    // that was cut short) goes with the next export into that folder.
    void exportRemovesWhatAKilledExportLeft() {
        QTemporaryDir here;
        const QString lib = here.filePath(u"库.xxk"_qs);
        TCodeList records;
        records.AddOb(record("甲", TDocType::DtDoc, 1));
        QVERIFY(SaveToFile(records, lib, 10000, false));
        writeFile(here.filePath(u"库/甲_1.doc"_qs), "doc");
        // A leftover file of the kind a cut-short copy leaves beside its files; the next export
        // into 出 must remove it.
        const QString piece = here.filePath(u"出/.juanxia-999999999-4.part"_qs);
        writeFile(piece, "cut sh");
        // The export succeeds and 甲.doc is the only file left in the destination.
        QCOMPARE(cli({u"export"_qs, lib, here.filePath(u"出"_qs)}).code, 0);
        QCOMPARE(filesBelow(here.filePath(u"出"_qs)), QStringList{u"甲.doc"_qs});
    }

    // Each kind of fault the check finds sets the status 1 on its own.
    void checkStatusForEachFault_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << u"missing"_qs;
        QTest::newRow("unregistered") << u"unregistered"_qs;
        QTest::newRow("shared") << u"shared"_qs;
        QTest::newRow("unsafe") << u"unsafe"_qs;
    }
    void checkStatusForEachFault() {
        QFETCH(QString, kind);
        QTemporaryDir here;
        const QString lib = here.filePath(u"库.xxk"_qs);
        TCodeList records;
        records.AddOb(record("甲", TDocType::DtDoc, 1));
        if (kind == u"shared"_qs)
            records.AddOb(record("甲", TDocType::DtDoc, 1));
        if (kind == u"unsafe"_qs)
            records.AddOb(record("../乙", TDocType::DtDoc, 2));
        QVERIFY(SaveToFile(records, lib, 10000, false));
        // Every case but "missing" gets 甲's file, so only the chosen fault can be counted.
        if (kind != u"missing"_qs)
            writeFile(here.filePath(u"库/甲_1.doc"_qs), "doc");
        if (kind == u"unregistered"_qs)
            writeFile(here.filePath(u"库/丙_9.doc"_qs), "stray");
        const Run r = cli({u"check"_qs, lib});
        QCOMPARE(r.code, 1);
        const QJsonObject counts = QJsonDocument::fromJson(r.out).object()[u"counts"_qs].toObject();
        // The chosen counter must be 1 and every other one 0, so each fault alone sets the status.
        for (const QString& k : {u"missing"_qs, u"unregistered"_qs, u"shared"_qs, u"unsafe"_qs})
            QCOMPARE(counts[k].toInt(), k == kind ? 1 : 0);
    }

    void failuresSayWhyInOneLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QStringList{u"dump"_qs, path(u"none.xxk"_qs)}
                                 << u"no such file"_qs;
        QTest::newRow("damaged") << QStringList{u"dump"_qs, path(u"damaged.xxk"_qs)}
                                 << u"damaged file"_qs;
        QTest::newRow("no password")
            << QStringList{u"dump"_qs, path(u"locked.xxk"_qs)} << u"password required"_qs;
        QTest::newRow("wrong password")
            << QStringList{u"dump"_qs, path(u"locked.xxk"_qs), u"--password"_qs, u"secret"_qs}
            << u"wrong password"_qs;
        QTest::newRow("check missing")
            << QStringList{u"check"_qs, path(u"none.xxk"_qs)} << u"no such file"_qs;
    }
    void failuresSayWhyInOneLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const Run r = cli(args);
        // A failure prints nothing on standard output and exactly one line, with its reason, on
        // standard error.
        QVERIFY(r.code != 0);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(says), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(tst_cli)
#include "tst_cli.moc"
