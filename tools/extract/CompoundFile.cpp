/*
 * Parses a compound file held in memory and reads its top-level streams. The constructor runs the
 * header, allocation table and directory steps in that order, because each step needs the fields
 * the previous one set (the sector shift, sectorCount_, fat_). Sector chains are followed through
 * fat_, or through miniFat_ for small streams, and a chain that revisits a sector fails.
 * readStream walks the root's sibling tree, reading each directory entry only when it reaches it.
 * Every read of the file's bytes goes through u32/u16, which give 0 past the end.
 */
#include "CompoundFile.h"

#include <QtEndian>

#include <cstring>

namespace extract {

namespace {

// End mark of a sector chain; kNoEntry marks an empty sibling or child link in the directory.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr int kEntryBytes = 128;
constexpr int kHeaderDifatEntries = 109;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

// The sectors that hold size bytes (size may be any 64-bit number).
std::uint64_t sectorsFor(std::uint64_t size, int shift) {
    // Rounds up to whole sectors: with size 1000 and shift 9, 1000 >> 9 is 1 and the remainder 488
    // is nonzero, so the result is 2; size 0 gives 0.
    return (size >> shift) + ((size & ((std::uint64_t(1) << shift) - 1)) != 0 ? 1 : 0);
}

} // namespace

CompoundFile::CompoundFile(QByteArrayView bytes) : bytes_(bytes) {
    // Short-circuits so that later steps never run on a failed earlier one; valid_ stays false and
    // readStream then answers Damaged.
    valid_ = readHeader() && readAllocationTable() && readDirectory();
}

std::uint32_t CompoundFile::u32(qsizetype offset) const {
    // A read that would reach past the view gives 0 instead of touching memory outside it.
    if (offset < 0 || offset + 4 > bytes_.size())
        return 0;
    return qFromLittleEndian<std::uint32_t>(bytes_.data() + offset);
}

std::uint16_t CompoundFile::u16(qsizetype offset) const {
    if (offset < 0 || offset + 2 > bytes_.size())
        return 0;
    return qFromLittleEndian<std::uint16_t>(bytes_.data() + offset);
}

bool CompoundFile::readHeader() {
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (bytes_.size() < 512 || std::memcmp(bytes_.data(), signature, 8) != 0)
        return false;
    if (u16(0x1C) != 0xFFFE)
        return false;
    sectorShift_ = u16(0x1E);
    miniSectorShift_ = u16(0x20);
    // Only 512- or 4096-byte sectors and 64-byte mini sectors are accepted; all later shift
    // arithmetic relies on this.
    if ((sectorShift_ != 9 && sectorShift_ != 12) || miniSectorShift_ != 6)
        return false;
    miniCutoff_ = u32(0x38);
    // Sector n starts at (n + 1) sectors: the header fills sector -1. The last sector may be
    // cut short; what is missing of it reads as zeros.
    const qint64 sectors = ((qint64(bytes_.size()) - 1) >> sectorShift_);
    // For a 1536-byte file with shift 9, (1535 >> 9) is 2: sectors 0 and 1, starting at 512 and
    // 1024. The cap keeps every counted sector number below the chain mark values.
    sectorCount_ = std::uint32_t(qMin<qint64>(sectors, kNoEntry - 16));
    return true;
}

bool CompoundFile::readAllocationTable() {
    const std::uint32_t tableSectors = u32(0x2C);
    // The table cannot have more sectors than the file has, which also bounds the reserve below.
    if (tableSectors > sectorCount_)
        return false;
    std::vector<std::uint32_t> where; // the sectors of the table, in order
    where.reserve(tableSectors);
    // The header holds the numbers of the first 109 table sectors, starting at offset 0x4C.
    for (int i = 0; i < kHeaderDifatEntries && where.size() < tableSectors; ++i)
        where.push_back(u32(0x4C + 4 * i));
    // The rest are listed in a chain of sectors of their own, each ending with the next one's
    // number; a chain that comes back on itself is damaged.
    const std::uint32_t perSector = (std::uint32_t(1) << sectorShift_) / 4 - 1;
    std::vector<bool> seen(sectorCount_);
    // Each extra list sector holds perSector numbers (127 for 512-byte sectors) and then the next
    // list sector's number in its last slot.
    for (std::uint32_t next = u32(0x44); where.size() < tableSectors;) {
        if (next >= sectorCount_ || seen[next])
            return false;
        seen[next] = true;
        const qsizetype at = qsizetype(next + 1) << sectorShift_;
        for (std::uint32_t i = 0; i < perSector && where.size() < tableSectors; ++i)
            where.push_back(u32(at + 4 * i));
        next = u32(at + 4 * perSector);
    }
    // Each table sector yields 2^(shift-2) entries: 128 for 512-byte sectors and 1024 for
    // 4096-byte sectors.
    const std::size_t perTableSector = std::size_t(1) << (sectorShift_ - 2);
    fat_.reserve(where.size() * perTableSector);
    for (const std::uint32_t sector : where) {
        if (sector >= sectorCount_)
            return false;
        const qsizetype at = qsizetype(sector + 1) << sectorShift_;
        for (std::size_t i = 0; i < perTableSector; ++i)
            fat_.push_back(u32(at + qsizetype(4 * i)));
    }
    return true;
}

bool CompoundFile::chain(const std::vector<std::uint32_t>& table, std::uint32_t bound,
                         std::uint32_t start, std::size_t limit,
                         std::vector<std::uint32_t>* sectors) const {
    sectors->clear();
    std::vector<bool> seen(bound);
    // table[s] is read only after the previous pass checked s against table.size(). The loop stops
    // at the end mark or once limit sectors are collected.
    for (std::uint32_t s = start; s != kEndOfChain && sectors->size() < limit; s = table[s]) {
        if (s >= table.size() || s >= bound || seen[s])
            return false; // past the table or the file, or back on itself
        seen[s] = true;
        sectors->push_back(s);
    }
    return true;
}

bool CompoundFile::readChain(std::uint32_t start, std::uint64_t size, QByteArray* out) const {
    // The chain must supply at least as many sectors as size needs; a shorter chain fails.
    const std::size_t want = std::size_t(sectorsFor(size, sectorShift_));
    std::vector<std::uint32_t> sectors;
    if (!chain(fat_, sectorCount_, start, want, &sectors) || sectors.size() < want)
        return false;
    const qsizetype sectorBytes = qsizetype(1) << sectorShift_;
    out->clear();
    out->reserve(qsizetype(size));
    for (const std::uint32_t s : sectors) {
        const qsizetype at = qsizetype(s + 1) << sectorShift_;
        // With size 1000 and shift 9, the first sector gives 512 bytes and the second 488. Bytes
        // of a sector past the file's end are appended as zeros.
        const qsizetype take = qMin(sectorBytes, qsizetype(size) - out->size());
        const qsizetype there = qMin(take, bytes_.size() - at);
        out->append(bytes_.data() + at, there);
        out->append(take - there, '\0');
    }
    return true;
}

bool CompoundFile::readMiniChain(std::uint32_t start, std::uint64_t size, QByteArray* out) const {
    const std::size_t want = std::size_t(sectorsFor(size, miniSectorShift_));
    std::vector<std::uint32_t> sectors;
    // Mini sector numbers are bounded by the mini stream's length in 64-byte units.
    const auto bound =
        std::uint32_t(sectorsFor(std::uint64_t(miniStream_.size()), miniSectorShift_));
    if (!chain(miniFat_, bound, start, want, &sectors) || sectors.size() < want)
        return false;
    const qsizetype sectorBytes = qsizetype(1) << miniSectorShift_;
    out->clear();
    out->reserve(qsizetype(size));
    for (const std::uint32_t s : sectors) {
        const qsizetype at = qsizetype(s) << miniSectorShift_;
        const qsizetype take = qMin(sectorBytes, qsizetype(size) - out->size());
        // Unlike readChain, a mini sector must lie wholly inside the mini stream; nothing is
        // zero-padded.
        if (at + take > miniStream_.size())
            return false;
        out->append(miniStream_.constData() + at, take);
    }
    return true;
}

std::size_t CompoundFile::entryCount() const {
    // Four entries fit in each 512-byte sector and 32 in each 4096-byte sector.
    return directory_.size() * ((std::size_t(1) << sectorShift_) / kEntryBytes);
}

CompoundFile::Entry CompoundFile::entry(std::size_t id) const {
    const std::size_t perSector = (std::size_t(1) << sectorShift_) / kEntryBytes;
    const qsizetype at = ((qsizetype(directory_[id / perSector]) + 1) << sectorShift_) +
                         qsizetype(id % perSector) * kEntryBytes;
    Entry e;
    const int nameBytes = u16(at + 0x40);
    // The stored length counts UTF-16 bytes including the closing null, so 22 bytes give 10
    // characters. An odd or oversized length leaves the name empty.
    if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
        for (int c = 0; c < nameBytes / 2 - 1; ++c)
            e.name += QChar(u16(at + 2 * c));
    }
    e.type = std::uint8_t(u16(at + 0x42) & 0xFF);
    e.left = u32(at + 0x44);
    e.right = u32(at + 0x48);
    e.child = u32(at + 0x4C);
    e.start = u32(at + 0x74);
    e.size = u32(at + 0x78);
    // Files of 512-byte sectors may leave junk in the size's high half.
    if (sectorShift_ == 12)
        e.size |= std::uint64_t(u32(at + 0x7C)) << 32;
    return e;
}

