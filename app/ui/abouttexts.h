#pragma once
// Texts the splash screen and the about box share.

#include <QString>

namespace AboutTexts {
inline const QString Title = QStringLiteral("Pellinor Flow Sheet");
inline const QString AccessibilityStatement = QStringLiteral(
    "Pellinor is built to be used with the keyboard alone and with screen readers: every control "
    "can be reached with the Tab key and has a name that assistive technology reads. If a part of "
    "the program does not work for you, please tell your clinic's application coordinator.");
} // namespace AboutTexts
