// The text helper's reading of its input file: what the readers open again by name must be the
// file the helper read, not whatever has taken its name since.
#include "HelperProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstHelperFile : public QObject {
    Q_OBJECT

    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot open)");
    }

private slots:
    void reopenedIsTheFileRead() {
#ifdef Q_OS_WIN
        QSKIP("links need privileges on Windows; the helper checks the name there");
#endif
        QTemporaryDir tmp;
        const QString doc = tmp.filePath(u"报告_1.docx"_qs);
        const QString secret = tmp.filePath(u"secret"_qs);
        write(doc, "the document");
        write(secret, "hidden words");

        const char* why = nullptr;
        QString opened;
        QCOMPARE(extract::readRegularFile(doc, 1 << 20, &why, &opened), QByteArray("the document"));
        QVERIFY(!why);
        // A link takes the document's name between the read and the readers' own open.
        QVERIFY(QFile::remove(doc));
        QVERIFY(QFile::link(secret, doc));
        QCOMPARE(contentOf(opened), QByteArray("the document"));

        // A link in the name from the start is not read at all, and the last file is let go.
        QVERIFY(extract::readRegularFile(doc, 1 << 20, &why, &opened).isEmpty());
        QCOMPARE(why, "unreadable");
        QVERIFY(opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstHelperFile)
#include "tst_HelperFile.moc"
