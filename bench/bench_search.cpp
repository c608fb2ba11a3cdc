// The search over a library of 10,000 documents of generated text (Chinese words and Western
// words mixed, about 5,000 characters each, packed as .docx files):
//   index-10k/extract: building the index from nothing (the text read through the helper and
//                      indexed) against reading the same texts through the helper alone;
//   query/scan:        the median time of 100 queries (one- and two-character Chinese words,
//                      Western words, phrases; 20 results with their passages) against the
//                      median time of a plain scan for the same words over the texts in memory.
//   bench_search [DOCUMENTS]
#include "SearchCorpus.h"
#include <QCoreApplication>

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
    Corpus corpus;
    if (!corpus.write(argc, argv))
        return 1;
    const int documents = int(corpus.files.size());
    std::printf("%d documents, %.1f characters each on average\n", documents,
                double(corpus.characters) / documents);

    // Reading the texts alone, through the same helper.
    double extractSeconds = 0;
    std::vector<QString> texts;
    for (Extraction& e : corpus.extractAll(&extractSeconds))
        texts.push_back(std::move(e.text));

    auto t0 = Clock::now();
    const double cpu0 = cpuSeconds();
    auto index = SearchIndex::openForWriting(corpus.folder.filePath(u"bench.index"_qs));
    TextExtractor extractor;
    const auto built = index->refresh(corpus.folder.path(), corpus.files, extractor);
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
        queries(corpus.vocabulary, corpus.rng), texts,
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
