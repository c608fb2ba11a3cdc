// Saves under faults. A child process saves over its own file in a loop and is killed at
// random moments: afterwards the file must load and hold either the old or the new content.
// A file system that fills up at any byte of a save must leave the previous file whole.
//
//   tst_SaveFaults [--runs N] [test functions...]   N kills of the library saver (default
//                                                   200; the ledger and the settings file
//                                                   get N / 2 each)
#include "BenchData.h"
#include "DataStruc.h"
#include "IniFile.h"
#include "KillRounds.h"
#include "ObjectStream.h"
#include "Settings.h"
#include "StoredFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>

#include "FileSizeLimit.h"

namespace {

int g_runs = 200;

enum class Kind { Library, Ledger, Settings };

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Library:
        return "library";
    case Kind::Ledger:
        return "ledger";
    case Kind::Settings:
        return "settings";
    }
    return "";
}

QByteArray streamOf(const tcxlist& list) {
    ObjectWriter w;
    w.WriteHeader(list, 10000);
    w.WriteBody(list);
    return w.buffer();
}

// Two versions of each stored list, the same in the parent and in the child.
std::unique_ptr<tcxlist> version(Kind kind, int which) {
    if (kind == Kind::Library)
        return makeBenchLibrary(20000, 1 + unsigned(which));
    auto ledger = std::make_unique<TGcList>();
    for (int i = 0; i < 1000; ++i) {
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = "library-" + QByteArray::number(i * (which + 1));
        entry->CreDate = 45000 + i;
        ledger->AddOb(std::move(entry));
    }
    return ledger;
}

QStringList keptKeys() {
    QStringList keys;
    for (int i = 0; i < 300; ++i)
        keys << QStringLiteral("key%1").arg(i);
    return keys;
}

// The settings file: one setting that changes and many keys that must stay.
bool writeSettings(const QString& path, int which) {
    if (!QFile::exists(path)) {
        QList<IniValue> kept;
        for (const QString& key : keptKeys())
            kept.append({key, QStringLiteral("value ") + key});
        if (!IniWriteValues(path, QStringLiteral("Keep"), kept))
            return false;
    }
    Settings settings;
    settings.AutoSaveTime = which == 0 ? 5 : 10;
    return WriteSettings(path, settings, {SettingKey::AutoSaveTime});
}

// 0 or 1 for the version the settings file holds, -1 when it is neither.
int settingsVersion(const QString& path) {
    const QStringList keys = keptKeys();
    const QList<std::optional<QString>> values = IniReadStrings(path, QStringLiteral("Keep"), keys);
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (values[i] != QStringLiteral("value ") + keys[i])
            return -1;
    const int minutes = ReadSettings(path).AutoSaveTime;
    return minutes == 5 ? 0 : minutes == 10 ? 1 : -1;
}

bool save(Kind kind, const tcxlist* list, int which, const QString& path) {
    if (kind == Kind::Settings)
        return writeSettings(path, which);
    return SaveToFile(*list, path, 10000, false);
}

