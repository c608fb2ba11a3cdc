// <xapian.h> comes before every Qt header: Qt's keyword macros clash with its names.
#include <xapian.h>

#include "SearchIndex.h"

#include "IndexWriter.h"
#include "SearchTerms.h"
#include "TextExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// What each index entry carries besides its terms.
enum Slot : Xapian::valueno {
    SlotFile = 0,      // the stored file name
    SlotSignature = 1, // "<size>:<modification time in ns>" of the file when it was read
    SlotWhy = 2,       // why the file gave no text; empty when it did
    SlotId = 3,        // the record's identifier, as text
    SlotText = 4,      // the text the file gave, in UTF-8, up to kHeadBytes: kept as it is (the
                       // document's data would be compressed), so that passages are quick to make
    SlotRest = 5,      // the rest of the text, when there is more: read only when the head
                       // does not answer a check or a passage
};

// Most passages and checks are answered by a text's beginning.
constexpr size_t kHeadBytes = 2048;

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string idTerm(qint32 id) {
    return "Q" + std::to_string(id);
}

// The file's size and modification time, or an empty string when it is no regular file.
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
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
#endif
}

struct Entry {
    Xapian::docid docid = 0;
    std::string file;
    std::string signature;
};

std::map<qint32, Entry> entriesOf(const Xapian::Database& db) {
    std::map<qint32, Entry> entries;
    for (auto it = db.postlist_begin(std::string()); it != db.postlist_end(std::string()); ++it) {
        const Xapian::Document doc = db.get_document(*it);
        bool ok = false;
        const qint32 id = QString::fromStdString(doc.get_value(SlotId)).toInt(&ok);
        if (ok)
            entries[id] = Entry{*it, doc.get_value(SlotFile), doc.get_value(SlotSignature)};
    }
    return entries;
}

void refreshIndex(Xapian::WritableDatabase& db, const QString& folder,
                  const std::vector<IndexedFile>& files, TextExtractor& extractor,
                  const std::atomic<bool>* stop, const std::function<void(int, int)>& progress,
                  SearchIndex::RefreshResult& result);

// The terms of an index of another making (an earlier version's) do not answer this one's
// queries: such an index is made anew.
const std::string kFormat = "5";

} // namespace

struct SearchIndex::Impl {
    std::unique_ptr<Xapian::WritableDatabase> writable;
    mutable std::unique_ptr<Xapian::Database> readable;

    Xapian::Database& db() const { return writable ? *writable : *readable; }

    // Runs a read, opening the database again when a writer moved it on meanwhile.
    template <typename F> auto read(F f) const {
        for (int attempt = 0;; ++attempt) {
            try {
                return f(db());
            } catch (const Xapian::DatabaseModifiedError&) {
                if (attempt >= 3)
                    throw;
                db().reopen();
            }
        }
    }
};

QString IndexPathOf(const QString& xxkPath) {
    const QFileInfo info(xxkPath);
    return info.dir().filePath(info.completeBaseName() + u".index"_qs);
}

SearchIndex::SearchIndex(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
SearchIndex::~SearchIndex() = default;

std::unique_ptr<SearchIndex> SearchIndex::openForWriting(const QString& path, QString* why) {
    // The index is not synced to disk at each commit: it can always be built again, and one
    // left damaged by a crash is.
    const std::string name(QFile::encodeName(path).constData());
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
        } catch (const Xapian::DatabaseLockError& e) {
            if (why)
                *why = fromUtf8(e.get_description());
            return nullptr;
        } catch (const Xapian::Error& e) {
            if (attempt == 0 && QFileInfo(path).isDir() && QDir(path).removeRecursively())
                continue;
            if (why)
                *why = fromUtf8(e.get_description());
            return nullptr;
        }
    }
}

std::unique_ptr<SearchIndex> SearchIndex::openForReading(const QString& path, QString* why) {
    try {
        auto impl = std::make_unique<Impl>();
        impl->readable =
            std::make_unique<Xapian::Database>(std::string(QFile::encodeName(path).constData()));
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
        const auto entries = d->read([](const Xapian::Database& db) { return entriesOf(db); });
        const QDir dir(folder);
        int stale = 0;
        for (const IndexedFile& f : files) {
            const std::string signature = signatureOf(dir.filePath(f.fileName));
            const auto it = entries.find(f.id);
            if (!signature.empty() && (it == entries.end() || it->second.signature != signature))
                ++stale;
        }
        return stale;
    } catch (const Xapian::Error&) {
        return -1;
    }
}

