/*
 * Turns the GBK bytes of a record name into text through a table of every two-byte code, built
 * once by asking fromGbk about each pair; any name the table cannot cover goes whole to fromGbk.
 */
#include "NameDecoder.h"

#include "Gbk.h"

#include <array>

namespace {

constexpr int kLeadFirst = 0x81;
constexpr int kLeadLast = 0xFE;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailLast = 0xFE;
// 191 trail bytes per lead: lead 0x82 with trail 0x41 sits at 1 × 191 + 1 = 192.
constexpr int kTrails = kTrailLast - kTrailFirst + 1;

// The character of each two-byte code, or 0 where fromGbk must decide.
using Table = std::array<char16_t, size_t((kLeadLast - kLeadFirst + 1) * kTrails)>;

const Table& table() {
    static const Table t = [] {
        Table made{};
        for (int lead = kLeadFirst; lead <= kLeadLast; ++lead)
            for (int trail = kTrailFirst; trail <= kTrailLast; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                const QString s = fromGbk(QByteArrayView(pair, 2));
                // Only a pair giving one character that is neither a surrogate nor the replacement
                // character is stored.
                if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter &&
                    !s.at(0).isSurrogate())
                    made[size_t((lead - kLeadFirst) * kTrails + trail - kTrailFirst)] =
                        s.at(0).unicode();
            }
        return made;
    }();
    return t;
}

} // namespace

QString decodeRecordName(QByteArrayView bytes) {
    const Table& t = table();
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    // Each step writes one unit for one or two bytes, so the output never outgrows the byte count.
    QString out(size, Qt::Uninitialized);
    auto* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
    qsizetype k = 0;
    while (i < size) {
        const uchar c = p[i];
        if (c < 0x80) {
            o[k++] = c;
            ++i;
            continue;
        }
        if (c >= kLeadFirst && c <= kLeadLast && i + 1 < size && p[i + 1] >= kTrailFirst &&
            p[i + 1] <= kTrailLast) {
            const char16_t u = t[size_t((c - kLeadFirst) * kTrails + p[i + 1] - kTrailFirst)];
            if (u) {
                o[k++] = u;
                i += 2;
                continue;
            }
        }
        // A byte the table cannot place sends the whole name to fromGbk, dropping what was decoded
        // so far.
        return fromGbk(bytes); // four-byte forms, the euro byte, damaged bytes
    }
    out.truncate(k);
    return out;
}
