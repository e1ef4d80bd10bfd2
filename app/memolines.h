#pragma once
// A memo's text as the lines the record keeps: none for an empty memo, else one per line.

#include <QPlainTextEdit>
#include <QStringList>

inline QStringList MemoLines(const QPlainTextEdit& memo) {
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}
