// Searching a library's index: the query's terms matched (a run's pairs at their places), the
// few candidates of a longer phrase checked against their text, and a passage made for each
// hit.
#include "SearchIndexParts.h"

#include "SearchTerms.h"

#include <algorithm>
#include <cstdlib>

using namespace SearchIndexParts;

Xapian::Query SearchIndexParts::QueryOf(const SearchTerms::Query& q) {
    // A run's pairs at places one after the other (a window as wide as they are many): the
    // run itself. Weighed as its pairs are, each once, as are the other terms.
    std::vector<Xapian::Query> parts;
    std::vector<std::string> asked;
    auto isAsked = [&](const std::string& term) {
        return std::find(asked.begin(), asked.end(), term) != asked.end();
    };
    for (const SearchTerms::Clause& clause : q.clauses) {
        if (clause.pairs.empty())
            continue;
        parts.emplace_back(Xapian::Query::OP_PHRASE, clause.pairs.begin(), clause.pairs.end(),
                           Xapian::termcount(clause.pairs.size()));
        asked.insert(asked.end(), clause.terms.begin(), clause.terms.end());
    }
    for (const SearchTerms::Clause& clause : q.clauses)
        for (const std::string& term : clause.terms)
            if (!isAsked(term)) {
                asked.push_back(term);
                parts.emplace_back(term);
            }
    return Xapian::Query(Xapian::Query::OP_AND, parts.begin(), parts.end());
}

Xapian::Enquire SearchIndexParts::EnquiryOf(const Xapian::Database& db,
                                            const SearchTerms::Query& q) {
    Xapian::Enquire enquire(db);
    enquire.set_query(QueryOf(q));
    // BM25 as the index library weighs by default, but with no floor to a document's length
    // against the average (which it puts at half the average): every document that holds
    // what was asked for as often as another and is shorter ranks above it, however short
    // both are beside the library's longest.
    enquire.set_weighting_scheme(Xapian::BM25Weight(1, 0, 1, 0.5, 0));
    // Equals in the order of their file name, not of their indexing.
    enquire.set_sort_by_relevance_then_value(SlotFile, false);
    return enquire;
}

namespace {

// Whether a candidate's text (UTF-8) holds every run and check of q.
bool holdsAll(const SearchTerms::Query& q, const std::string& text) {
    QString normalized;
    for (const SearchTerms::Clause& clause : q.clauses) {
        if (!clause.run.empty() && clause.pairs.empty() &&
            text.find(clause.run) == std::string::npos)
            return false;
        if (clause.check.isEmpty())
            continue;
        if (normalized.isEmpty())
            normalized = SearchTerms::Normalized(fromUtf8(text));
        if (!SearchTerms::Holds(normalized, clause.check))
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

std::vector<SearchHit> SearchIndex::search(const QString& query, int limit, int passages,
                                           SearchCost* cost) const {
    SearchCost spent;
    if (cost)
        *cost = spent;
    const SearchTerms::Query q = SearchTerms::ParseQuery(query);
    if (q.empty() || limit <= 0)
        return {};
    const bool check = q.needsCheck();
    try {
        return d->read([&](const Xapian::Database& db) {
            spent = SearchCost();
            std::vector<SearchHit> found;
            Xapian::Enquire enquire = EnquiryOf(db, q);
            // Without a check every match counts; with one, candidates are taken best first
            // until enough of them hold the checks, or as many as may be read were.
            const Xapian::doccount page =
                check ? Xapian::doccount(kMaxCheckedTexts) : Xapian::doccount(limit);
            for (Xapian::doccount first = 0; int(found.size()) < limit; first += page) {
                const Xapian::MSet mset = enquire.get_mset(first, page);
                for (auto it = mset.begin(); it != mset.end() && int(found.size()) < limit; ++it) {
                    const Xapian::Document doc = it.get_document();
                    HitText text(doc);
                    if (check) {
                        if (spent.checked == kMaxCheckedTexts) {
                            spent.cutShort = true;
                            break;
                        }
                        ++spent.checked;
                        if (!holdsAll(q, text.head()) && !holdsAll(q, text.whole()))
                            continue;
                    }
                    SearchHit hit;
                    hit.id = QString::fromStdString(doc.get_value(SlotId)).toInt();
                    hit.fileName = fromUtf8(doc.get_value(SlotFile));
                    hit.weight = it.get_weight();
                    hit.recognized = !doc.get_value(SlotRecognized).empty();
                    if (passages < 0 || int(found.size()) < passages)
                        hit.snippet = passageOf(text, q.marks);
                    found.push_back(std::move(hit));
                }
                if (mset.size() < page || spent.cutShort)
                    break;
            }
            if (cost)
                *cost = spent;
            return found;
        });
    } catch (const Xapian::Error&) {
        return {};
    }
}

std::vector<QString> SearchIndex::passages(const QString& query,
                                           const std::vector<qint32>& ids) const {
    const SearchTerms::Query q = SearchTerms::ParseQuery(query);
    try {
        return d->read([&](const Xapian::Database& db) {
            std::vector<QString> made;
            for (qint32 id : ids) {
                const std::string term = idTerm(id);
                auto it = db.postlist_begin(term);
                if (it == db.postlist_end(term)) {
                    made.emplace_back();
                    continue;
                }
                const Xapian::Document doc = db.get_document(*it);
                HitText text(doc);
                made.push_back(passageOf(text, q.marks));
            }
            return made;
        });
    } catch (const Xapian::Error&) {
        return std::vector<QString>(ids.size());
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

int SearchIndex::recognizedPages(qint32 id) const {
    try {
        return d->read([&](const Xapian::Database& db) {
            const std::string term = idTerm(id);
            auto it = db.postlist_begin(term);
            if (it == db.postlist_end(term))
                return 0;
            return std::atoi(db.get_document(*it).get_value(SlotRecognized).c_str());
        });
    } catch (const Xapian::Error&) {
        return 0;
    }
}
