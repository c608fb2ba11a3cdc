#include "SearchTerms.h"

#include <algorithm>

namespace SearchTerms {

namespace {

// Longer words are indexed and asked for by their beginning (the index takes terms of a
// limited length); a query with such a word is checked against the text.
constexpr size_t kMaxWordBytes = 64;

enum class Kind { Other, Word, Cjk };

Kind kindOf(char32_t c) {
    if (c < 0x80) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return alnum ? Kind::Word : Kind::Other;
    }
    if (c >= 0x4E00 && c <= 0x9FEF) // the common Chinese characters, every one a letter
        return Kind::Cjk;
    const QChar::Script script = QChar::script(c);
    if (script == QChar::Script_Han || script == QChar::Script_Hiragana ||
        script == QChar::Script_Katakana)
        return QChar::isLetterOrNumber(c) ? Kind::Cjk : Kind::Other;
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) ? Kind::Word : Kind::Other;
}

// A character as the terms hold it: the full-width forms of ASCII (typed by an input method
// left in full-width mode) as ASCII, as the tree's name filter takes them; letters without case.
char32_t folded(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The code point at i of s, and how many UTF-16 units it takes.
char32_t codeAt(const QString& s, qsizetype i, int* units = nullptr) {
    const char16_t u = s.at(i).unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        if (units)
            *units = 2;
        return QChar::surrogateToUcs4(u, s.at(i + 1).unicode());
    }
    if (units)
        *units = 1;
    return u;
}

