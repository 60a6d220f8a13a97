#include "SpinEdit.h"

#include "StrToInt.h"

#include <QLineEdit>
#include <climits>

TCSpinEdit::TCSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(INT_MIN, INT_MAX);
    setSingleStep(1);
    setValue(1);
}

std::int32_t TCSpinEdit::Value() {
    const std::optional<std::int32_t> value =
        platform::TryStrToInt(lineEdit()->text().toStdString());
    if (!value) {
        setValue(0);
        // setValue leaves a text alone that already stands for the value.
        lineEdit()->setText(QStringLiteral("0"));
        return 0;
    }
    return *value;
}
