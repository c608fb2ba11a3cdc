#include "ExtractFormats.h"
#include "Recognize.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <memory>

namespace extract {
namespace {

// Pages read from one PDF at most; the text of a document longer than this is cut too.
constexpr int kMaxPages = 5000;

void quiet(const std::string&, void*) {}

// A page with fewer characters than this (blanks aside) in its text layer is a scan: a
// scanner's software may stamp a line of its own on a page that is a picture.
constexpr int kScannedBelowChars = 40;
// Pages are rendered for recognition at this resolution, and smaller when the page is large:
// its longer side at most kMaxRenderSide pixels.
constexpr double kRenderDpi = 300;
constexpr double kMaxRenderSide = 7000;

int shownChars(const QString& text) {
    int n = 0;
    for (const QChar c : text)
        n += !c.isSpace();
    return n;
}

// The recognised text of page; false when it cannot be recognised.
bool recognizePage(const poppler::page& page, Recognizer& recognizer, QString* text) {
    const poppler::rectf box = page.page_rect(poppler::media_box);
    const double longer = std::max(box.width(), box.height());
    if (!(longer > 0))
        return true;
    const double dpi = std::min(kRenderDpi, kMaxRenderSide * 72.0 / longer);
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const poppler::image image = renderer.render_page(&page, dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
        return true;
    const QImage grey(reinterpret_cast<const uchar*>(image.const_data()), image.width(),
                      image.height(), image.bytes_per_row(), QImage::Format_Grayscale8);
    return recognizer.recognize(grey, int(dpi + 0.5), text);
}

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

Result readPdf(const QByteArray& bytes, Recognizer* recognizer, bool deferred) {
    poppler::set_debug_error_function(quiet, nullptr);
    poppler::byte_array data(bytes.begin(), bytes.end());
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_data(&data));
    if (!doc)
        return failed("damaged");
    if (doc->is_locked())
        return failed("encrypted");
    const int pages = std::min(doc->pages(), kMaxPages);
    QString text;
    int recognized = 0;
    for (int i = 0; i < pages && text.size() < kMaxTextChars; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            continue;
        const poppler::byte_array utf8 = page->text().to_utf8();
        QString pageText = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        // Poppler ends its lines with CR LF on Windows and LF elsewhere: the same text on both.
        pageText.replace(u"\r\n"_qs, u"\n"_qs);
        joinWrappedHan(pageText);
        if (shownChars(pageText) < kScannedBelowChars) {
            if (!recognizer && deferred)
                return failed("ocr");
            if (recognizer && recognized < recognizer->settings().maxPages) {
                QString seen;
                if (!recognizePage(*page, *recognizer, &seen))
                    return failed("unreadable");
                ++recognized;
                // Every page of a recognised document ends with a form feed, so that its
                // pages can be told apart.
                text += shownChars(seen) > shownChars(pageText) ? seen : pageText.trimmed();
                text += u'\f';
                continue;
            }
        }
        text += pageText;
        text += recognizer ? u'\f' : u'\n';
    }
    text.truncate(kMaxTextChars);
    return Result{true, text, {}, recognized};
}

} // namespace extract
