// juanxia-cli with backups whose copies changed on the disk, through the real executable: a
// damage --verify found is mended by the next backup and stays named; a restore matches
// digests; backups made in another folder are listed, verified and restored from there.
#include "CliRun.h"
#include "RotFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace clitest;

namespace {

const QString kLib = QStringLiteral("公司");
const QString kJia = QStringLiteral("甲_1.doc");
const QString kYi = QStringLiteral("乙_2.doc");

// A data folder with library kLib (documents 甲 #1 and 乙 #2 with their files) in its ledger.
struct Data {
    QTemporaryDir dir;
    QString root = dir.path() + u'/';
    QString libraries = root + u"信息库文件/"_qs;
    QString file = libraries + kLib + u".xxk"_qs;
    QString docs = libraries + kLib + u'/';
    int edits = 0;

    Data() {
        TCodeList records;
        records.AddOb(record(u"甲"_qs, TDocType::DtDoc, 1));
        records.AddOb(record(u"乙"_qs, TDocType::DtDoc, 2));
        QDir().mkpath(libraries);
        SaveToFile(records, file, 0, false);
        edit(kJia, "甲");
        edit(kYi, "乙");
        TGcList ledger;
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(kLib);
        ledger.AddOb(std::move(entry));
        SaveToFile(ledger, libraries + u"XxkList.orr"_qs, 0, false);
    }
    // The document's file written anew, with a time of its own.
    void edit(const QString& name, const QByteArray& content) {
        writeFile(docs + name, content);
        QFile f(docs + name);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime(QDate(2026, 1, 1), QTime(8, ++edits)),
                      QFileDevice::FileModificationTime);
    }
    Run run(QStringList args) const {
        args << u"--app-path"_qs << root;
        return cli(args);
    }
    QJsonArray generations(QStringList args = {}) const {
        const Run r = run(QStringList{u"backups"_qs, kLib, u"--json"_qs} + args);
        return QJsonDocument::fromJson(r.out).object().value(u"generations"_qs).toArray();
    }
    // A generation's copy of a document, from its "place".
    static QString copyIn(const QJsonValue& g, const QString& name) {
        return QDir::fromNativeSeparators(g[u"place"_qs].toString()) + kLib + u"bak/"_qs + name;
    }
};

} // namespace

