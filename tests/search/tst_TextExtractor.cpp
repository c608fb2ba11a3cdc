// juanxia-extract and the program's side of it: every kept document's text, and what broken,
// hostile and hanging files do (the program goes on, the file is unreadable, the helper's
// limits hold).
#include "Sanitizers.h"
#include "SearchTestData.h"
#include "TextExtractor.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>
#include <thread>
#include <zip.h>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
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

QByteArray readTestData(const QString& name) {
    QFile f(testDataPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where the stream of a compound file that starts with head begins: the first one past the
// file's header.
qsizetype streamAt(const QByteArray& bytes, const QByteArray& head) {
    return bytes.indexOf(head, 512);
}

// The processor time a process has used so far, in seconds (0 where the system does not say).
double processorSeconds(qint64 pid) {
#ifdef Q_OS_LINUX
    QFile stat(u"/proc/%1/stat"_qs.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which stands in parentheses: utime and stime are
    // the 12th and 13th of them.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
#else
    Q_UNUSED(pid)
    return 0;
#endif
}

// The places in the kept presentation (tests/data/sample.ppt, 512-byte sectors) that its
// hostile variants change.
struct PresentationLayout {
    QByteArray bytes;
    qsizetype table = -1;    // the allocation table's first sector
    qsizetype entries = -1;  // the directory's first sector: the root's entry
    qsizetype document = -1; // the entry of the "PowerPoint Document" stream
    qsizetype stream = -1;   // that stream's first sector
    quint32 start = 0;       // its number

    static quint32 at(const QByteArray& b, qsizetype i) {
        return qFromLittleEndian<quint32>(b.constData() + i);
    }
    explicit PresentationLayout(const QByteArray& file) : bytes(file) {
        table = (qsizetype(at(bytes, 0x4C)) + 1) * 512;
        entries = (qsizetype(at(bytes, 0x30)) + 1) * 512;
        const QString name = u"PowerPoint Document"_qs;
        document = bytes.indexOf(
            QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2), entries);
        if (document < 0)
            return;
        start = at(bytes, document + 0x74);
        stream = (qsizetype(start) + 1) * 512;
    }
    void put(qsizetype i, quint32 value) { qToLittleEndian(value, bytes.data() + i); }
};

// A compound file of 512-byte sectors whose one stream, "PowerPoint Document", lies behind
// `gap` unused sectors. Past 109 * 128 sectors, the allocation table has more sectors than the
// header lists: the others are listed in sectors of their own, chained. tableSectors, when
// not 0, is the number of table sectors the header claims.
QByteArray compoundFileWith(const QByteArray& stream, quint32 gap, quint32 tableSectors = 0) {
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
    const quint32 streamSectors = quint32(stream.size() + 511) / 512;
    const quint32 data = 1 + gap + streamSectors; // the directory, the gap, the stream
    quint32 table = 0, lists = 0;
    for (;;) { // the table's and the lists' sectors are in the table too
        const quint32 needTable = (data + table + lists + 127) / 128;
        const quint32 needLists = needTable > 109 ? (needTable - 109 + 126) / 127 : 0;
        if (needTable == table && needLists == lists)
            break;
        table = needTable;
        lists = needLists;
    }
    const quint32 firstTable = data, firstList = data + table;
    QByteArray file(512 * qsizetype(1 + data + table + lists), '\0');
    const auto sector = [](quint32 s) { return 512 * (qsizetype(s) + 1); };
    const auto put = [&](qsizetype at, quint32 v) { qToLittleEndian(v, file.data() + at); };
    const auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, file.data() + at); };
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    put16(0x18, 0x3E);
    put16(0x1A, 3);
    put16(0x1C, 0xFFFE);
    put16(0x1E, 9);
    put16(0x20, 6);
    put(0x2C, tableSectors ? tableSectors : table);
    put(0x38, 4096);
    put(0x3C, kEnd);
    put(0x44, lists ? firstList : kEnd);
    put(0x48, lists);
    for (quint32 i = 0; i < 109; ++i)
        put(0x4C + 4 * i, i < table ? firstTable + i : kFree);
    for (quint32 l = 0; l < lists; ++l) {
        for (quint32 j = 0; j < 127; ++j) {
            const quint32 i = 109 + 127 * l + j;
            put(sector(firstList + l) + 4 * j, i < table ? firstTable + i : kFree);
        }
        put(sector(firstList + l) + 508, l + 1 < lists ? firstList + l + 1 : kEnd);
    }
    file.replace(sector(firstTable), 512 * qsizetype(table),
                 QByteArray(512 * qsizetype(table), '\xFF'));
    const auto next = [&](quint32 s, quint32 v) { put(sector(firstTable) + 4 * qsizetype(s), v); };
    next(0, kEnd); // the directory
    for (quint32 s = gap + 1; s < data; ++s)
        next(s, s + 1 < data ? s + 1 : kEnd);
    for (quint32 s = 0; s < table; ++s)
        next(firstTable + s, 0xFFFFFFFD);
    for (quint32 s = 0; s < lists; ++s)
        next(firstList + s, 0xFFFFFFFC);
    const auto entry = [&](int id, const QString& name, quint8 type, quint32 child, quint32 start,
                           quint32 size) {
        const qsizetype at = sector(0) + 128 * id;
        file.replace(at, name.size() * 2,
                     QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2));
        put16(at + 0x40, quint16(name.size() * 2 + 2));
        file[at + 0x42] = char(type);
        put(at + 0x44, kFree);
        put(at + 0x48, kFree);
        put(at + 0x4C, child);
        put(at + 0x74, start);
        put(at + 0x78, size);
    };
    entry(0, u"Root Entry"_qs, 5, 1, kEnd, 0);
    entry(1, u"PowerPoint Document"_qs, 2, kFree, gap + 1, quint32(stream.size()));
    file.replace(sector(gap + 1), stream.size(), stream);
    return file;
}