char32_t codeBefore(const QString& s, qsizetype i) {
    const char16_t u = s.at(i - 1).unicode();
    if (QChar::isLowSurrogate(u) && i >= 2 && s.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(s.at(i - 2).unicode(), u);
    return u;
}

// A unit of a text folded as the terms fold its character; a half of a pair as it is (a
// passage marks words of the planes beyond the first with their case).
char16_t foldedUnit(char16_t u) {
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
    if ((u >= 0x4E00 && u <= 0x9FFF) || QChar::isSurrogate(u)) // Chinese: as it is
        return u;
    const char32_t f = folded(u);
    return QChar::requiresSurrogates(f) ? u : char16_t(f);
}

QString foldedUnits(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        c = QChar(foldedUnit(c.unicode()));
    return out;
}

// Where folded (a text's folded units) occurs first in text, folded, from from on; -1 when
// nowhere. Folds only as far as it looks.
qsizetype indexOfFolded(const QString& text, const QString& folded, qsizetype from) {
    const qsizetype n = text.size(), m = folded.size();
    if (m == 0)
        return -1;
    const QChar* s = text.constData();
    const char16_t first = folded.at(0).unicode();
    for (qsizetype i = std::max<qsizetype>(0, from); i + m <= n; ++i) {
        if (foldedUnit(s[i].unicode()) != first)
            continue;
        qsizetype k = 1;
        while (k < m && foldedUnit(s[i + k].unicode()) == folded.at(k).unicode())
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}

// Calls f(code point, kind) for each character of s.
template <typename F> void forEachCode(const QString& s, F f) {
    for (qsizetype i = 0; i < s.size();) {
        int units = 1;
        const char32_t c = codeAt(s, i, &units);
        f(c, kindOf(c));
        i += units;
    }
}

// A word cut to the index's length, at a character's boundary; whether it was cut.
bool limitWord(std::string& word) {
    if (word.size() <= kMaxWordBytes)
        return false;
    size_t end = kMaxWordBytes;
    while (end > 0 && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80)
        --end;
    word.resize(end);
    return true;
}

// A token of a text or a query.
struct Token {
    const std::string& term; // a Chinese character in UTF-8, a word folded and cut
    bool cjk;
    bool parted;       // something (a space, a sign) stands between it and the token before
    bool cut;          // a word longer than the index keeps
    char32_t code = 0; // a Chinese character's
};

// Calls f(token) for each token of s in order, while f says go on.
template <typename F> void forEachToken(const QString& s, F f) {
    std::string word, character;
    bool parted = false, wordParted = false;
    auto endWord = [&] {
        if (word.empty())
            return true;
        const bool cut = limitWord(word);
        const bool go = f(Token{word, false, wordParted, cut});
        word.clear();
        parted = false;
        return go;
    };
    for (qsizetype i = 0; i < s.size();) {
        int units = 1;
        const char32_t c = codeAt(s, i, &units);
        i += units;
        const Kind kind = kindOf(c);
        if (kind == Kind::Word) {
            if (word.empty())
                wordParted = parted;
            appendUtf8(word, folded(c));
            continue;
        }
        if (!endWord())
            return;
        if (kind == Kind::Other) {
            parted = true;
            continue;
        }
        character.clear();
        appendUtf8(character, c);
        if (!f(Token{character, true, parted, false, c}))
            return;
        parted = false;
    }
    endWord();
}

// Whether two neighbouring tokens make a term, and which: two Chinese characters in a row
// as they are, two words with a space between. A word and a character, or two characters
// parted by a sign, make none.
bool pairOf(std::string& pair, const std::string& first, bool firstCjk, const Token& second) {
    if (firstCjk != second.cjk || (firstCjk && second.parted))
        return false;
    pair = first;
    if (!firstCjk)
        pair += ' ';
    pair += second.term;
    return true;
}

// The words and Chinese runs of a part of a query, as typed: what a passage marks.
QStringList marksOf(const QString& s) {
    QStringList marks;
    Kind last = Kind::Other;
    for (qsizetype i = 0; i < s.size();) {
        int n = 1;
        const Kind kind = kindOf(codeAt(s, i, &n));
        if (kind != Kind::Other) {
            if (kind != last)
                marks << QString();
            marks.back() += s.mid(i, n);
        }
        last = kind;
        i += n;
    }
    return marks;
}

void addOnce(std::vector<std::string>& terms, const std::string& term) {
    if (std::find(terms.begin(), terms.end(), term) == terms.end())
        terms.push_back(term);
}

// A part of a query: its token alone, or its pair, or the pairs of its tokens and those of
// its tokens that are in no pair. A run of three Chinese characters or more is its pairs one
// after the other. Anything else of more than one term (three words, a word beside a
// character) is then looked for in the text, as is a word the index keeps only the beginning
// of.
Clause clauseOf(const QString& part) {
    Clause clause;
    std::string previous, pair, run;
    std::vector<std::string> pairs;
    bool previousCjk = false, previousPaired = false, cut = false, oneRun = true;
    int tokens = 0;
    forEachToken(part, [&](const Token& t) {
        cut = cut || t.cut;
        oneRun = oneRun && t.cjk && (tokens == 0 || !t.parted);
        run += t.term;
        const bool paired = tokens++ > 0 && pairOf(pair, previous, previousCjk, t);
        if (paired) {
            addOnce(clause.terms, pair);
            pairs.push_back(pair);
        } else if (tokens > 1 && !previousPaired)
            addOnce(clause.terms, previous);
        previous = t.term;
        previousCjk = t.cjk;
        previousPaired = paired;
        return true;
    });
    if (tokens > 0 && !previousPaired)
        addOnce(clause.terms, previous);
    const bool oneTerm = tokens == 1 || (tokens == 2 && previousPaired);
    if (tokens > 2 && oneRun) {
        clause.run = run;
        if (pairs.size() <= kMaxQueryTerms) // a longer run is checked against the text
            clause.pairs = std::move(pairs);
    } else if (!oneTerm || cut) {
        clause.check = Normalized(part);
    }
    return clause;
}

} // namespace

void TermsOf(const QString& text, TermCounts& counts, size_t maxTerms) {
    counts.clear();
    std::unordered_map<char32_t, unsigned> characters;
    std::string previous, pair;
    bool previousCjk = false;
    size_t sinceCheck = 0;
    uint32_t place = 0; // of the token before this one
    forEachToken(text, [&](const Token& t) {
        if (++sinceCheck >= kTermCheck) {
            sinceCheck = 0;
            if (counts.size() + counts.places.size() + characters.size() >= maxTerms)
                return false;
        }
        if (t.cjk)
            ++characters[t.code];
        else
            ++counts[t.term];
        if (!previous.empty() && pairOf(pair, previous, previousCjk, t)) {
            if (t.cjk)
                counts.places[pair].push_back(place - 1);
            else
                ++counts[pair];
        }
        previous = t.term;
        previousCjk = t.cjk;
        ++place;
        return true;
    });
    for (const auto& [c, count] : characters) {
        std::string character;
        appendUtf8(character, c);
        counts[character] += count;
    }
    for (const auto& [placed, at] : counts.places) {
        counts[placed] = unsigned(at.size());
        counts.placeCount += at.size();
    }
}

bool Query::needsCheck() const {
    return std::any_of(clauses.begin(), clauses.end(), [](const Clause& c) {
        return (!c.run.empty() && c.pairs.empty()) || !c.check.isEmpty();
    });
}

Query ParseQuery(const QString& query) {
    Query q;
    size_t asked = 0; // terms asked of the index so far
    auto addPart = [&](const QString& part, bool quoted = false) {
        Clause clause = clauseOf(part);
        const bool again = std::any_of(q.clauses.begin(), q.clauses.end(), [&](const Clause& c) {
            return c.terms == clause.terms && c.run == clause.run && c.check == clause.check;
        });
        if (clause.terms.empty() || again)
            return;
        const size_t room = kMaxQueryTerms - asked;
        if (clause.terms.size() > room) { // its first terms asked for, the whole checked
            clause.terms.resize(room);
            clause.pairs.clear();
            if (clause.run.empty())
                clause.check = Normalized(part);
        }
        asked += clause.terms.size();
        q.clauses.push_back(std::move(clause));
        const QStringList marks = marksOf(part);
        const bool phrase = quoted && marks.size() > 1;
        auto known = [](const QStringList& list, const QString& mark) {
            return std::any_of(list.begin(), list.end(), [&](const QString& m) {
                return foldedUnits(m) == foldedUnits(mark);
            });
        };
        if (phrase) { // a passage shows the phrase, not its words apart
            q.marks << part.trimmed();
            if (!known(q.hits, part.trimmed()) && q.hits.size() < kMaxMarks)
                q.hits << part.trimmed();
        }
        for (const QString& mark : marks) {
            if (!known(q.marks, mark) && q.marks.size() < kMaxMarks)
                q.marks << mark;
            if (!phrase && !known(q.hits, mark) && q.hits.size() < kMaxMarks)
                q.hits << mark;
        }
    };
    const QStringList pieces = query.split(u'"');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i % 2 == 1) { // between quotes (an unclosed quote runs to the end)
            addPart(pieces[i], true);
            continue;
        }
        for (const QString& part : pieces[i].simplified().split(u' ', Qt::SkipEmptyParts))
            addPart(part);
    }
    return q;
}

