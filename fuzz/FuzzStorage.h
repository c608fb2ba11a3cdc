#pragma once
// What the storage fuzz targets share: the record classes and a prompter set up once, and
// the check that whatever loaded writes back, loads again and writes back to the same bytes.
#include "DataStruc.h"
#include "ObjectStream.h"
#include "Prompter.h"
#include "StoredFile.h"

#include <cstdint>
#include <cstdlib>

namespace fuzz {

// Answers a header password with "a" (so both the right and the wrong answer are reached).
class FuzzPrompter final : public SilentPrompter {
public:
    std::optional<QString> password(const QString&, const QString&) override {
        return QStringLiteral("a");
    }
};

// Registers the record classes and installs the prompter, on the first call only.
inline void setUp() {
    static FuzzPrompter prompts;
    static const bool ready = [] {
        RegisterDataClasses();
        setPrompter(&prompts);
        return true;
    }();
    (void)ready;
}

inline QByteArrayView bytesOf(const uint8_t* data, size_t size) {
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QByteArray write(const tcxlist& list) {
    ObjectWriter w;
    w.WriteHeader(list, 10000);
    w.WriteBody(list);
    return w.buffer();
}

// Writes list back (its header password cleared: written back, it would ask again), loads
// what was written into a fresh List and aborts unless that writes back to the same bytes.
template <class List> void requireStableRewrite(List& list) {
    list.HeadPassword.clear();
    const QByteArray once = write(list);
    List again;
    if (loadFromBytes(again, once, false).status != LoadStatus::Loaded || write(again) != once)
        std::abort();
}

} // namespace fuzz
