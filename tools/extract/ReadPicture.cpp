// Pictures: decoded by Qt's image readers (the same decoders on every system the program
// runs on), each checked by the size its header gives before a pixel is decoded.
#include "ExtractFormats.h"
#include "Recognize.h"

#include <QBuffer>
#include <QImageReader>

namespace extract {
namespace {

// A picture larger than this is not decoded: a page scanned at 600 dpi is far smaller
// (5,000 x 7,000), and the pixels of one of 20,000 x 20,000 would take 400 MB.
constexpr qint64 kMaxPicturePixels = 60LL * 1000 * 1000;
constexpr int kMaxPictureSide = 20000;
// What one decoded frame may take, checked by the reader itself: the bound holds even where a
// header lies about the size.
constexpr int kAllocationLimitMb = 256;
// The resolution a picture that gives none is taken to have: a phone's photograph of a page.
constexpr int kDefaultDpi = 150;

} // namespace

bool IsPicture(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n") ||
           bytes.startsWith("II*\0") || bytes.startsWith("MM\0*") || bytes.startsWith("BM");
}

Result readPicture(const QByteArray& bytes, Recognizer* recognizer) {
    if (!recognizer)
        return failed("ocr");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // a photograph's orientation tag
    if (!reader.canRead())
        return failed("damaged");
    QString text;
    int pages = 0;
    const int frames = std::max(1, reader.imageCount());
    for (int i = 0; i < frames && i < recognizer->settings().maxPages; ++i) {
        if (i > 0 && !reader.jumpToNextImage())
            break;
        const QSize size = reader.size();
        if (!size.isValid()) {
            if (i == 0)
                return failed("damaged");
            break;
        }
        if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
            qint64(size.width()) * size.height() > kMaxPicturePixels) {
            if (i == 0)
                return failed("too-large");
            break;
        }
        QImage image;
        if (!reader.read(&image) || image.isNull()) {
            if (i == 0)
                return failed("damaged");
            break; // the frames read so far are kept
        }
        // Dots per metre from the file; a missing or absurd one gives the default.
        int dpi = int(image.dotsPerMeterX() * 0.0254 + 0.5);
        if (dpi < 70 || dpi > 1200)
            dpi = kDefaultDpi;
        QString page;
        if (!recognizer->recognize(image, dpi, &page))
            return failed("unreadable");
        ++pages;
        text += page;
        text += u'\f';
    }
    if (pages == 0)
        return failed("damaged");
    return Result{true, text, {}, pages};
}

} // namespace extract
