#pragma once
// Parameter fields inside a template's texts: "{NAME}" is replaced by the parameter's value (an
// unset parameter gives nothing), "{{" and "}}" stand for the braces themselves. In a table cell
// "%" inside a field stands for the row's key ("{%T}" in the row SUN is "{SUNT}") and "{row}"
// for the row's label. Names are letters, digits, "_" and "%". Plain functions.

#include <QHash>
#include <QString>

using TReportParams = QHash<QString, QString>;

namespace ReportFields {
// Empty when the fields of `text` are well formed; otherwise what is wrong with them.
QString Check(const QString& text);
// `text` with its fields filled; parameter names compare ignoring case, as the caller sets them.
QString Fill(const QString& text, const TReportParams& params, const QString& rowKey = QString(),
             const QString& rowLabel = QString());
// The key under which a parameter is kept.
inline QString Key(const QString& name) {
    return name.toUpper();
}
} // namespace ReportFields
