#include "ExtractFormats.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>

namespace extract {
namespace {

// Pages read from one PDF at most; the text of a document longer than this is cut too.
constexpr int kMaxPages = 5000;

void quiet(const std::string&, void*) {}

bool isHan(char32_t c) {
    return QChar::script(c) == QChar::Script_Han;
}

// A page's text lays out its lines as the page does: a Chinese sentence that wraps at the
// margin comes out as two lines, and the word across the break ("交易习\n惯") would not be
// found. Chinese runs no spaces between words, so a line break between two Han characters is
// the margin's, not the writer's: it is taken out. Elsewhere lines stay as they are.
void joinWrappedHan(QString& text) {
    QString joined;
    joined.reserve(text.size());
    char32_t before = 0; // the last character kept, whole
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' && isHan(before)) {
            qsizetype next = i + 1;
            char32_t after = next < text.size() ? text.at(next).unicode() : 0;
            if (QChar::isHighSurrogate(after) && next + 1 < text.size())
                after = QChar::surrogateToUcs4(text.at(next), text.at(next + 1));
            if (isHan(after))
                continue;
        }
        joined += c;
        before = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            before = QChar::surrogateToUcs4(c, text.at(i + 1));
            joined += text.at(++i);
        }
    }
    text = std::move(joined);
}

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
        QString pageText = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        // Poppler ends its lines with CR LF on Windows and LF elsewhere: the same text on both.
        pageText.replace(u"\r\n"_qs, u"\n"_qs);
        joinWrappedHan(pageText);
        text += pageText;
        text += QLatin1Char('\n');
    }
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract
