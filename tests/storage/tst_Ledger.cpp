// The ledger in memory: preparing it after a read, and taking in what another copy of the
// program wrote to the ledger file meanwhile.
#include "Gbk.h"
#include "Ledger.h"

#include <QSet>
#include <QTest>

namespace {

// A ledger from "name name ..." (each entry's CreDate is its position in the text) and a
// logon password.
std::unique_ptr<TGcList> ledger(const QString& names, const QByteArray& password = {}) {
    // Each name becomes an entry with its GBK name and CreDate 1, 2, 3 in text order.
    auto list = std::make_unique<TGcList>();
    const QStringList parts = names.split(u' ', Qt::SkipEmptyParts);
    for (const QString& name : parts) {
        auto ob = std::make_unique<TGcOb>();
        ob->Mc = toGbk(name);
        ob->CreDate = list->Count() + 1;
        list->AddOb(std::move(ob));
    }
    // The attribute object is attached even when the password is empty.
    auto att = std::make_unique<TGcAttOb>();
    att->PassWord = password;
    list->AttOb = std::move(att);
    return list;
}

// Gives the names in list order joined by spaces, the same form as the data rows, so results
// compare as text.
QString names(const TGcList& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << fromGbk(list.GetObject(i)->Mc);
    return out.join(u' ');
}

} // namespace

class TestLedger : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterDataClasses(); }

    void merge_data() {
        QTest::addColumn<QString>("base");  // the file as this copy read it
        QTest::addColumn<QString>("ours");  // this copy's ledger in memory
        QTest::addColumn<QString>("disk");  // the file as another copy wrote it since
        QTest::addColumn<QString>("files"); // libraries whose file exists
        QTest::addColumn<QString>("merged");
        // The file did not change since it was read, so this copy's order and its added 丙 stay as
        // they are.
        QTest::newRow("nothing changed elsewhere") << "甲 乙"
                                                   << "乙 甲 丙"
                                                   << "甲 乙"
                                                   << "甲 乙 丙"
                                                   << "乙 甲 丙";
        // 丁 and 戊, new on disk, go on top in the disk's order, ahead of this copy's own new 丙.
        QTest::newRow("added elsewhere, on top in their order") << "甲"
                                                                << "丙 甲"
                                                                << "丁 戊 甲"
                                                                << "甲 丙 丁 戊"
                                                                << "丁 戊 丙 甲";
        // 乙 was read, is gone from the disk's list and its file is missing, so it is dropped here
        // too.
        QTest::newRow("deleted elsewhere") << "甲 乙"
                                           << "甲 乙"
                                           << "甲"
                                           << "甲"
                                           << "甲";
        // The same as the row before, but 乙's file still exists, so it is kept: dropping needs
        // both conditions.
        QTest::newRow("off their list, file still there") << "甲 乙"
                                                          << "甲 乙"
                                                          << "甲"
                                                          << "甲 乙"
                                                          << "甲 乙";
        // 乙 is off the disk's list with no file, so it goes; 新乙 comes in on top, which here is
        // where 乙 stood.
        QTest::newRow("renamed elsewhere") << "甲 乙"
                                           << "乙 甲"
                                           << "甲 新乙"
                                           << "甲 新乙"
                                           << "新乙 甲";
        // 乙 is on the disk's list and its file exists, but this copy deleted it, so it is not
        // brought back.
        QTest::newRow("deleted here stays deleted") << "甲 乙"
                                                    << "甲"
                                                    << "甲 乙"
                                                    << "甲 乙"
                                                    << "甲";
        // 乙 is new on both sides and appears once, at this copy's position.
        QTest::newRow("added on both sides, listed once") << "甲"
                                                          << "乙 甲"
                                                          << "乙 甲"
                                                          << "甲 乙"
                                                          << "乙 甲";
        // With an empty base every disk entry that this copy lacks counts as added elsewhere.
        QTest::newRow("no file before") << ""
                                        << "甲"
                                        << "乙"
                                        << "甲 乙"
                                        << "乙 甲";
    }
    void merge() {
        QFETCH(QString, base);
        QFETCH(QString, ours);
        QFETCH(QString, disk);
        QFETCH(QString, files);
        QFETCH(QString, merged);
        auto mine = ledger(ours);
        const QStringList fileList = files.split(u' ', Qt::SkipEmptyParts);
        const QSet<QString> existing(fileList.begin(), fileList.end());
        // The callback gets each name in GBK; it is decoded and looked up among the names in the
        // files column.
        MergeLedgerChanges(*mine, *ledger(base), *ledger(disk), [&](const QByteArray& name) {
            return existing.contains(fromGbk(name));
        });
        QCOMPARE(names(*mine), merged);
    }

    // An entry taken in keeps its creation date; the password set elsewhere is taken only
    // when this copy did not set one of its own.
    void mergeKeepsDatesAndPasswords() {
        auto mine = ledger(QStringLiteral("甲"), "旧");
        auto disk = ledger(QStringLiteral("甲 乙"), "新");
        // Index 1 is 乙, the entry that only the disk has.
        disk->GetObject(1)->CreDate = 45000.25;
        const auto always = [](const QByteArray&) { return true; };
        MergeLedgerChanges(*mine, *ledger(QStringLiteral("甲"), "旧"), *disk, always);
        // 乙 goes on top, so index 0 now holds it with the disk's date rather than a new one.
        QCOMPARE(mine->GetObject(0)->CreDate, 45000.25);
        // This copy's password still equals the one it read, so the one set elsewhere is taken.
        QCOMPARE(mine->GetAttOb()->PassWord, QByteArray("新"));

        // Now this copy's password differs from the one read, so the merge keeps it.
        mine->GetAttOb()->PassWord = "我的";
        MergeLedgerChanges(*mine, *ledger(QStringLiteral("甲"), "旧"), *disk, always);
        QCOMPARE(mine->GetAttOb()->PassWord, QByteArray("我的"));
    }
};

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_Ledger.moc"
