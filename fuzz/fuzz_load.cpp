// Loads arbitrary bytes as a stored file. Whatever loads must write back, and what was
// written must load and write back to the same bytes.
#include "FuzzStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    tcxlist list;
    if (loadFromBytes(list, fuzz::bytesOf(data, size), true).status == LoadStatus::Loaded)
        fuzz::requireStableRewrite(list);
    return 0;
}
