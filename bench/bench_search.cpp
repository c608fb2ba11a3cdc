// The search over a library of 10,000 documents of generated text (Chinese words and Western
// words mixed, about 5,000 characters each, packed as .docx files):
//   index-10k/extract: building the index from nothing (the text read through the helper and
//                      indexed) against reading the same texts through the helper alone;
//   query/scan:        the median time of 100 queries (one- and two-character Chinese words,
//                      Western words, phrases; 20 results with their passages) against the
//                      median time of a plain scan for the same words over the texts in memory.
//   bench_search [DOCUMENTS]
#include "SearchCorpus.h"
#include "SearchIndex.h"
#include "TextExtractor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <time.h>

using namespace SearchCorpus;

namespace {

// This process's processor time: the machine may be busy with others.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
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
    std::vector<QString> generated;
    if (!writeDocuments(folder, vocabulary, rng, documents, &generated)) {
        std::fprintf(stderr, "cannot write the documents\n");
        return 1;
    }
    std::vector<IndexedFile> files;
    qint64 chars = 0;
    for (int i = 1; i <= documents; ++i) {
        chars += generated[size_t(i - 1)].size();
        files.push_back(IndexedFile{i, u"文档%1_%1.docx"_qs.arg(i)});
    }
    generated = {};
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

    std::vector<double> queryTimes;
    int hits = 0;
    const auto [q, s] = queryAndScanMedians(
        queries(vocabulary, rng), texts,
        [&](const Query& query) { hits += int(index->search(query.text, 20).size()); },
        &queryTimes);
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
