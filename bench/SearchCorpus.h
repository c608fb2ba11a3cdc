#pragma once
// The documents and queries of the search benchmarks: generated text of Chinese and Western
// words (about 5,000 characters a document on average), packed as .docx files, and 100
// queries drawn from the same words as users would ask (one- and two-character Chinese words,
// Western words, phrases of two words).
#include "SearchIndex.h"
#include "TextExtractor.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace SearchCorpus {

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Two-character Chinese words and Western words; drawn with a skew, as words are in text.
struct Vocabulary {
    QStringList chinese;
    QStringList western;
    Vocabulary() {
        const QString chars =
            u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动"
            u"同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自"
            u"二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日"
            u"那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变"
            u"条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总"_qs;
        std::mt19937 rng(7);
        for (int i = 0; i < 3000; ++i)
            chinese << QString(chars[int(rng() % chars.size())]) + chars[int(rng() % chars.size())];
        const char* roots[] = {"report", "budget", "market",   "growth",  "policy",   "project",
                               "design", "system", "quality",  "service", "customer", "energy",
                               "health", "travel", "contract", "network", "student",  "factory"};
        for (int i = 0; i < 3000; ++i)
            western << QString::fromLatin1(roots[i % 18]) + QString::number(i / 18);
    }
};

inline QString makeText(const Vocabulary& v, std::mt19937& rng, int chars) {
    std::geometric_distribution<int> pick(0.004);
    QString text;
    while (text.size() < chars) {
        if (rng() % 4 == 0)
            text += v.western[std::min(pick(rng), 2999)] + u' ';
        else
            text += v.chinese[std::min(pick(rng), 2999)];
        if (rng() % 30 == 0)
            text += u"。"_qs;
    }
    return text;
}

inline bool writeDocx(const QString& path, const QString& text) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    static const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
        "PartName=\"/word/document.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:body>";
    for (const QString& para : text.split(u"。"_qs))
        body += "<w:p><w:r><w:t>" + para.toHtmlEscaped().toUtf8() + "。</w:t></w:r></w:p>";
    body += "</w:body></w:document>";
    auto add = [&](const char* name, const QByteArray& data) {
        auto* copy = static_cast<char*>(malloc(size_t(data.size())));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8);
    };
    add("[Content_Types].xml", types);
    add("word/document.xml", body);
    return zip_close(z) == 0;
}

// The documents of a benchmark, in a folder of their own: "文档<i>_<i>.docx", i from 1.
struct Corpus {
    QTemporaryDir tmp;
    QDir folder{tmp.path()};
    Vocabulary vocabulary;
    std::mt19937 rng{42}; // after write(), draws the queries
    std::vector<IndexedFile> files;
    qint64 characters = 0; // of all their texts

    // Writes as many documents as the command line asks for (10,000 by default, 100 at
    // least); false, said, when one could not be written.
    bool write(int argc, char** argv) {
        const int documents = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
        for (int i = 1; i <= documents; ++i) {
            const QString text = makeText(vocabulary, rng, 2500 + int(rng() % 5000));
            files.push_back(IndexedFile{i, u"文档%1_%1.docx"_qs.arg(i)});
            if (!writeDocx(folder.filePath(files.back().fileName), text)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(files.back().fileName));
                return false;
            }
            characters += text.size();
        }
        return true;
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

// 100 queries, 25 of each sort in turn: one Chinese character, a two-character word, a
// Western word, a phrase of two Western words.
inline std::vector<Query> queries(const Vocabulary& v, std::mt19937& rng) {
    std::vector<Query> out;
    for (int i = 0; i < 100; ++i) {
        const int k = int(rng() % 200);
        switch (i % 4) {
        case 0:
            out.push_back({v.chinese[k].left(1), v.chinese[k].left(1)});
            break;
        case 1:
            out.push_back({v.chinese[k], v.chinese[k]});
            break;
        case 2:
            out.push_back({v.western[k], v.western[k]});
            break;
        default: {
            const QString words = v.western[k] + u' ' + v.western[k + 1];
            out.push_back({u"\""_qs + words + u"\""_qs, words});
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
