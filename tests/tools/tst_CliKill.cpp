// juanxia-cli import killed at random moments: 100 SIGKILLs during imports of 1,000 files.
// After every kill the library loads and every document it names has its file; the next run
// takes over the lock the killed one left, and a last run that is left alone imports
// everything. juanxia-cli backup killed the same way (20 SIGKILLs into the data folder, 20 into
// a folder named with --to): every complete generation stays complete, and there are never
// fewer than there were; the next backup completes and shares every unchanged document.
#include "BackupRestore.h"
#include "CliRun.h"
#include "DocFolder.h"
#include "KillRounds.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace clitest;

class tst_CliKill : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() { RegisterDataClasses(); }

    void killedImportsLoseNothing() {
        KillRounds rounds(JUANXIA_CLI_KILLS, 10);
        const QString lib = dir.filePath(u"信息库文件/行政.xxk"_qs);
        const QString src = dir.filePath(u"来件"_qs);
        const QString docs = dir.filePath(u"信息库文件/行政/"_qs);
        const DocFolder folder(docs);
        TCodeList empty;
        QVERIFY(QDir().mkpath(QFileInfo(lib).absolutePath()));
        QVERIFY(SaveToFile(empty, lib, 10000, false));
        // 1,000 small files of both kinds in ten folders.
        for (int i = 0; i < 1000; ++i)
            QVERIFY(writeFile(
                src + u"/%1/文件%2.%3"_qs.arg(i % 10).arg(i).arg(i % 3 ? u"doc"_qs : u"xls"_qs),
                QByteArray::number(i)));
        const QStringList import{u"import"_qs, lib, src, u"--allow-duplicates"_qs};

        // How long one whole import takes here: the kills fall within it.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(cli(import).code, 0);
        const qint64 whole = std::max<qint64>(timer.elapsed(), 20);
        QCOMPARE(outlineOf(lib).count(u'#'), 1000);

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int completed = 0; // runs that were over before their kill came
        int documents = 1000;
        while (rounds.next()) {
            const int round = rounds.round();
            QProcess p;
            p.start(QStringLiteral(JUANXIA_CLI), import);
            QVERIFY(p.waitForStarted());
            QThread::msleep(random.bounded(quint32(whole + whole / 10)));
            p.kill();
            QVERIFY(p.waitForFinished());
            const QString where = u"round %1, seed %2"_qs.arg(round).arg(seed);
            TCodeList records;
            QVERIFY2(LoadFromFile(records, lib, false), qPrintable(where));
            QStringList missing;
            QVERIFY2(everyFileThere(lib, &missing),
                     qPrintable(where + u": "_qs + missing.mid(0, 5).join(u' ')));
            // An import reaches the library whole or not at all.
            const int now = int(ListDocuments(&records).size());
            QVERIFY2(now == documents || now == documents + 1000, qPrintable(where));
            // Copies no record names are there only with the mark of a session that did not
            // end cleanly, so that the window's next open finds them. They go, with the mark,
            // as when the user has the window delete them.
            const QStringList there = QDir(docs).entryList(QDir::Files | QDir::Hidden);
            QVERIFY2(there.size() == now || folder.sessionLeftOpen(), qPrintable(where));
            QSet<QString> named;
            for (const DocumentEntry& doc : ListDocuments(&records))
                named.insert(DocumentFileName(doc.name, doc.record->ID, doc.record->NodeStyle));
            for (const QString& file : there)
                if (!named.contains(file))
                    QVERIFY(QFile::remove(docs + file));
            folder.markSessionEnded();
            completed += now != documents;
            documents = now;
        }
        qInfo("%d kills of %d, %d runs ended before their kill (seed %u)", rounds.done(),
              rounds.most(), completed, seed);
        const Run last = cli(import);
        QVERIFY2(last.code == 0, qPrintable(last.said().left(2000)));
        QVERIFY(everyFileThere(lib));
        QCOMPARE(outlineOf(lib).count(u'#'), 1000 * (completed + 2));
    }

    // A sequence of changes (copies of a folder of 200 documents and of one document, their
    // deletes in one run, renames back and forth) killed at random moments. After every kill
    // the library loads and every document it names finds its file where the next open looks
    // (under its name, in the holding folder, or as the one file with its identifier left by a
    // rename); the next run puts the folder right, and at the end every file is in its place.
    void killedEditsLoseNothing() {
        KillRounds rounds(JUANXIA_CLI_KILLS, 10);
        const QString lib = dir.filePath(u"信息库文件/编辑.xxk"_qs);
        const QString docs = dir.filePath(u"信息库文件/编辑/"_qs);
        const DocFolder folder(docs);
        TCodeList records;
        auto a = record(u"甲"_qs, TDocType::DtFolder);
        for (int i = 1; i <= 200; ++i) {
            a->ChildList->AddOb(record(u"文%1"_qs.arg(i), TDocType::DtDoc, i));
            QVERIFY(
                writeFile(docs + u"文%1_%1.doc"_qs.arg(i), QByteArray(2000, char('a' + i % 26))));
        }
        records.AddOb(std::move(a));
        records.AddOb(record(u"乙"_qs, TDocType::DtFolder));
        records.AddOb(record(u"说明"_qs, TDocType::DtDoc, 201));
        QVERIFY(writeFile(docs + u"说明_201.doc"_qs, "notes"));
        records.GetMaxId();
        records.GetAttOb()->ID = 202;
        QVERIFY(SaveToFile(records, lib, 0, false));

        // The next change, from the library as saved: a copy of 甲 into 乙, a copy of 说明
        // into 乙, both deleted in one run; every other round a rename of 甲/文1 or back.
        const auto next = [&lib](int round) {
            TCodeList now;
            LoadFromFile(now, lib, false);
            const auto names = [&now](int top) {
                QStringList in;
                const tcxlist* list = TCodeList::GetObject(&now, top)->ChildList.get();
                for (int i = 0; list && i < list->Count(); ++i)
                    in << fromGbk(list->at(i)->Mc);
                return in;
            };
            if (round % 2)
                return names(0).constFirst() == u"文1改"
                           ? QStringList{u"rename"_qs, lib, u"甲/文1改"_qs, u"文1"_qs}
                           : QStringList{u"rename"_qs, lib, u"甲/文1"_qs, u"文1改"_qs};
            const QStringList inB = names(1);
            if (!inB.contains(u"甲"_qs))
                return QStringList{u"cp"_qs, lib, u"甲"_qs, u"乙"_qs};
            if (!inB.contains(u"说明"_qs))
                return QStringList{u"cp"_qs, lib, u"说明"_qs, u"乙"_qs};
            return QStringList{u"rm"_qs,      lib,      u"乙/甲"_qs,
                               u"乙/说明"_qs, u"-r"_qs, u"--no-trash"_qs};
        };
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(cli(next(0)).code, 0); // the longest: a copy of 200 files
        const qint64 whole = std::max<qint64>(timer.elapsed(), 20);
        QCOMPARE(cli(next(0)).code, 0);
        QCOMPARE(cli(next(0)).code, 0);
        QCOMPARE(outlineOf(lib).count(u'#'), 201);

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int completed = 0; // runs that were over before their kill came
        while (rounds.next()) {
            const int round = rounds.round();
            const QStringList args = next(round);
            const QString before = outlineOf(lib);
            QProcess p;
            p.start(QStringLiteral(JUANXIA_CLI), args);
            QVERIFY(p.waitForStarted());
            QThread::msleep(random.bounded(quint32(whole + whole / 10)));
            p.kill();
            QVERIFY(p.waitForFinished());
            const QString where = u"round %1 (%2), seed %3"_qs.arg(round).arg(args[0]).arg(seed);
            TCodeList saved;
            QVERIFY2(LoadFromFile(saved, lib, false), qPrintable(where));
            for (const DocumentEntry& doc : ListDocuments(&saved))
                QVERIFY2(
                    !folder.locate({doc.name, doc.record->ID, doc.record->NodeStyle}).isEmpty(),
                    qPrintable(where + u": "_qs + doc.name));
            completed += outlineOf(lib) != before;
        }
        qInfo("%d kills of edits of %d, %d runs ended before their kill (seed %u)", rounds.done(),
              rounds.most(), completed, seed);
        // A run left alone puts the folder right: every file where its record names it.
        const QStringList args{u"mkdir"_qs, lib, u"丙"_qs};
        const Run last = cli(args);
        QVERIFY2(last.code == 0, qPrintable(last.said()));
        QStringList missing;
        QVERIFY2(everyFileThere(lib, &missing), qPrintable(missing.mid(0, 5).join(u' ')));
    }

    void killedBackupsLoseNoGeneration_data() {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("data folder") << false;
        QTest::newRow("--to DIR") << true; // a disk of its own, as a scheduled backup names it
    }

    void killedBackupsLoseNoGeneration() {
        QFETCH(bool, elsewhere);
        KillRounds rounds(JUANXIA_CLI_KILLS / 5, 4);
        QTemporaryDir data, disk;
        const QString root = data.path() + u'/';
        const QString lib = root + u"信息库文件/总务.xxk"_qs;
        const QString docs = root + u"信息库文件/总务/"_qs;
        TCodeList records;
        for (int i = 1; i <= 500; ++i) {
            records.AddOb(record(u"文%1"_qs.arg(i), TDocType::DtDoc, i));
            QVERIFY(writeFile(docs + u"文%1_%1.doc"_qs.arg(i), QByteArray(4000, 'a')));
        }
        QVERIFY(SaveToFile(records, lib, 0, false));
        QStringList backUp{u"backup"_qs, u"总务"_qs, u"--keep"_qs, u"2"_qs, u"--app-path"_qs, root};
        const QString destination =
            elsewhere ? disk.path() + u"/备份/"_qs : root + u"信息库定时备份/"_qs;
        if (elsewhere) {
            QVERIFY(QDir().mkpath(destination));
            backUp << u"--to"_qs << destination;
        }
        const backup::Place place{u"总务"_qs, destination, docs, root};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(cli(backUp).code, 0);
        const qint64 whole = std::max<qint64>(timer.elapsed(), 20);
        QCOMPARE(cli(backUp).code, 0);

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        while (rounds.next()) {
            const int round = rounds.round();
            // A tenth of the documents changed: the next backup copies them.
            for (int i = 1 + round % 10; i <= 500; i += 10)
                writeFile(docs + u"文%1_%1.doc"_qs.arg(i),
                          QByteArray(4000, char('b' + round % 20)));
            QProcess p;
            p.start(QStringLiteral(JUANXIA_CLI), backUp);
            QVERIFY(p.waitForStarted());
            QThread::msleep(random.bounded(quint32(whole + whole / 10)));
            p.kill();
            QVERIFY(p.waitForFinished());
            const QString where = u"round %1, seed %2"_qs.arg(round).arg(seed);
            // Under its final name only what is whole: its list, its records and exactly the
            // files the list names; what the kill cut short is still a working folder.
            int complete = 0;
            for (const backup::Listed& l : backup::listGenerations(place)) {
                QVERIFY2(l.state != backup::Listed::State::Damaged,
                         qPrintable(where + u": "_qs + l.id));
                if (l.state != backup::Listed::State::Complete)
                    continue;
                ++complete;
                const backup::Generation& g = l.generation;
                QVERIFY2(backup::wholeRecords(g), qPrintable(where));
                QVERIFY2(backup::damagedDocuments(g).isEmpty(), qPrintable(where));
                QCOMPARE(g.documents(), 500);
                QVERIFY2(QDir(g.documentFolder)
                                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                            QDir::System)
                                 .size() == 500,
                         qPrintable(where + u": "_qs + l.id));
            }
            QVERIFY2(complete >= 2, qPrintable(where));
        }
        qInfo("%d kills of backups of %d (seed %u)", rounds.done(), rounds.most(), seed);
        const Run after = cli(backUp);
        QVERIFY2(after.code == 0, qPrintable(after.said()));
        // Nothing changed since: the next backup copies nothing and shares every document.
        backUp.prepend(u"--json"_qs);
        const Run unchanged = cli(backUp);
        QCOMPARE(unchanged.code, 0);
        const QJsonObject made = QJsonDocument::fromJson(unchanged.out).object();
        QCOMPARE(made.value(u"copied"_qs).toInt(-1), 0);
        QCOMPARE(made.value(u"shared"_qs).toInt(-1), 500);
        const QList<backup::Listed> listed = backup::listGenerations(place);
        QCOMPARE(listed.size(), 2);
        for (const backup::Listed& l : listed)
            QCOMPARE(l.state, backup::Listed::State::Complete);
    }
};

QTEST_GUILESS_MAIN(tst_CliKill)
#include "tst_CliKill.moc"
