#include "ExtractFormats.h"

#ifdef JUANXIA_NO_POPPLER

namespace extract {

// A build for a system without poppler's C++ library (Windows) does not read PDF files.
Result readPdf(const QByteArray&) {
    return failed("unsupported");
}

} // namespace extract

#else

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>

namespace extract {
namespace {

// Pages read from one PDF at most; the text of a document longer than this is cut too.
constexpr int kMaxPages = 5000;

void quiet(const std::string&, void*) {}

} // namespace

Result readPdf(const QByteArray& bytes) {
    poppler::set_debug_error_function(quiet, nullptr);
    poppler::byte_array data(bytes.begin(), bytes.end());
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_data(&data));
    if (!doc)
        return failed("damaged");
    if (doc->is_locked())
        return failed("encrypted");
    const int pages = std::min(doc->pages(), kMaxPages);
    QString text;
    for (int i = 0; i < pages && text.size() < kMaxTextChars; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            continue;
        const poppler::byte_array utf8 = page->text().to_utf8();
        text += QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        text += QLatin1Char('\n');
    }
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract

#endif
