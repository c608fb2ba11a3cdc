// Loads arbitrary bytes as a stored file. Whatever loads must write back, and what was
// written must load and write back to the same bytes.
#include "DataStruc.h"
#include "ObjectStream.h"
#include "Prompter.h"
#include "StoredFile.h"

#include <cstdlib>

namespace {

// Answers a header password with "a" (so both the right and the wrong answer are reached).
class FuzzPrompter final : public SilentPrompter {
public:
    std::optional<QString> password(const QString&, const QString&) override {
        return QStringLiteral("a");
    }
};

QByteArray write(const tcxlist& list) {
    ObjectWriter w;
    w.WriteHeader(list, 10000);
    w.WriteBody(list);
    return w.buffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzPrompter prompts;
    static const bool ready = [] {
        RegisterDataClasses();
        setPrompter(&prompts);
        return true;
    }();
    (void)ready;
    tcxlist list;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (loadFromBytes(list, bytes, true).status != LoadStatus::Loaded)
        return 0;
    list.HeadPassword.clear(); // written back, it would ask again
    const QByteArray once = write(list);
    tcxlist again;
    if (loadFromBytes(again, once, false).status != LoadStatus::Loaded || write(again) != once)
        std::abort();
    return 0;
}
