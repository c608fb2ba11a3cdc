// The search over a library of 10,000 documents of realistic text (SearchCorpus.h), against
// what its own parts cost, measured in the same run:
//   index-10k/floor:       building the index from nothing (the text read through the
//                          helper, the entries made and written) against the lowest time its
//                          parts allow: max(the writer alone, (helper + entries + writer)
//                          spread over the machine's processors), as bench_search_floor
//                          takes it;
//   query-p95/match-p95:   the 95th percentile of 100 queries in the process, each with its 20
//                          best results and their passages, against the 95th percentile of
//                          the bare matching of the same queries' terms (the 20 best of the
//                          documents holding them, with no check of the text, no passage);
//   query-max/match-p95:   the slowest of the queries against the same.
// It also says what the freshness check of the unchanged library costs.
//   bench_search [DOCUMENTS]
#include "SearchIndexParts.h"

#include "SearchCorpus.h"

#include "DataStruc.h"
#include "Gbk.h"
#include "IndexWriter.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <time.h>

using namespace SearchCorpus;
using namespace SearchIndexParts;

namespace {

// This process's processor time: the machine may be busy with others.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The 20 best documents holding the query's terms: no check of the text, no passage.
void match(const Xapian::Database& db, const Query& query) {
    Xapian::Enquire enquire = EnquiryOf(db, SearchTerms::ParseQuery(query.text));
    if (enquire.get_mset(0, 20).size() > 20)
        std::abort();
}

// The entries of texts made (make: seconds) and written by the index's writer into a new
// index at path (write: seconds), a batch at a time so that few entries are held at once.
bool makeAndWrite(const std::vector<IndexedFile>& files, const std::vector<Extraction>& texts,
                  const std::string& path, double* make, double* write) {
    Xapian::WritableDatabase db(path, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_NO_SYNC);
    SearchTerms::TermCounts terms;
    constexpr size_t kBatch = 500;
    *make = *write = 0;
    for (size_t from = 0; from < files.size(); from += kBatch) {
        const size_t to = std::min(files.size(), from + kBatch);
        std::vector<Xapian::Document> entries;
        auto t0 = Clock::now();
        for (size_t i = from; i < to; ++i)
            entries.push_back(EntryOf(files[i], "0:0", texts[i], terms));
        *make += since(t0);
        t0 = Clock::now();
        IndexWriter writer(db);
        for (size_t i = from; i < to; ++i)
            writer.replace(idTerm(files[i].id), std::move(entries[i - from]));
        if (!writer.finish().empty())
            return false;
        *write += since(t0);
    }
    return true;
}

// A library whose document folder is the corpus's folder: its documents, "文档<i>" with
// identifier i, at the top, saved as <folder>.xxk beside the folder, so that the command line
// (and another tool) can be asked the same queries of the same documents.
bool writeLibrary(const Corpus& corpus) {
    TCodeList records;
    records.GetMaxId();
    for (const IndexedFile& file : corpus.files) {
        auto ob = std::make_unique<TCodeOb>();
        const QString suffix = QFileInfo(file.fileName).suffix();
        ob->Mc = toGbk(u"文档%1"_qs.arg(file.id));
        ob->NodeStyle = suffix == u"docx"_qs   ? TDocType::DtDocx
                        : suffix == u"xlsx"_qs ? TDocType::DtXlsx
                                               : TDocType::DtTxt;
        ob->ID = records.IncMaxId() - 1;
        if (ob->ID != file.id)
            return false;
        records.AddOb(std::move(ob));
    }
    const QString library = corpus.folder.path() + u".xxk"_qs;
    if (!SaveToFile(records, library, 10000, false))
        return false;
    std::printf("library of the documents kept as %s\n", qPrintable(library));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Corpus corpus;
    if (!corpus.write(argc, argv))
        return 1;
    corpus.describe();
    // The queries, drawn from the texts written (and kept at once, to be asked of another tool
    // while this one runs).
    const std::vector<Query> asked = queries(corpus);
    if (qEnvironmentVariableIsSet("JUANXIA_BENCH_KEEP")) {
        QByteArray lines;
        for (const Query& q : asked)
            lines += q.text.toUtf8() + '\n';
        if (!writeLibrary(corpus) || !writeFile(corpus.folder.filePath(u"queries.txt"_qs), lines)) {
            std::fprintf(stderr, "the library or the queries could not be written\n");
            return 1;
        }
    }
    std::fflush(stdout);
    const int documents = int(corpus.files.size());

    // The parts alone: the texts read through the helper, the entries made, the writer.
    double extract = 0, make = 0, write = 0;
    const std::vector<Extraction> texts = corpus.extractAll(&extract);
    if (!makeAndWrite(corpus.files, texts,
                      QFile::encodeName(corpus.folder.filePath(u"parts.index"_qs)).toStdString(),
                      &make, &write)) {
        std::fprintf(stderr, "the entries could not be written\n");
        return 1;
    }
    const int processors = std::max(1, QThread::idealThreadCount());
    const double floor = std::max(write, (extract + make + write) / processors);
    std::printf("parts, per document: helper %.3f ms, entry %.3f ms, writer %.3f ms; %d "
                "processors: floor %.2f s\n",
                extract * 1000 / documents, make * 1000 / documents, write * 1000 / documents,
                processors, floor);

    // The index built as the program builds it.
    const QString indexPath = corpus.folder.filePath(u"bench.index"_qs);
    auto t0 = Clock::now();
    const double cpu0 = cpuSeconds();
    auto index = SearchIndex::openForWriting(indexPath);
    TextExtractor extractor;
    const auto built = index->refresh(corpus.folder.path(), corpus.files, extractor);
    const double indexSeconds = since(t0);
    const double indexCpu = cpuSeconds() - cpu0;
    if (!built.error.isEmpty() || built.extracted != documents || built.unreadable > 0) {
        std::fprintf(stderr, "indexing failed: %s (%d unreadable)\n", qPrintable(built.error),
                     built.unreadable);
        return 1;
    }
    std::printf("index %.2f s (of which %.2f s processor time here)\n", indexSeconds, indexCpu);

    // The freshness check of the library as it is.
    t0 = Clock::now();
    const int stale = index->staleCount(corpus.folder.path(), corpus.files);
    std::printf("freshness check of the unchanged library: %.1f ms (%d stale)\n", since(t0) * 1000,
                stale);

    // The queries: their bare matching first (which also brings the index into memory), then
    // as the program asks them, with passages.
    const Xapian::Database db(QFile::encodeName(indexPath).toStdString());
    std::vector<double> matching, answering;
    for (const Query& q : asked) {
        t0 = Clock::now();
        match(db, q);
        matching.push_back(since(t0));
    }
    int hits = 0;
    for (const Query& q : asked) {
        t0 = Clock::now();
        hits += int(index->search(q.text, 20).size());
        answering.push_back(since(t0));
    }
    // By sort: which of them a change of the index makes quicker or slower.
    static const char* const sorts[] = {"one character", "two characters", "three or four",
                                        "English word",  "English phrase", "Chinese and English"};
    for (size_t sort = 0; sort < 6; ++sort) {
        std::vector<double> a, m;
        for (size_t i = sort; i < asked.size(); i += 6) {
            a.push_back(answering[i]);
            m.push_back(matching[i]);
        }
        std::printf("%-20s query median %7.3f ms, max %7.3f ms; matching median %7.3f ms\n",
                    sorts[sort], median(a) * 1000, maximum(a) * 1000, median(m) * 1000);
    }
    const double slowest = maximum(answering);
    size_t slowestAt = 0;
    while (answering[slowestAt] != slowest)
        ++slowestAt;
    std::printf("queries: median %.3f ms, p95 %.3f ms, max %.3f ms (%s), %d results; matching: "
                "median %.3f ms, p95 %.3f ms\n",
                median(answering) * 1000, p95(answering) * 1000, slowest * 1000,
                qPrintable(asked[slowestAt].text), hits, median(matching) * 1000,
                p95(matching) * 1000);
    std::printf("index-10k/floor = %.2f  query-p95/match-p95 = %.1f  query-max/match-p95 = %.1f\n",
                indexSeconds / floor, p95(answering) / p95(matching), slowest / p95(matching));
    return 0;
}
