#pragma once
// The colours of the grid's marks, chosen to stay readable on the cells they are drawn over
// whatever the palette: each mark keeps its own colour where that stands out by the contrast
// ratio MinimumContrast (as WCAG measures it) and otherwise takes the first of its lighter or
// darker variants that does.

#include <QColor>
#include <QPalette>

namespace mark_colours {

inline constexpr double MinimumContrast = 3.0;

// The contrast ratio of two colours, 1 (the same luminance) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b);

// The fill of the play mark; the cell's text on it is PlayText.
QColor PlayFill();
QColor PlayText(const QPalette& palette);
// The fill of the selection, from the palette's highlight.
QColor SelectionFill(const QPalette& palette);
QColor SelectionText(const QPalette& palette);
// The edit point's frame over a cell filled with behind.
QColor EditFrame(const QColor& behind);

} // namespace mark_colours
