/*
 * Makes a list row's text colours readable on its background. Translucent palette colours are
 * first flattened over white. WCAG relative luminance then gives a contrast ratio, and a colour
 * that falls short is blended step by step toward a fallback until it meets the minimum.
 * RowColorsOf and WithReadableSelection both build on these helpers.
 */
#include "RowColors.h"

#include <algorithm>
#include <cmath>

namespace {

// Standard alpha compositing; the result has no alpha, so later contrast sums see only what is
// drawn. For example, black at alpha 0.5 over white gives grey 0.5.
QColor over(const QColor& color, const QColor& background) {
    const double a = color.alphaF();
    if (a >= 1.0)
        return color;
    auto mix = [a](double f, double b) { return f * a + b * (1.0 - a); };
    return QColor::fromRgbF(float(mix(color.redF(), background.redF())),
                            float(mix(color.greenF(), background.greenF())),
                            float(mix(color.blueF(), background.blueF())));
}

double luminance(const QColor& color) {
    auto channel = [](double c) {
        // sRGB channel linearisation: values up to 0.04045 are scaled linearly, others follow the
        // 2.4 power curve.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

QColor blend(const QColor& from, const QColor& to, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())),
                            float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())));
}

} // namespace

double ContrastRatio(const QColor& foreground, const QColor& background) {
    const QColor back = over(background, Qt::white);
    const double a = luminance(over(foreground, back));
    const double b = luminance(back);
    // The 0.05 keeps the ratio finite for black: black on white gives (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& toward, const QColor& background,
                  double minimum) {
    const QColor back = over(background, Qt::white);
    const QColor from = over(wanted, back);
    const QColor to = over(toward, back);
    constexpr int kSteps = 20;
    // 21 tries: step 0 is wanted itself and step 20 is toward, so the first passing colour is the
    // nearest to wanted.
    for (int step = 0; step <= kSteps; ++step) {
        const QColor c = blend(from, to, double(step) / kSteps);
        if (ContrastRatio(c, back) >= minimum)
            return c;
    }
    return to;
}

QPalette WithReadableSelection(QPalette palette, double minimum) {
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    QColor highlight = over(palette.color(QPalette::Active, QPalette::Highlight), Qt::white);
    // Pushes the highlight away from the text: darker under light text, lighter under dark text.
    const QColor away = luminance(text) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 20 && ContrastRatio(text, highlight) < minimum; ++step)
        highlight = blend(highlight, away, 0.1);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, text);
    }
    return palette;
}

RowColors RowColorsOf(const QPalette& palette, bool selected) {
    RowColors c;
    if (selected) {
        c.background = over(palette.color(QPalette::Active, QPalette::Highlight), Qt::white);
        c.text = palette.color(QPalette::Active, QPalette::HighlightedText);
        // Between the text and the highlight, as near the highlight as stays readable; the
        // words found as the text, bold.
        c.secondary = ReadableOn(blend(c.text, c.background, 0.45), c.text, c.background);
        c.mark = c.text;
    } else {
        c.background = over(palette.color(QPalette::Active, QPalette::Base), Qt::white);
        c.text = palette.color(QPalette::Active, QPalette::Text);
        c.secondary = ReadableOn(palette.color(QPalette::Active, QPalette::PlaceholderText), c.text,
                                 c.background);
        // The found words start as a fixed red and move toward the main text only if that red is
        // too faint.
        c.mark = ReadableOn(QColor(0xc0, 0x00, 0x00), c.text, c.background);
    }
    return c;
}
