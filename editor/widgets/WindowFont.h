#pragma once
// The font of the main window. The layout was drawn for an 8-point bitmap font at 96 dpi; no
// outline family has exactly its widths, so the pixel size is chosen for the family that the
// font resolves to on this machine: the largest, at most the bitmap font's 11 pixels, at which
// the captions of the layout's labels take together no more room than in the bitmap font. With the
// Arial-metric family the application substitutes this gives 10 pixels; a wider fallback
// family comes out smaller, so every caption still fits its control.

#include <QFont>
#include <QString>

// The family the window asks for; the application maps it to the family the project depends
// on (TApplication).
QString WindowFontFamily();

// The window font at the pixel size that fits the layout (see above). Needs the application
// object.
QFont WindowFont();
