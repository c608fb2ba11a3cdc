// The settings: what a file hand-edited, damaged or missing gives, and writes that change the
// keys written and nothing else, or nothing at all.
#include "FileSizeLimit.h"
#include "Gbk.h"
#include "Settings.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Every setting as "Key=value", so that a failed comparison shows which setting differs.
QStringList shown(const Settings& s) {
    QStringList all;
    const auto add = [&all](SettingKey key, const QString& value) {
        all << SettingKeyName(key) + u'=' + value;
    };
    const auto flag = [](bool b) { return b ? u"1"_qs : u"0"_qs; };
    add(SettingKey::AutoSaveTime, QString::number(s.AutoSaveTime));
    add(SettingKey::IsDelOrgNode, QString::number(s.IsDelOrgNode));
    add(SettingKey::BackupKeep, QString::number(s.BackupKeep));
    add(SettingKey::BackupSecond, s.BackupSecond);
    add(SettingKey::BackupVerifyDays, QString::number(s.BackupVerifyDays));
    add(SettingKey::KeepPlace, flag(s.KeepPlace));
    add(SettingKey::CheckDuplicates, flag(s.CheckDuplicates));
    add(SettingKey::Language, s.Language);
    add(SettingKey::TrashOnDelete, flag(s.TrashOnDelete));
    add(SettingKey::Ocr, flag(s.Ocr));
    add(SettingKey::OcrChinese, s.OcrChinese);
    add(SettingKey::OcrPages, QString::number(s.OcrPages));
    add(SettingKey::FindIn, QString::number(s.FindIn));
    add(SettingKey::Preview, flag(s.Preview));
    add(SettingKey::LastImportFolder, s.LastImportFolder);
    add(SettingKey::LastExportFolder, s.LastExportFolder);
    return all;
}

// A file with a comment, GBK text, bytes that are no GBK, keys and a section the settings do
// not know, line ends of both kinds and no line end at its end.
const QByteArray kOdd = "; \xd7\xa2\xca\xcd\r\n"
                        "[Config]\r\n"
                        "AutoSaveTime=5\r\n"
                        "Folder=\xc4\xe3\xba\xc3\xff\xfe\r\n"
                        "Unknown = kept \n"
                        "\r\n"
                        "[Layout]\r\n"
                        "TreeWidth=300";

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return SettingsFileIn(dir.path()); }

