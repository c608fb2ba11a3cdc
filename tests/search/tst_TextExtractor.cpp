// juanxia-extract and the program's side of it: every kept document's text, and what broken,
// hostile and hanging files do (the program goes on, the file is unreadable, the helper's
// limits hold).
#include "Sanitizers.h"
#include "SearchTestData.h"
#include "TextExtractor.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <thread>
#include <zip.h>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

ExtractLimits quickLimits() {
    ExtractLimits limits;
    limits.wallSeconds = 20;
    return limits;
}

QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    return f.fileName();
}

// A zip of named parts, each a run of `size` bytes made of `fill` behind `head`.
struct Part {
    const char* name;
    QByteArray head;
    qint64 size;
    char fill;
};

zip_int64_t partSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* p = static_cast<std::pair<Part, qint64>*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        p->second = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 left = p->first.size - p->second;
        const qint64 n = std::min<qint64>(left, static_cast<qint64>(len));
        auto* out = static_cast<char*>(data);
        for (qint64 i = 0; i < n; ++i) {
            const qint64 at = p->second + i;
            out[i] = at < p->first.head.size() ? p->first.head[at] : p->first.fill;
        }
        p->second += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(p->first.size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 0;
    case ZIP_SOURCE_FREE:
        delete p;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return -1;
    }
}

QString writeZip(const QDir& dir, const QString& name, const std::vector<Part>& parts) {
    const QString path = dir.filePath(name);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const Part& part : parts) {
        zip_source_t* src =
            zip_source_function(z, partSource, new std::pair<Part, qint64>(part, 0));
        zip_file_add(z, part.name, src, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    return path;
}

} // namespace

class TstTextExtractor : public QObject {
    Q_OBJECT
private slots:
    void keptDocuments_data() {
        QTest::addColumn<QString>("file");
        for (const QString& f : ::keptDocuments())
            QTest::newRow(qPrintable(f)) << f;
    }
    // Every kind gives its Chinese and its Western text.
    void keptDocuments() {
        QFETCH(QString, file);
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const Extraction got = extractor.extract(testDataPath(file));
        QVERIFY2(got.readable, qPrintable(got.why));
        QVERIFY2(got.text.contains(u"卷匣样本"), qPrintable(got.text));
        QVERIFY2(got.text.contains(QRegularExpression(u"[A-Za-z]{5,}"_qs)), qPrintable(got.text));
    }

