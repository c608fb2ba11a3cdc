#!/usr/bin/env python3
"""Makes the presentation fuzzer's seeds, corpus-presentation/small.ppt (512-byte sectors) and
small-4k.ppt (4096-byte sectors): the two streams of
tests/data/sample.ppt that the reader reads ("Current User" and "PowerPoint Document") in a
compound file of their own, without the office suite's 440 KB preview picture, so that the
fuzzer's changes land where the reader looks. The small stream goes in the root's stream of
64-byte sectors, the large one in sectors of the file."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
END, FREE, FAT_SECTOR, NONE = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def streams(data):
    """The streams at the top of a compound file of 512-byte sectors, by name."""
    u32 = lambda at: struct.unpack_from("<I", data, at)[0]
    fat = []
    for i in range(u32(0x2C)):
        fat += struct.unpack_from("<128I", data, (u32(0x4C + 4 * i) + 1) * 512)

    def chain(start, table, read):
        out, s = b"", start
        while s not in (END, FREE):
            out, s = out + read(s), table[s]
        return out

    big = lambda s: data[(s + 1) * 512:(s + 2) * 512]
    directory = chain(u32(0x30), fat, big)
    entries = [directory[i:i + 128] for i in range(0, len(directory), 128)]
    root = entries[0]
    mini = chain(struct.unpack_from("<I", root, 0x74)[0], fat, big)
    small_table = chain(u32(0x3C), fat, big)
    minifat = struct.unpack(f"<{len(small_table) // 4}I", small_table)
    small = lambda s: mini[s * 64:(s + 1) * 64]
    found = {}
    for e in entries:
        length = struct.unpack_from("<H", e, 0x40)[0]
        if e[0x42] != 2 or length < 2:
            continue
        start, size = struct.unpack_from("<II", e, 0x74)
        body = chain(start, minifat, small) if size < 4096 else chain(start, fat, big)
        found[e[:length - 2].decode("utf-16-le")] = body[:size]
    return found


def entry(name, kind, left, right, child, start, size):
    encoded = name.encode("utf-16-le") + b"\0\0"
    return (encoded.ljust(64, b"\0")
            + struct.pack("<HBB3I", len(encoded), kind, 1, left, right, child)
            + bytes(36) + struct.pack("<IQ", start, size))


def compound_file(user, document, shift):
    """A compound file of 2**shift-byte sectors holding the two streams."""
    size = 1 << shift
    mini_sectors = (len(user) + 63) // 64
    doc_sectors = (len(document) + size - 1) // size
    # Sectors: 0 the table, 1 the directory, 2 the small table, 3 the root's stream, then the
    # document.
    fat = [FAT_SECTOR, END, END, END] + list(range(5, 4 + doc_sectors)) + [END]
    minifat = list(range(1, mini_sectors)) + [END]
    directory_sectors = 1 if shift == 12 else 0  # counted in files of 4096-byte sectors only
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(16)
              + struct.pack("<HHHHH6xIIIIIIIII", 0x3E, 3 if shift == 9 else 4, 0xFFFE, shift, 6,
                            directory_sectors, 1, 1, 0, 4096, 2, 1, END, 0)
              + struct.pack("<109I", 0, *[FREE] * 108))
    unused = bytes(64) + struct.pack("<HBB3I", 0, 0, 0, NONE, NONE, NONE) + bytes(48)
    directory = (entry("Root Entry", 5, NONE, NONE, 1, 3, 64 * mini_sectors)
                 + entry("Current User", 2, NONE, 2, NONE, 0, len(user))
                 + entry("PowerPoint Document", 2, NONE, NONE, NONE, 4, len(document))
                 + unused * (size // 128 - 3))
    pad = lambda b: b + bytes(-len(b) % size)
    table = lambda entries: (struct.pack(f"<{len(entries)}I", *entries)
                             + b"\xFF" * (size - 4 * len(entries)))
    return pad(header) + table(fat) + directory + table(minifat) + pad(user) + pad(document)


def main():
    found = streams((HERE.parent / "tests/data/sample.ppt").read_bytes())
    user, document = found["Current User"], found["PowerPoint Document"]
    assert len(user) < 4096 <= len(document)
    (HERE / "corpus-presentation").mkdir(exist_ok=True)
    (HERE / "corpus-presentation/small.ppt").write_bytes(compound_file(user, document, 9))
    (HERE / "corpus-presentation/small-4k.ppt").write_bytes(compound_file(user, document, 12))


main()
