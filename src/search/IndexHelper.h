#pragma once
// Brings a library's index in step in the helper process juanxia-index, which runs
// SearchIndex::refresh. The index library can end the process it writes from when a write
// fails (a commit that throws while unwinding, on a full disk): in the helper, that ends only
// the helper, and the refresh reports that the index was not written. Searching reads the
// index in the caller's process, which writes nothing.
//
// Blocking: used from one thread (the indexing worker, or the command line).
#include "SearchIndex.h"
#include "Settings.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

struct IndexJob {
    QString indexPath; // the index (IndexPathOf)
    QString folder;    // the library's document folder
    QString indexer = DefaultIndexer();
    QString extractor; // the text helper the indexer runs; empty: its default
    // Recognition of scans and pictures: off, or in these languages (the engine's names,
    // "chi_sim+eng"), at most ocrPages pages of a document.
    bool ocr = true;
    QString ocrLanguages = DefaultOcrLanguages();
    int ocrPages = 200;
    static QString DefaultIndexer(); // juanxia-index beside the program
    static QString DefaultOcrLanguages();
    // Recognition as the settings set it, for the window and the command line alike: Ocr,
    // OcrChinese (recognised with English) and OcrPages.
    void useOcrSettings(const Settings& settings);
};

// As SearchIndex::refresh, in the helper: stop ends the run between two documents, keeping
// what was indexed; progress(done, total) as documents are read, recognizing(done, total) as
// they are recognised. result.error says why the index was not written, the helper's end
// included. A run that fails once the helper started takes away what it wrote
// (RemoveFailedIndex), unless another program writes the index; a run that completes the index
// takes away an earlier version's one (RemoveOldIndexFolder).
SearchIndex::RefreshResult RefreshInHelper(const IndexJob& job,
                                           const std::vector<IndexedFile>& files,
                                           const std::atomic<bool>* stop = nullptr,
                                           const std::function<void(int, int)>& progress = {},
                                           const std::function<void(int, int)>& recognizing = {});

// The helper's side of the exchange (tools/index): the files as they come on standard input,
// and the lines it answers with.
namespace IndexHelperProtocol {
// "<count>\n", then for each file "<id> <bytes>\n" and its name in that many bytes of UTF-8.
QByteArray EncodeFiles(const std::vector<IndexedFile>& files);
// The files read from in (blocking reads); false when what comes is not that.
bool DecodeFiles(const std::function<bool(char*, qint64)>& readExactly,
                 std::vector<IndexedFile>* files);
// "P <done> <total>", "O <done> <total>" (recognition), "R <extracted> <unreadable> <removed>
// <stopped> <recognized> <recognized pages> <recognition ms> <from store> <to recognize>",
// "E <why>".
QByteArray ProgressLine(int done, int total);
QByteArray RecognizingLine(int done, int total);
QByteArray ResultLine(const SearchIndex::RefreshResult& r);
QByteArray ErrorLine(const QString& why);
} // namespace IndexHelperProtocol
