// Opening a library's index and bringing it in step with the library's documents.
#include "SearchIndexParts.h"

#include "IndexWriter.h"
#include "RecognizedStore.h"
#include "SearchTerms.h"
#include "TextExtractor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <unordered_map>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace SearchIndexParts;

namespace {

// The index's path as the index library takes it: it opens its files through the system's
// 8-bit calls. On Windows these read the process's code page, UTF-8 by the executables'
// manifest; where the system does not follow the manifest (before Windows 10 1903), a name
// outside its code page cannot be given, and the index is refused rather than made under a
// name of question marks.
bool indexPathBytes(const QString& path, std::string* bytes, QString* why) {
#ifdef Q_OS_WIN
    const QByteArray local = path.toLocal8Bit();
    if (QString::fromLocal8Bit(local) != path) {
        if (why)
            *why = u"the path %1 cannot be given to the index in this system's code page"_qs.arg(
                QDir::toNativeSeparators(path));
        return false;
    }
#else
    Q_UNUSED(why)
    const QByteArray local = QFile::encodeName(path);
#endif
    bytes->assign(local.constData(), static_cast<size_t>(local.size()));
    return true;
}

// The file's size and modification time, and where the system has them its identity (inode)
// and change time, "<size>:<mtime> <inode>:<ctime>": a content change that keeps size and
// modification time (a tool that sets the time back, a file put in the place of another)
// still changes the signature. An empty string when it is no regular file.
#ifndef Q_OS_WIN
std::string signatureOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode))
        return {};
    // Written in one buffer, without the formatting of printf: the check of an unchanged
    // library makes one for every document.
    char text[128];
    char* at = text;
    char* const end = text + sizeof text;
    const auto put = [&](auto number, char after) {
        at = std::to_chars(at, end, number).ptr;
        if (after && at != end)
            *at++ = after;
    };
    put(static_cast<long long>(st.st_size), ':');
    put(static_cast<long long>(st.st_mtim.tv_sec), '.');
    put(static_cast<long long>(st.st_mtim.tv_nsec), ' ');
    put(static_cast<unsigned long long>(st.st_ino), ':');
    put(static_cast<long long>(st.st_ctim.tv_sec), '.');
    put(static_cast<long long>(st.st_ctim.tv_nsec), 0);
    return std::string(text, at);
}
#endif

std::string signatureOf(const QString& path) {
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const qint64 ns = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return std::to_string(info.size()) + ":" + std::to_string(ns / 1000000000) + "." +
           std::to_string(ns % 1000000000);
#else
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return signatureOf(st);
#endif
}

// Whether the file recorded with signature recorded is the same now, with signature now. A
// rename (the library renamed its document) changes only the change time.
bool unchanged(const std::string& recorded, const std::string& now, bool renamed) {
    if (recorded == now)
        return true;
    if (!renamed)
        return false;
    auto withoutChangeTime = [](const std::string& s) {
        return s.find(' ') == std::string::npos ? s : s.substr(0, s.rfind(':'));
    };
    return withoutChangeTime(recorded) == withoutChangeTime(now);
}

struct Entry {
    Xapian::docid docid = 0;
    std::string file;
    std::string signature;
    std::string why;
};

// The record's identifier an entry's id value holds.
qint32 idOf(const std::string& value, bool* ok) {
    qint32 id = 0;
    const char* const end = value.data() + value.size();
    const auto [at, error] = std::from_chars(value.data(), end, id);
    if (error == std::errc() && at == end && !value.empty()) {
        *ok = true;
        return id;
    }
    return QString::fromStdString(value).toInt(ok); // what the program never writes
}

// The index's signature of each of its documents by the record's identifier (the last entry
// of an identifier counting, as in entriesOf), with the entry that holds it: all that the
// check of an unchanged library reads of the index.
struct Recorded {
    Xapian::docid docid = 0;
    std::string signature;
};
std::unordered_map<qint32, Recorded> signaturesIn(const Xapian::Database& db) {
    std::unordered_map<qint32, Recorded> recorded;
    recorded.reserve(db.get_doccount());
    Xapian::ValueIterator signature = db.valuestream_begin(SlotSignature);
    const Xapian::ValueIterator end = db.valuestream_end(SlotId);
    for (auto it = db.valuestream_begin(SlotId); it != end; ++it) {
        bool ok = false;
        const qint32 id = idOf(*it, &ok);
        if (!ok)
            continue;
        const Xapian::docid docid = it.get_docid();
        Recorded& r = recorded[id];
        r.docid = docid;
        if (signature != end && signature.get_docid() < docid)
            signature.skip_to(docid);
        if (signature != end && signature.get_docid() == docid)
            r.signature = *signature;
        else
            r.signature.clear();
    }
    return recorded;
}

