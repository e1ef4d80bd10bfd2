/*
 * Checks and fills the fields of a text with one scanner, Walk, which hands literal runs and names
 * to two callbacks. Check passes callbacks that do nothing and returns the fault; Fill appends to
 * its output and drops the fault. A text should therefore pass Check first, since Fill on a
 * malformed one returns just what came before the fault.
 */
#include "reportfields.h"

namespace {

// Only ASCII letters and digits count; QChar's own letter test would admit other alphabets.
bool NameChar(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'%';
}

// Walks the fields of `text`; `onText` gets literal runs, `onField` the names. Returns the
// fault, or empty.
template <typename T, typename F> QString Walk(const QString& text, T onText, F onField) {
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Doubled braces are tested before single ones, or "{{" would open a field. "{{A}}" comes
        // out as "{A}".
        if (c == u'{' && i + 1 < text.size() && text[i + 1] == u'{') {
            onText(QStringLiteral("{"));
            i += 2;
        } else if (c == u'}' && i + 1 < text.size() && text[i + 1] == u'}') {
            onText(QStringLiteral("}"));
            i += 2;
        } else if (c == u'}') {
            return QStringLiteral("a \"}\" closes no field (write \"}}\" for the brace)");
        } else if (c == u'{') {
            // The first closing brace ends the field, so "{A{B}" yields the name "A{B", which
            // NameChar then refuses.
            const qsizetype close = text.indexOf(u'}', i + 1);
            if (close < 0) return QStringLiteral("a field \"{\" is not closed by \"}\"");
            const QString name = text.mid(i + 1, close - i - 1);
            if (name.isEmpty()) return QStringLiteral("a field has no name");
            for (const QChar n : name)
                if (!NameChar(n))
                    return QStringLiteral("the field \"{") + name +
                           QStringLiteral("}\" has a character a name cannot hold");
            onField(name);
            i = close + 1;
        } else {
            const qsizetype start = i;
            // The first character is no brace here, so the run is never empty and the outer loop
            // moves on.
            while (i < text.size() && text[i] != u'{' && text[i] != u'}')
                ++i;
            onText(text.mid(start, i - start));
        }
    }
    return QString();
}

} // namespace

QString ReportFields::Check(const QString& text) {
    return Walk(
        text, [](const QString&) {}, [](const QString&) {});
}

QString ReportFields::Fill(const QString& text, const TReportParams& params, const QString& rowKey,
                           const QString& rowLabel) {
    QString out;
    out.reserve(text.size());
    Walk(
        text, [&](const QString& run) { out += run; },
        [&](const QString& name) {
            // Only a call with a row key treats "row" specially; elsewhere it is an ordinary
            // parameter. The label goes in as it is, and braces in it are not read as fields.
            if (!rowKey.isEmpty() && name.compare(u"row", Qt::CaseInsensitive) == 0) {
                out += rowLabel;
                return;
            }
            QString key = name;
            // The row key goes in before Key raises the case, so "%T" in row "sun" looks up
            // "SUNT".
            if (!rowKey.isEmpty()) key.replace(u'%', rowKey);
            out += params.value(Key(key));
        });
    return out;
}