[[noreturn]] void childMain(Kind kind, const QString& path) {
    RegisterDataClasses();
    std::unique_ptr<tcxlist> lists[2];
    if (kind != Kind::Settings) {
        lists[0] = version(kind, 0);
        lists[1] = version(kind, 1);
    }
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("ready\n");
    out.flush();
    // A save that fails ends the child, which the parent then sees ended on its own.
    for (int i = 1;; i ^= 1) {
        if (!save(kind, lists[i].get(), i, path)) {
            out.write("a save failed\n");
            out.flush();
            std::exit(3);
        }
    }
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_SaveFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterDataClasses(); }

    // The kill harnesses keep to their budget on a busy machine: past it, no round starts
    // once the least have run; within it, all that were asked for run.
    void killRoundsKeepToTheirBudget_data() {
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("least");
        QTest::addColumn<qint64>("budgetMs");
        QTest::addColumn<int>("run");
        QTest::newRow("budget passed") << 200 << 20 << qint64(0) << 20;
        QTest::newRow("within the budget") << 200 << 20 << qint64(60000) << 200;
        QTest::newRow("fewer asked than the least") << 3 << 20 << qint64(0) << 3;
    }
    void killRoundsKeepToTheirBudget() {
        QFETCH(int, most);
        QFETCH(int, least);
        QFETCH(qint64, budgetMs);
        QFETCH(int, run);
        KillRounds rounds(most, least, budgetMs);
        int seen = 0;
        while (rounds.next())
            QCOMPARE(rounds.round(), seen++);
        QCOMPARE(seen, run);
        QCOMPARE(rounds.done(), run);
        QVERIFY(!rounds.next());
    }

    void killedWhileSaving_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("runs");
        QTest::newRow("library") << int(Kind::Library) << g_runs;
        QTest::newRow("ledger") << int(Kind::Ledger) << std::max(1, g_runs / 2);
        QTest::newRow("settings") << int(Kind::Settings) << std::max(1, g_runs / 2);
    }
    void killedWhileSaving() {
        QFETCH(int, kind);
        QFETCH(int, runs);
        KillRounds rounds(runs, 20);
        const auto k = Kind(kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(k == Kind::Library  ? QStringLiteral("库.xxk")
                                          : k == Kind::Ledger ? QStringLiteral("XxkList.orr")
                                                              : QStringLiteral("Vell.ini"));
        std::unique_ptr<tcxlist> lists[2];
        QByteArray streams[2];
        if (k != Kind::Settings) {
            for (int i = 0; i < 2; ++i) {
                lists[i] = version(k, i);
                streams[i] = streamOf(*lists[i]);
            }
        }
        // The kills fall anywhere within about three saves.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(save(k, lists[0].get(), 0, path));
        const qint64 window = std::max<qint64>(3 * timer.nsecsElapsed() / 1000, 2000);

        int seen[2] = {0, 0};
        int lost = 0;
        while (rounds.next()) {
            QProcess child;
            // Starting the child is not what is tested: a start refused by a busy system
            // (under Wine one in several hundred failed so) is tried again.
            for (int attempt = 1;; ++attempt) {
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--child"), QLatin1String(kindName(k)), path});
                if (child.waitForStarted() || attempt == 3)
                    break;
                qWarning("the child did not start (%s): trying again",
                         qPrintable(child.errorString()));
                QThread::msleep(500);
            }
            QVERIFY2(child.state() == QProcess::Running, qPrintable(child.errorString()));
            QVERIFY2(child.waitForReadyRead(60000), qPrintable(child.errorString()));
            QThread::usleep(QRandomGenerator::global()->bounded(quint64(window)));
            child.kill();
            QVERIFY(child.waitForFinished());
            QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                     child.readAllStandardOutput().constData());

            int which = -1;
            if (k == Kind::Settings) {
                which = settingsVersion(path);
            } else {
                auto loaded = std::make_unique<tcxlist>();
                if (LoadFromFile(*loaded, path, false)) {
                    const QByteArray stream = streamOf(*loaded);
                    which = stream == streams[0] ? 0 : stream == streams[1] ? 1 : -1;
                }
            }
            if (which < 0)
                ++lost;
            else
                ++seen[which];
        }
        qInfo("kill harness %s: %d kills of %d, %d lost (old/new content %d/%d)", kindName(k),
              rounds.done(), runs, lost, seen[0], seen[1]);
        QCOMPARE(lost, 0);

        // Whatever a killed save left beside the file goes with the next save.
        QVERIFY(save(k, lists[0].get(), 0, path));
        QCOMPARE(entriesOf(dir.path()).join(u" "_qs), QFileInfo(path).fileName());
    }

    // The disk fills up at a chosen byte of the new file: the save fails and the previous
    // file is untouched. Also when the file cannot be created, or cannot take the new one's
    // place.
    void fullDiskKeepsThePreviousFile() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("库.xxk"));
        const std::unique_ptr<tcxlist> before = version(Kind::Library, 0);
        const std::unique_ptr<tcxlist> after = version(Kind::Library, 1);
        QVERIFY(SaveToFile(*before, path, 10000, false));
        const QByteArray old = readFile(path);
        const qint64 size = compressStream(streamOf(*after)).size();
        for (qint64 at : {qint64(0), qint64(1), qint64(3), qint64(4), size / 2, size - 1}) {
            bool saved = true;
            {
                FileSizeLimit full{rlim_t(at)};
                saved = SaveToFile(*after, path, 10000, false);
            }
            QVERIFY2(!saved, qPrintable(QString::number(at)));
            QCOMPARE(readFile(path), old);
        }
        {
            FileSizeLimit roomy{rlim_t(size)};
            QVERIFY(SaveToFile(*after, path, 10000, false));
        }
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("库.xxk")});
    }

    // Files smaller than the write buffer: nothing reaches the disk before the flush at the
    // end, so the full disk only shows there. The save must fail and leave the previous
    // file whole and nothing beside it, whichever byte the disk fills at.
    void fullDiskSmallFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::newRow("library of a few hundred bytes") << u"library"_qs << 8;
        QTest::newRow("library of a few KiB") << u"library"_qs << 300;
        QTest::newRow("ledger") << u"ledger"_qs << 12;
        QTest::newRow("Vell.ini") << u"settings"_qs << 20;
    }
    void fullDiskSmallFiles() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        QFETCH(QString, kind);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(kind == u"settings"_qs ? u"Vell.ini"_qs
                                          : kind == u"ledger"_qs ? u"XxkList.orr"_qs
                                                                 : u"库.xxk"_qs);
        std::unique_ptr<tcxlist> lists[2];
        for (int i = 0; i < 2 && kind != u"settings"_qs; ++i) {
            if (kind == u"library"_qs) {
                lists[i] = makeBenchLibrary(size, 7 + unsigned(i));
            } else {
                auto ledger = std::make_unique<TGcList>();
                for (int n = 0; n < size; ++n) {
                    auto entry = std::make_unique<TGcOb>();
                    entry->Mc = "library-" + QByteArray::number(n + i * 100);
                    ledger->AddOb(std::move(entry));
                }
                lists[i] = std::move(ledger);
            }
        }
        const auto write = [&](int which) {
            if (kind != u"settings"_qs)
                return SaveToFile(*lists[which], path, 10000, false);
            QList<IniValue> values;
            for (int n = 0; n < size; ++n)
                values.append({QStringLiteral("Key%1").arg(n), QString::number(n * (which + 1))});
            return IniWriteValues(path, QStringLiteral("Config"), values);
        };
        QVERIFY(write(0));
        const QByteArray old = readFile(path);
        QVERIFY(write(1));
        const qint64 newSize = QFileInfo(path).size();
        QVERIFY2(newSize > 100 && newSize < 16 * 1024, qPrintable(QString::number(newSize)));
        QVERIFY(QFile::remove(path));
        QVERIFY(write(0));
        for (qint64 at : {qint64(0), qint64(1), newSize / 2, newSize - 1}) {
            bool saved = true;
            {
                FileSizeLimit full{rlim_t(at)};
                saved = write(1);
            }
            QVERIFY2(!saved, qPrintable(QString::number(at)));
            QCOMPARE(readFile(path), old);
            QCOMPARE(entriesOf(dir.path()), QStringList{QFileInfo(path).fileName()});
        }
    }
};

int main(int argc, char* argv[]) {
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        const QByteArray kind = argv[2];
        // The path from Qt's arguments: Windows hands argv over in the ANSI code page, which
        // may not hold the file's Chinese name.
        childMain(kind == "library"  ? Kind::Library
                  : kind == "ledger" ? Kind::Ledger
                                     : Kind::Settings,
                  QCoreApplication::arguments().at(3));
    }
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            g_runs = std::max(1, atoi(argv[++i]));
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = int(args.size());
    QCoreApplication app(n, args.data());
    tst_SaveFaults test;
    return QTest::qExec(&test, n, args.data());
}

#include "tst_SaveFaults.moc"
