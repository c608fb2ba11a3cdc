#pragma once
// The documents and queries of the search benchmarks. Their words are drawn from frequency
// lists of real vocabulary (bench/data: 20,000 Chinese words, 17,332 English words, each
// drawn as often as it occurs), and each document also returns to a few words of its own, as
// a text returns to its subject: a document of 5,000 characters holds about 800 distinct
// Chinese characters, as real text does. English words come in lower case, capitalised or in
// capitals. The documents are of the kinds a library holds: .docx (their paragraphs split into
// runs at any character, as an editor's revisions split them), .xlsx (text cells and number
// cells), and .txt in UTF-8 or in GBK. The 100 queries are of the sorts users ask: one Chinese
// character, a Chinese word of two characters, a longer one, an English word, a phrase of two
// English words that follow each other in a document, Chinese and English together.
#include "Gbk.h"
#include "SearchIndex.h"
#include "TextExtractor.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#ifndef JUANXIA_BENCH_DATA
#error "JUANXIA_BENCH_DATA names the folder of the word lists"
#endif

namespace SearchCorpus {

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// The value below which 95 in 100 of v lie (the nearest rank).
inline double p95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(0.95 * double(v.size())));
    return v[std::max<size_t>(rank, 1) - 1];
}
inline double maximum(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

// Words with how often each occurs, drawn as often.
struct WordList {
    QStringList words;
    std::discrete_distribution<int> pick;

    // "word count" lines; false, said, when the list cannot be read.
    bool read(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return false;
        }
        std::vector<double> weights;
        QTextStream in(&f);
        for (QString line; in.readLineInto(&line);) {
            const QStringList parts = line.split(u' ');
            if (parts.size() == 2) {
                words << parts[0];
                weights.push_back(parts[1].toDouble());
            }
        }
        pick = std::discrete_distribution<int>(weights.begin(), weights.end());
        return words.size() >= 10000;
    }
    const QString& draw(std::mt19937& rng) { return words[pick(rng)]; }
};

struct Vocabulary {
    WordList chinese, english;
    bool read() {
        return chinese.read(QStringLiteral(JUANXIA_BENCH_DATA "/chinese-words.txt")) &&
               english.read(QStringLiteral(JUANXIA_BENCH_DATA "/english-words.txt"));
    }
};

// An English word as it stands in a text: mostly in lower case, at times capitalised, rarely
// in capitals.
inline QString inSomeCase(const QString& word, std::mt19937& rng) {
    const unsigned r = rng() % 20;
    if (r == 0)
        return word.toUpper();
    if (r < 4)
        return word.left(1).toUpper() + word.mid(1);
    return word;
}

// A document's text of about chars characters: sentences of Chinese words with English words
// among them (one word in ten), nearly half of the words from the document's own few.
inline QString makeText(Vocabulary& v, std::mt19937& rng, int chars) {
    QStringList ownChinese, ownEnglish;
    for (int i = 0; i < 50; ++i)
        ownChinese << v.chinese.draw(rng);
    for (int i = 0; i < 15; ++i)
        ownEnglish << v.english.draw(rng);
    QString text;
    bool englishBefore = false;
    while (text.size() < chars) {
        const bool own = rng() % 20 < 9;
        if (rng() % 10 == 0) {
            const QString& word = own ? ownEnglish[int(rng() % 15)] : v.english.draw(rng);
            if (!englishBefore && !text.isEmpty() && rng() % 2 == 0)
                text += u' ';
            else if (englishBefore)
                text += u' ';
            text += inSomeCase(word, rng);
            englishBefore = true;
            continue;
        }
        if (englishBefore && rng() % 2 == 0)
            text += u' ';
        englishBefore = false;
        text += own ? ownChinese[int(rng() % 50)] : v.chinese.draw(rng);
        const unsigned r = rng() % 40;
        if (r < 3)
            text += u'，';
        else if (r == 3)
            text += u'。';
    }
    return text + u'。';
}

// Adds data to the package z under name; false when it could not.
inline bool addPart(zip_t* z, const char* name, const QByteArray& data) {
    void* copy = malloc(size_t(data.size()));
    if (!copy)
        return false;
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
    if (!src) {
        free(copy);
        return false;
    }
    if (zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        return false;
    }
    return true;
}

inline QByteArray contentTypes(const char* part, const char* type) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Override PartName=\"") +
           part + "\" ContentType=\"" + type + "\"/></Types>";
}

inline QByteArray escaped(const QString& s) {
    return s.toHtmlEscaped().toUtf8();
}

