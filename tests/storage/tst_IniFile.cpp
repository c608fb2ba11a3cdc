// The settings file: values change in place and every other byte stays.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// An absent file reads as "<missing>", so it never equals an empty file's content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// One temporary folder serves the whole object; init deletes Vell.ini before each test function
// and each data row, so every row starts without a file.
class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Vell.ini")); }

private slots:
    void init() { QFile::remove(path()); }

    void write_data() {
        QTest::addColumn<QByteArray>("before"); // "<none>": no file
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // 你好 in GBK, then a byte that starts no GBK character.
        const QByteArray gbk = "\xc4\xe3\xba\xc3\xff";
        // CRLF line ends and the comment's GBK bytes are kept; only 5 becomes 30.
        QTest::newRow("value replaced, comment and GBK kept")
            << "; \xd7\xa2\xca\xcd\r\n[Config]\r\nAutoSaveTime=5\r\nName=" + gbk + "\r\n"
            << "AutoSaveTime"
            << "30"
            << "; \xd7\xa2\xca\xcd\r\n[Config]\r\nAutoSaveTime=30\r\nName=" + gbk + "\r\n";
        // Section and key match with case aside; the text before '=' is kept as it is, while the
        // old value and the blanks around it are replaced: "autosavetime = 5 " becomes
        // "autosavetime =7".
        QTest::newRow("names without regard to case, blanks before '=' kept")
            << QByteArray("[config]\nautosavetime = 5 \nIsDelOrgNode=0\n") << "AutoSaveTime"
            << "7" << QByteArray("[config]\nautosavetime =7\nIsDelOrgNode=0\n");
        // A missing key goes after the section's last non-blank line, ahead of the blank line
        // before the next section; the same key in [Other] is not touched.
        QTest::newRow("missing key after the section's last line")
            << QByteArray("[Config]\nIsDelOrgNode=0\n\n[Other]\nBackupKeep=3\n") << "BackupKeep"
            << "9"
            << QByteArray("[Config]\nIsDelOrgNode=0\nBackupKeep=9\n\n[Other]\nBackupKeep=3\n");
        // Lines starting with ';' or '#' are not matched, so the key is added at the end of the
        // section.
        QTest::newRow("commented key is not the key")
            << QByteArray("[Config]\n;AutoSaveTime=1\n# AutoSaveTime=2\n") << "AutoSaveTime"
            << "3" << QByteArray("[Config]\n;AutoSaveTime=1\n# AutoSaveTime=2\nAutoSaveTime=3\n");
        // Only the first key of the first matching section changes; the later duplicates stay as
        // they were.
        QTest::newRow("first of two sections and keys")
            << QByteArray("[Config]\nA=1\nA=2\n[Config]\nA=3\n") << "A"
            << "4" << QByteArray("[Config]\nA=4\nA=2\n[Config]\nA=3\n");
        // A missing section is added at the end, after a line end is given to the unterminated
        // last line; new lines use the file's CRLF.
        QTest::newRow("missing section, last line without line end")
            << QByteArray("[Other]\r\nX=1") << "AutoSaveTime"
            << "0" << QByteArray("[Other]\r\nX=1\r\n[Config]\r\nAutoSaveTime=0\r\n");
        // With no line end in the file, CRLF is used, as it is for a file that does not exist.
        QTest::newRow("header is the last line")
            << QByteArray("[Config]") << "AutoSaveTime"
            << "2" << QByteArray("[Config]\r\nAutoSaveTime=2\r\n");
        QTest::newRow("missing file") << QByteArray("<none>") << "AutoSaveTime"
                                      << "15" << QByteArray("[Config]\r\nAutoSaveTime=15\r\n");
        // The value is written in GBK, not in UTF-8.
        QTest::newRow("GBK value written as GBK")
            << QByteArray("[Config]\n") << "Folder" << QStringLiteral("你好")
            << QByteArray("[Config]\nFolder=\xc4\xe3\xba\xc3\n");
    }
    void write() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        if (before != "<none>")
            writeFile(path(), before);
        QVERIFY(IniWriteValues(path(), QStringLiteral("Config"), {{key, value}}));
        QCOMPARE(readFile(path()), after);
        // Reading back through IniReadString checks that the reader decodes what the writer
        // stored.
        QCOMPARE(IniReadString(path(), QStringLiteral("Config"), key), value);
    }

    // An existing key is replaced and a missing one appended, in the order given.
    void severalKeysAtOnce() {
        writeFile(path(), "[Config]\nAutoSaveTime=1\n");
        QVERIFY(IniWriteValues(path(), QStringLiteral("Config"),
                               {{QStringLiteral("AutoSaveTime"), QStringLiteral("2")},
                                {QStringLiteral("BackupKeep"), QStringLiteral("5")}}));
        QCOMPARE(readFile(path()), QByteArray("[Config]\nAutoSaveTime=2\nBackupKeep=5\n"));
    }

    void readInt_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << QByteArray("[Config]\nAutoSaveTime= 12 \n") << 12;
        QTest::newRow("negative") << QByteArray("[Config]\nAutoSaveTime=-3\n") << -3;
        QTest::newRow("no number") << QByteArray("[Config]\nAutoSaveTime=abc\n") << -1;
        QTest::newRow("empty") << QByteArray("[Config]\nAutoSaveTime=\n") << -1;
        QTest::newRow("other section") << QByteArray("[Other]\nAutoSaveTime=4\n") << -1;
        // Blanks around the number are ignored; a value that is not a number, is empty, sits in
        // another section or is too large for an int gives the default -1.
        QTest::newRow("too large") << QByteArray("[Config]\nAutoSaveTime=99999999999\n") << -1;
    }
    void readInt() {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        writeFile(path(), text);
        QCOMPARE(IniReadInt(path(), QStringLiteral("Config"), QStringLiteral("AutoSaveTime"), -1),
                 value);
    }

    // Something that is no readable file is neither read nor replaced.
    void unreadableFileIsLeftAlone() {
        // A folder stands where the settings file would be.
        QVERIFY(QDir().mkpath(path()));
        QVERIFY(!IniWriteValues(path(), QStringLiteral("Config"),
                                {{QStringLiteral("A"), QStringLiteral("1")}}));
        // The folder was not replaced by a file, and reading it below gives the default 8.
        QVERIFY(QFileInfo(path()).isDir());
        QCOMPARE(IniReadInt(path(), QStringLiteral("Config"), QStringLiteral("A"), 8), 8);
        // init removes only files, so the folder has to go here before the next test.
        QDir(path()).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
