// The ledger window's restore of a backup as a new library.
#include "DataStruc.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "LibraryBackup.h"
#include "MainU.h"
#include "ManualClock.h"
#include "RestoreU.h"
#include "ShellFixture.h"
#include "StoredFile.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTest>

namespace {

const QString kLib = QStringLiteral("甲");

// A backup generation holding one top-level folder and the given document files.
void makeGeneration(const QString& record, const QString& docs, const QString& folder,
                    const QStringList& files, const QDateTime& time) {
    TCodeList list;
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(folder);
    list.AddOb(std::move(ob));
    QVERIFY(QDir().mkpath(docs));
    QVERIFY(SaveToFile(list, record, 10000, false));
    backup::stampTime(record, time);
    for (const QString& file : files)
        WriteBytes(docs + file, file.toUtf8());
}

QStringList files(const QString& folder) {
    QStringList out = QDir(folder).entryList(QDir::Files);
    out.sort();
    return out;
}

} // namespace

class TestGcTzRestore : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;

private slots:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() {
        frame.reset();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The older of two generations is chosen; it becomes a new library at the top of the
    // ledger, a second restore on the same day gets a name of its own, and the original and
    // the backups stay as they were.
    void restoreChosenGeneration() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib, {u"原"_qs});
        WriteLedger({{kLib}});
        const QByteArray original = ReadBytes(libraryFile(kLib));
        makeGeneration(backup::recordFile(kLib), backup::documentFolder(kLib), u"新"_qs,
                       {u"a_1.doc"_qs, u"b_2.doc"_qs}, QDateTime(QDate(2024, 5, 6), QTime(7, 30)));
        const QString old = backup::folder() + kLib + u"bak.20240505-170000"_qs;
        makeGeneration(old + u".xxk"_qs, old + u'/', u"旧"_qs, {u"a_1.doc"_qs},
                       QDateTime(QDate(2024, 5, 5), QTime(17, 0)));
        frame = std::make_unique<TMainFrm>();
        TGcTzFrm led(frame.get());
        led.SelectRow(1);

        QStringList shownRows;
        auto chooseOlder = [&](QDialog& d) {
            auto& frm = dynamic_cast<TRestoreFrm&>(d);
            shownRows.clear();
            for (int r = 0; r < frm.sgBackups->rowCount(); ++r)
                shownRows << frm.sgBackups->item(r, 0)->text() + u' ' +
                                 frm.sgBackups->item(r, 1)->text();
            frm.sgBackups->setCurrentCell(1, 0);
            Click(frm, u"bbtnOk"_qs);
            return d.result();
        };
        fx->prompts.answerDialog(chooseOlder);
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(shownRows,
                 (QStringList{u"2024-05-06 07:30:00 2"_qs, u"2024-05-05 17:00:00 1"_qs}));
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(fx->prompts.messages().last(),
                 QStringLiteral("已将备份恢复为新的信息库“%1”。").arg(restored));
        QCOMPARE(LedgerNames(), (QStringList{restored, kLib}));
        QCOMPARE(led.SelectedName(), restored);
        QCOMPARE(LibraryFolders(restored), QStringList{u"旧"_qs});
        QCOMPARE(files(libraryDocFolder(restored)), QStringList{u"a_1.doc"_qs});
        QCOMPARE(ReadBytes(libraryFile(kLib)), original);

        // Again from the original's row: a new name, the original still untouched.
        led.SelectRow(2);
        fx->prompts.answerDialog(chooseOlder);
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(LedgerNames().first(), restored + u"_2"_qs);
        QCOMPARE(backup::generations(kLib).size(), 2);
        QCOMPARE(ReadBytes(libraryFile(kLib)), original);
    }

    // No backup: said so. A damaged backup: refused, nothing listed.
    void noOrDamagedBackup() {
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        frame = std::make_unique<TMainFrm>();
        TGcTzFrm led(frame.get());
        led.SelectRow(1);
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(fx->prompts.messages().last(), QStringLiteral("信息库“甲”还没有备份！"));

        QVERIFY(QDir().mkpath(backup::folder()));
        WriteBytes(backup::recordFile(kLib), QByteArray("\x10\0\0\0garbage", 11));
        fx->prompts.answerDialog([](QDialog& d) {
            Click(d, u"bbtnOk"_qs);
            return d.result();
        });
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(fx->prompts.messages().last(), QStringLiteral("备份文件已经被损坏，不能恢复！"));
        QCOMPARE(LedgerNames(), QStringList{kLib});
    }
};

QTEST_MAIN(TestGcTzRestore)
#include "tst_GcTzRestore.moc"
