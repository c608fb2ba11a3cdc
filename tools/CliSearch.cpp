// search prints the documents of a library that hold the words asked for, best first: name,
// folder, stored file and a passage. The library's index (in the data folder, IndexPathOf) is
// built or brought up to date first when this process can take the library's lock; when
// another copy holds the lock, the existing index is searched as it is, and a note in the
// user's language says that the results follow the library as last saved and its index as
// last written. search ends with status 1 when it found nothing, as grep does. index builds
// the index, with a line that shows how far it got. The index is written by the helper
// juanxia-index (IndexHelper.h): a write that fails ends only the helper.
#include "CliSearch.h"

#include "DataStruc.h"
#include "DocFiles.h"
#include "IndexHelper.h"
#include "LibraryDocuments.h"
#include "LockFiles.h"
#include "SearchIndex.h"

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
    QTextStream(stderr) << text << '\n';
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

// Brings the index up to date. progressLine shows how far it got on standard error.
bool refreshIndex(const QString& xxk, const QString& indexPath, const TCodeList& library,
                  bool progressLine) {
    const bool tty = isatty(STDERR_FILENO) != 0;
    int shown = -1;
    IndexJob job;
    job.indexPath = indexPath;
    job.folder = DocumentFolderOf(xxk);
    const auto result =
        RefreshInHelper(job, IndexedFilesOf(&library), nullptr, [&](int done, int total) {
            if (!progressLine || total == 0 || (!tty && done != total && done / 1000 == shown))
                return;
            shown = done / 1000;
            QTextStream(stderr) << (tty ? "\r" : "") << "indexing "
                                << QLocale(QLocale::English).toString(done) << '/'
                                << QLocale(QLocale::English).toString(total) << (tty ? "" : "\n");
        });
    if (progressLine && tty)
        QTextStream(stderr) << '\n';
    if (!result.error.isEmpty())
        return failWith(u"%1: index not written: %2"_qs.arg(indexPath, result.error)) == 0;
    if (progressLine)
        QTextStream(stdout) << result.extracted << " indexed, " << result.unreadable
                            << " unreadable, " << result.removed << " removed\n";
    return true;
}

// Found nothing, as grep says it: the search ran and no document holds the words.
constexpr int kNothingFound = 1;

int search(const QString& xxk, const QString& indexPath, const TCodeList& library,
           const QString& query, bool json, int limit) {
    QString why;
    std::unique_ptr<SearchIndex> index;
    if (auto lock = lockLibrary(xxk, why)) {
        index = SearchIndex::openForReading(indexPath);
        if (!index || !index->complete() ||
            index->staleCount(DocumentFolderOf(xxk), IndexedFilesOf(&library)) != 0) {
            index.reset();
            if (!refreshIndex(xxk, indexPath, library, false))
                return 2;
            index = SearchIndex::openForReading(indexPath, &why);
            if (!index)
                return failWith(u"%1: %2"_qs.arg(indexPath, why));
        }
    } else {
        // What that copy has not saved, or not indexed yet, cannot be found here.
        QTextStream(stderr) << why << '\n'
                            << QCoreApplication::translate(
                                   "CliSearch",
                                   "结果依据的是信息库上次保存时的内容和它的索引上次写入时的内容："
                                   "另一个副本还没有保存或还没有编入索引的改动不在其中。")
                            << '\n';
        index = SearchIndex::openForReading(indexPath);
        if (!index)
            return failWith(
                QCoreApplication::translate("CliSearch", "%1：还没有索引").arg(indexPath));
    }
    if (!index->complete())
        QTextStream(stderr) << QCoreApplication::translate("CliSearch",
                                                           "索引还不完整：有些文档可能不在结果中。")
                            << '\n';

    std::map<qint32, DocumentEntry> byId;
    for (const DocumentEntry& doc : ListDocuments(&library))
        byId.emplace(doc.record->ID, doc);
    QJsonArray found;
    int shown = 0;
    QTextStream out(stdout);
    for (const SearchHit& hit : index->search(query, limit)) {
        const auto it = byId.find(hit.id);
        if (it == byId.end())
            continue; // indexed before the record went
        const QString file =
            DocumentFileName(it->second.name, hit.id, it->second.record->NodeStyle);
        const QString snippet = PlainSnippet(hit.snippet).simplified();
        ++shown;
        if (json)
            found.append(QJsonObject{{u"name"_qs, it->second.name},
                                     {u"folder"_qs, it->second.folder},
                                     {u"file"_qs, file},
                                     {u"snippet"_qs, snippet},
                                     {u"score"_qs, hit.weight}});
        else
            out << it->second.name << '\t' << it->second.folder << '\t' << file << '\t' << snippet
                << '\n';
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
                        "       juanxia-cli index LIBRARY.xxk"_qs);
    TCodeList library;
    QString why;
    if (!load(library, args[1], why))
        return failWith(why);
    const QString indexPath = IndexPathOf(dataFolder, args[1]);
    if (searching)
        return search(args[1], indexPath, library, args[2], json, limit);
    auto lock = lockLibrary(args[1], why);
    if (!lock)
        return failWith(why);
    return refreshIndex(args[1], indexPath, library, true) ? 0 : 2;
}
