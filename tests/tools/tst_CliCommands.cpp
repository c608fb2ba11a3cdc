// The library commands of juanxia-cli, run as a separate process on a library like the ones
// the program writes: one table of cases per command, refusals included, each checked by its
// status, what it said, the library read back and the document folder.
#include "CliRun.h"
#include "DocFolder.h"
#include "ObjectStream.h"
#include "SystemFacts.h"
#include "TestPaths.h"
#include "Unprivileged.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace clitest;

namespace {

// 合同{2024{报告#1} 表#2.x} 空{} a/b{} 说明#3, counter 4; every document's file there.
const QString kStart = u"合同{2024{报告#1} 表#2.x} 空{} a/b{} 说明#3"_qs;

} // namespace

class tst_CliCommands : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int round = 0;
    QString lib;  // the library file of the current case
    QString docs; // its document folder
    QString src;  // files to import

    QString at(const QString& rel) const { return src + u'/' + rel; }

    // A fresh library for each case, and the files to import.
    void makeLibrary() {
        const QString base = dir.filePath(QString::number(++round));
        lib = base + u"/信息库文件/行政.xxk"_qs;
        docs = base + u"/信息库文件/行政/"_qs;
        src = base + u"/src"_qs;
        TCodeList records;
        auto contract = record(u"合同"_qs, TDocType::DtFolder);
        auto year = record(u"2024"_qs, TDocType::DtFolder);
        year->ChildList->AddOb(record(u"报告"_qs, TDocType::DtDoc, 1));
        contract->ChildList->AddOb(std::move(year));
        contract->ChildList->AddOb(record(u"表"_qs, TDocType::DtXls, 2));
        records.AddOb(std::move(contract));
        records.AddOb(record(u"空"_qs, TDocType::DtFolder));
        records.AddOb(record(u"a/b"_qs, TDocType::DtFolder));
        records.AddOb(record(u"说明"_qs, TDocType::DtDoc, 3));
        records.GetMaxId();
        records.GetAttOb()->ID = 4;
        QVERIFY(QDir().mkpath(docs));
        QVERIFY(SaveToFile(records, lib, 10000, false));
        QVERIFY(writeFile(docs + u"报告_1.doc"_qs, "report"));
        QVERIFY(writeFile(docs + u"表_2.xls"_qs, "sheet"));
        QVERIFY(writeFile(docs + u"说明_3.doc"_qs, "notes"));
        QVERIFY(writeFile(at(u"新.doc"_qs), "new"));
        QVERIFY(writeFile(at(u"x.bin"_qs), "text"));
        QVERIFY(writeFile(at(u"bad:name.doc"_qs), "bad"));
        QVERIFY(writeFile(at(u"dup.doc"_qs), "report"));
        QVERIFY(writeFile(at(u"tree/a.doc"_qs), "a"));
        QVERIFY(writeFile(at(u"tree/sub/b.XLS"_qs), "b"));
        QVERIFY(writeFile(at(u"tree/sub/c.bin"_qs), "c"));
    }

    // Runs a command on the case's library ("L" in args stands for it, "S/" for the source
    // folder) and checks its status, what it said and the library afterwards.
    Run last; // what the last check's run said

    void check(QStringList args, int code, const QString& says, const QString& after) {
        for (QString& arg : args) {
            if (arg == u"L")
                arg = lib;
            else if (arg.startsWith(u"S/"))
                arg = at(arg.mid(2));
        }
        const Run r = last = cli(args);
        QVERIFY2(r.code == code,
                 qPrintable(QStringLiteral("status %1: %2").arg(r.code).arg(r.said())));
        QVERIFY2(r.said().contains(says), qPrintable(r.said()));
        QCOMPARE(outlineOf(lib), after);
        QStringList missing;
        QVERIFY2(everyFileThere(lib, &missing), qPrintable(missing.join(u' ')));
        QVERIFY(!QFileInfo::exists(lib + u".lock"_qs));
        // A run that ends as it should leaves the library as after a clean end.
        QVERIFY(!DocFolder(docs).sessionLeftOpen());
    }

