/*
 * Measures contrast from relative luminance and picks each mark's colour from an ordered list of
 * candidates, the preferred one first.
 */
#include "MarkColours.h"

#include <cmath>
#include <initializer_list>

namespace mark_colours {

namespace {

// Undoes the sRGB curve for a channel from 0 to 1; 0.5 gives about 0.214.
double Channel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

// The first candidate readable on behind; failing all, the one that stands out most.
QColor FirstReadable(std::initializer_list<QColor> candidates, const QColor& behind) {
    // The list must not be empty, as its first colour is the starting best.
    QColor best = *candidates.begin();
    for (const QColor& c : candidates) {
        if (Contrast(c, behind) >= MinimumContrast) {
            return c;
        }
        if (Contrast(c, behind) > Contrast(best, behind)) {
            best = c;
        }
    }
    return best;
}

} // namespace

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21, in either
    // argument order.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor PlayFill() {
    return {255, 214, 102};
}

QColor PlayText(const QPalette& palette) {
    return FirstReadable({palette.color(QPalette::Active, QPalette::Text), Qt::black}, PlayFill());
}

QColor SelectionFill(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // Percentages of brightness: lighter(150) is one and a half times as bright, darker(200) half.
    return FirstReadable({highlight, highlight.lighter(150), highlight.darker(200),
                          highlight.lighter(200), highlight.darker(300)},
                         base);
}

QColor SelectionText(const QPalette& palette) {
    // Measured against the fill actually chosen, which may differ from the palette's highlight.
    return FirstReadable(
        {palette.color(QPalette::Active, QPalette::HighlightedText), Qt::white, Qt::black},
        SelectionFill(palette));
}

QColor EditFrame(const QColor& behind) {
    return FirstReadable({QColor(204, 0, 0), QColor(255, 110, 110), QColor(110, 0, 0),
                          QColor(255, 190, 190), QColor(60, 0, 0), Qt::white, Qt::black},
                         behind);
}

} // namespace mark_colours