private slots:
    void init() { QFile::remove(path()); }

    void fileInTheDataFolder() {
        QCOMPARE(SettingsFileIn(u"/data/"_qs), u"/data/Vell.ini"_qs);
        QCOMPARE(SettingsFileIn(u"/data"_qs), u"/data/Vell.ini"_qs);
        QCOMPARE(SettingsFileIn(u"C:\\数据\\"_qs), u"C:\\数据\\Vell.ini"_qs);
    }

    // What a new settings file starts with, byte for byte as the program has always made it.
    void newFileSection() {
        QCOMPARE(NewSettingsSection(), QByteArray("[Config]\nAutoSaveTime=0\nIsDelOrgNode=1\n"));
    }

    void read_data() {
        QTest::addColumn<QByteArray>("file"); // "<none>": no file
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QList<int>>("limited"); // keptBackups, verifyDays, ocrPageLimit
        const QList<int> defaults{1, 7, 200};
        const auto with = [](const std::function<void(Settings&)>& change) {
            Settings s;
            change(s);
            return shown(s);
        };
        QTest::newRow("no file") << QByteArray("<none>") << shown(Settings{}) << defaults;
        QTest::newRow("empty") << QByteArray() << shown(Settings{}) << defaults;
        QTest::newRow("keys of another section")
            << QByteArray("[Layout]\nAutoSaveTime=5\nKeepPlace=1\n") << shown(Settings{})
            << defaults;
        QTest::newRow("a file far too large to be settings")
            << "[Config]\nAutoSaveTime=5\n;" + QByteArray(2 << 20, 'x') << shown(Settings{})
            << defaults;
        QTest::newRow("every key")
            << QByteArray("[Config]\nAutoSaveTime=30\nIsDelOrgNode=0\nKeepPlace=1\n"
                          "CheckDuplicates=0\nTrashOnDelete= Off \nBackupKeep=5\n"
                          "BackupSecond=/\xc3\xbd\xcc\xe5/\xb1\xb8\xb7\xdd\nBackupVerifyDays=30\n"
                          "Language=en\nOcr=0\nOcrChinese= CHI_TRA\nOcrPages=50\nFindIn=1\n"
                          "Preview=1\nLastImportFolder=/in\nLastExportFolder=/out\n")
            << with([](Settings& s) {
                   s.AutoSaveTime = 30;
                   s.IsDelOrgNode = 0;
                   s.KeepPlace = true;
                   s.CheckDuplicates = false;
                   s.TrashOnDelete = false;
                   s.BackupKeep = 5;
                   s.BackupSecond = u"/媒体/备份"_qs;
                   s.BackupVerifyDays = 30;
                   s.Language = u"en"_qs;
                   s.Ocr = false;
                   s.OcrChinese = u"chi_tra"_qs;
                   s.OcrPages = 50;
                   s.FindIn = 1;
                   s.Preview = true;
                   s.LastImportFolder = u"/in"_qs;
                   s.LastExportFolder = u"/out"_qs;
               })
            << QList<int>{5, 30, 50};
        // A number that is none or too large for one gives the default; a flag that is not 1
        // (or, for those on by default, not 0) is off (on); texts outside their choices give
        // theirs; the second folder loses the white space around it; numbers out of range are
        // kept as written and taken within it.
        QTest::newRow("damaged values")
            << QByteArray("[Config]\nAutoSaveTime=abc\nIsDelOrgNode=99999999999\nKeepPlace=2\n"
                          "CheckDuplicates=x\nTrashOnDelete=perhaps\nBackupKeep=250\n"
                          "BackupVerifyDays=-4\nLanguage=fr\nOcr=\nOcrChinese=chi\nOcrPages=0\n"
                          "FindIn=2\nPreview=yes\nBackupSecond=\xa1\xa1/\xb1\xb8\xb7\xdd\xa1\xa1\n")
            << with([](Settings& s) {
                   s.BackupSecond = u"/备份"_qs; // without the ideographic spaces around it
                   s.BackupKeep = 250;
                   s.BackupVerifyDays = -4;
                   s.OcrPages = 0;
               })
            << QList<int>{99, 0, 1};
        QTest::newRow("names in any case, the first of two keys, comments")
            << QByteArray("[config]\r\n;AutoSaveTime=9\r\nautosavetime = 12 \r\n"
                          "AutoSaveTime=13\r\n[Config]\r\nKeepPlace=1\r\n")
            << with([](Settings& s) { s.AutoSaveTime = 12; }) << defaults;
        QTest::newRow("no number but on, numbers beyond the ends")
            << QByteArray("[Config]\nTrashOnDelete=ja\nOcr=1x\nCheckDuplicates=-1\n"
                          "BackupKeep=-7\nBackupVerifyDays=9999\nOcrPages=123456\n")
            << with([](Settings& s) {
                   s.BackupKeep = -7;
                   s.BackupVerifyDays = 9999;
                   s.OcrPages = 123456;
               })
            << QList<int>{1, 365, 5000};
    }
    void read() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, wanted);
        QFETCH(QList<int>, limited);
        if (file != "<none>")
            QVERIFY(writeFile(path(), file));
        const Settings read = ReadSettings(path());
        QCOMPARE(shown(read), wanted);
        QCOMPARE((QList<int>{read.keptBackups(), read.verifyDays(), read.ocrPageLimit()}), limited);
    }

    // Values change in place, missing keys come after the section's last line, in the order
    // of the keys, with the file's line ends; every other byte stays. What is written reads
    // back as it was set.
    void writeKeepsEveryOtherByte() {
        QVERIFY(writeFile(path(), kOdd));
        const Settings before = ReadSettings(path());
        Settings after = before;
        after.AutoSaveTime = 45;
        after.TrashOnDelete = false;
        after.BackupSecond = u"/备份/😀"_qs; // outside GBK: kept in its GB18030 form
        const QList<SettingKey> changed = ChangedSettings(before, after);
        QCOMPARE(changed, (QList<SettingKey>{SettingKey::AutoSaveTime, SettingKey::BackupSecond,
                                             SettingKey::TrashOnDelete}));
        QVERIFY(WriteSettings(path(), after, changed));
        const QByteArray wanted = "; \xd7\xa2\xca\xcd\r\n"
                                  "[Config]\r\n"
                                  "AutoSaveTime=45\r\n"
                                  "Folder=\xc4\xe3\xba\xc3\xff\xfe\r\n"
                                  "Unknown = kept \n"
                                  "BackupSecond=" +
                                  toGbk(after.BackupSecond) +
                                  "\r\n"
                                  "TrashOnDelete=0\r\n"
                                  "\r\n"
                                  "[Layout]\r\n"
                                  "TreeWidth=300";
        QCOMPARE(readFile(path()), wanted);
        QCOMPARE(shown(ReadSettings(path())), shown(after));

        // Writing what the file already says leaves it as it is.
        QVERIFY(
            WriteSettings(path(), after, {SettingKey::AutoSaveTime, SettingKey::TrashOnDelete}));
        QCOMPARE(readFile(path()), wanted);
    }

    // The windows' sizes in [Layout], by the same rules, beside the settings.
    void layoutBesideTheSettings() {
        QVERIFY(writeFile(path(), kOdd));
        QVERIFY(WriteLayoutValues(path(), {{u"treewidth"_qs, u"350"_qs}, {u"Grid"_qs, u"80"_qs}}));
        QCOMPARE(readFile(path()), kOdd.chopped(3) + "350\r\nGrid=80\r\n");
        QCOMPARE(ReadLayoutNumber(path(), u"TreeWidth"_qs, 1), 350);
        QCOMPARE(ReadLayoutNumber(path(), u"AutoSaveTime"_qs, 1), 1);
        QCOMPARE(ReadLayoutValue(path(), u"Grid"_qs), u"80"_qs);
        QCOMPARE(ReadSettings(path()).AutoSaveTime, 5);
        QVERIFY(!WriteLayoutValues(path(), {{u"Grid"_qs, u"9"_qs}, {u"Bad"_qs, u"a\nb"_qs}}));
        QCOMPARE(ReadLayoutValue(path(), u"Grid"_qs), u"80"_qs);
    }

    void writeMakesAMissingFile() {
        Settings s;
        s.FindIn = 1;
        QVERIFY(WriteSettings(path(), s, {SettingKey::FindIn}));
        QCOMPARE(readFile(path()), QByteArray("[Config]\r\nFindIn=1\r\n"));
    }

    // A text the file would not give back as it is: refused before anything is written, the
    // other keys of the same write included.
    void textsTheFileCannotKeep_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("kana and an emoji") << u"/home/ユーザー/備份😀"_qs << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("half a surrogate pair") << u"/备份"_qs + QChar(0xD83D) << false;
        QTest::newRow("line break") << u"/a\nTrashOnDelete=0"_qs << false;
        QTest::newRow("carriage return") << u"/a\r"_qs + u"b"_qs << false;
        QTest::newRow("blank at the end") << u"/a "_qs << false;
        QTest::newRow("ideographic space at the start") << u"\u3000/a"_qs << false;
    }
    void textsTheFileCannotKeep() {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        QCOMPARE(SettingsCanKeep(text), kept);
        QVERIFY(writeFile(path(), kOdd));
        Settings s;
        s.AutoSaveTime = 7;
        s.LastExportFolder = text;
        QCOMPARE(WriteSettings(path(), s, {SettingKey::AutoSaveTime, SettingKey::LastExportFolder}),
                 kept);
        if (kept)
            QCOMPARE(ReadSettings(path()).LastExportFolder, text);
        else
            QCOMPARE(readFile(path()), kOdd);
    }

    // The disk fills up at any byte of the new file: the write fails, the file stays as it
    // was and nothing is left beside it.
    void fullDiskKeepsTheFile() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        QVERIFY(writeFile(path(), kOdd));
        Settings s;
        s.BackupSecond = u"/备份/第二份"_qs;
        s.LastImportFolder = u"/导入"_qs;
        const auto write = [&s](const QString& file) {
            return WriteSettings(file, s, {SettingKey::BackupSecond, SettingKey::LastImportFolder});
        };
        const QString whole = dir.filePath(u"whole.ini"_qs);
        QVERIFY(writeFile(whole, kOdd) && write(whole));
        const qint64 size = QFileInfo(whole).size();
        QVERIFY(QFile::remove(whole));
        for (qint64 at : {qint64(0), qint64(1), size / 2, size - 1}) {
            bool written = true;
            {
                FileSizeLimit full{rlim_t(at)};
                written = write(path());
            }
            QVERIFY2(!written, qPrintable(QString::number(at)));
            QCOMPARE(readFile(path()), kOdd);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{u"Vell.ini"_qs});
        }
    }

    // A file, or a folder, that may not be written: the write fails and the file is as it
    // was.
    void unwritableKeepsTheFile_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void unwritableKeepsTheFile() {
        SKIP_WITHOUT_PERMISSIONS();
        QFETCH(bool, folder);
        const QString failure = RunUnprivileged([folder]() -> QString {
            QTemporaryDir own;
            const QString file = SettingsFileIn(own.path());
            if (!writeFile(file, kOdd))
                return u"the file was not made"_qs;
            const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner |
                                                      QFileDevice::ExeOwner |
                                                      QFileDevice::ReadUser | QFileDevice::ExeUser;
            QFile::setPermissions(folder ? own.path() : file, readOnly);
            Settings s;
            s.AutoSaveTime = 9;
            const bool written = WriteSettings(file, s, {SettingKey::AutoSaveTime});
            QFile::setPermissions(own.path(),
                                  readOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser);
            if (written)
                return u"written"_qs;
            if (readFile(file) != kOdd)
                return u"the file changed"_qs;
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"
