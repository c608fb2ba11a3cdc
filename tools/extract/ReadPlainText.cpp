#include "ExtractFormats.h"

#include "Gbk.h"

#include <QStringDecoder>

namespace extract {

Result readPlainText(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (utf8.hasError())
        text = fromGbk(view);
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract
