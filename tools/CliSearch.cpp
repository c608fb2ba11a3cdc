// search prints the documents of a library that hold the words asked for, best first: name,
// folder, stored file and a passage. The library's index (in the data folder, IndexPathOf) is
// built or brought up to date first when this process can take the library's lock (a fresh
// index of a library no copy holds is searched without taking it); when another copy holds
// the lock, the existing index is searched as it is, and a note in the user's language says
// that the results follow the library as last saved and its index as last written. A query
// with more candidates than the search checks says on standard error that its results may be
// incomplete. search ends with status 1 when it found nothing, as grep does. index builds
// the index, with a line that shows how far it got. The index is written by the helper
// juanxia-index (IndexHelper.h): a write that fails ends only the helper.
#include "CliSearch.h"

#include "CliCommon.h"
#include "DataStruc.h"
#include "DocFiles.h"
#include "IndexHelper.h"
#include "LibraryDocuments.h"
#include "LockFiles.h"
#include "SearchIndex.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The user's language, as the program speaks it: Chinese on a Chinese system, else the
// English translation shipped with the program (beside the executable, or in the installed
// layout's data folder). Its own texts and the program's ones it passes on (who holds the
// lock) are then in one language. Installed while the returned object lives.
std::unique_ptr<QTranslator> installLanguage() {
    if (QLocale::system().language() == QLocale::Chinese)
        return nullptr;
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString& dir :
         {exeDir + u"/translations"_qs, exeDir + u"/../share/juanxia/translations"_qs}) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(u"juanxia_en"_qs, dir)) {
            QCoreApplication::installTranslator(translator.get());
            return translator;
        }
    }
    return nullptr;
}

// Nothing could be done: the command line, the library, its lock or its index said no.
int failWith(const QString& text) {
    QTextStream(stderr) << Printable(text) << '\n';
    return 2;
}

// Takes the library's lock as the program does; nullptr, with the program's message saying
// who holds it in why, when another copy has it.
std::unique_ptr<LibraryLockAttempt> lockLibrary(const QString& xxk, QString& why) {
    auto attempt = std::make_unique<LibraryLockAttempt>(
        TryLockLibrary(xxk, QFileInfo(xxk).completeBaseName(),
                       QCoreApplication::translate("LibraryLock", "修改")));
    if (attempt->usable())
        return attempt;
    why = attempt->message;
    return nullptr;
}

// How the index is brought up to date: recognition as the settings set it, unless ocr is
// false (--no-ocr).
struct Refresh {
    QString settingsFile;
    bool ocr = true;
};

// Brings the index up to date with files, the library's documents. progressLine shows how far
// it got on standard error.
bool refreshIndex(const QString& xxk, const QString& indexPath,
                  const std::vector<IndexedFile>& files, bool progressLine, const Refresh& how) {
    const bool tty = isatty(STDERR_FILENO) != 0;
    IndexJob job;
    job.indexPath = indexPath;
    job.folder = DocumentFolderOf(xxk);
    job.useOcrSettings(ReadSettings(how.settingsFile));
    job.ocr = job.ocr && how.ocr;
    auto shower = [&](const char* what, int every) {
        return [&, what, every, shown = -1](int done, int total) mutable {
            if (!progressLine || total == 0 || (!tty && done != total && done / every == shown))
                return;
            shown = done / every;
            QTextStream(stderr) << (tty ? "\r" : "") << what << ' '
                                << QLocale(QLocale::English).toString(done) << '/'
                                << QLocale(QLocale::English).toString(total) << (tty ? "" : "\n");
        };
    };
    bool recognizing = false;
    auto showRecognizing = shower("recognising", 10);
    const auto result =
        RefreshInHelper(job, files, nullptr, shower("indexing", 1000), [&](int done, int total) {
            if (!recognizing && progressLine && tty)
                QTextStream(stderr) << '\n';
            recognizing = true;
            showRecognizing(done, total);
        });
    if (progressLine && tty)
        QTextStream(stderr) << '\n';
    if (!result.error.isEmpty())
        return failWith(u"%1: index not written: %2"_qs.arg(indexPath, result.error)) == 0;
    if (progressLine) {
        QTextStream out(stdout);
        out << result.extracted << " indexed, " << result.unreadable << " unreadable, "
            << result.removed << " removed\n";
        // What recognition did, and what it left: a page takes seconds.
        if (result.recognizedPages > 0)
            out << result.recognizedPages << " pages recognised, "
                << QString::number(double(result.recognizeMs) / 1000 / result.recognizedPages, 'f',
                                   1)
                << " s a page\n";
        if (result.fromStore > 0)
            out << result.fromStore << " recognised before, not again\n";
        if (result.toRecognize > 0)
            out << result.toRecognize
                << (job.ocr ? " left to recognise\n" : " to recognise, recognition is off\n");
    }
    return true;
}

// The mark of a passage of recognised text.
QString recognizedMark() {
    return u"["_qs + QCoreApplication::translate("CliSearch", "识别文字") + u"]"_qs;
}

// Found nothing, as grep says it: the search ran and no document holds the words.
constexpr int kNothingFound = 1;

// Whether a lock file of library xxk is there (a link counts), held or left over.
bool lockFileThere(const QString& xxk) {
    const QFileInfo lock(LockFileOf(xxk));
    return lock.exists() || lock.isSymLink();
}

int search(const QString& xxk, const QString& indexPath, const TCodeList& library,
           const QString& query, bool json, int limit, const Refresh& how) {
    const std::vector<DocumentEntry> documents = ListDocuments(&library);
    const std::vector<IndexedFile> files = IndexedFilesOf(documents);
    const QString folder = DocumentFolderOf(xxk);
    // Whether the index answers for the library as it is: complete, no document new or changed.
    auto fresh = [&](const SearchIndex* index) {
        return index && index->complete() && index->staleCount(folder, files) == 0;
    };
    QString why;
    std::unique_ptr<SearchIndex> index = SearchIndex::openForReading(indexPath);
    // A library no copy holds, with a fresh index, is searched without its lock: making the lock
    // file (written through to the disk) and removing it costs more than the search, and only a
    // refresh needs the lock. A copy that takes it meanwhile leaves the index readable.
    if (lockFileThere(xxk) || !fresh(index.get())) {
        if (auto lock = lockLibrary(xxk, why)) {
            if (!fresh(index.get())) {
                index.reset();
                if (!refreshIndex(xxk, indexPath, files, false, how))
                    return 2;
                index = SearchIndex::openForReading(indexPath, &why);
                if (!index)
                    return failWith(u"%1: %2"_qs.arg(indexPath, why));
            }
        } else {
            // What that copy has not saved, or not indexed yet, cannot be found here.
            QTextStream(stderr)
                << Printable(why) << '\n'
                << QCoreApplication::translate(
                       "CliSearch", "结果依据的是信息库上次保存时的内容和它的索引上次写入时的内容："
                                    "另一个副本还没有保存或还没有编入索引的改动不在其中。")
                << '\n';
            index = SearchIndex::openForReading(indexPath);
            if (!index)
                return failWith(
                    QCoreApplication::translate("CliSearch", "%1：还没有索引").arg(indexPath));
        }
    }
    if (!index->complete())
        QTextStream(stderr) << QCoreApplication::translate("CliSearch",
                                                           "索引还不完整：有些文档可能不在结果中。")
                            << '\n';

    // A query whose candidates were too many to check them all says so, and how to narrow it.
    SearchIndex::SearchCost cost;
    const std::vector<SearchHit> hits = index->search(query, limit, -1, &cost);
    if (cost.cutShort)
        QTextStream(stderr) << QCoreApplication::translate(
                                   "CliSearch",
                                   "结果可能不全：含这些字词的文档太多，只核对了其中 %1 个。"
                                   "再加一个文档里的词（用空格隔开）可以缩小范围。")
                                   .arg(cost.checked)
                            << '\n';
    // The records of the hits, looked up in one pass over the documents.
    std::map<qint32, const DocumentEntry*> byId;
    for (const SearchHit& hit : hits)
        byId.emplace(hit.id, nullptr);
    for (const DocumentEntry& doc : documents)
        if (const auto it = byId.find(doc.record->ID); it != byId.end() && !it->second)
            it->second = &doc;
    QJsonArray found;
    int shown = 0;
    QTextStream out(stdout);
    for (const SearchHit& hit : hits) {
        const DocumentEntry* doc = byId[hit.id];
        if (!doc)
            continue; // indexed before the record went
        const QString file = DocumentFileName(doc->name, hit.id, doc->record->NodeStyle);
        const QString snippet = PlainSnippet(hit.snippet).simplified();
        ++shown;
        if (json)
            found.append(QJsonObject{{u"name"_qs, doc->name},
                                     {u"folder"_qs, doc->folder},
                                     {u"file"_qs, file},
                                     {u"snippet"_qs, snippet},
                                     {u"recognized"_qs, hit.recognized},
                                     {u"score"_qs, hit.weight}});
        else // recognised text is marked as the window marks it
            out << Printable(doc->name) << '\t' << Printable(doc->folder) << '\t' << Printable(file)
                << '\t' << (hit.recognized ? recognizedMark() + u' ' : QString())
                << Printable(snippet) << '\n';
    }
    if (json)
        out << QJsonDocument(found).toJson(QJsonDocument::Indented);
    out.flush();
    if (std::fflush(stdout) != 0)
        return 2;
    return shown > 0 ? 0 : kNothingFound;
}

} // namespace

bool IsSearchCommand(const QStringList& args) {
    return !args.isEmpty() && (args[0] == u"search" || args[0] == u"index");
}

int RunSearchCommand(QStringList args, const QString& dataFolder, const LibraryLoader& load) {
    const bool json = args.removeAll(u"--json"_qs) > 0;
    Refresh how;
    how.ocr = args.removeAll(u"--no-ocr"_qs) == 0;
    how.settingsFile = SettingsFileIn(dataFolder);
    int limit = 20;
    const qsizetype at = args.indexOf(u"--limit"_qs);
    if (at >= 0) {
        bool ok = false;
        limit = args.value(at + 1).toInt(&ok);
        if (!ok || limit <= 0)
            return failWith(u"--limit takes a number above 0"_qs);
        args.remove(at, 2);
    }
    const auto language = installLanguage();
    const bool searching = args[0] == u"search";
    if (args.size() != (searching ? 3 : 2))
        return failWith(u"usage: juanxia-cli search LIBRARY.xxk QUERY [--json] [--limit N]\n"
                        "       juanxia-cli index LIBRARY.xxk [--no-ocr]"_qs);
    // The records are let go with the process, not one by one: a library of 10,000 documents
    // takes longer to free than to search. Kept where a leak check still reaches them.
    static auto* const untilExit = new std::vector<std::unique_ptr<TCodeList>>;
    TCodeList& library = *untilExit->emplace_back(std::make_unique<TCodeList>());
    QString why;
    if (!load(library, args[1], why))
        return failWith(why);
    const QString indexPath = IndexPathOf(dataFolder, args[1]);
    if (searching)
        return search(args[1], indexPath, library, args[2], json, limit, how);
    auto lock = lockLibrary(args[1], why);
    if (!lock)
        return failWith(why);
    return refreshIndex(args[1], indexPath, IndexedFilesOf(&library), true, how) ? 0 : 2;
}
