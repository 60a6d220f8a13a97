/*
 * Draws 16-bit samples as a waveform. SetSamples copies them and schedules a repaint, and
 * paintEvent works from that copy, so the caller's buffer may go once SetSamples returns. With no
 * samples, only the ground, zero line and frame appear.
 */
#include "WavePicture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

TWavePicture::TWavePicture(QWidget* parent) : QWidget(parent) {
    setMinimumSize(240, 72);
}

void TWavePicture::SetSamples(std::span<const std::int16_t> samples) {
    FSamples.assign(samples.begin(), samples.end());
    update();
}

void TWavePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int w = width();
    const int h = height();
    const double middle = (h - 1) / 2.0;
    // Negative samples lie below the middle. At height 72 the middle is 35.5, so -32768 lands on
    // 71, the last pixel row, and 32767 just under 0.
    const auto y = [&](double sample) { return middle - sample * middle / 32768.0; };
    painter.setPen(QColor(192, 192, 192));
    painter.drawLine(0, qRound(middle), w, qRound(middle));
    painter.setPen(QColor(0, 0, 160));
    painter.drawRect(0, 0, w - 1, h - 1);
    const auto count = static_cast<std::ptrdiff_t>(FSamples.size());
    if (count == 0 || w <= 0) {
        return;
    }
    if (count <= 2 * w) {
        // Few samples a pixel: the line through them.
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            const double x = count == 1 ? 0.0 : static_cast<double>(i) * (w - 1) / (count - 1);
            const QPointF at(x, y(FSamples[static_cast<std::size_t>(i)]));
            if (i == 0) {
                path.moveTo(at);
            } else {
                path.lineTo(at);
            }
        }
        painter.drawPath(path);
        return;
    }
    // Many samples a pixel: each column spans its lowest to its highest sample.
    for (int x = 0; x < w; ++x) {
        // Each column ends where the next begins, so no sample is skipped or drawn twice: 1000
        // samples over 300 pixels give 0-3, 3-6 and finally 996-1000. The branch above leaves more
        // than two samples a pixel here, so no range is empty and both iterators can be
        // dereferenced.
        const auto begin = FSamples.begin() + count * x / w;
        const auto end = FSamples.begin() + count * (x + 1) / w;
        const auto [low, high] = std::minmax_element(begin, end);
        painter.drawLine(QPointF(x + 0.5, y(*high)), QPointF(x + 0.5, y(*low)));
    }
}