// A text atom of text, and a record of no known type that fills the stream to 5,000 bytes.
QByteArray textStream(const QString& text) {
    QByteArray stream(8, '\0');
    qToLittleEndian(quint32(0x0FA00000), stream.data());
    qToLittleEndian(quint32(text.size() * 2), stream.data() + 4);
    for (const QChar c : text) {
        stream.append(char(c.unicode() & 0xFF));
        stream.append(char(c.unicode() >> 8));
    }
    QByteArray filler(8, '\0');
    qToLittleEndian(quint32(5000 - stream.size() - 8), filler.data() + 4);
    return stream + filler + QByteArray(5000 - stream.size() - 8, 'x');
}
} // namespace

class TstTextExtractor : public QObject {
    Q_OBJECT
    QTemporaryDir work_;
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

    void spreadsheetCells_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << u"sample-figures.xls"_qs;
        QTest::newRow("xlsx") << u"sample-figures.xlsx"_qs;
    }
    // A spreadsheet's strings, figures and dates are read from its cells, dates as the sheet
    // shows them; a string with 一 (U+4E00, whose low byte is zero) is read whole.
    void spreadsheetCells() {
        QFETCH(QString, file);
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const Extraction got = extractor.extract(testDataPath(file));
        QVERIFY2(got.readable, qPrintable(got.why));
        for (const char16_t* shown :
             {u"卷匣样本\t第一季度 销售 统计\n", u"合同金额\t12345.67\n", u"签订日期\t2024-03-05\n",
              u"到期时间\t2024-03-05 14:30:00\n", u"Quarterly total\t一二三\n"})
            QVERIFY2(got.text.contains(QStringView(shown)), qPrintable(got.text));
    }

    // A presentation's text is its slides' and their notes', each text box on its lines; the
    // placeholder texts of the masters and the stand-ins of fields are not part of it. Text
    // kept in 8 bits is Latin-1.
    void presentationText() {
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const QString slide = u"卷匣样本 幻灯片 灯会 展览。Lantern festival slideshow.\n"_qs;
        const QString full = slide + u"演讲者 备注 提纲。Speaker reminders about tickets.\n"_qs;
        for (const QString& file : {u"sample.ppt"_qs, u"sample.dps"_qs}) {
            const Extraction got = extractor.extract(testDataPath(file));
            QVERIFY2(got.readable, qPrintable(got.why));
            QCOMPARE(got.text, full);
        }
        // The notes' text atom becomes one of 8-bit characters, followed by a record of a
        // type no reader knows, which fills the rest of its place.
        QByteArray bytes = readTestData(u"sample.ppt"_qs);
        const QString notes = u"演讲者"_qs;
        const qsizetype text = bytes.indexOf(
            QByteArray(reinterpret_cast<const char*>(notes.utf16()), notes.size() * 2));
        QVERIFY(text > 8);
        PresentationLayout file(bytes);
        const qsizetype atom = text - 8;
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + atom + 2), quint16(0x0FA0));
        const quint32 length = PresentationLayout::at(bytes, atom + 4);
        const QByteArray latin1 = "Caf\xE9 \xBFtickets?\r2nd line";
        file.put(atom, 0x0FA80000);
        file.put(atom + 4, quint32(latin1.size()));
        file.bytes.replace(atom + 8, latin1.size(), latin1);
        const qsizetype filler = atom + 8 + latin1.size();
        file.put(filler, 0x12340000);
        file.put(filler + 4, length - quint32(latin1.size()) - 8);
        const Extraction got =
            extractor.extract(writeFile(QDir(work_.path()), u"bytes.ppt"_qs, file.bytes));
        QVERIFY2(got.readable, qPrintable(got.why));
        QCOMPARE(got.text, slide + u"Café ¿tickets?\n2nd line\n"_qs);

        // Notes that belong to no slide are the notes master's: the template's placeholders.
        QByteArray master = readTestData(u"sample.ppt"_qs);
        const qsizetype notesAtom = master.indexOf(QByteArray("\x01\x00\xF1\x03\x08\0\0\0", 8));
        QVERIFY(notesAtom > 0);
        QCOMPARE(PresentationLayout::at(master, notesAtom + 8), 0x80000001); // the notes master's
        const qsizetype slideNotes =
            master.indexOf(QByteArray("\x01\x00\xF1\x03\x08\0\0\0", 8), notesAtom + 8);
        QVERIFY(slideNotes > 0);
        qToLittleEndian(quint32(0), master.data() + slideNotes + 8);
        const Extraction masterNotes =
            extractor.extract(writeFile(QDir(work_.path()), u"master.ppt"_qs, master));
        QCOMPARE(masterNotes.text, slide);

        // Files of 4096-byte sectors are read as well; in files of 512-byte sectors, the high
        // half of a stream's size is junk that old writers left.
        QFile large(QStringLiteral(JUANXIA_PRESENTATION_SEEDS "/small-4k.ppt"));
        QVERIFY(large.open(QIODevice::ReadOnly));
        QCOMPARE(extractor.extract(large.fileName()).text, full);
        PresentationLayout junk(readTestData(u"sample.ppt"_qs));
        junk.put(junk.document + 0x7C, 0xFFFFFFFF);
        QCOMPARE(extractor.extract(writeFile(QDir(work_.path()), u"junk.ppt"_qs, junk.bytes)).text,
                 full);
    }

    // A stream anywhere in a large file is found: past 7 MB, the allocation table is listed
    // beyond the header, past 15 MB in more than one sector.
    void presentationInALargeFile() {
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const QByteArray stream = textStream(u"卷匣样本 far away"_qs);
        for (const quint32 gap : {0u, 40000u}) {
            const QByteArray file = compoundFileWith(stream, gap);
            QCOMPARE(file.size() > 7 * 1024 * 1024, gap > 0);
            const Extraction got =
                extractor.extract(writeFile(QDir(work_.path()), u"large.ppt"_qs, file));
            QVERIFY2(got.readable, qPrintable(got.why));
            QCOMPARE(got.text, u"卷匣样本 far away\n"_qs);
        }
    }

    // A presentation damaged in one place gives the text of the rest: a file whose last
    // sector (the directory's second) is cut short reads what is there of it as zeros, and a
    // record whose length runs past its container loses only what that container holds.
    void partlyDamagedPresentations_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString slide = u"卷匣样本 幻灯片 灯会 展览。Lantern festival slideshow.\n"_qs;
        const QString notes = u"演讲者 备注 提纲。Speaker reminders about tickets.\n"_qs;
        const QByteArray kept = readTestData(u"sample.ppt"_qs);
        QCOMPARE(kept.size() % 512, 0);
        for (const int cut : {4, 100})
            QTest::addRow("last sector %d bytes short", cut) << kept.chopped(cut) << slide + notes;
        const auto atomOf = [&kept](const QString& text) {
            const qsizetype at =
                kept.indexOf(
                    QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)) -
                8;
            return at > 0 && qFromLittleEndian<quint16>(kept.constData() + at + 2) == 0x0FA0 ? at
                                                                                             : -1;
        };
        for (const auto& [name, text, left] :
             {std::tuple{"the slide's text atom", u"卷匣样本"_qs, notes},
              std::tuple{"the notes' text atom", u"演讲者"_qs, slide}}) {
            PresentationLayout damaged(kept);
            const qsizetype atom = atomOf(text);
            QVERIFY(atom > 0);
            damaged.put(atom + 4, 0x7FFFFFF0);
            QTest::addRow("%s runs past its container", name) << damaged.bytes << left;
        }
    }
    void partlyDamagedPresentations() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const Extraction got = extractor.extract(writeFile(QDir(work_.path()), u"a.ppt"_qs, bytes));
        QVERIFY2(got.readable, qPrintable(got.why));
        QCOMPARE(got.text, text);
    }

    // Damaged and hostile presentations end at once as damaged (or encrypted), and the helper
    // goes on with the next file.
    void hostilePresentations_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const PresentationLayout kept(readTestData(u"sample.ppt"_qs));
        QVERIFY(kept.document > 0);
        QTest::newRow("cut short") << kept.bytes.left(3000) << u"damaged"_qs;
        QTest::newRow("header only")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1").append(504, '\0') << u"damaged"_qs;
        PresentationLayout cycle = kept; // the stream's last sector but one leads to itself
        quint32 last = cycle.start;
        quint32 beforeLast = last;
        while (PresentationLayout::at(cycle.bytes, cycle.table + 4 * qsizetype(last)) < 128) {
            beforeLast = last;
            last = PresentationLayout::at(cycle.bytes, cycle.table + 4 * qsizetype(last));
        }
        QVERIFY(beforeLast != cycle.start);
        cycle.put(cycle.table + 4 * qsizetype(beforeLast), beforeLast);
        QTest::newRow("chain in a cycle") << cycle.bytes << u"damaged"_qs;
        PresentationLayout huge = kept;
        huge.put(huge.document + 0x78, 0xFFFFFFFF);
        QTest::newRow("stream claiming 4 GB") << huge.bytes << u"damaged"_qs;
        PresentationLayout longer = kept;
        longer.put(longer.document + 0x78,
                   PresentationLayout::at(kept.bytes, kept.document + 0x78) + 4096);
        QTest::newRow("stream longer than its chain") << longer.bytes << u"damaged"_qs;
        PresentationLayout table = kept;
        table.put(0x2C, 0x7FFFFFFF);
        QTest::newRow("table of more sectors than the file") << table.bytes << u"damaged"_qs;
        PresentationLayout loop = kept; // the root's first entry is its own sibling
        const quint32 child = PresentationLayout::at(loop.bytes, loop.entries + 0x4C);
        loop.put(loop.entries + 128 * qsizetype(child) + 0x44, child);
        loop.put(loop.entries + 128 * qsizetype(child) + 0x48, child);
        QTest::newRow("directory in a loop") << loop.bytes << u"damaged"_qs;
        PresentationLayout record = kept; // the stream's first record runs past its end
        record.put(record.stream + 4, 0xFFFFFFF0);
        QTest::newRow("record past the stream") << record.bytes << u"damaged"_qs;
        QByteArray locked = kept.bytes; // the current user's header token of an encrypted file
        const qsizetype token = locked.indexOf(QByteArray("\x5F\xC0\x91\xE3"));
        QVERIFY(token > 0);
        locked.replace(token, 4, QByteArray("\xDF\xC4\xD1\xF3"));
        QTest::newRow("encrypted") << locked << u"encrypted"_qs;
        QTest::newRow("Word file") << readTestData(u"sample.doc"_qs) << u"damaged"_qs;
        // The list of the table's sectors leads back to itself and so never ends; all that
        // it lists are sectors of the file.
        const QByteArray farAway = textStream(u"far away"_qs);
        const quint32 tableSectors = PresentationLayout::at(compoundFileWith(farAway, 20000), 0x2C);
        QByteArray listed = compoundFileWith(farAway, 20000, tableSectors + 127);
        const quint32 list = PresentationLayout::at(listed, 0x44);
        const qsizetype at = 512 * (qsizetype(list) + 1);
        for (qsizetype j = tableSectors - 109; j < 127; ++j)
            qToLittleEndian(PresentationLayout::at(listed, 0x4C), listed.data() + at + 4 * j);
        qToLittleEndian(list, listed.data() + at + 508);
        QTest::newRow("list of the table in a cycle") << listed << u"damaged"_qs;
        QFile seed(QStringLiteral(JUANXIA_PRESENTATION_SEEDS "/small-4k.ppt"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        PresentationLayout large(seed.readAll()); // entries of 4096-byte sectors, sizes of 64 bits
        large.document = large.bytes.indexOf(QByteArray("P\0o\0w\0e\0r\0P\0o\0i\0n\0t\0", 20));
        QVERIFY(large.document > 0);
        large.put(large.document + 0x78, 0xFFFFFFFF);
        large.put(large.document + 0x7C, 0xFFFFFFFF);
        QTest::newRow("stream claiming 2^64 bytes") << large.bytes << u"damaged"_qs;
    }
    void hostilePresentations() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        QElapsedTimer clock;
        clock.start();
        const Extraction got = extractor.extract(writeFile(QDir(work_.path()), u"a.ppt"_qs, bytes));
        QVERIFY(!got.readable);
        QCOMPARE(got.why, why);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(extractor.extract(testDataPath(u"sample.ppt"_qs)).readable);
        QCOMPARE(extractor.starts(), 1);
    }

    // A Chinese paragraph the PDF wraps inside a word (交易习|惯) is one run again; the line
    // after a full stop or a comma stays a line.
    void wrappedPdfLine() {
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const Extraction got = extractor.extract(testDataPath(u"sample-wrapped.pdf"_qs));
        QVERIFY2(got.readable, qPrintable(got.why));
        QCOMPARE(got.text.count(u"交易习惯履行"_qs), 2);
        QVERIFY2(got.text.contains(u"原则，\n根据"_qs), qPrintable(got.text));
    }

    // A PDF that names a Chinese font without embedding it, as older Chinese tools write them,
    // is read through Poppler's data files (its character maps), on Windows as on Linux.
    void pdfWithoutEmbeddedFont() {
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const Extraction got = extractor.extract(testDataPath(u"sample-cjk-font.pdf"_qs));
        QVERIFY2(got.readable, qPrintable(got.why));
        QVERIFY2(got.text.contains(u"卷匣样本"_qs) && got.text.contains(u"黄河"_qs),
                 qPrintable(got.text));
    }

    // A Word document with characters beyond 16 bits (𪚥, 𠮷, as written in some names) gives
    // them whole, and the rest of its text with them.
    void wordCharactersBeyondSixteenBits() {
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const Extraction got = extractor.extract(testDataPath(u"sample-rare.doc"_qs));
        QVERIFY2(got.readable, qPrintable(got.why));
        QVERIFY2(got.text.contains(u"生僻字 𪚥 𠮷 人名"_qs), qPrintable(got.text));
        QVERIFY2(got.text.contains(u"beyond sixteen bits"_qs), qPrintable(got.text));
    }

    void workbookDates_data() {
        QTest::addColumn<int>("format");   // the number format's id
        QTest::addColumn<QString>("code"); // its code, for an id of the workbook's own
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("shown");
        QTest::newRow("general") << 0 << QString() << u"45356"_qs << false << u"45356"_qs;
        QTest::newRow("built-in date") << 14 << QString() << u"45356"_qs << false << u"2024/3/5"_qs;
        QTest::newRow("built-in Chinese date")
            << 31 << QString() << u"45356"_qs << false << u"2024年3月5日"_qs;
        QTest::newRow("own Chinese date and time")
            << 164 << u"yyyy\"年\"m\"月\"d\"日\" h:mm"_qs << u"45356.6041666667"_qs << false
            << u"2024年3月5日 14:30"_qs;
        QTest::newRow("locale and month name")
            << 164 << u"[$-409]d\\ mmmm\\ yyyy"_qs << u"45356"_qs << false << u"5 March 2024"_qs;
        QTest::newRow("twelve hours")
            << 164 << u"h:mm AM/PM"_qs << u"0.6041666667"_qs << false << u"2:30 PM"_qs;
        QTest::newRow("elapsed hours")
            << 164 << u"[h]:mm:ss"_qs << u"1.5"_qs << false << u"36:00:00"_qs;
        QTest::newRow("counted from 1904")
            << 164 << u"yyyy-mm-dd"_qs << u"0"_qs << true << u"1904-01-01"_qs;
        QTest::newRow("before 1 March 1900")
            << 14 << QString() << u"59"_qs << false << u"1900/2/28"_qs;
        QTest::newRow("percent is no date")
            << 164 << u"0.00%"_qs << u"0.12"_qs << false << u"0.12"_qs;
        QTest::newRow("quoted letters are no date")
            << 164 << u"#,##0\" days\""_qs << u"12"_qs << false << u"12"_qs;
        QTest::newRow("colour is no date")
            << 164 << u"[Red]0.00"_qs << u"-3.5"_qs << false << u"-3.5"_qs;
        QTest::newRow("no day of the calendar") << 14 << QString() << u"-1"_qs << false << u"-1"_qs;
    }
    // A figure is read as it is, a date as its cell's number format shows it.
    void workbookDates() {
        QFETCH(int, format);
        QFETCH(QString, code);
        QFETCH(QString, value);
        QFETCH(bool, date1904);
        QFETCH(QString, shown);
        const QString main =
            u"xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""_qs;
        auto part = [](const char* name, const QString& xml) {
            const QByteArray bytes = xml.toUtf8();
            return Part{name, bytes, bytes.size(), ' '};
        };
        const QString numFmt =
            code.isEmpty()
                ? QString()
                : u"<numFmts><numFmt numFmtId=\"%1\" formatCode=\"%2\"/></numFmts>"_qs.arg(format)
                      .arg(code.toHtmlEscaped());
        QTemporaryDir tmp;
        const QString book = writeZip(
            QDir(tmp.path()), u"dates.xlsx"_qs,
            {part("xl/workbook.xml",
                  u"<workbook %1><workbookPr date1904=\"%2\"/></workbook>"_qs.arg(
                      main, date1904 ? u"1"_qs : u"0"_qs)),
             part("xl/styles.xml",
                  u"<styleSheet %1>%2<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"%3\"/>"
                  "</cellXfs></styleSheet>"_qs.arg(main, numFmt)
                      .arg(format)),
             part("xl/sharedStrings.xml",
                  u"<sst %1><si><t>金额</t><rPh><t>きんがく</t></rPh></si></sst>"_qs.arg(main)),
             part("xl/worksheets/sheet1.xml",
                  u"<worksheet %1><sheetData><row><c t=\"s\"><v>0</v></c><c s=\"1\"><v>%2</v></c>"
                  "<c t=\"s\"><v>7</v></c><c t=\"b\"><v>1</v></c></row></sheetData></worksheet>"_qs
                      .arg(main, value))});
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const Extraction got = extractor.extract(book);
        QVERIFY2(got.readable, qPrintable(got.why));
        QCOMPARE(got.text, u"金额\t%1\tTRUE\n"_qs.arg(shown));
    }

    // A workbook of as many sheets as a package may hold is read in a few seconds of processor
    // time (about one in a build without sanitizers), its sheets in their order.
    void manySheets() {
        QTemporaryDir tmp;
        std::vector<Part> parts{{"xl/workbook.xml", "<workbook/>", 11, ' '}};
        std::vector<QByteArray> names;
        const int sheets = 99990;
        names.reserve(sheets);
        parts.reserve(sheets + 1);
        for (int i = 1; i <= sheets; ++i) {
            names.push_back("xl/worksheets/sheet" + QByteArray::number(i) + ".xml");
            const QByteArray xml = "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>S" +
                                   QByteArray::number(i) +
                                   "</t></is></c></row></sheetData></worksheet>";
            parts.push_back({names.back().constData(), xml, xml.size(), ' '});
        }
        const QString book = writeZip(QDir(tmp.path()), u"sheets.xlsx"_qs, parts);
        // The helper's processor time is the measure, not the wall clock of a busy machine.
        ExtractLimits limits = quickLimits();
        limits.wallSeconds = 120;
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), limits);
        QVERIFY(extractor.extract(testDataPath(u"sample.txt"_qs)).readable);
        const double before = processorSeconds(extractor.helperPid());
        const Extraction got = extractor.extract(book);
        const double took = processorSeconds(extractor.helperPid()) - before;
        QVERIFY2(got.readable, qPrintable(got.why));
        QVERIFY(got.text.startsWith(u"S1\nS2\nS3\n"));
        QVERIFY(got.text.endsWith(u"S99989\nS99990\n"));
        qInfo("%d sheets read in %.2f s of processor time", sheets, took);