QString Normalized(const QString& text) {
    QString out;
    out.reserve(text.size());
    Kind last = Kind::Other;
    bool gap = false;
    forEachCode(text, [&](char32_t c, Kind kind) {
        if (kind == Kind::Other) {
            gap = true;
            return;
        }
        if (!out.isEmpty() && (gap || kind != last))
            out += u' ';
        const char32_t f = kind == Kind::Word ? folded(c) : c;
        if (QChar::requiresSurrogates(f)) {
            out += QChar(QChar::highSurrogate(f));
            out += QChar(QChar::lowSurrogate(f));
        } else {
            out += QChar(char16_t(f));
        }
        last = kind;
        gap = false;
    });
    return out;
}

bool Holds(const QString& text, const QString& phrase) {
    if (phrase.isEmpty())
        return true;
    const bool wordFirst = kindOf(codeAt(phrase, 0)) == Kind::Word;
    const bool wordLast = kindOf(codeBefore(phrase, phrase.size())) == Kind::Word;
    for (qsizetype at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + 1)) {
        const qsizetype end = at + phrase.size();
        if (wordFirst && at > 0 && kindOf(codeBefore(text, at)) == Kind::Word)
            continue;
        if (wordLast && end < text.size() && kindOf(codeAt(text, end)) == Kind::Word)
            continue;
        return true;
    }
    return false;
}

