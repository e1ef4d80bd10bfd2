/*
 * Collects time marks in one process-wide list and prints them to standard error. Exchange formats
 * its numbers and hands them to Mark, which adds the entry; Flush, or the list's destructor at
 * program end, writes it out.
 */
#include "timetrace.h"

#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace TimeTrace {

namespace {

struct TMark {
    qint64 Nanoseconds;
    QByteArray Text;
};

struct TTrace {
    // Only the variable's presence counts, not its value, and it is looked up once, at the first
    // use of Trace.
    TTrace()
        : On(std::getenv("PELLINOR_TIMES") != nullptr) {}
    ~TTrace() { Write(); }
    void Write() {
        for (const TMark& m : Marks)
            std::fprintf(stderr, "pellinor-times %lld %s\n", static_cast<long long>(m.Nanoseconds),
                         m.Text.constData());
        std::fflush(stderr);
        // Without this the destructor would write flushed marks a second time.
        Marks.clear();
    }
    bool On;
    std::vector<TMark> Marks;
};

TTrace& Trace() {
    static TTrace trace;
    return trace;
}

qint64 Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool Enabled() {
    return Trace().On;
}

void Mark(QByteArrayView event, QByteArrayView details) {
    TTrace& t = Trace();
    if (!t.On) return;
    // Taken before the text is built, so that work does not shift the mark.
    const qint64 at = Now();
    QByteArray text = event.toByteArray();
    if (!details.isEmpty()) text.append(' ').append(details);
    t.Marks.push_back({at, std::move(text)});
}

void Exchange(QByteArrayView name, qsizetype requestBytes, qsizetype responseBytes) {
    if (!Trace().On) return;
    QByteArray details = QByteArray::number(requestBytes);
    details.append(' ').append(QByteArray::number(responseBytes)).append(' ').append(name);
    Mark("call", details);
}

void Flush() {
    Trace().Write();
}

} // namespace TimeTrace