// The index's record of its documents, read through the value streams of the three slots
// that make it (each a pass in document order over blocks of values), not entry by entry.
std::map<qint32, Entry> entriesOf(const Xapian::Database& db) {
    std::map<qint32, Entry> entries;
    Xapian::ValueIterator file = db.valuestream_begin(SlotFile);
    Xapian::ValueIterator signature = db.valuestream_begin(SlotSignature);
    Xapian::ValueIterator why = db.valuestream_begin(SlotWhy);
    const Xapian::ValueIterator end = db.valuestream_end(SlotId);
    // The value of stream at docid; empty when that entry has none (a signature left empty).
    auto valueAt = [&](Xapian::ValueIterator& stream, Xapian::docid docid) {
        if (stream == end)
            return std::string();
        if (stream.get_docid() < docid)
            stream.skip_to(docid);
        return stream != end && stream.get_docid() == docid ? *stream : std::string();
    };
    for (auto it = db.valuestream_begin(SlotId); it != end; ++it) {
        bool ok = false;
        const qint32 id = idOf(*it, &ok);
        const Xapian::docid docid = it.get_docid();
        if (ok)
            entries[id] =
                Entry{docid, valueAt(file, docid), valueAt(signature, docid), valueAt(why, docid)};
    }
    return entries;
}

// The signatures of files (signatureOf, in their order) in folder: each file looked at by its
// name in the folder opened once, not by its whole path from the root. (A listing of the
// folder would not spare these looks: it gives names, not sizes and times; read as well, it
// costs more than it saves.)
std::vector<std::string> signaturesOf(const QString& folder,
                                      const std::vector<IndexedFile>& files) {
    std::vector<std::string> signatures(files.size());
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        for (size_t i = 0; i < files.size(); ++i) {
            struct stat st {};
            if (::fstatat(fd, QFile::encodeName(files[i].fileName).constData(), &st, 0) == 0)
                signatures[i] = signatureOf(st);
        }
        ::close(fd);
        return signatures;
    }
#endif
    const QDir dir(folder);
    for (size_t i = 0; i < files.size(); ++i)
        signatures[i] = signatureOf(dir.filePath(files[i].fileName));
    return signatures;
}

void refreshIndex(Xapian::WritableDatabase& db, const QString& folder,
                  const std::vector<IndexedFile>& files, TextExtractor& extractor,
                  const std::atomic<bool>* stop, const std::function<void(int, int)>& progress,
                  const Recognition* recognition, SearchIndex::RefreshResult& result);
void recognizeWaiting(Xapian::WritableDatabase& db, const QString& folder,
                      const Recognition& recognition, const std::atomic<bool>* stop,
                      SearchIndex::RefreshResult& result);

// The terms of an index of another making (an earlier version's) do not answer this one's
// queries: such an index is made anew. 8: the pairs of Chinese characters have their places.
const std::string kFormat = "8";

} // namespace