private slots:
    void initTestCase() { RegisterDataClasses(); }
    void init() { makeLibrary(); }

    void import_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("after");
        const QString into = u"--into"_qs;
        QTest::newRow("a file to the top") << QStringList{u"import"_qs, u"L"_qs, u"S/新.doc"_qs}
                                           << 0 << u"新_4.doc"_qs << kStart + u" 新#4"_qs;
        QTest::newRow("--into makes the missing folders")
            << QStringList{u"import"_qs, u"L"_qs, u"S/新.doc"_qs, into, u"合同/2025/一月"_qs} << 0
            << u"合同/2025/一月/新"_qs
            << u"合同{2024{报告#1} 表#2.x 2025{一月{新#4}}} 空{} a/b{} 说明#3"_qs;
        QTest::newRow("a folder tree, other kinds skipped")
            << QStringList{u"import"_qs, u"L"_qs, u"S/tree"_qs, into, u"空"_qs} << 1
            << u"c.bin: not a kind"_qs
            << u"合同{2024{报告#1} 表#2.x} 空{tree{sub{b#4.x} a#5}} a/b{} 说明#3"_qs;
        QTest::newRow("an escaped slash names the folder a/b")
            << QStringList{u"import"_qs, u"L"_qs, u"S/新.doc"_qs, into, u"a\\/b"_qs} << 0
            << u"a\\/b/新"_qs << u"合同{2024{报告#1} 表#2.x} 空{} a/b{新#4} 说明#3"_qs;
        QTest::newRow("some skipped: 1")
            << QStringList{u"import"_qs, u"L"_qs, u"S/x.bin"_qs, u"S/新.doc"_qs} << 1
            << u"1 added, 1 skipped"_qs << kStart + u" 新#4"_qs;
        QTest::newRow("nothing to add: 2")
            << QStringList{u"import"_qs, u"L"_qs, u"S/x.bin"_qs} << 2 << u"0 added"_qs << kStart;
        QTest::newRow("the name rule") << QStringList{u"import"_qs, u"L"_qs, u"S/bad:name.doc"_qs}
                                       << 2 << u"非法字符"_qs << kStart;
        QTest::newRow("a duplicate is skipped")
            << QStringList{u"import"_qs, u"L"_qs, u"S/dup.doc"_qs} << 2
            << u"same content as 行政 / 合同 / 2024 / 报告"_qs << kStart;
        QTest::newRow("--allow-duplicates")
            << QStringList{u"import"_qs, u"L"_qs, u"S/dup.doc"_qs, u"--allow-duplicates"_qs} << 0
            << u"dup_4.doc"_qs << kStart + u" dup#4"_qs;
        QTest::newRow("into a document")
            << QStringList{u"import"_qs, u"L"_qs, u"S/新.doc"_qs, into, u"说明/x"_qs} << 2
            << u"文件夹不能增加到文档下"_qs << kStart;
        QTest::newRow("a missing source") << QStringList{u"import"_qs, u"L"_qs, u"S/none.doc"_qs}
                                          << 2 << u"no such file"_qs << kStart;
        QTest::newRow("a bad escape")
            << QStringList{u"import"_qs, u"L"_qs, u"S/新.doc"_qs, into, u"a\\b"_qs} << 2
            << u"backslash"_qs << kStart;
    }
    void import() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        QFETCH(QString, after);
        check(args, code, says, after);
    }

    // A file left in the document folder under the next identifier (work never saved) is
    // stepped over, and the counter moves past it.
    void importStepsOverLeftFiles() {
        QVERIFY(writeFile(docs + u"新_4.doc"_qs, "left"));
        check({u"import"_qs, u"L"_qs, u"S/新.doc"_qs}, 0, u"新_5.doc"_qs, kStart + u" 新#5"_qs);
        QCOMPARE(readFile(docs + u"新_4.doc"_qs), QByteArray("left"));
        QCOMPARE(readFile(docs + u"新_5.doc"_qs), QByteArray("new"));
    }

    // The copies are made on threads while the walk goes on, and what they report is put
    // right after it: a document whose file turned out to be there already (left by work that
    // was never saved) gets the counter's next free identifier, one whose copy failed (a pipe
    // named like a document, at the top or in a subfolder) leaves no record, and the others
    // keep theirs.
    void importPutsRightWhatTheCopiesMet() {
        QVERIFY(writeFile(docs + u"b_4.xls"_qs, "left"));
        QStringList args{u"import"_qs, u"L"_qs, u"S/tree"_qs};
        QString after = u"合同{2024{报告#1} 表#2.x} 空{tree{sub{b#6.x} a#5}} a/b{} 说明#3"_qs;
        QString says = u"2 added"_qs;
        QString moved = u"b_6.xls"_qs;
        QString aFile = u"a_5.doc"_qs;
#ifdef Q_OS_UNIX
        // Pipes named like documents, in a subfolder (given 5) and at the top (given 7 after
        // the tree's files), are not copied and leave no record: a gets 6, b then 8.
        QCOMPARE(::mkfifo(QFile::encodeName(at(u"tree/sub/g.doc"_qs)).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(at(u"f.doc"_qs)).constData(), 0600), 0);
        args << u"S/f.doc"_qs;
        after = u"合同{2024{报告#1} 表#2.x} 空{tree{sub{b#8.x} a#6}} a/b{} 说明#3"_qs;
        says = u"f.doc: the copy failed"_qs;
        moved = u"b_8.xls"_qs;
        aFile = u"a_6.doc"_qs;
#endif
        check(args << u"--into"_qs << u"空"_qs, 1, says, after);
        QCOMPARE(readFile(docs + u"b_4.xls"_qs), QByteArray("left"));
        QCOMPARE(readFile(docs + moved), QByteArray("b"));
        QCOMPARE(readFile(docs + aFile), QByteArray("a"));
    }

    // A library whose last session did not end cleanly: a run puts right what it can (the
    // held file of a saved document comes back, a killed copy's temporary goes) and leaves the
    // mark for the window, which asks what to do with the file no record names.
    void runAfterAnUncleanEnd() {
        const DocFolder folder(docs);
        folder.markSessionOpen();
        QVERIFY(folder.hold(u"说明_3.doc"_qs));
        QVERIFY(writeFile(docs + u"孤_9.doc"_qs, "unsaved"));
        QVERIFY(writeFile(docs + u".juanxia-999999999-1.part"_qs, "cut sh"));
        const Run r = cli({u"import"_qs, lib, at(u"新.doc"_qs)});
        QVERIFY2(r.code == 0, qPrintable(r.said()));
        QCOMPARE(outlineOf(lib), kStart + u" 新#4"_qs);
        QVERIFY(everyFileThere(lib));
        QCOMPARE(filesBelow(docs), QStringList({u"孤_9.doc"_qs, u"报告_1.doc"_qs, u"新_4.doc"_qs,
                                                u"表_2.xls"_qs, u"说明_3.doc"_qs}));
        QVERIFY(folder.sessionLeftOpen());
    }

    void importJson() {
        const Run r =
            cli({u"import"_qs, lib, at(u"tree"_qs), u"--json"_qs, u"--into"_qs, u"新/夹"_qs});
        QCOMPARE(r.code, 1);
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(json[u"folders"_qs].toArray(), QJsonArray({u"新"_qs, u"新/夹"_qs}));
        const QJsonArray added = json[u"added"_qs].toArray();
        QCOMPARE(added.size(), 2);
        QCOMPARE(added[0][u"path"_qs].toString(), u"新/夹/tree/sub/b"_qs);
        QCOMPARE(added[0][u"kind"_qs].toString(), u"DtXls"_qs);
        QCOMPARE(added[0][u"file"_qs].toString(), u"b_4.xls"_qs);
        QCOMPARE(added[1][u"id"_qs].toInt(), 5);
        const QJsonArray skipped = json[u"skipped"_qs].toArray();
        QCOMPARE(skipped.size(), 1);
        QCOMPARE(skipped[0][u"reason"_qs].toString(), u"kind"_qs);
        QVERIFY(skipped[0][u"source"_qs].toString().endsWith(u"c.bin"_qs));
    }

    // Every file of a folder that is not imported is named with why: hidden files are taken,
    // a hidden folder is named and not walked, and a name that is not in the system's
    // encoding (a GBK name on Linux) is named with how it reads in GBK.
    void importNamesEveryFileLeftOut() {
        QVERIFY(writeFile(at(u"hide/.draft.docx"_qs), "draft"));
        QVERIFY(writeFile(at(u"hide/.git/a.doc"_qs), "git"));
        int expectedSkips = 1;
#ifdef Q_OS_UNIX
        const QByteArray gbkName = QFile::encodeName(at(u"hide"_qs)) + "/\xBA\xCF\xCD\xAC.doc";
        const int fd = ::open(gbkName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "gbk", 3), ssize_t(3));
        ::close(fd);
        ++expectedSkips;
