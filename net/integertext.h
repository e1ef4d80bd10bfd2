#pragma once
// A whole number read from a server piece: decimal digits with an optional sign (surrounding
// blanks allowed); anything else, including "1.5" and the empty text, is not one.

#include <QStringView>
#include <optional>

inline std::optional<int> WholeNumberOf(QStringView text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

inline int IntegerOr(QStringView text, int fallback) {
    return WholeNumberOf(text).value_or(fallback);
}
