// The search over a library of 10,000 documents of generated text (Chinese words and Western
// words mixed, about 5,000 characters each, packed as .docx files):
//   index-10k/extract: building the index from nothing (the text read through the helper and
//                      indexed) against reading the same texts through the helper alone;
//   query/scan:        the median time of 100 queries (one- and two-character Chinese words,
//                      Western words, phrases; 20 results with their passages) against the
//                      median time of a plain scan for the same words over the texts in memory.
//   bench_search [DOCUMENTS]
#include "SearchIndex.h"
#include "TextExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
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

QString makeText(const Vocabulary& v, std::mt19937& rng, int chars) {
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

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

bool writeDocx(const QString& path, const QString& text) {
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
        body += "<w:p><w:r><w:t>" + escaped(para) + "。</w:t></w:r></w:p>";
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

// This process's processor time: the machine may be busy with others.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of the queries of one sort (every fourth, from the sort's number).
double sortMedian(const std::vector<double>& times, size_t sort) {
    std::vector<double> v;
    for (size_t i = sort; i < times.size(); i += 4)
        v.push_back(times[i]);
    return median(v);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int documents = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
    QTemporaryDir tmp;
    const QDir folder(tmp.path());
    const Vocabulary vocabulary;
    std::mt19937 rng(42);
    std::vector<IndexedFile> files;
    qint64 chars = 0;
    for (int i = 1; i <= documents; ++i) {
        const QString text = makeText(vocabulary, rng, 2500 + int(rng() % 5000));
        chars += text.size();
        const QString name = u"文档%1_%1.docx"_qs.arg(i);
        if (!writeDocx(folder.filePath(name), text)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        files.push_back(IndexedFile{i, name});
    }
    std::printf("%d documents, %.1f characters each on average\n", documents,
                double(chars) / documents);

    // Reading the texts alone, through the same helper.
    std::vector<QString> texts;
    auto t0 = Clock::now();
    {
        TextExtractor extractor;
        for (const IndexedFile& f : files)
            texts.push_back(extractor.extract(folder.filePath(f.fileName)).text);
    }
    const double extractSeconds = since(t0);

    t0 = Clock::now();
    const double cpu0 = cpuSeconds();
    auto index = SearchIndex::openForWriting(folder.filePath(u"bench.index"_qs));
    TextExtractor extractor;
    const auto built = index->refresh(folder.path(), files, extractor);
    const double indexSeconds = since(t0);
    const double indexCpu = cpuSeconds() - cpu0;
    if (!built.error.isEmpty() || built.extracted != documents) {
        std::fprintf(stderr, "indexing failed: %s\n", qPrintable(built.error));
        return 1;
    }
    std::printf("extract %.2f s, index %.2f s (of which %.2f s processor time here)\n",
                extractSeconds, indexSeconds, indexCpu);

    // 100 queries: 25 of each sort, drawn from the vocabulary as users would ask.
    std::vector<QStringList> queries; // the words; a phrase is its words with a space
    std::vector<bool> phrase;
    for (int i = 0; i < 100; ++i) {
        const int k = int(rng() % 200);
        switch (i % 4) {
        case 0:
            queries.push_back({vocabulary.chinese[k].left(1)});
            break;
        case 1:
            queries.push_back({vocabulary.chinese[k]});
            break;
        case 2:
            queries.push_back({vocabulary.western[k]});
            break;
        default:
            queries.push_back({vocabulary.western[k], vocabulary.western[k + 1]});
            break;
        }
        phrase.push_back(i % 4 == 3);
    }
    std::vector<double> queryTimes, scanTimes;
    int hits = 0;
    for (size_t i = 0; i < queries.size(); ++i) {
        const QString q =
            phrase[i] ? u"\""_qs + queries[i].join(u' ') + u"\""_qs : queries[i].join(u' ');
        t0 = Clock::now();
        hits += int(index->search(q, 20).size());
        queryTimes.push_back(since(t0));
        t0 = Clock::now();
        int found = 0;
        const QString needle = queries[i].join(u' ');
        for (const QString& text : texts)
            found += text.contains(needle) ? 1 : 0;
        scanTimes.push_back(since(t0));
        hits += found > 0 ? 0 : 0;
    }
    const double q = median(queryTimes);
    const double s = median(scanTimes);
    std::printf("query median %.3f ms (%d results), scan median %.3f ms\n", q * 1000, hits,
                s * 1000);
    // By sort: which of them a change of the index makes quicker or slower.
    std::printf("query medians: one character %.3f ms, two characters %.3f ms, word %.3f ms, "
                "phrase %.3f ms\n",
                sortMedian(queryTimes, 0) * 1000, sortMedian(queryTimes, 1) * 1000,
                sortMedian(queryTimes, 2) * 1000, sortMedian(queryTimes, 3) * 1000);
    std::printf("index-10k/extract = %.2f  query/scan = %.4f\n", indexSeconds / extractSeconds,
                q / s);
    return 0;
}