#endif
        const Run r = cli({u"import"_qs, lib, at(u"hide"_qs), u"--json"_qs});
        QCOMPARE(r.code, 1);
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        const QJsonArray added = json[u"added"_qs].toArray();
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0][u"path"_qs].toString(), u"hide/.draft"_qs);
        QCOMPARE(readFile(docs + added[0][u"file"_qs].toString()), QByteArray("draft"));
        const QJsonArray skipped = json[u"skipped"_qs].toArray();
        QCOMPARE(skipped.size(), expectedSkips);
        QCOMPARE(skipped[0][u"reason"_qs].toString(), u"hidden"_qs);
        QCOMPARE(skipped[0][u"source"_qs].toString(), at(u"hide/.git"_qs));
#ifdef Q_OS_UNIX
        QCOMPARE(skipped[1][u"reason"_qs].toString(), u"encoding"_qs);
        QCOMPARE(skipped[1][u"source"_qs].toString(), at(u"hide/\\xBA\\xCF\\xCD\\xAC.doc"_qs));
        QVERIFY2(skipped[1][u"message"_qs].toString().contains(u"合同.doc"_qs),
                 qPrintable(skipped[1][u"message"_qs].toString()));
#endif
        QCOMPARE(outlineOf(lib), kStart + u" hide{.draft#4}"_qs);
        QVERIFY(everyFileThere(lib));
#ifdef Q_OS_UNIX
        ::unlink(gbkName.constData()); // the temporary folder's removal cannot reach it
#endif

        // Said as one line each; a folder whose name holds a control character is left out
        // with what it holds, by the name rule of folders.
        makeLibrary();
        QVERIFY(writeFile(at(u"hide/.git/a.doc"_qs), "git"));
#ifdef Q_OS_UNIX
        QVERIFY(writeFile(at(u"hide/两\n行/b.doc"_qs), "b"));
#endif
        const Run text = cli({u"import"_qs, lib, at(u"hide"_qs)});
        QCOMPARE(text.code, 2);
        QVERIFY2(
            text.said().contains(u"skipped  "_qs + at(u"hide/.git"_qs) + u": a hidden folder"_qs),
            qPrintable(text.said()));
#ifdef Q_OS_UNIX
        QVERIFY2(
            text.said().contains(u"skipped  "_qs + at(u"hide/两\n行"_qs) + u": 该处不能输入"_qs),
            qPrintable(text.said()));
