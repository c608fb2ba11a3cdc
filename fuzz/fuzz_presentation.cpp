// Reads arbitrary bytes as a PowerPoint 97-2003 file, the way the text helper does. Whatever
// the bytes, the reader ends with text or a reason, and its text stays within the helper's
// limit.
#include "ExtractFormats.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const extract::Result result = extract::readPresentation(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (result.ok != result.why.isEmpty() || result.text.size() > extract::kMaxTextChars)
        std::abort();
    return 0;
}