class tst_CliBackupRot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterDataClasses(); }

    // A copy shared by every generation rots: backups made before it is found share it again.
    // --verify names it (status 1); the next backup copies the document afresh, whole; the
    // older generations stay listed damaged, naming it, without --verify too.
    void verifiedRotIsMendedByTheNextBackup() {
        Data d;
        const QStringList keep{u"--keep"_qs, u"3"_qs};
        QCOMPARE(d.run(QStringList{u"backup"_qs, kLib} + keep).code, 0);
        QCOMPARE(d.run(QStringList{u"backup"_qs, kLib} + keep).code, 0);
        QVERIFY(RotOneBit(Data::copyIn(d.generations()[0], kJia)));
        QCOMPARE(d.run(QStringList{u"backup"_qs, kLib} + keep).code, 0);

        Run r = d.run({u"backups"_qs, kLib, u"--verify"_qs});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.said().count(kJia + u"：内容已改变"_qs), 3);
        r = d.run(QStringList{u"backup"_qs, kLib} + keep);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.said().contains(u"1 copied, 1 unchanged"_qs), qPrintable(r.said()));

        const QJsonArray listed = d.generations();
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed[0][u"state"_qs].toString(), u"complete"_qs);
        QCOMPARE(readFile(Data::copyIn(listed[0], kJia)), QByteArray("甲"));
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(listed[i][u"state"_qs].toString(), u"damaged"_qs);
            QCOMPARE(listed[i][u"damaged"_qs].toArray(), QJsonArray{kJia});
        }
        const QJsonArray verified = d.generations({u"--verify"_qs});
        QCOMPARE(verified[0][u"verified"_qs].toString(), u"verified"_qs);

        // A file the newest backup's list does not name is named by --verify, with its backup.
        QVERIFY(writeFile(Data::copyIn(listed[0], u"外来.doc"_qs), "x"));
        r = d.run({u"backups"_qs, kLib, u"--verify"_qs});
        QCOMPARE(r.code, 1);
        QVERIFY2(
            r.said().contains(listed[0][u"id"_qs].toString() + u": 外来.doc：不是备份的文件"_qs),
            qPrintable(r.said()));
    }

    // A restore reads the backup's files against their digests before writing: a document
    // whose copy rotted, or is gone, is named and taken from an older backup whose copy
    // matches (said), one that no backup has whole is named and left out; status 1.
    void restoreMatchesDigests() {
        Data d;
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--keep"_qs, u"3"_qs}).code, 0);
        d.edit(kJia, "丙");
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--keep"_qs, u"3"_qs}).code, 0);
        d.edit(kJia, "甲"); // back as it was: a copy of its own, the oldest one's bytes
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--keep"_qs, u"3"_qs}).code, 0);
        const QJsonArray gens = d.generations();
        QCOMPARE(gens.size(), 3);
        QVERIFY(RotOneBit(Data::copyIn(gens[0], kJia)));
        QVERIFY(RotOneBit(Data::copyIn(gens[0], kYi))); // shared by all three

        Run r = d.run({u"restore"_qs, kLib, u"--as"_qs, u"一"_qs, u"--json"_qs});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.said().contains(kJia + u"：内容已改变; restored from the backup of"_qs),
                 qPrintable(r.said()));
        QVERIFY2(r.said().contains(kYi + u"：内容已改变; no backup has it whole"_qs),
                 qPrintable(r.said()));
        const QJsonObject out = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(out[u"without"_qs].toArray(), QJsonArray{kYi});
        QCOMPARE(out[u"replaced"_qs].toArray().size(), 1);
        QCOMPARE(out[u"replaced"_qs][0][u"from"_qs].toString(), gens[2][u"place"_qs].toString());
        QCOMPARE(readFile(d.libraries + u"一/"_qs + kJia), QByteArray("甲"));
        QVERIFY(!QFileInfo::exists(d.libraries + u"一/"_qs + kYi));

        QVERIFY(QFile::remove(Data::copyIn(gens[0], kJia)));
        r = d.run({u"restore"_qs, kLib, u"--as"_qs, u"二"_qs});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.said().contains(kJia + u"：文件不存在; restored from the backup of"_qs),
                 qPrintable(r.said()));
        QCOMPARE(readFile(d.libraries + u"二/"_qs + kJia), QByteArray("甲"));
    }

    // Backups made with --to are listed, verified and restored with --from; a folder that is
    // not there is refused.
    void fromAnotherFolder() {
        Data d;
        QTemporaryDir usb;
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--to"_qs, usb.path(), u"--keep"_qs, u"2"_qs}).code,
                 0);
        d.edit(kYi, "乙改");
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--to"_qs, usb.path(), u"--keep"_qs, u"2"_qs}).code,
                 0);
        QVERIFY(d.generations().isEmpty());
        const QStringList from{u"--from"_qs, usb.path()};
        QCOMPARE(d.generations(from).size(), 2);
        const QJsonArray verified = d.generations(from + QStringList{u"--verify"_qs});
        QCOMPARE(verified[1][u"verified"_qs].toString(), u"verified"_qs);

        QDir(d.root).removeRecursively(); // the data folder lost
        QVERIFY(QDir().mkpath(d.root));
        const QString older = verified[1][u"id"_qs].toString();
        const Run r = d.run(QStringList{u"restore"_qs, kLib, older} + from);
        QCOMPARE(r.code, 0);
        const QString restored =
            d.libraries + kLib + u"_恢复"_qs + QDate::currentDate().toString(u"yyyyMMdd"_qs) + u'/';
        QCOMPARE(readFile(restored + kYi), QByteArray("乙"));
        QCOMPARE(readFile(restored + kJia), QByteArray("甲"));

        for (const QString& command : {u"backups"_qs, u"restore"_qs}) {
            const Run refused = d.run({command, kLib, u"--from"_qs, d.root + u"无此盘"_qs});
            QCOMPARE(refused.code, 2);
            QVERIFY2(refused.said().contains(u"no such folder"_qs), qPrintable(refused.said()));
        }
    }
};

QTEST_GUILESS_MAIN(tst_CliBackupRot)
#include "tst_CliBackupRot.moc"
