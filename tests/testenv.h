#pragma once
// Shared test environment: where the test settings live and where the built programs are.

#include <QString>

namespace TestEnv {
// The temporary folder that QSettings writes to during this test run.
QString SettingsDir();
// The folder holding the built programs (halden-server, halden-call).
QString BinDir();
} // namespace TestEnv

// Readable failure output for Qt's text types.
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i) *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << ']';
}
