// What the search engine library itself costs on bench_search's documents and queries, and
// so how low bench_search's two figures can go on this machine:
//   - the entries made from the texts as the index makes them (terms counted, text kept), on
//     one thread, and written into a new index by the index's own writer thread;
//   - the text read through the helper, as bench_search's baseline reads it;
//   - the 100 queries' matching alone: the 20 best of the documents holding the query's
//     terms, with no check of the text and no passage, on the index as written and on the
//     same index compacted; each query after the last one's scan, as bench_search takes them.
// Indexing needs at least the helper's, the entries' and the writer's processor time spread
// over the machine's processors, and at least the writer's time (one thread writes); a query
// needs at least its matching. The last line gives the lowest ratios these allow.
//   bench_search_floor [DOCUMENTS]
#include "SearchIndexParts.h"

#include "SearchCorpus.h"

#include "IndexWriter.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace SearchCorpus;
using namespace SearchIndexParts;

namespace {

// The 20 best documents holding the query's terms: no check of the text, no passage.
void match(const Xapian::Database& db, const Query& query) {
    Xapian::Enquire enquire(db);
    enquire.set_query(QueryOf(SearchTerms::ParseQuery(query.text)));
    if (enquire.get_mset(0, 20).size() > 20)
        std::abort();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Corpus corpus;
    if (!corpus.write(argc, argv))
        return 1;
    const int documents = int(corpus.files.size());
    const std::vector<IndexedFile>& files = corpus.files;
    double extract = 0;
    const std::vector<Extraction> texts = corpus.extractAll(&extract);
    extract /= documents;

    auto t0 = Clock::now();
    std::vector<Xapian::Document> entries;
    SearchTerms::TermCounts terms;
    for (int i = 0; i < documents; ++i)
        entries.push_back(EntryOf(files[size_t(i)], "0:0", texts[size_t(i)], terms));
    const double make = since(t0) / documents;

    const std::string path =
        QFile::encodeName(corpus.folder.filePath(u"floor.index"_qs)).toStdString();
    t0 = Clock::now();
    {
        Xapian::WritableDatabase db(path, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_NO_SYNC);
        IndexWriter writer(db);
        for (int i = 0; i < documents; ++i)
            writer.replace(idTerm(i + 1), std::move(entries[size_t(i)]));
        if (!writer.finish().empty())
            return 1;
    }
    const double write = since(t0) / documents;

    const std::vector<Query> asked = queries(corpus);
    std::vector<QString> plain;
    for (const Extraction& e : texts)
        plain.push_back(e.text);
    Xapian::Database written(path);
    const auto [matching, scan] =
        queryAndScanMedians(asked, plain, [&](const Query& q) { match(written, q); });
    const std::string compacted = path + ".compact";
    t0 = Clock::now();
    written.compact(compacted);
    const double compacting = since(t0);
    const Xapian::Database small(compacted);
    const double matchingCompacted =
        queryAndScanMedians(asked, plain, [&](const Query& q) { match(small, q); }).first;

    const int processors = std::max(1, QThread::idealThreadCount());
    const double indexFloor = std::max(write, (extract + make + write) / processors);
    std::printf("%d documents; per document: extract %.3f ms, entry %.3f ms, write %.3f ms; "
                "%d processors\n",
                documents, extract * 1000, make * 1000, write * 1000, processors);
    std::printf("matching alone: median %.3f ms, compacted %.3f ms (compacting %.2f s); "
                "scan median %.3f ms\n",
                matching * 1000, matchingCompacted * 1000, compacting, scan * 1000);
    std::printf("floor: index-10k/extract >= %.2f  query/scan >= %.4f (compacted %.4f)\n",
                indexFloor / extract, matching / scan, matchingCompacted / scan);
    return 0;
}
