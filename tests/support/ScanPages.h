#pragma once
// Pages of known Chinese and English text drawn as a scanner or a phone would give them, for
// the recognition's tests and its benchmark: clean at 300 dpi; with noise, a 2-degree skew and
// a grey seal stamped over part of the text; a photograph at 150 dpi in uneven light. Drawn
// with the WenQuanYi Micro Hei font; needs a QGuiApplication.
#include <QFontDatabase>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <vector>

namespace ScanPages {

enum class Look { Clean, Noisy, Photo };

// Lines of words: the text of a page is its lines, and its words are what a search is asked.
inline const std::vector<QStringList>& Lines() {
    static const std::vector<QStringList> lines{
        {u"甲方"_qs, u"委托"_qs, u"乙方"_qs, u"承担"_qs, u"办公楼"_qs, u"装修"_qs, u"工程"_qs,
         u"。"_qs},
        {u"合同"_qs, u"总价"_qs, u"为人民币"_qs, u"一百万元"_qs, u"，"_qs, u"分三期"_qs, u"支付"_qs,
         u"。"_qs},
        {u"乙方"_qs, u"应当"_qs, u"按期"_qs, u"交付"_qs, u"并"_qs, u"提供"_qs, u"增值税"_qs,
         u"发票"_qs, u"。"_qs},
        {u"Invoice"_qs, u" "_qs, u"number"_qs, u" "_qs, u"2024"_qs, u" "_qs, u"paid"_qs, u" "_qs,
         u"in"_qs, u" "_qs, u"full"_qs},
        {u"双方"_qs, u"签字"_qs, u"盖章"_qs, u"后"_qs, u"生效"_qs, u"，"_qs, u"一式"_qs, u"两份"_qs,
         u"。"_qs},
        {u"收据"_qs, u"金额"_qs, u"三千"_qs, u"五百元"_qs, u"整"_qs, u"，"_qs, u"现金"_qs,
         u"付清"_qs, u"。"_qs},
        {u"会议"_qs, u"纪要"_qs, u"："_qs, u"下周"_qs, u"完成"_qs, u"预算"_qs, u"审核"_qs,
         u"。"_qs},
        {u"Meeting"_qs, u" "_qs, u"notes"_qs, u" "_qs, u"budget"_qs, u" "_qs, u"review"_qs, u" "_qs,
         u"next"_qs, u" "_qs, u"week"_qs},
        {u"保密"_qs, u"条款"_qs, u"："_qs, u"未经"_qs, u"许可"_qs, u"不得"_qs, u"泄露"_qs,
         u"资料"_qs, u"。"_qs},
        {u"违约"_qs, u"责任"_qs, u"由"_qs, u"过错方"_qs, u"承担"_qs, u"，"_qs, u"赔偿"_qs,
         u"损失"_qs, u"。"_qs},
        {u"付款"_qs, u"方式"_qs, u"："_qs, u"银行"_qs, u"转账"_qs, u"至"_qs, u"指定"_qs, u"账户"_qs,
         u"。"_qs},
        {u"Contract"_qs, u" "_qs, u"signed"_qs, u" "_qs, u"and"_qs, u" "_qs, u"sealed"_qs, u" "_qs,
         u"by"_qs, u" "_qs, u"both"_qs},
    };
    return lines;
}

// Lines of the capital numerals and marks of receipts and invoices, which the engine's
// Chinese data reads least well (壹 as 喜, 叁 as 参, 讫 as 论): measured on their own.
inline const std::vector<QStringList>& FinancialLines() {
    static const std::vector<QStringList> lines{
        {u"合同"_qs, u"总价"_qs, u"为人民币"_qs, u"壹佰万元"_qs, u"，"_qs, u"分三期"_qs, u"支付"_qs,
         u"。"_qs},
        {u"收据"_qs, u"金额"_qs, u"叁仟"_qs, u"伍佰元"_qs, u"整"_qs, u"，"_qs, u"现金"_qs,
         u"收讫"_qs, u"。"_qs},
        {u"发票"_qs, u"金额"_qs, u"贰万"_qs, u"陆仟"_qs, u"元整"_qs, u"，"_qs, u"已"_qs, u"付讫"_qs,
         u"。"_qs},
    };
    return lines;
}

// The lines of page n: six lines, taken in turn.
inline std::vector<QStringList> LinesOf(int n) {
    std::vector<QStringList> page;
    for (int i = 0; i < 6; ++i)
        page.push_back(Lines()[size_t(n * 6 + i) % Lines().size()]);
    return page;
}

inline QString TextOf(const std::vector<QStringList>& lines) {
    QStringList out;
    for (const QStringList& words : lines)
        out << words.join(QString());
    return out.join(u'\n');
}

// The words of two to four characters (Chinese ones; English words of such length are no
// concern of this count).
inline QStringList WordsOf(const std::vector<QStringList>& lines) {
    QStringList words;
    for (const QStringList& line : lines)
        for (const QString& w : line)
            if (w.size() >= 2 && w.size() <= 4 && w.at(0).script() == QChar::Script_Han)
                words << w;
    return words;
}

inline QString FontFamily() {
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"_qs);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? u"WenQuanYi Micro Hei"_qs : families.first();
    }();
    return family;
}

