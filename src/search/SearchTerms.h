#pragma once
// How a document's text becomes the index's terms, and a query the terms it asks for.
//
// Chinese and Japanese characters are indexed one by one, with how often each occurs: a query
// of one character is one term; a run of two or more asks for its characters and is then
// looked for, as it is, in the candidates' text. Western words are indexed without case (and
// full-width letters and digits as their ASCII forms), and each with the word after it, so
// that a phrase of two words is one term too; a longer phrase asks for its pairs and is
// checked against the text. A Chinese character parts two words.
#include <QString>
#include <QStringList>

#include <string>
#include <unordered_map>
#include <vector>

namespace SearchTerms {

// The terms of a text and how often each occurs in it.
using TermCounts = std::unordered_map<std::string, unsigned>;
void AddTermsOf(const QString& text, TermCounts& counts);

// One part of a query: a word, a run of Chinese characters, or a phrase in quotes.
struct Clause {
    std::vector<std::string> terms; // a document must hold all of them
    std::string run; // non-empty: the document's text must hold this run of Chinese, in UTF-8
    QString phrase;  // non-empty: the document's Normalized text must also Hold this
};

struct Query {
    std::vector<Clause> clauses; // all must match
    QStringList marks; // what to highlight in a passage: words, Chinese runs, quoted phrases
    bool empty() const { return clauses.empty(); }
    bool needsCheck() const; // some clause has a run or a phrase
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