#ifdef JUANXIA_ADDRESS_SANITIZER
        const double allowed = 20; // every allocation is checked
#else
        const double allowed = 5;
#endif
        QVERIFY2(took < allowed, qPrintable(QString::number(took)));
    }

    // Plain text in UTF-16 behind its byte-order mark is read as such, not as binary bytes.
    void utf16Text() {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT), quickLimits());
        const QString text = u"卷匣样本 Unicode text 一二三"_qs;
        QByteArray little("\xFF\xFE");
        QByteArray big("\xFE\xFF");
        for (const QChar c : text) {
            little += char(c.unicode() & 0xFF);
            little += char(c.unicode() >> 8);
            big += char(c.unicode() >> 8);
            big += char(c.unicode() & 0xFF);
        }
        QCOMPARE(extractor.extract(writeFile(dir, u"le.txt"_qs, little)).text, text);
        QCOMPARE(extractor.extract(writeFile(dir, u"be.txt"_qs, big)).text, text);
    }

    void hostileFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("docx that is no zip")
            << u"a.docx"_qs << QByteArray("PK\x03\x04 broken") << u"damaged"_qs;
        QTest::newRow("pdf cut short")
            << u"a.pdf"_qs << QByteArray("%PDF-1.4\n1 0 obj <<") << u"damaged"_qs;
        QTest::newRow("empty pdf") << u"b.pdf"_qs << QByteArray() << u"empty"_qs;
        QTest::newRow("empty docx") << u"b.docx"_qs << QByteArray() << u"empty"_qs;
        QTest::newRow("empty txt") << u"b.txt"_qs << QByteArray() << u"empty"_qs;
        QTest::newRow("txt of a byte-order mark and blanks")
            << u"f.txt"_qs << QByteArray("\xEF\xBB\xBF \r\n\t\xE3\x80\x80\n") << u"empty"_qs;
        // Office Open XML with a password is a compound file, not a zip, whatever its kind.
        const QByteArray compound =
            QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1").append(504, '\0');
        for (const char* kind : {"docx", "xlsx", "pptx"})
            QTest::newRow(qPrintable(u"%1 with a password"_qs.arg(QLatin1String(kind))))
                << u"c.%1"_qs.arg(QLatin1String(kind)) << compound << u"encrypted"_qs;
        QByteArray binary;
        for (int i = 0; i < 3000; ++i)
            binary += char(i * 37);
        QTest::newRow("txt of binary bytes") << u"g.txt"_qs << binary << u"unreadable"_qs;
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

        // A Word file whose header says it is encrypted, an Excel file whose workbook opens
        // with a password record: the tools' word is kept.
        QByteArray doc = readTestData(u"sample.doc"_qs);
        const qsizetype fib = streamAt(doc, QByteArray("\xEC\xA5", 2));
        QVERIFY(fib >= 0);
        doc[fib + 0x0B] = char(doc[fib + 0x0B] | 0x01); // fEncrypted
        QByteArray xls = readTestData(u"sample-figures.xls"_qs);
        const qsizetype bof = streamAt(xls, QByteArray("\x09\x08\x10\x00", 4));
        QVERIFY(bof >= 0);
        xls[bof + 20] = '\x2F'; // the record after the workbook's BOF becomes FILEPASS
        xls[bof + 21] = '\0';
        QCOMPARE(extractor.extract(writeFile(dir, u"locked.doc"_qs, doc)).why, u"encrypted"_qs);
        QCOMPARE(extractor.extract(writeFile(dir, u"locked.xls"_qs, xls)).why, u"encrypted"_qs);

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

        // The budget is the document's, not each part's: three slides of 50 MB each stay
        // under it one by one and go over it together.
        const qint64 slide = 50LL * 1024 * 1024;
        const QString slides =
            writeZip(dir, u"slides.pptx"_qs,
                     {{"ppt/presentation.xml", "<p:presentation xmlns:p=\"p\"/>", 30, ' '},
                      {"ppt/slides/slide1.xml", "<p:sld xmlns:p=\"p\">", slide, ' '},
                      {"ppt/slides/slide2.xml", "<p:sld xmlns:p=\"p\">", slide, ' '},
                      {"ppt/slides/slide3.xml", "<p:sld xmlns:p=\"p\">", slide, ' '}});
        QCOMPARE(extractor.extract(slides).why, u"too-large"_qs);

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