bool CompoundFile::readDirectory() {
    // The directory's chain is limited to sectorCount_ sectors, and an empty directory is
    // rejected.
    if (!chain(fat_, sectorCount_, u32(0x30), sectorCount_, &directory_) || directory_.empty())
        return false;
    const Entry root = entry(0);
    // Entry 0 must be the root, whose start and size locate the mini stream.
    if (root.type != kRootEntry)
        return false;
    // The small streams live in the root's stream, in sectors of 64 bytes chained by the
    // small table.
    const std::uint32_t miniTableSectors = u32(0x40);
    if (miniTableSectors > 0) {
        if (miniTableSectors > sectorCount_)
            return false;
        QByteArray table;
        // The mini table is a regular chain whose size is its sector count shifted by the sector
        // shift.
        if (!readChain(u32(0x3C), std::uint64_t(miniTableSectors) << sectorShift_, &table))
            return false;
        miniFat_.reserve(std::size_t(table.size() / 4));
        for (qsizetype i = 0; i + 4 <= table.size(); i += 4)
            miniFat_.push_back(qFromLittleEndian<std::uint32_t>(table.constData() + i));
        if (!readChain(root.start, root.size, &miniStream_))
            return false;
    }
    return true;
}

CompoundFile::Status CompoundFile::readStream(QStringView name, QByteArray* out) const {
    if (!valid_)
        return Status::Damaged;
    // The entries of a storage are a tree of siblings under its child; a tree that leads
    // back to an entry already seen is damaged.
    std::vector<bool> seen(entryCount());
    // Only the root's child and its left and right siblings are pushed, never an entry's own
    // child, so only top-level streams are searched.
    std::vector<std::uint32_t> next{entry(0).child};
    while (!next.empty()) {
        const std::uint32_t id = next.back();
        next.pop_back();
        if (id == kNoEntry)
            continue;
        // An id outside the directory, or one reached twice, makes the whole tree damaged.
        if (id >= seen.size() || seen[id])
            return Status::Damaged;
        seen[id] = true;
        const Entry e = entry(id);
        if (e.type == kStreamEntry && name.compare(e.name, Qt::CaseInsensitive) == 0) {
            // The comparison is strict: with a cutoff of 4096, a 4095-byte stream is read from the
            // mini stream and a 4096-byte one through the regular table.
            const bool small = e.size < miniCutoff_;
            const bool read =
                small ? readMiniChain(e.start, e.size, out) : readChain(e.start, e.size, out);
            return read ? Status::Ok : Status::Damaged;
        }
        next.push_back(e.left);
        next.push_back(e.right);
    }
    // Reached only when the whole tree was walked without a stream entry of that name.
    return Status::Missing;
}

} // namespace extract
