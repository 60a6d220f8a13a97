#pragma once
// A spin box for any signed 32-bit integer, stepping by 1. Value() reads the text as it stands:
// a text that is not an integer reads as 0, and the box then shows "0".

#include <QSpinBox>

class TCSpinEdit : public QSpinBox {
  public:
    explicit TCSpinEdit(QWidget* parent);

    std::int32_t Value();
    void SetValue(std::int32_t value) { setValue(value); }
};