SearchIndex::RefreshResult SearchIndex::refresh(const QString& folder,
                                                const std::vector<IndexedFile>& files,
                                                TextExtractor& extractor,
                                                const std::atomic<bool>* stop,
                                                const std::function<void(int, int)>& progress) {
    RefreshResult result;
    if (!d->writable) {
        result.error = u"read-only"_qs;
        return result;
    }
    try {
        refreshIndex(*d->writable, folder, files, extractor, stop, progress, result);
    } catch (const Xapian::Error& e) {
        result.error = fromUtf8(e.get_description());
    }
    return result;
}

namespace {

void refreshIndex(Xapian::WritableDatabase& db, const QString& folder,
                  const std::vector<IndexedFile>& files, TextExtractor& extractor,
                  const std::atomic<bool>* stop, const std::function<void(int, int)>& progress,
                  SearchIndex::RefreshResult& result) {
    std::map<qint32, Entry> entries = entriesOf(db);
    const QDir dir(folder);

    struct Work {
        const IndexedFile* file;
        std::string signature;
    };
    std::vector<Work> work;
    for (const IndexedFile& f : files) {
        const std::string signature = signatureOf(dir.filePath(f.fileName));
        auto it = entries.find(f.id);
        if (signature.empty()) // a record whose file is missing has nothing to find
            continue;
        if (it != entries.end() && it->second.signature == signature) {
            if (it->second.file != utf8(f.fileName)) { // renamed: same file, new name
                Xapian::Document doc = db.get_document(it->second.docid);
                doc.add_value(SlotFile, utf8(f.fileName));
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
        Xapian::Document doc;
        doc.add_boolean_term(idTerm(w.file->id));
        doc.add_value(SlotId, std::to_string(w.file->id));
        doc.add_value(SlotFile, utf8(w.file->fileName));
        doc.add_value(SlotSignature, signature == w.signature ? signature : std::string());
        if (got.readable) {
            terms.clear();
            SearchTerms::AddTermsOf(got.text, terms);
            for (const auto& [term, count] : terms)
                doc.add_term(term, count);
            const qsizetype head = SearchTerms::HeadEnd(got.text, kHeadBytes);
            doc.add_value(SlotText, utf8(got.text.left(head)));
            if (head < got.text.size())
                doc.add_value(SlotRest, utf8(got.text.mid(head)));
        } else {
            doc.add_value(SlotWhy, utf8(got.why.isEmpty() ? u"unreadable"_qs : got.why));
            ++result.unreadable;
        }
        if (!writer.replace(idTerm(w.file->id), std::move(doc)))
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
    if (!result.stopped)
        db.set_metadata("complete", "1");
    db.commit();
}

} // namespace

namespace {

Xapian::Query queryOf(const SearchTerms::Query& q) {
    std::vector<std::string> terms;
    for (const SearchTerms::Clause& clause : q.clauses)
        terms.insert(terms.end(), clause.terms.begin(), clause.terms.end());
    return Xapian::Query(Xapian::Query::OP_AND, terms.begin(), terms.end());
}

// Whether a candidate's text (UTF-8) holds every run and phrase of q.
bool holdsAll(const SearchTerms::Query& q, const std::string& text) {
    QString normalized;
    for (const SearchTerms::Clause& clause : q.clauses) {
        if (!clause.run.empty() && text.find(clause.run) == std::string::npos)
            return false;
        if (clause.phrase.isEmpty())
            continue;
        if (normalized.isEmpty())
            normalized = SearchTerms::Normalized(fromUtf8(text));
        if (!SearchTerms::Holds(normalized, clause.phrase))
            return false;
    }
    return true;
}

// A hit's text, its rest read when it is first asked for.
class HitText {
public:
    explicit HitText(const Xapian::Document& doc) : doc_(doc), head_(doc.get_value(SlotText)) {}
    const std::string& head() const { return head_; }
    const std::string& whole() {
        if (!haveWhole_) {
            whole_ = head_ + doc_.get_value(SlotRest);
            haveWhole_ = true;
        }
        return whole_;
    }
    bool hasRest() { return whole().size() > head_.size(); }

private:
    const Xapian::Document& doc_;
    std::string head_, whole_;
    bool haveWhole_ = false;
};

// The passage shown with a hit. Its text's head is looked at first; the whole text is taken
// only when the head does not show every mark in a passage that ends before the head does.
QString passageOf(HitText& text, const QStringList& marks) {
    int shown = 0;
    const QString passage = SearchTerms::Passage(fromUtf8(text.head()), marks, 160, &shown);
    if ((shown == int(marks.size()) && passage.endsWith(u'…')) || !text.hasRest())
        return passage;
    return SearchTerms::Passage(fromUtf8(text.whole()), marks);
}

} // namespace

std::vector<SearchHit> SearchIndex::search(const QString& query, int limit) const {
    const SearchTerms::Query q = SearchTerms::ParseQuery(query);
    if (q.empty() || limit <= 0)
        return {};
    const bool check = q.needsCheck();
    try {
        return d->read([&](const Xapian::Database& db) {
            std::vector<SearchHit> found;
            Xapian::Enquire enquire(db);
            enquire.set_query(queryOf(q));
            // Without a check every match counts; with one, candidates are taken best first
            // until enough of them hold the runs and phrases.
            const Xapian::doccount page = check ? 200 : Xapian::doccount(limit);
            for (Xapian::doccount first = 0; int(found.size()) < limit; first += page) {
                const Xapian::MSet mset = enquire.get_mset(first, page);
                for (auto it = mset.begin(); it != mset.end() && int(found.size()) < limit; ++it) {
                    const Xapian::Document doc = it.get_document();
                    HitText text(doc);
                    if (check && !holdsAll(q, text.head()) && !holdsAll(q, text.whole()))
                        continue;
                    SearchHit hit;
                    hit.id = QString::fromStdString(doc.get_value(SlotId)).toInt();
                    hit.fileName = fromUtf8(doc.get_value(SlotFile));
                    hit.weight = it.get_weight();
                    hit.snippet = passageOf(text, q.marks);
                    found.push_back(std::move(hit));
                }
                if (mset.size() < page)
                    break;
            }
            return found;
        });
    } catch (const Xapian::Error&) {
        return {};
    }
}

bool SearchIndex::text(qint32 id, QString* text, QString* why) const {
    try {
        return d->read([&](const Xapian::Database& db) {
            const std::string term = idTerm(id);
            auto it = db.postlist_begin(term);
            if (it == db.postlist_end(term)) {
                if (why)
                    why->clear();
                return false;
            }
            const Xapian::Document doc = db.get_document(*it);
            const std::string reason = doc.get_value(SlotWhy);
            if (!reason.empty()) {
                if (why)
                    *why = fromUtf8(reason);
                return false;
            }
            if (text)
                *text = fromUtf8(doc.get_value(SlotText) + doc.get_value(SlotRest));
            return true;
        });
    } catch (const Xapian::Error&) {
        return false;
    }
}

std::vector<std::pair<qint32, QString>> SearchIndex::unreadable() const {
    try {
        return d->read([](const Xapian::Database& db) {
            std::vector<std::pair<qint32, QString>> found;
            for (auto it = db.valuestream_begin(SlotWhy); it != db.valuestream_end(SlotWhy); ++it) {
                const Xapian::Document doc = db.get_document(it.get_docid());
                found.emplace_back(QString::fromStdString(doc.get_value(SlotId)).toInt(),
                                   fromUtf8(*it));
            }
            return found;
        });
    } catch (const Xapian::Error&) {
        return {};
    }
}

bool SearchIndex::complete() const {
    try {
        return d->read(
            [](const Xapian::Database& db) { return db.get_metadata("complete") == "1"; });
    } catch (const Xapian::Error&) {
        return false;
    }
}

int SearchIndex::size() const {
    try {
        return d->read([](const Xapian::Database& db) { return int(db.get_doccount()); });
    } catch (const Xapian::Error&) {
        return 0;
    }
}
