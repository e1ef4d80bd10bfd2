/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the global
 * namespace where Qt declares its types.
 */
#pragma once
// Readable test failure output for Qt's text types.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& lines, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < lines.size(); ++i)
        *os << (i ? ", \"" : "\"") << lines[i].toStdString() << '"';
    *os << '}';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"';
    for (const char c : bytes) {
        // Where char is signed, a byte above 127 is negative; unsigned, 0xC3 indexes digits 12 and
        // 3 and prints as \xC3.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127) {
            *os << c;
        } else {
            const char* digits = "0123456789ABCDEF";
            *os << "\\x" << digits[u >> 4] << digits[u & 15];
        }
    }
    *os << '"';
}
