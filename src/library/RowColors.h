#pragma once
// Colours of a list row's text that stay readable on the row's background, selected or not:
// the contrast of two colours as the accessibility guidelines count it (WCAG 2), and the
// colours of a row's main, secondary and marked text taken from the palette.
#include <QColor>
#include <QPalette>

// The contrast ratio of two colours, 1 (none) to 21 (black on white). A colour that is not
// opaque counts as drawn over the other.
double ContrastRatio(const QColor& foreground, const QColor& background);

// The colour nearest to wanted on the way from wanted to toward that has at least minimum
// contrast with background; toward when even it has not.
QColor ReadableOn(const QColor& wanted, const QColor& toward, const QColor& background,
                  double minimum = 4.5);

// The palette with a selection whose highlighted text has at least minimum contrast with
// it: the highlight made darker under light text (lighter under dark text) as far as needed,
// the same when the list is active or not. Room for text dimmer than the main text to stay
// readable on it.
QPalette WithReadableSelection(QPalette palette, double minimum = 7.0);

struct RowColors {
    QColor background;
    QColor text;      // the row's main text
    QColor secondary; // quieter text beside it (a kind, a folder)
    QColor mark;      // the words found
};
// The colours of a row of a list with palette, selected or not.
RowColors RowColorsOf(const QPalette& palette, bool selected);