// A .docx of text, a paragraph for each sentence, each paragraph in runs of a few to a few
// dozen characters, cut anywhere (inside words too), some with a mark of a spelling check
// between them, as an editor writes a text edited over time.
inline bool writeDocx(const QString& path, const QString& text, std::mt19937& rng) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:body>";
    for (const QString& para : text.split(u'。', Qt::SkipEmptyParts)) {
        body += "<w:p>";
        const QString whole = para + u'。';
        for (qsizetype at = 0; at < whole.size();) {
            const qsizetype n = std::min<qsizetype>(whole.size() - at, 3 + rng() % 40);
            if (rng() % 6 == 0)
                body += "<w:proofErr w:type=\"spellStart\"/>";
            body += "<w:r w:rsidR=\"00" + QByteArray::number(100000 + rng() % 900000) + "\">";
            if (rng() % 3 == 0)
                body += "<w:rPr><w:rFonts w:hint=\"eastAsia\"/></w:rPr>";
            body += "<w:t xml:space=\"preserve\">" + escaped(whole.mid(at, n)) + "</w:t></w:r>";
            at += n;
        }
        body += "</w:p>";
    }
    body += "</w:body></w:document>";
    const bool added =
        addPart(z, "[Content_Types].xml",
                contentTypes("/word/document.xml",
                             "application/"
                             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+"
                             "xml")) &&
        addPart(z, "word/document.xml", body);
    if (!added) {
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

// A .xlsx of one sheet: each sentence of text a row, its text in the first cell (a shared
// string) and numbers in the next three.
inline bool writeXlsx(const QString& path, const QString& text, std::mt19937& rng) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    const QStringList rows = text.split(u'。', Qt::SkipEmptyParts);
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData>";
    for (qsizetype r = 0; r < rows.size(); ++r) {
        strings += "<si><t>" + escaped(rows[r]) + "</t></si>";
        const QByteArray row = QByteArray::number(r + 1);
        sheet += "<row r=\"" + row + "\"><c r=\"A" + row + "\" t=\"s\"><v>" +
                 QByteArray::number(r) + "</v></c>";
        for (const char* column : {"B", "C", "D"})
            sheet += QByteArray("<c r=\"") + column + row + "\"><v>" +
                     QByteArray::number(double(rng() % 10000000) / 100, 'f', 2) + "</v></c>";
        sheet += "</row>";
    }
    strings += "</sst>";
    sheet += "</sheetData></worksheet>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets><sheet "
        "name=\"Sheet1\" sheetId=\"1\"/></sheets></workbook>";
    const bool added =
        addPart(z, "[Content_Types].xml",
                contentTypes("/xl/workbook.xml", "application/"
                                                 "vnd.openxmlformats-officedocument.spreadsheetml."
                                                 "sheet.main+xml")) &&
        addPart(z, "xl/workbook.xml", workbook) && addPart(z, "xl/sharedStrings.xml", strings) &&
        addPart(z, "xl/worksheets/sheet1.xml", sheet);
    if (!added) {
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// The documents of a benchmark, in a folder of their own, "文档<i>_<i>.<kind>", i from 1: of
// every 100, 82 .docx, 8 .xlsx, 10 .txt (one of them in GBK).
struct Corpus {
    QTemporaryDir tmp;
    QDir folder{tmp.path()};
    Vocabulary vocabulary;
    std::mt19937 rng{42}; // after write(), draws the queries
    std::vector<IndexedFile> files;
    qint64 characters = 0;       // of all their texts
    qint64 distinctPer5000 = 0;  // distinct Chinese characters in the first 5,000 of a text...
    int measured = 0;            // ...added up over this many texts of 5,000 or more
    std::vector<QString> sample; // the texts of the first documents, to draw queries from
    int kinds[4] = {};           // .docx, .xlsx, UTF-8 .txt, GBK .txt written

    // Writes as many documents as the command line asks for (10,000 by default, 100 at
    // least); false, said, when the word lists cannot be read or a document not written.
    bool write(int argc, char** argv) {
        if (!vocabulary.read())
            return false;
        // Kept to be looked at (or searched by another tool) when asked for.
        if (qEnvironmentVariableIsSet("JUANXIA_BENCH_KEEP")) {
            tmp.setAutoRemove(false);
            std::printf("documents kept in %s\n", qPrintable(folder.path()));
        }
        const int documents = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
        for (int i = 1; i <= documents; ++i) {
            const QString text = makeText(vocabulary, rng, 2500 + int(rng() % 5000));
            const int r = i % 100;
            const int kind = r < 82 ? 0 : r < 90 ? 1 : r < 99 ? 2 : 3;
            static const char* const suffixes[] = {"docx", "xlsx", "txt", "txt"};
            files.push_back(
                IndexedFile{i, u"文档%1_%1.%2"_qs.arg(i).arg(QLatin1String(suffixes[kind]))});
            const QString path = folder.filePath(files.back().fileName);
            const bool written = kind == 0   ? writeDocx(path, text, rng)
                                 : kind == 1 ? writeXlsx(path, text, rng)
                                 : kind == 2 ? writeFile(path, text.toUtf8())
                                             : writeFile(path, toGbk(text));
            if (!written) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(files.back().fileName));
                return false;
            }
            ++kinds[kind];
            characters += text.size();
            if (text.size() >= 5000) {
                QString seen;
                for (QChar c : QStringView(text).left(5000))
                    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF && !seen.contains(c))
                        seen += c;
                distinctPer5000 += seen.size();
                ++measured;
            }
            if (sample.size() < 200)
                sample.push_back(text);
        }
        return true;
    }

    void describe() const {
        std::printf("%d documents (%d .docx, %d .xlsx, %d .txt in UTF-8, %d in GBK), %.1f "
                    "characters each on average, %.0f distinct Chinese characters in 5,000\n",
                    int(files.size()), kinds[0], kinds[1], kinds[2], kinds[3],
                    double(characters) / double(files.size()),
                    measured ? double(distinctPer5000) / measured : 0.0);
    }

    // The documents' texts read through the helper, one after the other, as the baseline of
    // indexing reads them; seconds: how long that took.
    std::vector<Extraction> extractAll(double* seconds) const {
        std::vector<Extraction> texts;
        const auto t0 = Clock::now();
        TextExtractor extractor;
        for (const IndexedFile& f : files)
            texts.push_back(extractor.extract(folder.filePath(f.fileName)));
        *seconds = since(t0);
        return texts;
    }
};

