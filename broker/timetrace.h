#pragma once
// Time marks for measuring the program from outside: with PELLINOR_TIMES set in the environment
// every exchange with the server and a few milestones are noted with the monotonic clock (the
// clock every process on the machine shares) and written to standard error as
//   pellinor-times <nanoseconds> <event> [details]
// when Flush is called or the program ends. Without the variable nothing is noted and nothing
// else changes. Noted marks are held in memory and written only by Flush or at the end, so the
// writing falls outside the measured span.

#include <QByteArrayView>

namespace TimeTrace {

bool Enabled();
// Notes `event` (and `details`) at the current time.
void Mark(QByteArrayView event, QByteArrayView details = {});
// One exchange with the server that has just ended: its name and the bytes each way.
void Exchange(QByteArrayView name, qsizetype requestBytes, qsizetype responseBytes);
// Writes and forgets the marks noted so far.
void Flush();

} // namespace TimeTrace
