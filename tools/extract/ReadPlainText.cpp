/*
 * Decodes a plain-text file into a string, cut to kMaxTextChars: UTF-16 when it starts with a
 * byte-order mark, otherwise UTF-8 with any UTF-8 mark dropped. Bytes that are not valid UTF-8 are
 * decoded with fromGbk instead.
 */
#include "ExtractFormats.h"

#include "Gbk.h"

#include <QStringDecoder>

namespace extract {

Result readPlainText(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    QString text;
    // UTF-16 with its byte-order mark, as the Windows editor saves "Unicode" text.
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(view.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                         : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        text = utf16.decode(view.sliced(2));
    } else {
        if (view.startsWith("\xEF\xBB\xBF"))
            view = view.sliced(3);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(view);
        // One bad sequence anywhere sends the whole file to fromGbk, not just that part. Example:
        // a file that is pure ASCII except for one GBK pair.
        if (utf8.hasError())
            text = fromGbk(view);
    }
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract
