#pragma once
// The container of the 97-2003 office files: a small file system inside one file, in sectors
// chained by an allocation table. This reader takes the whole file from memory and trusts none
// of it: every sector number, chain and size is checked against the file, a chain that comes
// back on itself is damage, and no stream is longer than the file that holds it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace extract {

class CompoundFile {
public:
    enum class Status { Ok, Missing, Damaged };

    // Reads the header, the allocation tables and the directory of bytes, which must outlive
    // this object.
    explicit CompoundFile(QByteArrayView bytes);

    // Whether the header, the tables and the directory read whole.
    bool isValid() const { return valid_; }

    // The stream named name at the top of the file (names compare without regard to case).
    Status readStream(QStringView name, QByteArray* out) const;

private:
    struct Entry {
        QString name;
        std::uint8_t type = 0;
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    bool readHeader();
    bool readAllocationTable();
    bool readDirectory();
    // The sectors of the chain from start, in order; false when one is past the table, not
    // below bound, or met twice. A chain ends at its end mark, or at limit sectors.
    bool chain(const std::vector<std::uint32_t>& table, std::uint32_t bound, std::uint32_t start,
               std::size_t limit, std::vector<std::uint32_t>* sectors) const;
    bool readChain(std::uint32_t start, std::uint64_t size, QByteArray* out) const;
    bool readMiniChain(std::uint32_t start, std::uint64_t size, QByteArray* out) const;
    // Entry id of the directory, read when asked for: a directory as large as its file costs
    // no more memory than its list of sectors.
    std::size_t entryCount() const;
    Entry entry(std::size_t id) const;
    // A little-endian number at offset of the file; 0 past its end.
    std::uint32_t u32(qsizetype offset) const;
    std::uint16_t u16(qsizetype offset) const;

    QByteArrayView bytes_;
    bool valid_ = false;
    int sectorShift_ = 9;
    int miniSectorShift_ = 6;
    std::uint32_t miniCutoff_ = 4096;
    std::uint32_t sectorCount_ = 0; // sectors that start inside the file
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<std::uint32_t> directory_; // the sectors of the directory, in order
    QByteArray miniStream_;
};

} // namespace extract
