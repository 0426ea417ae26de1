#pragma once

#include "core/NumberText.h"
#include "core/TextConvert.h"

#include <QLineEdit>
#include <QString>

namespace zendral::shell {

// The integer a field holds; "'%s' is not a valid integer value" when it holds none.
inline int integerOf(const QLineEdit* field) {
    return core::textToInt(field->text().toStdString());
}

// The real a field holds, with the regional decimal separator; "'%s' is not a valid floating point value"
// when it holds none.
inline double realOf(const QLineEdit* field, char decimalSeparator) {
    return core::textToFloat(field->text().toStdString(), decimalSeparator);
}

// A real as the program writes it, with the regional decimal separator.
inline QString realText(double value, char decimalSeparator) {
    return QString::fromStdString(core::realToText(value, decimalSeparator));
}

} // namespace zendral::shell