struct Query {
    QString text;   // as typed: a phrase between quotes
    QString needle; // what a plain scan looks for
};

// Where the word at a random place of a sample text begins and ends: a run of Chinese, of
// letters, as the text has it.
inline std::pair<qsizetype, qsizetype> wordAround(const QString& text, std::mt19937& rng,
                                                  bool chinese) {
    for (int tries = 0; tries < 1000; ++tries) {
        const qsizetype at = qsizetype(rng() % size_t(text.size()));
        const QChar c = text.at(at);
        const bool han = c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
        if (chinese ? !han : !(c.isLetter() && c.unicode() < 0x80))
            continue;
        qsizetype from = at, to = at + 1;
        if (!chinese) {
            while (from > 0 && text.at(from - 1).isLetter() && text.at(from - 1).unicode() < 0x80)
                --from;
            while (to < text.size() && text.at(to).isLetter() && text.at(to).unicode() < 0x80)
                ++to;
        }
        return {from, to};
    }
    return {0, 1};
}

// 100 queries, the sorts in turn: one Chinese character; a Chinese word of two characters; of
// three or four; an English word; two English words in a row between quotes; a Chinese word
// and an English word. Words are taken from the sample texts: from where they stand, for a
// phrase; drawn as often as they occur in text, for the others.
inline std::vector<Query> queries(Corpus& c) {
    std::vector<Query> out;
    Vocabulary& v = c.vocabulary;
    std::mt19937& rng = c.rng;
    auto chineseOfLength = [&](int lo, int hi) {
        for (;;) {
            const QString& w = v.chinese.draw(rng);
            if (w.size() >= lo && w.size() <= hi)
                return w;
        }
    };
    for (int i = 0; i < 100; ++i) {
        const QString& text = c.sample[rng() % c.sample.size()];
        switch (i % 6) {
        case 0: {
            const auto [from, to] = wordAround(text, rng, true);
            out.push_back({text.mid(from, to - from), text.mid(from, to - from)});
            break;
        }
        case 1:
        case 2: {
            const QString w = i % 6 == 1 ? chineseOfLength(2, 2) : chineseOfLength(3, 4);
            out.push_back({w, w});
            break;
        }
        case 3: {
            const QString w = v.english.draw(rng);
            out.push_back({w, w});
            break;
        }
        case 4: {
            // Two words with one space between them, where the text has them so.
            for (int tries = 0;; ++tries) {
                const QString& t = c.sample[rng() % c.sample.size()];
                const auto [from, to] = wordAround(t, rng, false);
                qsizetype next = to + 1;
                qsizetype end = next;
                while (end < t.size() && t.at(end).isLetter() && t.at(end).unicode() < 0x80)
                    ++end;
                if ((to < t.size() && t.at(to) == u' ' && end > next) || tries > 1000) {
                    const QString words = t.mid(from, end - from);
                    out.push_back({u"\""_qs + words + u"\""_qs, words});
                    break;
                }
            }
            break;
        }
        default: {
            const QString w = chineseOfLength(2, 3) + u' ' + v.english.draw(rng);
            out.push_back({w, w});
            break;
        }
        }
    }
    return out;
}

// The time of a plain scan for needle over texts.
inline double scanTime(const QString& needle, const std::vector<QString>& texts) {
    const auto t0 = Clock::now();
    int found = 0;
    for (const QString& text : texts)
        found += text.contains(needle) ? 1 : 0;
    const double t = since(t0);
    if (found < 0)
        std::abort();
    return t;
}

// The median times of each query by ask(query) and of its plain scan, taken in turn as
// bench_search always took them: each query comes after the last one's scan.
template <typename Ask>
std::pair<double, double> queryAndScanMedians(const std::vector<Query>& qs,
                                              const std::vector<QString>& texts, Ask ask,
                                              std::vector<double>* queryTimes = nullptr) {
    std::vector<double> asked, scanned;
    for (const Query& q : qs) {
        const auto t0 = Clock::now();
        ask(q);
        asked.push_back(since(t0));
        scanned.push_back(scanTime(q.needle, texts));
    }
    if (queryTimes)
        *queryTimes = asked;
    return {median(asked), median(scanned)};
}

} // namespace SearchCorpus
