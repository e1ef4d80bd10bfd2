#pragma once
// The demo dose protocol file's lines as the server answers them: without comments and blank
// lines. Client and server tests read the same file (PELLINOR_DATA is the data folder).

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

inline QStringList DoseProtocolFileLines() {
    QFile file(QStringLiteral(PELLINOR_DATA "/dose-protocols.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#')) lines << line;
    }
    return lines;
}
