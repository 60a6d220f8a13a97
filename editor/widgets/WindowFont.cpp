#include "WindowFont.h"

#include <QFontMetrics>

namespace {

// The captions of the layout's labels, which are sized to their text, and their widths in the
// bitmap font: together they give the font's average width over the window's own words.
struct ReferenceCaption {
    const char* Text;
    int Width;
};
constexpr ReferenceCaption ReferenceCaptions[] = {
    {"Current Edit Point:", 85}, {"PlayPos:", 41}, {"Tone Length:", 64}, {"Tone Multiplier", 69}};
constexpr int LargestPixelSize = 11;
constexpr int SmallestPixelSize = 7;

} // namespace

QString WindowFontFamily() {
    return QStringLiteral("MS Sans Serif");
}

QFont WindowFont() {
    QFont font(WindowFontFamily());
    for (int pixels = LargestPixelSize; pixels >= SmallestPixelSize; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int width = 0;
        int bitmapWidth = 0;
        for (const ReferenceCaption& caption : ReferenceCaptions) {
            width += metrics.horizontalAdvance(QString::fromLatin1(caption.Text));
            bitmapWidth += caption.Width;
        }
        if (width <= bitmapWidth) {
            break;
        }
    }
    return font;
}