SearchIndex::SearchIndex(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
SearchIndex::~SearchIndex() = default;

std::unique_ptr<SearchIndex> SearchIndex::openForWriting(const QString& path, QString* why) {
    // The index is not synced to disk at each commit: it can always be built again, and one
    // left damaged by a crash is.
    std::string name;
    if (!indexPathBytes(path, &name, why) || !MakeIndexFolder(path, why))
        return nullptr;
    for (int attempt = 0;; ++attempt) {
        try {
            auto impl = std::make_unique<Impl>();
            impl->writable = std::make_unique<Xapian::WritableDatabase>(
                name, Xapian::DB_CREATE_OR_OPEN | Xapian::DB_NO_SYNC);
            Xapian::WritableDatabase& db = *impl->writable;
            if (db.get_metadata("format") != kFormat) {
                if (db.get_doccount() > 0) {
                    db.close();
                    impl->writable = std::make_unique<Xapian::WritableDatabase>(
                        name, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_NO_SYNC);
                }
                impl->writable->set_metadata("format", kFormat);
                impl->writable->commit();
            }
            return std::unique_ptr<SearchIndex>(new SearchIndex(std::move(impl)));
        } catch (const Xapian::DatabaseLockError&) {
            if (why)
                *why = heldElsewhere();
            return nullptr;
        } catch (const Xapian::Error& e) {
            // Only a folder that is provably the program's own index is made anew.
            if (attempt == 0 && RemoveIndexFolder(path) && MakeIndexFolder(path))
                continue;
            if (why)
                *why = fromUtf8(e.get_description());
            return nullptr;
        }
    }
}

QString SearchIndex::heldElsewhere() {
    return u"another program is writing the index"_qs;
}

std::unique_ptr<SearchIndex> SearchIndex::openForReading(const QString& path, QString* why) {
    std::string name;
    if (!indexPathBytes(path, &name, why))
        return nullptr;
    try {
        auto impl = std::make_unique<Impl>();
        impl->readable = std::make_unique<Xapian::Database>(name);
        if (impl->readable->get_metadata("format") != kFormat) {
            if (why)
                *why = u"made by another version"_qs;
            return nullptr;
        }
        return std::unique_ptr<SearchIndex>(new SearchIndex(std::move(impl)));
    } catch (const Xapian::Error& e) {
        if (why)
            *why = fromUtf8(e.get_description());
        return nullptr;
    }
}

int SearchIndex::staleCount(const QString& folder, const std::vector<IndexedFile>& files) const {
    try {
        const std::vector<std::string> signatures = signaturesOf(folder, files);
        return d->read([&](const Xapian::Database& db) {
            const auto recorded = signaturesIn(db);
            int stale = 0;
            for (size_t i = 0; i < files.size(); ++i) {
                const IndexedFile& f = files[i];
                const std::string& signature = signatures[i];
                if (signature.empty())
                    continue;
                const auto it = recorded.find(f.id);
                if (it == recorded.end()) {
                    ++stale;
                    continue;
                }
                // The name is looked at only when the signature differs (a rename is told
                // apart).
                if (it->second.signature != signature &&
                    !unchanged(it->second.signature, signature,
                               db.get_document(it->second.docid).get_value(SlotFile) !=
                                   utf8(f.fileName)))
                    ++stale;
            }
            return stale;
        });
    } catch (const Xapian::Error&) {
        return -1;
    }
}

SearchIndex::RefreshResult SearchIndex::refresh(const QString& folder,
                                                const std::vector<IndexedFile>& files,
                                                TextExtractor& extractor,
                                                const std::atomic<bool>* stop,
                                                const std::function<void(int, int)>& progress,
                                                const Recognition* recognition) {
    RefreshResult result;
    if (!d->writable) {
        result.error = u"read-only"_qs;
        return result;
    }
    try {
        refreshIndex(*d->writable, folder, files, extractor, stop, progress, recognition, result);
        if (result.error.isEmpty() && !result.stopped && recognition && recognition->extractor)
            recognizeWaiting(*d->writable, folder, *recognition, stop, result);
    } catch (const Xapian::Error& e) {
        result.error = fromUtf8(e.get_description());
    }
    return result;
}

Xapian::Document SearchIndexParts::EntryOf(const IndexedFile& file, const std::string& signature,
                                           const Extraction& got, SearchTerms::TermCounts& terms) {
    Xapian::Document doc;
    doc.add_boolean_term(idTerm(file.id));
    doc.add_value(SlotId, std::to_string(file.id));
    doc.add_value(SlotFile, utf8(file.fileName));
    doc.add_value(SlotSignature, signature);
    if (got.readable) {
        SearchTerms::TermsOf(got.text, terms, kMaxTermsPerDocument);
        for (const auto& [term, count] : terms) {
            const auto placed = terms.places.find(term);
            if (placed == terms.places.end()) {
                doc.add_term(term, count);
                continue;
            }
            for (const uint32_t at : placed->second)
                doc.add_posting(term, at);
        }
        const qsizetype head = SearchTerms::HeadEnd(got.text, kHeadBytes);
        doc.add_value(SlotText, utf8(got.text.left(head)));
        if (head < got.text.size())
            doc.add_value(SlotRest, utf8(got.text.mid(head)));
        if (got.recognizedPages > 0)
            doc.add_value(SlotRecognized, std::to_string(got.recognizedPages));
    } else {
        doc.add_value(SlotWhy, utf8(got.why.isEmpty() ? u"unreadable"_qs : got.why));
    }
    return doc;
}

namespace {

void refreshIndex(Xapian::WritableDatabase& db, const QString& folder,
                  const std::vector<IndexedFile>& files, TextExtractor& extractor,
                  const std::atomic<bool>* stop, const std::function<void(int, int)>& progress,
                  const Recognition* recognition, SearchIndex::RefreshResult& result) {
    std::map<qint32, Entry> entries = entriesOf(db);
    // A PDF recorded without text before recognition was first asked for may be a scan.
    const bool firstRecognition = recognition && db.get_metadata("recognition") != "1";
    auto mayBeScan = [&](const Entry& e) {
        return firstRecognition && e.why == "empty" &&
               QString::fromStdString(e.file).endsWith(u".pdf"_qs, Qt::CaseInsensitive);
    };
    const std::vector<std::string> signatures = signaturesOf(folder, files);
    const QDir dir(folder);

    struct Work {
        const IndexedFile* file;
        std::string signature;
    };
    std::vector<Work> work;
    for (size_t i = 0; i < files.size(); ++i) {
        const IndexedFile& f = files[i];
        const std::string& signature = signatures[i];
        auto it = entries.find(f.id);
        if (signature.empty()) // a record whose file is missing has nothing to find
            continue;
        const bool renamed = it != entries.end() && it->second.file != utf8(f.fileName);
        if (it != entries.end() && unchanged(it->second.signature, signature, renamed) &&
            !mayBeScan(it->second)) {
            if (renamed) { // same file, new name
                Xapian::Document doc = db.get_document(it->second.docid);
                doc.add_value(SlotFile, utf8(f.fileName));
                doc.add_value(SlotSignature, signature);
                db.replace_document(it->second.docid, doc);
            }
            entries.erase(it);
            continue;
        }
        if (it != entries.end())
            entries.erase(it);
        work.push_back(Work{&f, signature});
    }
    // What is left in entries is no longer in the library, or has no file.
    for (const auto& [id, entry] : entries) {
        db.delete_document(entry.docid);
        ++result.removed;
    }
    if (!work.empty() || result.removed > 0) {
        db.set_metadata("complete", "0");
        db.commit();
    }

    IndexWriter writer(db);
    int done = 0;
    const int total = static_cast<int>(work.size());
    if (progress)
        progress(0, total);
    SearchTerms::TermCounts terms;
    for (size_t i = 0; i < work.size(); ++i) {
        const Work& w = work[i];
        if (stop && stop->load()) {
            result.stopped = true;
            break;
        }
        const Extraction got = extractor.extract(dir.filePath(w.file->fileName));
        if (stop && stop->load()) { // what was read when the stop came is not kept
            result.stopped = true;
            break;
        }
        // The helper reads the next document while this one is indexed.
        if (i + 1 < work.size())
            extractor.prefetch(dir.filePath(work[i + 1].file->fileName));
        // A file edited while it was read is read again at the next refresh.
        const std::string signature = signatureOf(dir.filePath(w.file->fileName));
        Xapian::Document doc =
            EntryOf(*w.file, signature == w.signature ? signature : std::string(), got, terms);
        if (!got.readable && got.why != u"ocr") // what waits for recognition is counted apart
            ++result.unreadable;
        const size_t places = terms.placeCount;
        terms.clear(); // not held beside the entry while it is written
        if (!writer.replace(idTerm(w.file->id), std::move(doc), places))
            break;
        ++result.extracted;
        ++done;
        if (progress)
            progress(done, total);
    }
    const std::string failed = writer.finish();
    if (!failed.empty()) {
        result.error = fromUtf8(failed);
        return;
    }
    if (!result.stopped) {
        db.set_metadata("complete", "1");
        if (recognition)
            db.set_metadata("recognition", "1");
    }
    db.commit();
    for (const auto& [id, entry] : entriesOf(db))
        result.toRecognize += entry.why == "ocr";
}

// The documents recorded "ocr", recognised one at a time: each is committed as it is done,
// so that a stop keeps what was recognised.
void recognizeWaiting(Xapian::WritableDatabase& db, const QString& folder,
                      const Recognition& recognition, const std::atomic<bool>* stop,
                      SearchIndex::RefreshResult& result) {
    struct Waiting {
        IndexedFile file;
        std::string signature;
    };
    std::vector<Waiting> waiting;
    for (const auto& [id, entry] : entriesOf(db))
        if (entry.why == "ocr")
            waiting.push_back(Waiting{IndexedFile{id, fromUtf8(entry.file)}, entry.signature});
    const QDir dir(folder);
    const RecognizedStore store(recognition.store);
    const int total = int(waiting.size());
    if (recognition.progress && total > 0)
        recognition.progress(0, total);
    SearchTerms::TermCounts terms;
    int done = 0;
    for (const Waiting& w : waiting) {
        if (stop && stop->load()) {
            result.stopped = true;
            break;
        }
        const QString path = dir.filePath(w.file.fileName);
        const QByteArray digest = RecognizedStore::DigestOf(path);
        Extraction got;
        if (const std::optional<Extraction> kept = store.find(digest)) {
            got = *kept;
            ++result.fromStore;
        } else {
            QElapsedTimer clock;
            clock.start();
            got = recognition.extractor->extract(path);
            if (stop && stop->load()) {
                result.stopped = true;
                break;
            }
            ++result.recognized;
            result.recognizedPages += got.recognizedPages;
            result.recognizeMs += clock.elapsed();
            if (!digest.isEmpty())
                store.keep(digest, got); // a store that takes nothing costs only the time
        }
        // A file changed meanwhile is read again at the next refresh.
        const std::string signature = signatureOf(path);
        Xapian::Document doc =
            EntryOf(w.file, signature == w.signature ? signature : std::string(), got, terms);
        terms.clear();
        db.replace_document(idTerm(w.file.id), doc);
        db.commit();
        ++done;
        if (recognition.progress)
            recognition.progress(done, total);
    }
    result.toRecognize = total - done;
}

} // namespace
