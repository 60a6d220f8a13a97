#pragma once
// A short notice of the editing commands in the window's notice corner, beside the sound
// notice: why a paste or a transposition changed nothing. It shows each message for a few
// seconds, a newer one replacing it, and stops nothing.

#include <QLabel>
#include <QTimer>

class EditNotice : public QLabel {
  public:
    static constexpr int ShownMs = 6000;

    explicit EditNotice(QWidget* parent = nullptr);

    void Show(const QString& text);

  private:
    QTimer FHide;
};
