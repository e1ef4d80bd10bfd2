#pragma once
// Answer lines captured from the server, kept as small files under fixtures/.

#include <QFile>
#include <QString>
#include <QStringList>

inline QStringList FixtureLines(const QString& name) {
    QFile file(QStringLiteral(APP_CORE_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}
