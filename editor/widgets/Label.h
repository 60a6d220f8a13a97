#pragma once
// A caption that sizes itself to its text and font, keeping its top-left corner where it was
// placed.

#include <QLabel>

class TLabel : public QLabel {
  public:
    TLabel(const QString& caption, QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

  protected:
    void changeEvent(QEvent* event) override;
};