// A page of lines drawn at dpi (12 point text), as look makes it.
inline QImage Render(const std::vector<QStringList>& lines, Look look, quint32 seed = 1) {
    const int dpi = look == Look::Photo ? 150 : 300;
    const double px = dpi / 72.0;
    const QSize size(int(5.2 * dpi), int(lines.size() * 22 * px + 40 * px));
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    page.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(FontFamily());
        font.setPixelSize(int(12 * px));
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        for (size_t i = 0; i < lines.size(); ++i)
            p.drawText(QPointF(24 * px, 30 * px + double(i) * 22 * px), lines[i].join(QString()));
        if (look == Look::Noisy) { // a grey seal over the lower right of the text
            p.setRenderHint(QPainter::Antialiasing);
            QColor grey(90, 90, 90, 110);
            p.setPen(QPen(grey, 3 * px));
            const QPointF centre(size.width() * 0.45, size.height() * 0.55);
            const double r = 34 * px;
            p.drawEllipse(centre, r, r);
            QFont small(FontFamily());
            small.setPixelSize(int(9 * px));
            p.setFont(small);
            p.drawText(QRectF(centre.x() - r, centre.y() - r * 0.4, 2 * r, r * 0.8),
                       Qt::AlignCenter, u"专用章"_qs);
        }
    }
    QRandomGenerator random(seed);
    if (look == Look::Noisy) {
        page = page.transformed(QTransform().rotate(2), Qt::SmoothTransformation);
        QImage filled(page.size(), QImage::Format_RGB32);
        filled.fill(Qt::white);
        QPainter(&filled).drawImage(0, 0, page);
        page = filled;
    }
    if (look != Look::Clean) {
        for (int y = 0; y < page.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                double light = 1.0;
                if (look == Look::Photo) // darker towards the lower right, as under a lamp
                    light = 1.0 - 0.35 * (double(x) / page.width() + double(y) / page.height()) / 2;
                const int noise = int(random.bounded(41)) - 20;
                auto level = [&](int c) { return std::clamp(int(c * light) + noise, 0, 255); };
                row[x] = qRgb(level(qRed(row[x])), level(qGreen(row[x])), level(qBlue(row[x])));
            }
        }
        // Speckles a scanner's glass leaves.
        for (int i = 0; i < page.width() * page.height() / 4000; ++i)
            page.setPixel(int(random.bounded(page.width())), int(random.bounded(page.height())),
                          qRgb(0, 0, 0));
    }
    page.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    page.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    return page;
}

// A PDF of pages, each only a picture (no text layer), at dpi.
inline bool WritePdf(const QString& path, const QList<QImage>& pages, int dpi) {
    if (pages.isEmpty())
        return false;
    auto sizeOf = [dpi](const QImage& image) {
        return QPageSize(QSizeF(image.width() * 72.0 / dpi, image.height() * 72.0 / dpi),
                         QPageSize::Point);
    };
    QPdfWriter pdf(path);
    pdf.setResolution(dpi);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageSize(sizeOf(pages[0]));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            pdf.setPageSize(sizeOf(pages[i]));
            if (!pdf.newPage())
                return false;
        }
        painter.drawImage(QRect(0, 0, pages[i].width(), pages[i].height()), pages[i]);
    }
    return painter.end();
}

// How much of expected a recognition got right: 1 - the edit distance between the two,
// blanks aside, over the length of expected.
inline double CharacterAccuracy(const QString& expected, const QString& got) {
    auto shown = [](const QString& s) {
        QList<uint> out;
        for (const uint c : s.toUcs4())
            if (!QChar::isSpace(c))
                out << c;
        return out;
    };
    const QList<uint> a = shown(expected), b = shown(got);
    if (a.isEmpty())
        return b.isEmpty() ? 1.0 : 0.0;
    std::vector<int> row(size_t(b.size() + 1));
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min(
                {up + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return std::max(0.0, 1.0 - double(row[size_t(b.size())]) / double(a.size()));
}

} // namespace ScanPages
