// Backups whose copies changed on the disk after they were made: a damage a verification found
// is mended by the next backup and stays named on the generations that hold it; a restore
// matches digests and takes a damaged document from an older whole copy; the second
// destination shares only what has the same bytes.
#include "BackupCopy.h"
#include "BackupDamage.h"
#include "BackupRestore.h"
#include "BackupRun.h"
#include "BackupVerify.h"
#include "DataStruc.h"
#include "DocFiles.h"
#include "Gbk.h"
#include "StoredFile.h"

#include "RotFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

const QString kLib = QStringLiteral("合同");

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool sameFile(const QString& a, const QString& b) {
    std::error_code e;
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(),
                                       QFile::encodeName(b).toStdString(), e);
}

// A data folder with library kLib: documents 1..count named "文<i>", each file holding its
// name, saved; backups made at 09:00:<n>.
struct DataFolder {
    QTemporaryDir dir;
    QString root = dir.path() + u'/';
    QString libraries = root + QStringLiteral("信息库文件/");
    QString libraryFile = libraries + kLib + QStringLiteral(".xxk");
    QString documents = libraries + kLib + u'/';
    TCodeList records;
    int made = 0;

    explicit DataFolder(int count) {
        for (int i = 1; i <= count; ++i) {
            auto ob = std::make_unique<TCodeOb>();
            ob->Mc = toGbk(QStringLiteral("文%1").arg(i));
            ob->ID = i;
            ob->NodeStyle = TDocType::DtDoc;
            records.AddOb(std::move(ob));
            writeFile(documents + fileOf(i), fileOf(i).toUtf8());
        }
        SaveToFile(records, libraryFile, 0, false);
    }
    backup::Place place(const QString& folder = {}) const {
        return {kLib, folder.isEmpty() ? root + QStringLiteral("信息库定时备份/") : folder,
                documents, root};
    }
    static QString fileOf(int i) {
        return DocumentFileName(QStringLiteral("文%1").arg(i), i, TDocType::DtDoc);
    }
    backup::Made backUp(int keep) {
        return backup::backUpSavedLibrary(
            place(), libraryFile, QDateTime(QDate(2026, 3, 1), QTime(9, 0, made++)), keep, 0);
    }
    backup::Generation newest(const QString& folder = {}) const {
        return backup::generations(place(folder)).value(0);
    }
};

// Verifies every complete generation of place and records what it found.
void verifyAll(const backup::Place& place) {
    for (const backup::Generation& g : backup::generations(place))
        QVERIFY(backup::recordVerification(place, g, backup::verifyGeneration(g)));
}

} // namespace

class tst_BackupRot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterDataClasses(); }
    void cleanup() { backup::setHardLinksForTesting(true); }

    // A copy shared by every generation rots. Unverified, the next backup shares it again.
    // Once a verification found it, the next backup copies the document afresh from the
    // library (also where it is made in the spare that holds the rotted copy), the generations
    // holding the rotted copy are listed damaged, naming it, and the backup after that shares
    // the new whole copy again.
    void foundRotIsMendedByTheNextBackup_data() {
        QTest::addColumn<int>("keep");
        QTest::newRow("shared from the newest") << 3;
        QTest::newRow("kept in the spare") << 1;
    }
    void foundRotIsMendedByTheNextBackup() {
        QFETCH(int, keep);
        DataFolder d(3);
        QVERIFY(d.backUp(keep).made);
        QVERIFY(d.backUp(keep).made);
        const QString one = DataFolder::fileOf(1);
        const QString rotted = d.newest().documentFolder + one;
        QVERIFY(RotOneBit(rotted));
        QVERIFY(d.backUp(keep).made);
        QVERIFY(!backup::verifyGeneration(d.newest()).whole()); // spread: why the check exists

        verifyAll(d.place());
        const backup::Made mended = d.backUp(keep);
        QVERIFY(mended.made);
        const backup::Generation g = d.newest();
        QVERIFY(backup::verifyGeneration(g).whole());
        QCOMPARE(readFile(g.documentFolder + one), one.toUtf8());
        QVERIFY(!sameFile(g.documentFolder + one, rotted));
        QVERIFY(backup::notedDamage(g.folder).isEmpty());
        const QList<backup::Listed> listed = backup::listGenerations(d.place());
        QCOMPARE(listed.size(), keep);
        QCOMPARE(listed[0].state, backup::Listed::State::Complete);
        for (qsizetype i = 1; i < listed.size(); ++i) {
            QCOMPARE(listed[i].state, backup::Listed::State::Damaged);
            QCOMPARE(listed[i].damaged, QStringList{one});
        }

        QVERIFY(d.backUp(keep).made);
        const backup::Generation after = d.newest();
        QVERIFY(backup::verifyGeneration(after).whole());
        if (keep > 1)
            QVERIFY(sameFile(after.documentFolder + one, g.documentFolder + one));
    }

    // The same in the second destination: a copy there that a verification found rotted is
    // not shared by the next copy there.
    void foundRotIsMendedInTheSecondDestination() {
        DataFolder d(2);
        const backup::Place second = d.place(d.root + u"外接盘/"_qs);
        QVERIFY(QDir().mkpath(second.backupFolder));
        const auto copy = [&] {
            const backup::Made made = d.backUp(3);
            return made.made ? backup::copyGeneration(made.folder, second, 3).state
                             : backup::SecondCopy::State::Failed;
        };
        QCOMPARE(copy(), backup::SecondCopy::State::Made);
        QVERIFY(RotOneBit(d.newest(second.backupFolder).documentFolder + DataFolder::fileOf(2)));
        verifyAll(second);
        QCOMPARE(copy(), backup::SecondCopy::State::Made);
        QVERIFY(backup::verifyGeneration(d.newest(second.backupFolder)).whole());
        QCOMPARE(backup::listGenerations(second)[1].damaged, QStringList{DataFolder::fileOf(2)});
    }

    // The second destination shares a file only when its bytes are those of the source: a
    // document rewritten with as many bytes is copied there, whether it would be shared with
    // the newest generation there or kept in the spare.
    void secondDestinationSharesOnlyTheSameBytes() {
        DataFolder d(2);
        const backup::Place second = d.place(d.root + u"外接盘/"_qs);
        QVERIFY(QDir().mkpath(second.backupFolder));
        const QString file = d.documents + DataFolder::fileOf(1);
        const QByteArray original = readFile(file);
        for (int round = 0; round < 4; ++round) {
            QByteArray now = original;
            now[0] = char('a' + round);
            QVERIFY(writeFile(file, now));
            QFile f(file); // a time of its own, as a save gives it
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2026, 2, 1), QTime(8, round)),
                                  QFileDevice::FileModificationTime));
            const backup::Made made = d.backUp(1);
            QVERIFY(made.made);
            QCOMPARE(backup::copyGeneration(made.folder, second, 1).state,
                     backup::SecondCopy::State::Made);
            const backup::Generation there = d.newest(second.backupFolder);
            QCOMPARE(readFile(there.documentFolder + DataFolder::fileOf(1)), now);
            QVERIFY(backup::verifyGeneration(there).whole());
        }
    }

    // A verification names a file in a generation's document folder that its list does not
    // name; it is no damage of a document, and nothing is noted for it.
    void extraFileIsNamed() {
        DataFolder d(1);
        QVERIFY(d.backUp(1).made);
        const backup::Generation g = d.newest();
        QVERIFY(writeFile(g.documentFolder + u"外来.doc"_qs, "x"));
        const backup::Verification v = backup::verifyGeneration(g);
        QCOMPARE(v.damaged.size(), 1);
        QCOMPARE(backup::describe(v.damaged[0]), u"外来.doc：不是备份的文件"_qs);
        QVERIFY(backup::recordVerification(d.place(), g, v));
        QVERIFY(backup::notedDamage(g.folder).isEmpty());
        QCOMPARE(backup::damagedDocuments(g), QStringList());
    }

    // A restore reads every file against its digest before writing: a document whose bytes
    // changed (size the same) or whose file is gone is taken from the newest older
    // generation whose copy matches, and left out where none does (an older one sharing the
    // rotted file does not); the new library holds exactly that.
    void restoreTakesWholeOlderCopies() {
        DataFolder d(4);
        backup::setHardLinksForTesting(false); // the two older ones each with copies of its own
        QVERIFY(d.backUp(3).made);
        QVERIFY(writeFile(d.documents + DataFolder::fileOf(4), "新的")); // the oldest differs
        QVERIFY(d.backUp(3).made);
        backup::setHardLinksForTesting(true);
        QVERIFY(d.backUp(3).made); // shares every file with the one before
        QList<backup::Generation> all = backup::generations(d.place());
        QCOMPARE(all.size(), 3);
        const QString docs = all[0].documentFolder;
        QVERIFY(RotOneBit(docs + DataFolder::fileOf(1)));     // whole in the oldest
        QVERIFY(QFile::remove(docs + DataFolder::fileOf(2))); // whole in both older ones
        QVERIFY(RotOneBit(docs + DataFolder::fileOf(4)));     // the oldest's copy has other bytes
        QCOMPARE(
            backup::damagedDocuments(all[0]),
            (QStringList{DataFolder::fileOf(1), DataFolder::fileOf(2), DataFolder::fileOf(4)}));

        const backup::RestorePlan plan = backup::planRestore(all, 0);
        QCOMPARE(plan.replaced.size(), 2);
        QCOMPARE(plan.replaced[0].damage.fileName, DataFolder::fileOf(1));
        QCOMPARE(plan.replaced[0].damage.why, backup::Damage::Why::Bytes);
        QCOMPARE(plan.replaced[0].folder, all[2].folder); // the middle one shares the rot
        QCOMPARE(plan.replaced[1].damage.fileName, DataFolder::fileOf(2));
        QCOMPARE(plan.replaced[1].damage.why, backup::Damage::Why::Missing);
        QCOMPARE(plan.replaced[1].folder, all[1].folder);
        QCOMPARE(plan.lost.size(), 1);
        QCOMPARE(plan.lost[0].fileName, DataFolder::fileOf(4));
        QVERIFY(plan.partial());

        const backup::RestorePlace target{d.root, d.libraries,
                                          [](const QString&, double) { return true; }};
        QString why;
        QCOMPARE(backup::restoreGeneration(target, plan, u"新合同"_qs, 46000.5, &why),
                 RestoreOutcome::Restored);
        const QString restored = d.libraries + u"新合同/"_qs;
        QStringList files = QDir(restored).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, (QStringList{DataFolder::fileOf(1), DataFolder::fileOf(2),
                                     DataFolder::fileOf(3)}));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(readFile(restored + DataFolder::fileOf(i)), DataFolder::fileOf(i).toUtf8());
    }
};

QTEST_GUILESS_MAIN(tst_BackupRot)
#include "tst_BackupRot.moc"