qsizetype HeadEnd(const QString& text, size_t maxBytes) {
    size_t bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        int units = 1;
        const char32_t c = codeAt(text, end, &units);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes > maxBytes)
            break;
        end += units;
    }
    if (end == text.size())
        return end;
    // Back to the end of a word; a word longer than the head is not cut, the head is empty.
    while (end > 0 && kindOf(codeBefore(text, end)) == Kind::Word &&
           kindOf(codeAt(text, end)) == Kind::Word)
        end -= QChar::requiresSurrogates(codeBefore(text, end)) ? 2 : 1;
    return end;
}

namespace {

// Where the normalized phrase (Normalized, two words or runs at least) stands in text, as
// Holds finds it in the normalized text, the first max places: each place's start and size in
// text itself, from the first character of its first word to the last of its last. The text
// is normalized only from a place of the phrase's first character on, and only as far as it
// matches: no copy of a long text is made.
constexpr size_t kMaxPhrasePlaces = 64;
std::vector<std::pair<qsizetype, qsizetype>>
phrasePlaces(const QString& text, const QString& phrase, size_t max = kMaxPhrasePlaces) {
    std::vector<std::pair<qsizetype, qsizetype>> places;
    if (phrase.isEmpty())
        return places;
    const char32_t first = codeAt(phrase, 0);
    const bool wordFirst = kindOf(first) == Kind::Word;
    const bool wordLast = kindOf(codeBefore(phrase, phrase.size())) == Kind::Word;
    // The end of the place in text that starts at start, when the phrase stands there; -1.
    auto matchAt = [&](qsizetype start) -> qsizetype {
        qsizetype p = 0;
        Kind last = Kind::Other;
        bool gap = false;
        for (qsizetype i = start; i < text.size();) {
            int units = 1;
            const char32_t c = codeAt(text, i, &units);
            const Kind kind = kindOf(c);
            if (kind == Kind::Other) {
                gap = true;
                i += units;
                continue;
            }
            if (p > 0 && (gap || kind != last)) {
                if (phrase.at(p) != u' ')
                    return -1;
                ++p;
            }
            int phraseUnits = 1;
            if ((kind == Kind::Word ? folded(c) : c) != codeAt(phrase, p, &phraseUnits))
                return -1;
            p += phraseUnits;
            i += units;
            if (p == phrase.size()) // whole words at the end too
                return wordLast && i < text.size() && kindOf(codeAt(text, i)) == Kind::Word ? -1
                                                                                            : i;
            last = kind;
            gap = false;
        }
        return -1;
    };
    for (qsizetype i = 0; i < text.size() && places.size() < max;) {
        int units = 1;
        const char32_t c = codeAt(text, i, &units);
        const Kind kind = kindOf(c);
        if (kind != Kind::Other && (kind == Kind::Word ? folded(c) : c) == first &&
            !(wordFirst && i > 0 && kindOf(codeBefore(text, i)) == Kind::Word)) {
            const qsizetype end = matchAt(i);
            if (end > 0) {
                places.emplace_back(i, end - i);
                i = end;
                continue;
            }
        }
        i += units;
    }
    return places;
}

// Whether a mark is a phrase: more than one word or run.
bool isPhrase(const QString& mark) {
    return marksOf(mark).size() > 1;
}

} // namespace

bool IsPhrase(const QString& mark) {
    return isPhrase(mark);
}

std::vector<std::pair<qsizetype, qsizetype>> PhrasePlaces(const QString& text,
                                                          const QString& phrase, size_t max) {
    return phrasePlaces(text, Normalized(phrase), max);
}