    void hostileFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("docx that is no zip")
            << u"a.docx"_qs << QByteArray("PK\x03\x04 broken") << u"damaged"_qs;
        QTest::newRow("pdf cut short")
            << u"a.pdf"_qs << QByteArray("%PDF-1.4\n1 0 obj <<")
            << (kReadsPdfAndOldOffice ? u"damaged"_qs : u"unsupported"_qs);
        QTest::newRow("empty pdf") << u"b.pdf"_qs << QByteArray() << u"empty"_qs;
        QTest::newRow("empty docx") << u"b.docx"_qs << QByteArray() << u"empty"_qs;
        QTest::newRow("empty txt") << u"b.txt"_qs << QByteArray() << u"empty"_qs;
        QTest::newRow("txt of a byte-order mark and blanks")
            << u"f.txt"_qs << QByteArray("\xEF\xBB\xBF \r\n\t\xE3\x80\x80\n") << u"empty"_qs;
        QTest::newRow("docx with a password")
            << u"c.docx"_qs << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1").append(504, '\0')
            << u"encrypted"_qs;
        QTest::newRow("doc that is html")
            << u"d.doc"_qs << QByteArray("<html><body>x</body></html>") << u"unsupported"_qs;
        QTest::newRow("doc of random bytes")
            << u"e.doc"_qs << QByteArray(3000, '\x7f') << u"unsupported"_qs;
    }
    // Broken files are unreadable, with their reason, and the helper goes on with the next.
    void hostileFiles() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QTemporaryDir dir;
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const Extraction got = extractor.extract(writeFile(QDir(dir.path()), file, bytes));
        QVERIFY(!got.readable);
        QCOMPARE(got.why, why);
        QVERIFY(extractor.extract(testDataPath(u"sample.txt"_qs)).readable);
        QCOMPARE(extractor.starts(), 1);
    }

    // Files taken from the kept ones and made hostile: an OpenDocument file with a password,
    // an RTF file named .doc, the damaged middle of a real .docx.
    void hostileVariants() {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const QString odt =
            writeZip(dir, u"locked.odt"_qs,
                     {{"META-INF/manifest.xml", "<manifest:encryption-data/>", 27, ' '},
                      {"content.xml", "\x01\x02\x03", 100, '\x05'}});
        QCOMPARE(extractor.extract(odt).why, u"encrypted"_qs);

        const Extraction rtf = extractor.extract(writeFile(
            dir, u"rtf.doc"_qs, "{\\rtf1\\ansi {\\fonttbl\\f0 Arial;} Rich text hello\\par }"));
        // Read as the RTF it is, or refused: never a crash.
        QVERIFY(rtf.readable ? rtf.text.contains(u"hello") : !rtf.why.isEmpty());

        QFile real(testDataPath(u"sample.docx"_qs));
        QVERIFY(real.open(QIODevice::ReadOnly));
        QByteArray bytes = real.readAll();
        for (qsizetype i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i)
            bytes[i] = char(i * 7);
        const Extraction cut = extractor.extract(writeFile(dir, u"cut.docx"_qs, bytes));
        QVERIFY(!cut.readable);
        QCOMPARE(extractor.starts(), 1);
    }

    // A 1 GB file (sparse) is refused before it is read; a zip whose XML inflates far beyond
    // its size stops at the inflate budget; a PDF claiming a million pages ends in time.
    void hugeFiles() {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());

        QFile huge(dir.filePath(u"huge.txt"_qs));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(1024LL * 1024 * 1024));
        huge.close();
        QCOMPARE(extractor.extract(huge.fileName()).why, u"too-large"_qs);

        const QString bomb = writeZip(dir, u"bomb.docx"_qs,
                                      {{"word/document.xml", "<w:document xmlns:w=\"w\"><w:body>",
                                        300LL * 1024 * 1024, ' '}});
        QVERIFY(QFileInfo(bomb).size() < 2 * 1024 * 1024);
        QElapsedTimer clock;
        clock.start();
        const Extraction inflated = extractor.extract(bomb);
        QCOMPARE(inflated.why, u"too-large"_qs);

        if (!kReadsPdfAndOldOffice)
            return;
        QByteArray pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                         "2 0 obj << /Type /Pages /Count 1000000 /Kids [3 0 R] >> endobj\n"
                         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >> endobj\n"
                         "trailer << /Root 1 0 R >>\n%%EOF\n";
        const Extraction pages = extractor.extract(writeFile(dir, u"pages.pdf"_qs, pdf));
        QVERIFY(pages.readable || !pages.why.isEmpty());
        QVERIFY(extractor.extract(testDataPath(u"sample.pdf"_qs)).readable);
    }

    // The helper runs under its memory and processor-time limits.
    void helperLimits() {
#ifdef Q_OS_WIN
        QSKIP("Windows sets the helper's limits on a job object of the helper's own, which no "
              "other process can open to read them");
#else
        ExtractLimits limits = quickLimits();
        limits.memoryMb = 700;
        limits.cpuSeconds = 7;
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), limits);
        QVERIFY(extractor.extract(testDataPath(u"sample.txt"_qs)).readable);
        QFile proc(u"/proc/%1/limits"_qs.arg(extractor.helperPid()));
        QVERIFY(proc.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(proc.readAll());
#ifndef JUANXIA_ADDRESS_SANITIZER
        // AddressSanitizer needs the address space: its build limits processor time only.
        QVERIFY2(
            text.contains(QRegularExpression(u"Max address space\\s+734003200\\s+734003200"_qs)),
            qPrintable(text));
#endif
        // Processor time is granted file by file: what was used so far and seven seconds.
        const auto cpu = QRegularExpression(u"Max cpu time\\s+(\\d+)\\s"_qs).match(text);
        QVERIFY(cpu.hasMatch());
        QVERIFY(cpu.captured(1).toInt() >= 7 && cpu.captured(1).toInt() < 60);
#endif
    }

    // A helper that hangs is ended at the time limit and started again; a file that ends it
    // twice is unreadable, and the next file gets a fresh helper.
    void hangingAndCrashingHelper() {
#ifdef Q_OS_WIN
        QSKIP("the fake helpers are shell scripts, which Windows does not run");
#endif
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        ExtractLimits limits;
        limits.wallSeconds = 1;
        TextExtractor hanging(writeFakeHelper(dir, u"hang.sh"_qs, "sleep 1000"), limits);
        QElapsedTimer clock;
        clock.start();
        const Extraction hung = hanging.extract(testDataPath(u"sample.txt"_qs));
        QVERIFY(!hung.readable);
        QCOMPARE(hung.why, u"timeout"_qs);
        QCOMPARE(hanging.starts(), 2);
        QVERIFY(clock.elapsed() < 10000);

        TextExtractor crashing(writeFakeHelper(dir, u"crash.sh"_qs, "kill -SEGV $$"), limits);
        const Extraction crashed = crashing.extract(testDataPath(u"sample.txt"_qs));
        QCOMPARE(crashed.why, u"crashed"_qs);
        QCOMPARE(crashing.starts(), 2);

        // A stop asked for from another thread ends the wait at once.
        limits.wallSeconds = 60;
        TextExtractor stoppable(writeFakeHelper(dir, u"hang2.sh"_qs, "sleep 1000"), limits);
        std::atomic<bool> stop = false;
        stoppable.setStop(&stop);
        std::thread stopper([&] {
            QThread::msleep(300);
            stop = true;
        });
        clock.restart();
        const Extraction stopped = stoppable.extract(testDataPath(u"sample.txt"_qs));
        stopper.join();
        QCOMPARE(stopped.why, u"stopped"_qs);
        QCOMPARE(stoppable.starts(), 1);
        QVERIFY(clock.elapsed() < 5000);

        TextExtractor missing(dir.filePath(u"no-such-helper"_qs), limits);
        QVERIFY(!missing.extract(testDataPath(u"sample.txt"_qs)).readable);
    }

    // A pipe named like a document blocks nobody.
    void pipeNamedLikeADocument() {
#ifdef Q_OS_WIN
        QSKIP("Windows has no named pipes among a folder's files");
#else
        QTemporaryDir tmp;
        const QByteArray fifo = QFile::encodeName(QDir(tmp.path()).filePath(u"pipe.txt"_qs));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        QCOMPARE(extractor.extract(QFile::decodeName(fifo)).why, u"unreadable"_qs);
        QCOMPARE(extractor.starts(), 1);
#endif
    }

    // A link among a library's documents is not read through: a shared document folder
    // must not show the text of whatever file the link points at.
    void linkNamedLikeADocument() {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        const QString secret = writeFile(dir, u"secret"_qs, "hidden words");
        const QString link = dir.filePath(u"link_1.txt"_qs);
        if (!QFile::link(secret, link))
            QSKIP("no symbolic links here");
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        QVERIFY(extractor.extract(writeFile(dir, u"plain.txt"_qs, "hidden words")).readable);
        const Extraction through = extractor.extract(link);
        QVERIFY(!through.readable);
        QCOMPARE(through.why, u"unreadable"_qs);
    }
};

QTEST_GUILESS_MAIN(TstTextExtractor)
#include "tst_TextExtractor.moc"
