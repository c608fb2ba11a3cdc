// juanxia-cli search and index, run as separate processes on a library of real documents.
#include "CliRun.h"
#include "FileSizeLimit.h"
#include "FolderTree.h"
#include "IndexFolder.h"
#include "SearchIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using clitest::record;

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// juanxia-cli's exit code and what it wrote, as text; its data folder is dataFolder.
QString dataFolder;
Run cli(const QStringList& args) {
    const clitest::Run r = clitest::cli(QStringList{u"--app-path"_qs, dataFolder} + args);
    return {r.code, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
}

// The same, with the system's language set to locale.
Run cliIn(const QString& locale, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"LANGUAGE"_qs);
    env.insert(u"LC_ALL"_qs, locale);
    env.insert(u"LANG"_qs, locale);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(JUANXIA_CLI), QStringList{u"--app-path"_qs, dataFolder} + args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Whether text holds a Chinese character.
bool hasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

} // namespace

class tst_cliSearch : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString lib_;

private slots:
    // 报表 {年度成本#2 (the .xlsx: 北京 天气 晴朗)}, 说明#1 (the .docx: 中华人民共和国 成立 于
    // 北京), 空#3 (an empty .docx). Kinds that both systems' builds read. Beside it the library
    // "资料.index", named like the folder where indexes once lay, with a document.
    void initTestCase() {
        RegisterDataClasses();
        dataFolder = dir_.filePath(u"data"_qs);
        QVERIFY(QDir().mkpath(dataFolder));
        QVERIFY(SaveToFile(TCodeList(), dir_.filePath(u"资料.index.xxk"_qs), 10000, false));
        QVERIFY(clitest::writeFile(dir_.filePath(u"资料.index/合同_1.docx"_qs), "a document"));
        TCodeList lib;
        auto folder = record(u"报表"_qs, TDocType::DtFolder, 0);
        folder->ChildList->AddOb(record(u"年度成本"_qs, TDocType::DtXlsx, 2));
        lib.AddOb(std::move(folder));
        lib.AddOb(record(u"说明"_qs, TDocType::DtDocx, 1));
        lib.AddOb(record(u"空"_qs, TDocType::DtDocx, 3));
        lib_ = dir_.filePath(u"资料.xxk"_qs);
        QVERIFY(SaveToFile(lib, lib_, 10000, false));
        const QDir docs(dir_.filePath(u"资料"_qs));
        QVERIFY(docs.mkpath(u"."_qs));
        QVERIFY(QFile::copy(QStringLiteral(JUANXIA_TEST_DATA "/sample.xlsx"),
                            docs.filePath(u"年度成本_2.xlsx"_qs)));
        QVERIFY(QFile::copy(QStringLiteral(JUANXIA_TEST_DATA "/sample.docx"),
                            docs.filePath(u"说明_1.docx"_qs)));
        QFile empty(docs.filePath(u"空_3.docx"_qs));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }

    // index builds the index in the data folder's folder of indexes and says how far it got;
    // the library beside keeps exactly its files.
    void indexBuildsTheIndex() {
        const Run r = cli({u"index"_qs, lib_});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(u"3 indexed, 1 unreadable, 0 removed"), qPrintable(r.out));
        QVERIFY2(r.err.contains(u"indexing 3/3"), qPrintable(r.err));
        QVERIFY(IsIndexFolder(IndexPathOf(dataFolder, lib_)));
        QVERIFY(IndexPathOf(dataFolder, lib_).startsWith(dataFolder + u"/搜索索引/"_qs));
        QCOMPARE(QDir(dir_.filePath(u"资料.index"_qs))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"合同_1.docx"_qs});

        // check lists, from the index, the document whose text could not be read.
        const Run checked = cli({u"check"_qs, lib_});
        QCOMPARE(checked.code, 0); // no fault of the library
        const QJsonObject report = QJsonDocument::fromJson(checked.out.toUtf8()).object();
        const QJsonArray unreadable = report[u"unreadable"_qs].toArray();
        QCOMPARE(unreadable.size(), 1);
        QCOMPARE(unreadable[0].toObject()[u"file"_qs].toString(), u"空_3.docx"_qs);
        QCOMPARE(unreadable[0].toObject()[u"why"_qs].toString(), u"empty"_qs);
    }

    // search prints name, folder, stored file and passage; --json and --limit.
    void searchPrintsTheDocuments() {
        Run r = cli({u"search"_qs, lib_, u"晴朗"_qs});
        QCOMPARE(r.code, 0);
        const QStringList fields = r.out.trimmed().split(u'\t');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.mid(0, 3),
                 (QStringList{u"年度成本"_qs, u"报表"_qs, u"年度成本_2.xlsx"_qs}));
        QVERIFY(fields[3].contains(u"晴朗"));

        r = cli({u"search"_qs, lib_, u"卷匣样本"_qs, u"--json"_qs});
        QCOMPARE(r.code, 0);
        const QJsonArray hits = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(hits.size(), 2);
        QVERIFY(hits[0].toObject().contains(u"snippet"_qs));
        r = cli({u"search"_qs, lib_, u"卷匣样本"_qs, u"--json"_qs, u"--limit"_qs, u"1"_qs});
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 1);

        // Nothing found: status 1, as grep.
        r = cli({u"search"_qs, lib_, u"elephant"_qs});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        r = cli({u"search"_qs, lib_, u"elephant"_qs, u"--json"_qs});
        QCOMPARE(r.code, 1);
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 0);
        QCOMPARE(cli({u"search"_qs, lib_, u"x"_qs, u"--limit"_qs, u"0"_qs}).code, 2);
    }

    // A missing index is built, a stale one brought up to date before the search.
    void searchRefreshesTheIndex() {
        QVERIFY(RemoveIndexFolder(IndexPathOf(dataFolder, lib_)));
        QCOMPARE(cli({u"search"_qs, lib_, u"成立"_qs}).out.count(u'\n'), 1);
        QFile doc(dir_.filePath(u"资料/空_3.docx"_qs));
        QVERIFY(doc.remove());
        QVERIFY(QFile::copy(QStringLiteral(JUANXIA_TEST_DATA "/sample.docx"), doc.fileName()));
        QCOMPARE(cli({u"search"_qs, lib_, u"成立"_qs}).out.count(u'\n'), 2);
    }

    // A document added to the library after the index was last brought up to date is read
    // before the search, though the index says it is complete.
    void searchFindsDocumentsAddedSince() {
        QCOMPARE(cli({u"index"_qs, lib_}).code, 0);
        TCodeList lib;
        QVERIFY(LoadFromFile(lib, lib_, false));
        lib.AddOb(record(u"笔记"_qs, TDocType::DtTxt, 4));
        QVERIFY(SaveToFile(lib, lib_, 10000, false));
        QVERIFY(clitest::writeFile(dir_.filePath(u"资料/笔记_4.txt"_qs), "pelican"));
        const Run r = cli({u"search"_qs, lib_, u"pelican"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(u"笔记\t"), qPrintable(r.out));
    }

    // A fresh index of a library no copy holds is searched without the library's lock: no lock
    // file is made (written through to the disk) and removed beside the library. A stale one is
    // brought up to date under the lock.
    void freshIndexSearchedWithoutLock() {
        QCOMPARE(cli({u"index"_qs, lib_}).code, 0);
        QFileSystemWatcher watcher({dir_.path()});
        QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
        QCOMPARE(cli({u"search"_qs, lib_, u"晴朗"_qs}).code, 0);
        QTest::qWait(300);
        QCOMPARE(changed.count(), 0);
        QFile doc(dir_.filePath(u"资料/说明_1.docx"_qs));
        QVERIFY(doc.open(QIODevice::ReadWrite));
        QVERIFY(doc.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                QFileDevice::FileModificationTime));
        doc.close();
        QCOMPARE(cli({u"search"_qs, lib_, u"晴朗"_qs}).code, 0);
        QTRY_VERIFY(changed.count() > 0);
    }

    // A query whose candidates are more than the search checks says on standard error that
    // the results may be incomplete and how to narrow it; one that was checked whole does not.
    void cutShortSaysSo() {
        QTemporaryDir dir;
        TCodeList lib;
        const QDir docs(dir.filePath(u"多/"_qs));
        QVERIFY(docs.mkpath(u"."_qs));
        // Every document holds both pairs of the phrase "alpha beta gamma", none the phrase but
        // the last.
        const int documents = SearchIndex::kMaxCheckedTexts + 10;
        for (qint32 id = 1; id <= documents; ++id) {
            lib.AddOb(record(u"d"_qs, TDocType::DtTxt, id));
            QVERIFY(
                clitest::writeFile(docs.filePath(u"d_%1.txt"_qs.arg(id)),
                                   id < documents ? "alpha beta, beta gamma" : "alpha beta gamma"));
        }
        const QString file = dir.filePath(u"多.xxk"_qs);
        QVERIFY(SaveToFile(lib, file, 10000, false));
        QCOMPARE(cli({u"index"_qs, file}).code, 0);
        Run r = cliIn(u"zh_CN.UTF-8"_qs, {u"search"_qs, file, u"\"alpha beta gamma\""_qs});
        QVERIFY2(r.err.contains(u"结果可能不全"), qPrintable(r.err));
        QVERIFY2(r.err.contains(u"只核对了其中 %1 个"_qs.arg(SearchIndex::kMaxCheckedTexts)),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(u"再加一个"), qPrintable(r.err));
        r = cliIn(u"zh_CN.UTF-8"_qs, {u"search"_qs, file, u"alpha"_qs, u"--limit"_qs, u"1"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
#ifndef JUANXIA_TRANSLATIONS
        QSKIP("this build makes no translations (the storage layer's build)");
#endif
        r = cliIn(u"en_US.UTF-8"_qs,
                  {u"search"_qs, file, u"\"alpha beta gamma\""_qs, u"--json"_qs});
        QVERIFY2(r.err.contains(u"may be incomplete"), qPrintable(r.err));
        QVERIFY(QJsonDocument::fromJson(r.out.toUtf8()).isArray());
    }

    // A scanned receipt (a picture, tests/data/scan-receipt.png, drawn by the tests' page
    // maker) is found by what it says once recognised, under the mark of recognised text;
    // --no-ocr leaves it waiting and says so; another library holding the same file takes
    // its text from the store and recognises nothing.
    void recognisedText() {
        QTemporaryDir dir;
        TCodeList lib;
        lib.AddOb(record(u"收据"_qs, TDocType::DtPng, 1));
        const QString file = dir.filePath(u"票据.xxk"_qs);
        QVERIFY(SaveToFile(lib, file, 10000, false));
        QVERIFY(QDir().mkpath(dir.filePath(u"票据"_qs)));
        QVERIFY(QFile::copy(QStringLiteral(JUANXIA_TEST_DATA "/scan-receipt.png"),
                            dir.filePath(u"票据/收据_1.png"_qs)));
        Run r = cli({u"index"_qs, file, u"--no-ocr"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(u"1 to recognise, recognition is off"), qPrintable(r.out));
        QCOMPARE(cli({u"search"_qs, file, u"付清"_qs, u"--no-ocr"_qs}).code, 1);

        r = cli({u"index"_qs, file});
        QCOMPARE(r.code, 0);
        QVERIFY2(QRegularExpression(u"\\n1 pages recognised, \\d+\\.\\d s a page\\n"_qs)
                     .match(r.out)
                     .hasMatch(),
                 qPrintable(r.out));
        r = cliIn(u"zh_CN.UTF-8"_qs, {u"search"_qs, file, u"付清"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(u"收据\t\t收据_1.png\t[识别文字] "_qs), qPrintable(r.out));
#ifdef JUANXIA_TRANSLATIONS
        r = cliIn(u"en_US.UTF-8"_qs, {u"search"_qs, file, u"付清"_qs});
        QVERIFY2(r.out.startsWith(u"收据\t\t收据_1.png\t[Recognised text] "_qs), qPrintable(r.out));
#endif
        r = cli({u"search"_qs, file, u"付清"_qs, u"--json"_qs});
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).array().at(0)[u"recognized"_qs],
                 QJsonValue(true));

        const QString copy = dir.filePath(u"副本.xxk"_qs);
        QVERIFY(QFile::copy(file, copy));
        QVERIFY(QDir().mkpath(dir.filePath(u"副本"_qs)));
        QVERIFY(
            QFile::copy(dir.filePath(u"票据/收据_1.png"_qs), dir.filePath(u"副本/收据_1.png"_qs)));
        r = cli({u"index"_qs, copy});
        QVERIFY2(r.out.contains(u"1 recognised before, not again"), qPrintable(r.out));
        QVERIFY2(!r.out.contains(u"pages recognised"), qPrintable(r.out));
        QCOMPARE(cli({u"search"_qs, copy, u"收据金额"_qs}).code, 0);
    }

    // On a nearly full disk (a file-size limit, which the helpers inherit) index says that the
    // index was not written, and ends as it does when nothing could be done, whichever write
    // of the index library fails: one of them used to end the process. What the failed run
    // wrote is taken away: the data folder is as it was, with no index (the previous one
    // gone too, as it grew), and an earlier version's index stays until one at the new place
    // is complete, which takes it away.
    void fullDisk() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        QTemporaryDir dir;
        const QString data = dir.filePath(u"data"_qs);
        const QString libraries = data + u"/信息库文件/"_qs;
        TCodeList lib;
        const QDir docs(libraries + u"大/"_qs);
        QVERIFY(docs.mkpath(u"."_qs));
        const std::pair<const char*, TDocType> kinds[] = {{"sample.docx", TDocType::DtDocx},
                                                          {"sample.xlsx", TDocType::DtXlsx},
                                                          {"sample.txt", TDocType::DtTxt},
                                                          {"sample.odt", TDocType::DtOdt}};
        for (qint32 id = 1; id <= 300; ++id) {
            const auto& [sample, kind] = kinds[id % 4];
            const QString file =
                QString::fromLatin1(sample).replace(u"sample"_qs, u"d_%1"_qs.arg(id));
            lib.AddOb(record(u"d"_qs, kind, id));
            QVERIFY(QFile::copy(QStringLiteral(JUANXIA_TEST_DATA "/") + QString::fromLatin1(sample),
                                docs.filePath(file)));
        }
        const QString file = libraries + u"大.xxk"_qs;
        QVERIFY(SaveToFile(lib, file, 10000, false));
        const QByteArray stored = clitest::readFile(file);
        // Where an earlier version kept the index: the index library's files, no marker.
        const QString old = libraries + u"大.index"_qs;
        QVERIFY(SearchIndex::openForWriting(old));
        const QStringList marker =
            QDir(old).entryList({u".juanxia*"_qs}, QDir::Files | QDir::Hidden);
        QCOMPARE(marker.size(), 1);
        QVERIFY(QFile::remove(QDir(old).filePath(marker[0])));
        const QString index = IndexPathOf(data, file);
        auto run = [&](rlim_t kb) {
            FileSizeLimit full(kb * 1024);
            return clitest::cli({u"--app-path"_qs, data, u"index"_qs, file});
        };
        auto clean = [](const clitest::Run& r) {
            return r.code == 0 || (r.code == 2 && r.said().contains(u"index not written"));
        };
        int failed = 0;
        for (const rlim_t kb : {50, 100, 150, 200}) {
            const QStringList before = FolderTree(data);
            const clitest::Run r = run(kb);
            QVERIFY2(clean(r),
                     qPrintable(u"%1 KB: status %2, %3"_qs.arg(kb).arg(r.code).arg(r.said())));
            if (r.code == 2) {
                ++failed;
                QCOMPARE(FolderTree(data), before);
            } else {
                QVERIFY(!QFileInfo::exists(old));
                QVERIFY(RemoveIndexFolder(index));
            }
        }
        QVERIFY(failed > 0);

        // A complete index, then documents changed: the run that fails takes it away.
        QCOMPARE(run(1024 * 1024).code, 0);
        QVERIFY(IsIndexFolder(index));
        QVERIFY(!QFileInfo::exists(old));
        for (qint32 id = 2; id <= 300; id += 4)
            QVERIFY(clitest::writeFile(docs.filePath(u"d_%1.txt"_qs.arg(id)), "晴朗的一天"));
        const QStringList withIndex = FolderTree(data);
        const clitest::Run r = run(50);
        QCOMPARE(r.code, 2);
        QVERIFY(!QFileInfo::exists(index));
        const QString below = QDir(data).relativeFilePath(index);
        QStringList without = withIndex;
        without.removeIf([&](const QString& entry) {
            return entry.startsWith(below + u' ') || entry.startsWith(below + u'/');
        });
        QCOMPARE(FolderTree(data), without);

        QCOMPARE(clitest::readFile(file), stored);
        QCOMPARE(docs.entryList(QDir::Files).size(), 300);
    }

    // Chinese names all the way: 中文文档.docx imported into 库甲, found by a Chinese word,
    // exported, backed up and restored as 库乙, whose document is found and exported too;
    // every name and every byte as they went in.
    void chineseNamesThroughout() {
        QTemporaryDir data;
        const QString root = data.path() + u'/';
        const QString libraries = root + u"信息库文件/"_qs;
        QVERIFY(QDir().mkpath(libraries + u"库甲"_qs));
        QVERIFY(SaveToFile(TCodeList(), libraries + u"库甲.xxk"_qs, 0, false));
        TGcList ledger;
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(u"库甲"_qs);
        ledger.AddOb(std::move(entry));
        QVERIFY(SaveToFile(ledger, libraries + u"XxkList.orr"_qs, 0, false));
        const auto run = [&root](QStringList args) {
            return clitest::cli(args << u"--app-path"_qs << root);
        };
        const QString source = root + u"外来/中文文档.docx"_qs;
        QVERIFY(QDir().mkpath(root + u"外来"_qs));
        QVERIFY(QFile::copy(QStringLiteral(JUANXIA_TEST_DATA "/sample.docx"), source));
        const QByteArray bytes = clitest::readFile(source);

        clitest::Run r = run({u"import"_qs, u"库甲"_qs, source});
        QVERIFY2(r.code == 0, qPrintable(r.said()));
        QCOMPARE(clitest::outlineOf(libraries + u"库甲.xxk"_qs), u"中文文档#1"_qs);
        QCOMPARE(clitest::readFile(libraries + u"库甲/中文文档_1.docx"_qs), bytes);
        for (const QString& library : {u"库甲"_qs, u"库乙"_qs}) {
            if (library == u"库乙"_qs) {
                r = run({u"backup"_qs, u"库甲"_qs});
                QVERIFY2(r.code == 0, qPrintable(r.said()));
                r = run({u"restore"_qs, u"库甲"_qs, u"--as"_qs, library});
                QVERIFY2(r.code == 0, qPrintable(r.said()));
                QCOMPARE(clitest::readFile(libraries + u"库乙.xxk"_qs),
                         clitest::readFile(libraries + u"库甲.xxk"_qs));
                QCOMPARE(clitest::readFile(libraries + u"库乙/中文文档_1.docx"_qs), bytes);
                r = run({u"libraries"_qs});
                QVERIFY2(r.said().contains(library), qPrintable(r.said()));
            }
            r = run({u"search"_qs, library, u"成立"_qs});
            QVERIFY2(r.code == 0, qPrintable(r.said()));
            QCOMPARE(QString::fromUtf8(r.out).split(u'\t').mid(0, 3),
                     (QStringList{u"中文文档"_qs, QString(), u"中文文档_1.docx"_qs}));
            const QString out = root + u"导出"_qs + library;
            r = run({u"export"_qs, library, out});
            QVERIFY2(r.code == 0, qPrintable(r.said()));
            QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{u"中文文档.docx"_qs});
            QCOMPARE(clitest::readFile(out + u"/中文文档.docx"_qs), bytes);
        }
    }

    // While another copy holds the library, index is refused and search reads the index as
    // it is.
    void lockedLibrary() {
        QLockFile lock(lib_ + u".lock"_qs);
        QVERIFY(lock.tryLock(0));
        // The lock names this process, which is alive: another copy as far as cli can tell.
        Run r = cli({u"index"_qs, lib_});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(u"资料"), qPrintable(r.err));
        r = cli({u"search"_qs, lib_, u"晴朗"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(u"年度成本"));
#ifdef Q_OS_WIN
        QSKIP("Windows takes the language from the user's settings, not from the environment");
#endif
        // The program's own message, naming the library and who holds it.
        r = cliIn(u"zh_CN.UTF-8"_qs, {u"index"_qs, lib_});
        QVERIFY2(r.err.contains(u"信息库“资料”正在被使用"), qPrintable(r.err));
        // The search says, in one language, who holds the library and that the results follow
        // it as last saved.
        r = cliIn(u"zh_CN.UTF-8"_qs, {u"search"_qs, lib_, u"晴朗"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(u"信息库“资料”正在被使用"), qPrintable(r.err));
        QVERIFY2(r.err.contains(u"上次保存"), qPrintable(r.err));
        QVERIFY2(!r.err.contains(u"last saved") && !r.err.contains(u"searching"),
                 qPrintable(r.err));
        // Nothing found: status 1, whatever the language.
        QCOMPARE(cliIn(u"zh_CN.UTF-8"_qs, {u"search"_qs, lib_, u"elephant"_qs}).code, 1);
#ifndef JUANXIA_TRANSLATIONS
        QSKIP("this build makes no translations (the storage layer's build)");
#endif
        r = cliIn(u"en_US.UTF-8"_qs, {u"search"_qs, lib_, u"晴朗"_qs});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(u"The library \"资料\" is in use"), qPrintable(r.err));
        QVERIFY2(r.err.contains(u"cannot be changed!"), qPrintable(r.err));
        QVERIFY2(r.err.contains(u"as last saved"), qPrintable(r.err));
        QVERIFY2(!hasChinese(r.err.remove(u"资料"_qs)), qPrintable(r.err));
        // Nothing found there either: status 1.
        QCOMPARE(cliIn(u"en_US.UTF-8"_qs, {u"search"_qs, lib_, u"elephant"_qs}).code, 1);
    }
};

QTEST_GUILESS_MAIN(tst_cliSearch)
#include "tst_cliSearch.moc"