QString Passage(const QString& text, const QStringList& marks, int length, int* shown) {
    struct Found {
        qsizetype at, size;
        int mark;
    };
    // Words are found without case and width, as the terms hold them; Chinese as it is;
    // phrases as the phrase check finds them.
    QStringList foldedMarks;
    std::vector<std::vector<std::pair<qsizetype, qsizetype>>> phrases(size_t(marks.size()));
    for (int m = 0; m < marks.size(); ++m) {
        foldedMarks << foldedUnits(marks[m]);
        if (isPhrase(marks[m]))
            phrases[size_t(m)] = phrasePlaces(text, Normalized(marks[m]));
    }
    // The marks a place of each mark shows: itself, and for a phrase, the marks of its words.
    std::vector<std::vector<size_t>> covers(size_t(marks.size()));
    for (int m = 0; m < marks.size(); ++m) {
        covers[size_t(m)].push_back(size_t(m));
        if (phrases[size_t(m)].empty())
            continue;
        for (const QString& part : marksOf(marks[m]))
            for (int k = 0; k < marks.size(); ++k)
                if (k != m && foldedMarks[k] == foldedUnits(part))
                    covers[size_t(m)].push_back(size_t(k));
    }
    auto isWord = [&](qsizetype at) { return kindOf(codeAt(text, at)) == Kind::Word; };
    auto isWordBefore = [&](qsizetype at) { return kindOf(codeBefore(text, at)) == Kind::Word; };
    // Calls f(at, size) for each place of mark m between from and until, a word whole, while
    // f says go on.
    auto forEachPlace = [&](int m, qsizetype from, qsizetype until, auto f) {
        if (isPhrase(marks[m])) {
            for (const auto& [at, size] : phrases[size_t(m)])
                if (at >= from && at + size <= until && !f(at, size))
                    return;
            return;
        }
        const QString& mark = foldedMarks[m];
        if (mark.isEmpty())
            return;
        const bool word = kindOf(codeAt(mark, 0)) == Kind::Word;
        auto next = [&](qsizetype after) {
            return word ? indexOfFolded(text, mark, after) : text.indexOf(mark, after);
        };
        for (qsizetype at = next(from); at >= 0 && at + mark.size() <= until; at = next(at + 1)) {
            const qsizetype end = at + mark.size();
            if (word && ((at > 0 && isWordBefore(at)) || (end < text.size() && isWord(end))))
                continue;
            if (!f(at, mark.size()))
                return;
        }
    };
    // Overlapping finds: the first (and longest) stays.
    auto withoutOverlaps = [](std::vector<Found> found) {
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return a.at != b.at ? a.at < b.at : a.size > b.size;
        });
        std::vector<Found> kept;
        for (const Found& f : found)
            if (kept.empty() || f.at >= kept.back().at + kept.back().size)
                kept.push_back(f);
        return kept;
    };

    // Where the passage goes: the places of each mark, the first 64 of each (of one mark, the
    // first: every window shows it).
    std::vector<Found> found;
    for (int m = 0; m < marks.size(); ++m) {
        int kept = 0;
        forEachPlace(m, 0, text.size(), [&](qsizetype at, qsizetype size) {
            found.push_back(Found{at, size, m});
            return ++kept < (marks.size() == 1 ? 1 : 64);
        });
    }
    const std::vector<Found> candidates = withoutOverlaps(std::move(found));
    std::vector<bool> present(size_t(marks.size()), false);
    for (const Found& c : candidates)
        for (size_t m : covers[size_t(c.mark)])
            present[m] = true;
    const int marksPresent = int(std::count(present.begin(), present.end(), true));

    // The window of span characters that shows the most marks not yet shown (seen), the
    // earliest of equals: its start, and how many it shows.
    auto bestWindow = [&](qsizetype span, const std::vector<bool>& seen) {
        qsizetype start = 0;
        int best = 0;
        std::vector<size_t> seenFrom(size_t(marks.size()), candidates.size());
        for (size_t i = 0; i < candidates.size(); ++i) {
            int count = 0;
            for (size_t j = i; j < candidates.size() && candidates[j].at < candidates[i].at + span;
                 ++j) {
                for (size_t m : covers[size_t(candidates[j].mark)]) {
                    if (!seen[m] && seenFrom[m] != i) {
                        seenFrom[m] = i;
                        ++count;
                    }
                }
            }
            if (count > best) {
                best = count;
                start = candidates[i].at;
            }
        }
        return std::pair{start, best};
    };

    // A cut inside a word goes to the word's edge: the nearer one in the direction asked for
    // first, when it is near; a word too long for either is cut.
    constexpr qsizetype kNear = 20;
    auto edgeNear = [&](qsizetype at, bool backFirst) {
        if (at <= 0 || at >= text.size() || !isWordBefore(at) || !isWord(at))
            return at;
        qsizetype back = at;
        while (back > 0 && at - back <= kNear && isWordBefore(back))
            back -= QChar::requiresSurrogates(codeBefore(text, back)) ? 2 : 1;
        qsizetype ahead = at;
        while (ahead < text.size() && ahead - at <= kNear && isWord(ahead))
            ahead += QChar::requiresSurrogates(codeAt(text, ahead)) ? 2 : 1;
        const bool backFound = back == 0 || !isWordBefore(back);
        const bool aheadFound = ahead == text.size() || !isWord(ahead);
        if (backFound && (backFirst || !aheadFound))
            return back;
        return aheadFound ? ahead : at;
    };
    // The piece of text around a window's start, of about size characters.
    auto pieceAt = [&](qsizetype start, qsizetype size) {
        start = std::max<qsizetype>(0, start - 20);
        if (start > 0 && text.at(start).isLowSurrogate())
            --start;
        start = edgeNear(start, true);
        qsizetype end = std::min<qsizetype>(text.size(), start + size);
        if (end < text.size() && text.at(end).isLowSurrogate())
            ++end;
        return std::pair{start, edgeNear(end, false)};
    };

    // One piece when one shows every mark the text has; else up to three shorter ones, each
    // where most of the marks not shown yet are, in the text's order.
    std::vector<std::pair<qsizetype, qsizetype>> pieces;
    std::vector<bool> seen(size_t(marks.size()), false);
    const auto [start, best] = bestWindow(length - 40, seen);
    int showing = best;
    if (best >= marksPresent) {
        pieces.push_back(pieceAt(start, length));
    } else {
        constexpr int kMaxPieces = 3;
        const int pieceCount = std::min(kMaxPieces, marksPresent);
        const qsizetype size = std::max<qsizetype>(60, length / pieceCount);
        showing = 0;
        while (showing < marksPresent && int(pieces.size()) < kMaxPieces) {
            const auto [at, more] = bestWindow(size - 40, seen);
            if (more == 0)
                break;
            for (const Found& c : candidates)
                if (c.at >= at && c.at < at + size - 40)
                    for (size_t m : covers[size_t(c.mark)])
                        seen[m] = true;
            showing += more;
            pieces.push_back(pieceAt(at, size));
        }
        std::sort(pieces.begin(), pieces.end());
        // Pieces that meet are one.
        std::vector<std::pair<qsizetype, qsizetype>> joined;
        for (const auto& p : pieces) {
            if (!joined.empty() && p.first <= joined.back().second)
                joined.back().second = std::max(joined.back().second, p.second);
            else
                joined.push_back(p);
        }
        pieces = std::move(joined);
    }
    if (shown)
        *shown = showing;

    auto plain = [&](qsizetype from, qsizetype to) {
        QString piece = text.mid(from, to - from);
        for (QChar& ch : piece)
            if (ch.isSpace())
                ch = u' ';
        return piece.toHtmlEscaped();
    };
    // Every place of every mark a piece shows is marked.
    QString html;
    for (const auto& [from, to] : pieces) {
        if (from > 0 || !html.isEmpty())
            html += u"…"_qs;
        found.clear();
        for (int m = 0; m < marks.size(); ++m)
            forEachPlace(m, from, to, [&](qsizetype at, qsizetype size) {
                found.push_back(Found{at, size, m});
                return true;
            });
        qsizetype at = from;
        for (const Found& f : withoutOverlaps(std::move(found))) {
            html += plain(at, f.at) + u"<b>"_qs + plain(f.at, f.at + f.size) + u"</b>"_qs;
            at = f.at + f.size;
        }
        html += plain(at, to);
    }
    if (pieces.back().second < text.size())
        html += u"…"_qs;
    return html;
}

} // namespace SearchTerms
