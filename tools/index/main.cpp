// juanxia-index INDEX FOLDER [--extract HELPER] [--ocr LANGUAGES [--ocr-pages N]]: brings the
// search index INDEX in step with the documents of the document folder FOLDER, reading their
// text through juanxia-extract (or HELPER), and with --ocr recognising the text of scans and
// pictures after every other document is read, at the system's lowest priority ("O <done>
// <total>" as they are), keeping what it recognises in the store beside the indexes
// (RecognizedStore.h). The program and juanxia-cli run it (IndexHelper.h) and hand it the documents
// on standard input; it answers with lines on standard output: "P <done> <total>" as documents are
// read, then "R <extracted> <unreadable> <removed> <stopped>" or "E <why>". The end of its input,
// or anything more written to it, stops it between two documents.
//
// When the index library ends the process (a commit that throws while unwinding on a full
// disk), the last line still says why: "E <the library's description>", status 3.
// <xapian.h> comes before every Qt header: Qt's keyword macros clash with its names.
#include <xapian.h>

#include "IndexHelper.h"
#include "RecognizedStore.h"
#include "SearchIndex.h"
#include "TextExtractor.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void answer(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void onTerminate() {
    QString why = u"the index library ended the indexer"_qs;
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const Xapian::Error& x) {
            why = QString::fromStdString(x.get_description());
        } catch (const std::exception& x) {
            why = QString::fromLocal8Bit(x.what());
        } catch (...) {
        }
    }
    answer(IndexHelperProtocol::ErrorLine(why));
    std::_Exit(3);
}

} // namespace

int main(int argc, char* argv[]) {
    std::set_terminate(onTerminate);
#ifdef Q_OS_WIN
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString extractor = TextExtractor::DefaultHelper();
    if (const qsizetype at = args.indexOf(u"--extract"_qs); at >= 0) {
        extractor = args.value(at + 1);
        args.remove(at, 2);
    }
    QString ocrLanguages;
    int ocrPages = 200;
    if (const qsizetype at = args.indexOf(u"--ocr"_qs); at >= 0) {
        ocrLanguages = args.value(at + 1);
        args.remove(at, 2);
    }
    if (const qsizetype at = args.indexOf(u"--ocr-pages"_qs); at >= 0) {
        ocrPages = std::clamp(args.value(at + 1).toInt(), 1, 100000);
        args.remove(at, 2);
    }
    if (args.size() != 2 || extractor.isEmpty()) {
        std::fputs("usage: juanxia-index INDEX FOLDER [--extract HELPER] [--ocr LANGUAGES "
                   "[--ocr-pages N]] < documents\n",
                   stderr);
        return 2;
    }
    std::vector<IndexedFile> files;
    const bool read = IndexHelperProtocol::DecodeFiles(
        [](char* to, qint64 n) { return std::fread(to, 1, size_t(n), stdin) == size_t(n); },
        &files);
    if (!read) {
        answer(IndexHelperProtocol::ErrorLine(u"no list of documents on standard input"_qs));
        return 2;
    }
    // Whatever comes next, or the end of the input, is the caller's stop.
    static std::atomic<bool> stop = false;
    std::thread([] {
        std::getc(stdin);
        stop = true;
    }).detach();

    QString why;
    std::unique_ptr<SearchIndex> index = SearchIndex::openForWriting(args[0], &why);
    if (!index) {
        answer(IndexHelperProtocol::ErrorLine(why));
        std::_Exit(1);
    }
    SearchIndex::RefreshResult result;
    {
        const bool ocr = !ocrLanguages.isEmpty();
        ExtractLimits reading;
        if (ocr) // what is to be recognised waits for the second pass
            reading.options << u"--defer-ocr"_qs;
        TextExtractor text(extractor, reading);
        text.setStop(&stop);
        // Recognition takes seconds a page: its time limits grow with the pages allowed.
        ExtractLimits recognizing;
        recognizing.cpuSeconds = 30 + 20 * std::min(ocrPages, 5000);
        recognizing.wallSeconds = 2 * recognizing.cpuSeconds;
        recognizing.options << u"--ocr"_qs << ocrLanguages << u"--ocr-pages"_qs
                            << QString::number(ocrPages);
        recognizing.lowPriority = true;
        TextExtractor recognizer(extractor, recognizing);
        recognizer.setStop(&stop);
        Recognition recognition;
        recognition.extractor = &recognizer;
        recognition.store = RecognizedStore::PathFor(args[0], ocrLanguages);
        recognition.progress = [](int done, int total) {
            answer(IndexHelperProtocol::RecognizingLine(done, total));
        };
        result = index->refresh(
            args[1], files, text, &stop,
            [](int done, int total) { answer(IndexHelperProtocol::ProgressLine(done, total)); },
            ocr ? &recognition : nullptr);
    }
    index.reset(); // closed before the answer: closing writes too
    answer(result.error.isEmpty() ? IndexHelperProtocol::ResultLine(result)
                                  : IndexHelperProtocol::ErrorLine(result.error));
    // The thread waiting on the input is not waited for.
    std::_Exit(result.error.isEmpty() ? 0 : 1);
}
