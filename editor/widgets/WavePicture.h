#pragma once
// A picture of samples: a line through them where a pixel holds few, and the span from the
// lowest to the highest where it holds many, over a white ground with the zero line, full scale
// at the top and bottom edges.

#include <QWidget>
#include <cstdint>
#include <span>
#include <vector>

class TWavePicture : public QWidget {
  public:
    explicit TWavePicture(QWidget* parent = nullptr);

    // Shows samples (16-bit) from now on, repainting as soon as the window paints.
    void SetSamples(std::span<const std::int16_t> samples);
    const std::vector<std::int16_t>& Samples() const { return FSamples; }

    QSize sizeHint() const override { return {360, 96}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<std::int16_t> FSamples;
};
