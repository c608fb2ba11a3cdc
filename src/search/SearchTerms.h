#pragma once
// How a document's text becomes the index's terms, and a query the terms it asks for.
//
// A text is a row of tokens: each Chinese (or Japanese) character is one, and each Western
// word, without case (full-width letters and digits as their ASCII forms). The index holds
// every token, every two Chinese characters in a row ("人民") and every two neighbouring
// words ("report growth", across punctuation; a Chinese character parts two words), with how
// often each occurs, and the places of the pairs of Chinese characters. So a query of one
// character or word is one term, a word of two characters or a phrase of two words is one
// term too, and a longer run of Chinese is its pairs one after the other. A longer phrase of
// words, or Chinese and words together, asks for its pairs (and its words and characters in
// no pair) and is then looked for in the text of the few documents that hold them all.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace SearchTerms {

// The terms of a text and how often each occurs in it; and where each two Chinese characters
// in a row stand: the place of the first in the text's row of tokens, from 0, in order. A run
// of three characters or more is then its pairs at places one after the other.
struct TermCounts : std::unordered_map<std::string, unsigned> {
    std::unordered_map<std::string, std::vector<uint32_t>> places;
    size_t placeCount = 0; // of all pairs
    void clear() {
        unordered_map::clear();
        places.clear();
        placeCount = 0;
    }
};
// Makes counts the terms of text. Stops between two tokens once counts holds maxTerms terms
// (it looks every kTermCheck tokens, each of which adds at most two terms).
constexpr size_t kTermCheck = 16384;
void TermsOf(const QString& text, TermCounts& counts, size_t maxTerms = SIZE_MAX);

// A query asks the index for at most this many terms: a longer one asks for its first terms
// and checks the rest against the text of the documents that hold them.
constexpr size_t kMaxQueryTerms = 32;
// A passage marks at most this many of a query's words and runs.
constexpr qsizetype kMaxMarks = 16;

// One part of a query: a word, a run of Chinese characters, or a phrase in quotes.
struct Clause {
    std::vector<std::string> terms; // a document must hold all of them
    std::string run; // non-empty: the document's text must hold this run of Chinese, in UTF-8
    // The run's pairs in order, repeats kept, when the clause asks for all of them: the index
    // answers the run by them standing at places one after the other, and no text is read.
    // Empty when the run is checked against the text (a query of more terms than it asks for).
    std::vector<std::string> pairs;
    QString check; // non-empty: the document's Normalized text must also Hold this
};

struct Query {
    std::vector<Clause> clauses; // all must match
    QStringList marks; // what to highlight in a passage: words, Chinese runs, quoted phrases
    // What a reader counts and steps through in a document's text: each quoted phrase whole
    // (its words not apart), and each word and Chinese run outside quotes.
    QStringList hits;
    bool empty() const { return clauses.empty(); }
    bool needsCheck() const; // some clause has a run the index does not answer, or a check
};

// Several parts separated by spaces must all match; "…" is a phrase. Signs and punctuation
// only separate words.
Query ParseQuery(const QString& query);

// A text as the phrase check compares it: words without case, one space between words and
// between a word and a Chinese character, Chinese characters that were neighbours still
// neighbours, everything else gone.
QString Normalized(const QString& text);
// Whether normalized text holds normalized phrase, with whole words at both its ends.
bool Holds(const QString& normalizedText, const QString& phrase);

// Whether a mark or hit is a phrase: more than one word or Chinese run.
bool IsPhrase(const QString& mark);
// Where phrase (as typed) stands in text as Holds finds it, in the order of the text, the
// first max places: each place's start and size in text, from the first character of its
// first word to the last of its last.
std::vector<std::pair<qsizetype, qsizetype>> PhrasePlaces(const QString& text,
                                                          const QString& phrase, size_t max);

// Where text may be cut so that what comes before takes at most maxBytes in UTF-8 and no
// word is cut in two: a run check, a phrase check or a passage that finds what it looks for
// before the cut finds it in the whole text too. text.size() when the whole text fits.
qsizetype HeadEnd(const QString& text, size_t maxBytes);

// A passage of text of about length characters where marks occur, best where most of them
// do, as HTML with every occurrence it shows between <b> and </b>; words are found whole and
// without case or width, Chinese runs as they are, a phrase (a mark of several words or runs)
// as Holds finds it, marked whole. When no one passage shows every mark the text holds, it is
// made of up to three shorter pieces, each where marks not yet shown are, joined by "…". A
// piece starts and ends at the edge of a word (but inside one longer than about 20
// characters). shown: how many different marks the passage shows.
QString Passage(const QString& text, const QStringList& marks, int length = 160,
                int* shown = nullptr);

} // namespace SearchTerms