#endif
        QCOMPARE(outlineOf(lib), kStart);
    }

    // A link inside a folder imported is named and not followed, wherever it leads (a file
    // outside the folder, or a folder); a link named on the command line is the user's
    // choice, and taken.
    void importLeavesLinksBelowTheFolderNamed() {
        const QString secret = QFileInfo(src).absolutePath() + u"/机密.doc"_qs;
        QVERIFY(writeFile(secret, "secret"));
        QVERIFY(writeFile(at(u"linked/a.doc"_qs), "a"));
        if (!MakeSymLink(secret, at(u"linked/notes.doc"_qs)) ||
            !MakeSymLink(QFileInfo(secret).absolutePath(), at(u"linked/elsewhere"_qs)))
            QSKIP("this system makes no symbolic links");
        const Run r = cli({u"import"_qs, lib, at(u"linked"_qs), u"--json"_qs});
        QCOMPARE(r.code, 1);
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(json[u"added"_qs].toArray().size(), 1);
        const QJsonArray skipped = json[u"skipped"_qs].toArray();
        QCOMPARE(skipped.size(), 2);
        QStringList sources;
        for (const QJsonValue& skip : skipped) {
            QCOMPARE(skip[u"reason"_qs].toString(), u"link"_qs);
            sources << skip[u"source"_qs].toString();
        }
        QCOMPARE(sources, QStringList({at(u"linked/elsewhere"_qs), at(u"linked/notes.doc"_qs)}));
        QCOMPARE(outlineOf(lib), kStart + u" linked{a#4}"_qs);
        QCOMPARE(filesBelow(docs),
                 QStringList({u"a_4.doc"_qs, u"报告_1.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs}));

        const Run text = cli({u"import"_qs, lib, at(u"linked"_qs)});
        QVERIFY2(text.said().contains(u"skipped  "_qs + at(u"linked/notes.doc"_qs) +
                                      u": a symbolic link"_qs),
                 qPrintable(text.said()));

        const Run named = cli({u"import"_qs, lib, at(u"linked/notes.doc"_qs)});
        QVERIFY2(named.code == 0, qPrintable(named.said()));
        QVERIFY2(outlineOf(lib).endsWith(u" notes#5"_qs), qPrintable(outlineOf(lib)));
        QCOMPARE(readFile(docs + u"notes_5.doc"_qs), QByteArray("secret"));
    }

    // A folder that cannot be listed is named as skipped with why, and no empty folder of the
    // library stands for it: below the folder named (status 1, the rest comes in) and as the
    // folder named itself (nothing added: status 2).
    void importNamesAFolderItCannotRead() {
#ifndef Q_OS_UNIX
        QSKIP("a folder is made unreadable here by its permissions");
#endif
        QVERIFY(writeFile(at(u"locked/a.doc"_qs), "a"));
        QVERIFY(writeFile(at(u"locked/closed/b.doc"_qs), "b"));
        // Run as an ordinary user, to whom the permissions apply: run as root, the case's
        // files are given to the user the run takes.
#ifdef Q_OS_UNIX
        if (::geteuid() == 0) {
            const auto give = [](const QString& path) {
                return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
            };
            QVERIFY(give(dir.path()));
            QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                QVERIFY(give(it.next()));
        }
#endif
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QVERIFY(QFile::setPermissions(at(u"locked/closed"_qs), QFile::Permissions()));
        const QString failure = RunUnprivileged([this]() -> QString {
            const Run below = cli({u"import"_qs, lib, at(u"locked"_qs)});
            if (below.code != 1 ||
                !below.said().contains(u"skipped  "_qs + at(u"locked/closed"_qs) +
                                       u": the folder cannot be read: "_qs) ||
                !below.said().contains(u"1 added, 1 skipped"_qs))
                return u"below: "_qs + QString::number(below.code) + u' ' + below.said();
            if (outlineOf(lib) != kStart + u" locked{a#4}"_qs)
                return u"below: "_qs + outlineOf(lib);
            const Run named = cli({u"import"_qs, lib, at(u"locked/closed"_qs), u"--json"_qs});
            const QJsonArray skipped =
                QJsonDocument::fromJson(named.out).object()[u"skipped"_qs].toArray();
            if (named.code != 2 || skipped.size() != 1 ||
                skipped[0][u"reason"_qs].toString() != u"unreadable"_qs)
                return u"named: "_qs + QString::number(named.code) + u' ' + named.said();
            if (outlineOf(lib) != kStart + u" locked{a#4}"_qs)
                return u"named: "_qs + outlineOf(lib);
            return QString();
        });
        QFile::setPermissions(at(u"locked/closed"_qs), all);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void mkdir_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("after");
        QTest::newRow("nested") << QStringList{u"mkdir"_qs, u"L"_qs, u"空/甲/乙"_qs} << 0
                                << u"空/甲/乙"_qs
                                << u"合同{2024{报告#1} 表#2.x} 空{甲{乙{}}} a/b{} 说明#3"_qs;
        QTest::newRow("there already")
            << QStringList{u"mkdir"_qs, u"L"_qs, u"/合同/2024/"_qs} << 0 << u"exists"_qs << kStart;
        QTest::newRow("below a document") << QStringList{u"mkdir"_qs, u"L"_qs, u"说明/甲"_qs} << 1
                                          << u"文件夹不能增加到文档下"_qs << kStart;
        QTest::newRow("blank name")
            << QStringList{u"mkdir"_qs, u"L"_qs, u"空/  "_qs} << 1 << u"blank"_qs << kStart;
        QTest::newRow("a document's path") << QStringList{u"mkdir"_qs, u"L"_qs, u"说明"_qs} << 1
                                           << u"说明: “说明”是文档，不是文件夹"_qs << kStart;
        QTest::newRow("the top") << QStringList{u"mkdir"_qs, u"L"_qs, u"/"_qs} << 1
                                 << u"no folder path"_qs << kStart;
        // The name rule of folders: no control characters, no sibling's name in other case.
        QTest::newRow("a newline")
            << QStringList{u"mkdir"_qs, u"L"_qs, u"空/两\n行"_qs} << 1 << u"非法字符"_qs << kStart;
        QTest::newRow("a sibling's name in other case")
            << QStringList{u"mkdir"_qs, u"L"_qs, u"A\\/B"_qs} << 1
            << u"A\\/B: 同一文件夹中已有“a/b”，名称不能只是大小写不同！"_qs << kStart;
    }
    void mkdir() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        QFETCH(QString, after);
        check(args, code, says, after);
    }

    void rm_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("files");
        const QStringList all{u"报告_1.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs};
        QTest::newRow("a document")
            << QStringList{u"rm"_qs, u"L"_qs, u"说明"_qs} << 0
            << u"1 document files to the trash"_qs << u"合同{2024{报告#1} 表#2.x} 空{} a/b{}"_qs
            << QStringList{u"报告_1.doc"_qs, u"表_2.xls"_qs};
        QTest::newRow("a folder, --recursive, --no-trash")
            << QStringList{u"rm"_qs, u"L"_qs, u"合同"_qs, u"--recursive"_qs, u"--no-trash"_qs} << 0
            << u"2 document files removed"_qs << u"空{} a/b{} 说明#3"_qs
            << QStringList{u"说明_3.doc"_qs};
        QTest::newRow("an empty folder")
            << QStringList{u"rm"_qs, u"L"_qs, u"a\\/b"_qs} << 0 << u"removed  a\\/b"_qs
            << u"合同{2024{报告#1} 表#2.x} 空{} 说明#3"_qs << all;
        QTest::newRow("a folder that is not empty") << QStringList{u"rm"_qs, u"L"_qs, u"合同"_qs}
                                                    << 1 << u"--recursive"_qs << kStart << all;
        QTest::newRow("the top") << QStringList{u"rm"_qs, u"L"_qs, u""_qs, u"-r"_qs} << 1
                                 << u"根结点不充许删除"_qs << kStart << all;
        QTest::newRow("an unknown path")
            << QStringList{u"rm"_qs, u"L"_qs, u"合同/2023"_qs} << 1
            << u"合同/2023: no such folder or document"_qs << kStart << all;
        // Several paths: one delete, one save, a line for each; one inside another goes with it.
        QTest::newRow("several paths")
            << QStringList{u"rm"_qs, u"L"_qs, u"说明"_qs, u"合同/表"_qs, u"a\\/b"_qs} << 0
            << u"removed  合同/表 (1 document files to the trash)\nremoved  a\\/b (0 document "
               "files to the trash)\nremoved  说明 (1 document files"_qs
            << u"合同{2024{报告#1}} 空{}"_qs << QStringList{u"报告_1.doc"_qs};
        QTest::newRow("several paths, one inside another")
            << QStringList{u"rm"_qs,   u"L"_qs,  u"合同/2024/报告"_qs,
                           u"合同"_qs, u"-r"_qs, u"--no-trash"_qs}
            << 0 << u"removed  合同 (2 document files removed)"_qs << u"空{} a/b{} 说明#3"_qs
            << QStringList{u"说明_3.doc"_qs};
        QTest::newRow("several paths, one unknown")
            << QStringList{u"rm"_qs, u"L"_qs, u"说明"_qs, u"无"_qs} << 1
            << u"无: no such folder or document"_qs << kStart << all;
        QTest::newRow("several paths, a folder that is not empty")
            << QStringList{u"rm"_qs, u"L"_qs, u"说明"_qs, u"合同"_qs} << 1 << u"--recursive"_qs
            << kStart << all;
        // The top among others: everything lies inside it, and nothing goes.
        QTest::newRow("several paths, the top among them")
            << QStringList{u"rm"_qs, u"L"_qs, u"/"_qs, u"a\\/b"_qs} << 1 << u"根结点不充许删除"_qs
            << kStart << all;
    }
    void rm() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        QFETCH(QString, after);
        QFETCH(QStringList, files);
        // A trash that deletes what it is given (Wine's) gets no file: it stays held, and
        // where is said.
        const bool untrashed = says.endsWith(u"to the trash"_qs) && !TrashTakesFiles();
        if (untrashed) {
            says = u"(0 document files to the trash)"_qs;
            files << QDir(docs).relativeFilePath(DocFolder(docs).holdingFolder() +
                                                 u"说明_3.doc"_qs);
            files.sort();
        }
        check(args, code, says, after);
        QCOMPARE(filesBelow(docs), files); // the holding folder is empty and gone
        if (untrashed)
            QVERIFY2(last.said().contains(u"the desktop's trash cannot be used: 1 deleted"_qs),
                     qPrintable(last.said()));
    }

    // Where the trash takes nothing, rm says what became of this run's files: none went to
    // the trash, they stay held, and --json says so. Files earlier runs left held are left as
    // they are, also by an rm that deletes its own files for good.
    void rmSaysWhatBecameOfItsFiles() {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("the trash is made unusable here through the user's data folder");
#endif
        const QString noData = dir.filePath(u"no-data-folder"_qs);
        QVERIFY(writeFile(noData, "a file where the data folder would be"));
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(noData));
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", before); });
        const QString holding = DocFolder(docs).holdingFolder();

        Run r = cli({u"rm"_qs, lib, u"说明"_qs, u"--json"_qs});
        QCOMPARE(r.code, 0);
        QJsonObject json = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(json[u"trash"_qs].toBool(), false);
        QCOMPARE(json[u"files"_qs].toArray(), QJsonArray({u"说明_3.doc"_qs}));
        QCOMPARE(json[u"held"_qs].toArray(), QJsonArray({u"说明_3.doc"_qs}));

        r = cli({u"rm"_qs, lib, u"合同/表"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("removed  合同/表 (0 document files to the trash)"),
                 r.out.constData());
        QVERIFY2(r.said().contains(u"the desktop's trash cannot be used: 1 deleted"_qs),
                 qPrintable(r.said()));
        QCOMPARE(DocFolder(docs).held(), QStringList({u"表_2.xls"_qs, u"说明_3.doc"_qs}));

        r = cli({u"rm"_qs, lib, u"合同"_qs, u"-r"_qs, u"--no-trash"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("removed  合同 (1 document files removed)"), r.out.constData());
        QCOMPARE(DocFolder(docs).held(), QStringList({u"表_2.xls"_qs, u"说明_3.doc"_qs}));
        QCOMPARE(readFile(holding + u"说明_3.doc"_qs), QByteArray("notes"));
        QVERIFY(!QFileInfo::exists(docs + u"报告_1.doc"_qs));
        QCOMPARE(outlineOf(lib), u"空{} a/b{}"_qs);
    }

    void mv_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("after");
        QTest::newRow("a document into a folder")
            << QStringList{u"mv"_qs, u"L"_qs, u"说明"_qs, u"空"_qs} << 0 << u"空/说明"_qs
            << u"合同{2024{报告#1} 表#2.x} 空{说明#3} a/b{}"_qs;
        QTest::newRow("a folder to the top")
            << QStringList{u"mv"_qs, u"L"_qs, u"合同/2024"_qs, u""_qs} << 0 << u"-> 2024"_qs
            << u"合同{表#2.x} 空{} a/b{} 说明#3 2024{报告#1}"_qs;
        QTest::newRow("into its own subfolder")
            << QStringList{u"mv"_qs, u"L"_qs, u"合同"_qs, u"合同/2024"_qs} << 1
            << u"目录不能拖动到自己的子目录下"_qs << kStart;
        QTest::newRow("onto itself") << QStringList{u"mv"_qs, u"L"_qs, u"空"_qs, u"空"_qs} << 1
                                     << u"目录不能拖动到自己的子目录下"_qs << kStart;
        QTest::newRow("the top") << QStringList{u"mv"_qs, u"L"_qs, u"/"_qs, u"空"_qs} << 1
                                 << u"跟节点不允许操作"_qs << kStart;
        QTest::newRow("into a document") << QStringList{u"mv"_qs, u"L"_qs, u"空"_qs, u"说明"_qs}
                                         << 1 << u"not a folder"_qs << kStart;
        QTest::newRow("an unknown target") << QStringList{u"mv"_qs, u"L"_qs, u"空"_qs, u"无"_qs}
                                           << 1 << u"no such folder"_qs << kStart;
    }
    void mv() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        QFETCH(QString, after);
        check(args, code, says, after);
    }

    void cp_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("files");
        const QStringList all{u"报告_1.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs};
        // Each document of the copy: the next identifier of the counter, a file of its own.
        QTest::newRow("a folder with its documents")
            << QStringList{u"cp"_qs, u"L"_qs, u"合同"_qs, u"空"_qs} << 0
            << u"copied   合同 -> 空/合同 (2 document files copied)"_qs
            << u"合同{2024{报告#1} 表#2.x} 空{合同{2024{报告#4} 表#5.x}} a/b{} 说明#3"_qs
            << QStringList{u"报告_1.doc"_qs, u"报告_4.doc"_qs, u"表_2.xls"_qs, u"表_5.xls"_qs,
                           u"说明_3.doc"_qs};
        QTest::newRow("a document beside itself")
            << QStringList{u"cp"_qs, u"L"_qs, u"说明"_qs, u""_qs} << 0 << u"-> 说明 (1 document"_qs
            << u"合同{2024{报告#1} 表#2.x} 空{} a/b{} 说明#3 说明#4"_qs
            << QStringList{u"报告_1.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs, u"说明_4.doc"_qs};
        QTest::newRow("a folder into itself")
            << QStringList{u"cp"_qs, u"L"_qs, u"合同/2024"_qs, u"合同/2024"_qs} << 0
            << u"-> 合同/2024/2024"_qs
            << u"合同{2024{报告#1 2024{报告#4}} 表#2.x} 空{} a/b{} 说明#3"_qs
            << QStringList{u"报告_1.doc"_qs, u"报告_4.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs};
        QTest::newRow("the top") << QStringList{u"cp"_qs, u"L"_qs, u"/"_qs, u"空"_qs} << 1
                                 << u"根目录不允许复制"_qs << kStart << all;
        QTest::newRow("into a document")
            << QStringList{u"cp"_qs, u"L"_qs, u"空"_qs, u"说明"_qs} << 1
            << u"说明: is a document, not a folder"_qs << kStart << all;
        QTest::newRow("an unknown source")
            << QStringList{u"cp"_qs, u"L"_qs, u"无"_qs, u"空"_qs} << 1
            << u"无: no such folder or document"_qs << kStart << all;
        QTest::newRow("too few arguments")
            << QStringList{u"cp"_qs, u"L"_qs, u"说明"_qs} << 2 << u"usage"_qs << kStart << all;
    }
    void cp() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        QFETCH(QString, after);
        QFETCH(QStringList, files);
        check(args, code, says, after);
        QCOMPARE(filesBelow(docs), files);
        // The copies byte for byte.
        for (const auto& [copy, original] : {std::pair{u"报告_4.doc"_qs, u"报告_1.doc"_qs},
                                             {u"表_5.xls"_qs, u"表_2.xls"_qs},
                                             {u"说明_4.doc"_qs, u"说明_3.doc"_qs}})
            if (files.contains(copy))
                QCOMPARE(readFile(docs + copy), readFile(docs + original));
    }

    // A document whose file cannot be copied is left out of the copy, as the window's paste
    // leaves it out: named, the run partly done, the rest copied and saved; --json names the
    // copies' files and what was left out.
    void cpLeavesOutWhatCannotBeCopied() {
        QVERIFY(QFile::remove(docs + u"表_2.xls"_qs));
        QVERIFY(QDir().mkpath(docs + u"表_2.xls"_qs)); // a folder in its place: no file to copy
        Run r = cli({u"cp"_qs, lib, u"合同"_qs, u"空"_qs});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.said().contains(u"合同: 拷贝文件出错！"_qs), qPrintable(r.said()));
        QVERIFY2(r.said().contains(u"表.xls"_qs), qPrintable(r.said()));
        QVERIFY(!outlineOf(lib).contains(u"空{合同{表"_qs));
        QCOMPARE(filesBelow(docs),
                 QStringList({u"报告_1.doc"_qs, u"报告_4.doc"_qs, u"说明_3.doc"_qs}));
        QVERIFY(!DocFolder(docs).sessionLeftOpen());

        r = cli({u"cp"_qs, lib, u"合同/2024"_qs, u"空"_qs, u"--json"_qs});
        QCOMPARE(r.code, 0);
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(json[u"to"_qs].toString(), u"空/2024"_qs);
        QCOMPARE(json[u"files"_qs].toArray().size(), 1);
    }

    void rmSeveralJson() {
        const Run r = cli({u"rm"_qs, lib, u"说明"_qs, u"合同"_qs, u"-r"_qs, u"--json"_qs});
        QCOMPARE(r.code, 0);
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(json[u"removed"_qs].toArray(), QJsonArray({u"合同"_qs, u"说明"_qs}));
        QCOMPARE(json[u"files"_qs].toArray(),
                 QJsonArray({u"报告_1.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs}));
        QCOMPARE(outlineOf(lib), u"空{} a/b{}"_qs);
    }

    void rename_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("files");
        const QStringList all{u"报告_1.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs};
        QTest::newRow("a document and its file")
            << QStringList{u"rename"_qs, u"L"_qs, u"合同/2024/报告"_qs, u"总结"_qs} << 0
            << u"-> 合同/2024/总结"_qs << u"合同{2024{总结#1} 表#2.x} 空{} a/b{} 说明#3"_qs
            << QStringList{u"总结_1.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs};
        // U+1E3F is stored as the GBK code that reads back as U+E7C7: the record and the file
        // both take the name as it reads back.
        QTest::newRow("a document, to a name GBK gives back changed")
            << QStringList{u"rename"_qs, u"L"_qs, u"合同/2024/报告"_qs, u"总\u1E3F"_qs} << 0
            << u"-> 合同/2024/总\uE7C7"_qs << u"合同{2024{总\uE7C7#1} 表#2.x} 空{} a/b{} 说明#3"_qs
            << QStringList{u"总\uE7C7_1.doc"_qs, u"表_2.xls"_qs, u"说明_3.doc"_qs};
        QTest::newRow("a folder, to a name with a slash")
            << QStringList{u"rename"_qs, u"L"_qs, u"空"_qs, u"c/d"_qs} << 0 << u"-> c\\/d"_qs
            << u"合同{2024{报告#1} 表#2.x} c/d{} a/b{} 说明#3"_qs << all;
        QTest::newRow("the name rule") << QStringList{u"rename"_qs, u"L"_qs, u"说明"_qs, u"a?b"_qs}
                                       << 1 << u"非法字符"_qs << kStart << all;
        QTest::newRow("the top") << QStringList{u"rename"_qs, u"L"_qs, u""_qs, u"x"_qs} << 1
                                 << u"根目录不允许修改"_qs << kStart << all;
        QTest::newRow("a blank name") << QStringList{u"rename"_qs, u"L"_qs, u"空"_qs, u" "_qs} << 1
                                      << u"blank"_qs << kStart << all;
        QTest::newRow("the name it has")
            << QStringList{u"rename"_qs, u"L"_qs, u"说明"_qs, u"说明"_qs} << 0
            << u"renamed  说明 -> 说明"_qs << kStart << all;
        QTest::newRow("a folder, to a name with an escape")
            << QStringList{u"rename"_qs, u"L"_qs, u"空"_qs, u"x\x1b[0m"_qs} << 1 << u"非法字符"_qs
            << kStart << all;
        QTest::newRow("a folder, to a sibling's name in other case")
            << QStringList{u"rename"_qs, u"L"_qs, u"空"_qs, u"A/B"_qs} << 1
            << u"同一文件夹中已有“a/b”"_qs << kStart << all;
    }
    void rename() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        QFETCH(QString, after);
        QFETCH(QStringList, files);
        check(args, code, says, after);
        QCOMPARE(filesBelow(docs), files);
    }

    // Every command that changes a library refuses, with the window's message naming the
    // holder, while another process holds its lock; nothing changes.
    void lockedLibraryIsRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("import") << QStringList{u"import"_qs, u"L"_qs, u"S/新.doc"_qs};
        QTest::newRow("mkdir") << QStringList{u"mkdir"_qs, u"L"_qs, u"新"_qs};
        QTest::newRow("rm") << QStringList{u"rm"_qs, u"L"_qs, u"说明"_qs};
        QTest::newRow("mv") << QStringList{u"mv"_qs, u"L"_qs, u"说明"_qs, u"空"_qs};
        QTest::newRow("cp") << QStringList{u"cp"_qs, u"L"_qs, u"说明"_qs, u"空"_qs};
        QTest::newRow("rename") << QStringList{u"rename"_qs, u"L"_qs, u"说明"_qs, u"新"_qs};
    }
    void lockedLibraryIsRefused() {
        QFETCH(QStringList, args);
        QLockFile lock(lib + u".lock"_qs);
        QVERIFY(lock.tryLock(0));
        for (QString& arg : args)
            arg = arg == u"L" ? lib : arg.startsWith(u"S/") ? at(arg.mid(2)) : arg;
        const Run r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.said().contains(u"信息库“行政”正在被使用"_qs), qPrintable(r.said()));
        QVERIFY(r.said().contains(u"进程 %1"_qs.arg(QCoreApplication::applicationPid())));
        QCOMPARE(outlineOf(lib), kStart);
        QCOMPARE(filesBelow(docs).size(), 3);
    }

    void damagedLibraryIsRefused() {
        QVERIFY(writeFile(lib, QByteArray("\x05\x00\x00\x00garbage-that-is-no-stream", 30)));
        for (const QStringList& args :
             {QStringList{u"import"_qs, lib, at(u"新.doc"_qs)}, QStringList{u"ls"_qs, lib},
              QStringList{u"rm"_qs, lib, u"说明"_qs}}) {
            const Run r = cli(args);
            QCOMPARE(r.code, 2);
            QVERIFY2(r.said().contains(u"damaged file"_qs), qPrintable(r.said()));
        }
        QCOMPARE(filesBelow(docs).size(), 3);
    }

    // The depth limit: a library whose deepest folder holds its list at the deepest level the
    // reader takes. A document still goes in there; a folder does not, nor a folder tree.
    void depthLimit() {
        TCodeList deep;
        tcxlist* list = &deep;
        QStringList path;
        for (int level = 0; level < kMaxListDepth - 1; ++level) {
            auto f = record(u"f"_qs, TDocType::DtFolder);
            tcxlist* next = f->ChildList.get();
            list->AddOb(std::move(f));
            list = next;
            path << u"f"_qs;
        }
        QVERIFY(SaveToFile(deep, lib, 10000, false));
        const QString bottom = path.join(u'/');
        Run r = cli({u"mkdir"_qs, lib, bottom + u"/g"_qs});
        QCOMPARE(r.code, 1);
        QVERIFY(r.said().contains(u"文件夹的层次太深"_qs));
        r = cli({u"import"_qs, lib, at(u"tree"_qs), u"--into"_qs, bottom});
        QCOMPARE(r.code, 2);
        QVERIFY(r.said().contains(u"文件夹的层次太深"_qs));
        r = cli({u"import"_qs, lib, at(u"新.doc"_qs), u"--into"_qs, bottom});
        QCOMPARE(r.code, 0);
        TCodeList back;
        QVERIFY(LoadFromFile(back, lib, false));
        QCOMPARE(ListDocuments(&back).size(), size_t(1));
    }

    void lsListsWithIdentifiersKindsAndFiles() {
        Run r = cli({u"ls"_qs, lib, u"合同"_qs});
        QCOMPARE(r.code, 0);
        const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(u"合同/2024 "_qs) && lines[0].endsWith(u"folder"_qs));
        QVERIFY(lines[1].startsWith(u"合同/表 "_qs));
        QVERIFY(lines[1].contains(u"DtXls"_qs) && lines[1].endsWith(u" 2 表_2.xls"_qs));

        r = cli({u"ls"_qs, lib, u"--json"_qs, u"--recursive"_qs});
        QCOMPARE(r.code, 0);
        const QJsonArray top = QJsonDocument::fromJson(r.out).object()[u"entries"_qs].toArray();
        QCOMPARE(top.size(), 4);
        QCOMPARE(top[2][u"path"_qs].toString(), u"a\\/b"_qs);
        QCOMPARE(top[2][u"name"_qs].toString(), u"a/b"_qs);
        const QJsonObject report = top[0][u"children"_qs][0][u"children"_qs][0].toObject();
        QCOMPARE(report, QJsonObject({{u"name"_qs, u"报告"_qs},
                                      {u"path"_qs, u"合同/2024/报告"_qs},
                                      {u"type"_qs, u"document"_qs},
                                      {u"id"_qs, 1},
                                      {u"kind"_qs, u"DtDoc"_qs},
                                      {u"file"_qs, u"报告_1.doc"_qs}}));
        QVERIFY(!top[3].toObject().contains(u"children"_qs));

        r = cli({u"ls"_qs, lib, u"合同/2023"_qs});
        QCOMPARE(r.code, 1);
        QVERIFY(r.said().contains(u"no such folder or document"_qs));
    }

    // The completion the package installs, in bash with bash-completion.
    void bashCompletion() {
#ifdef Q_OS_WIN
        QSKIP("the completion is bash's, installed by the Linux package only");
#endif
        TCodeList records;
        auto contract = record(u"合同"_qs, TDocType::DtFolder);
        auto year = record(u"2024"_qs, TDocType::DtFolder);
        year->ChildList->AddOb(record(u"报告"_qs, TDocType::DtDoc, 1));
        contract->ChildList->AddOb(std::move(year));
        records.AddOb(std::move(contract));
        QVERIFY(SaveToFile(records, lib, 10000, false));
        QProcess bash;
        bash.start(u"bash"_qs, {QStringLiteral(JUANXIA_SOURCE "/tests/tools/tst_completion.sh"),
                                QStringLiteral(JUANXIA_SOURCE "/resources/linux/juanxia-cli.bash"),
                                QFileInfo(QStringLiteral(JUANXIA_CLI)).absolutePath(), lib});
        QVERIFY(bash.waitForFinished(60000));
        if (bash.exitCode() == 77)
            QSKIP("bash-completion is not installed");
        QVERIFY2(bash.exitCode() == 0, bash.readAll().constData());
    }

    void librariesListsTheLedger() {
        const QString app = QFileInfo(lib).absolutePath() + u"/.."_qs;
        TGcList ledger;
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(u"行政"_qs);
        entry->CreDate = 46000.5; // 2025-12-09 12:00
        ledger.AddOb(std::move(entry));
        auto gone = std::make_unique<TGcOb>();
        gone->Mc = toGbk(u"旧"_qs);
        ledger.AddOb(std::move(gone));
        QVERIFY(
            SaveToFile(ledger, QFileInfo(lib).absolutePath() + u"/XxkList.orr"_qs, 10000, false));
        Run r = cli({u"--app-path"_qs, app, u"libraries"_qs, u"--json"_qs});
        QCOMPARE(r.code, 0);
        const QJsonArray libraries =
            QJsonDocument::fromJson(r.out).object()[u"libraries"_qs].toArray();
        QCOMPARE(libraries.size(), 2);
        QCOMPARE(libraries[0][u"name"_qs].toString(), u"行政"_qs);
        QCOMPARE(libraries[0][u"created"_qs].toString(), u"2025-12-09T12:00:00"_qs);
        QCOMPARE(libraries[0][u"documents"_qs].toInt(), 3);
        QVERIFY(libraries[0][u"bytes"_qs].toInteger() > 16);
        QVERIFY(libraries[1][u"documents"_qs].isNull());
        QVERIFY(libraries[1][u"error"_qs].toString().contains(u"no such file"_qs));
        r = cli({u"--app-path"_qs, app, u"libraries"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY(r.said().contains(u"2025-12-09T12:00:00"_qs));
        // A library of the data folder is named by its name alone.
        r = cli({u"--app-path"_qs, app, u"ls"_qs, u"行政"_qs, u"空"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CliCommands)
#include "tst_CliCommands.moc"
