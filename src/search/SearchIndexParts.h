#pragma once
// What the index's two halves share: how an entry is laid out, and the database behind a
// SearchIndex. SearchIndex.cpp opens and writes the index; SearchQuery.cpp reads it; the
// search benchmarks make entries and ask for queries as the index does.
// <xapian.h> comes before every Qt header: Qt's keyword macros clash with its names.
#include <xapian.h>

#include "SearchIndex.h"
#include "SearchTerms.h"
#include "TextExtractor.h"

#include <QString>

#include <memory>
#include <string>

namespace SearchIndexParts {

// What each index entry carries besides its terms.
enum Slot : Xapian::valueno {
    SlotFile = 0,       // the stored file name
    SlotSignature = 1,  // the file's size, modification time (and identity, change time) when
                        // it was read
    SlotWhy = 2,        // why the file gave no text; empty when it did
    SlotId = 3,         // the record's identifier, as text
    SlotText = 4,       // the text the file gave, in UTF-8, up to kHeadBytes: kept as it is (the
                        // document's data would be compressed), so that passages are quick to make
    SlotRest = 5,       // the rest of the text, when there is more: read only when the head
                        // does not answer a check or a passage
    SlotRecognized = 6, // how many pages of the text were recognised; none when no page was
};

// Most passages and checks are answered by a text's beginning.
constexpr size_t kHeadBytes = 2048;

// The distinct terms (characters, words, pairs of them) one document may add to the index.
// A text of distinct words would otherwise give its entry as many terms as it has words, and
// the memory that holds the entry until it is written grows with them (about 900 MB for a
// text of 6 MB). Natural text stays far below: its words repeat. No token is taken once the
// limit is reached (SearchTerms::TermsOf looks every kTermCheck tokens): an entry holds at
// most kMaxTermsPerDocument + 2 * kTermCheck terms. Its text is kept whole all the same
// (passages, the preview).
constexpr size_t kMaxTermsPerDocument = 200000;
constexpr size_t kTermCheck = SearchTerms::kTermCheck;
inline std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
inline QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string idTerm(qint32 id) {
    return "Q" + std::to_string(id);
}

// The entry of file, whose size and modification time were signature (empty: changed while it
// was read) and which gave got. terms: room for the terms, kept from one entry to the next.
Xapian::Document EntryOf(const IndexedFile& file, const std::string& signature,
                         const Extraction& got, SearchTerms::TermCounts& terms);

// What the index is asked for a query: every term of every clause, a run's pairs at places
// one after the other. Candidates are then checked against their text for the clauses' checks
// (and runs too long to ask for by their places), when there are any.
Xapian::Query QueryOf(const SearchTerms::Query& q);
// The index asked for q, its matches ranked as a search ranks them.
Xapian::Enquire EnquiryOf(const Xapian::Database& db, const SearchTerms::Query& q);

} // namespace SearchIndexParts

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
