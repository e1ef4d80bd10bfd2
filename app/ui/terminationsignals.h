#pragma once
// TTerminationSignals: SIGTERM, SIGINT and SIGHUP (a desktop logout, a terminal closing, a kill)
// end the run in order instead of killing the program: the signal handler only writes a byte to
// a socket pair; a notifier on the user-interface thread reads it and calls the receiver, which
// the main window sets to its own closing. Without a receiver the program's loop ends.
//
// One instance at a time, created on the user-interface thread; its destruction restores the
// previous handlers.

#include <QObject>
#include <functional>

class QSocketNotifier;

class TTerminationSignals : public QObject {
public:
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // What a signal runs; empty restores the default (the application's loop ends).
    static void SetReceiver(std::function<void()> receiver);

    // The handled signals, in the order their previous handlers are kept.
    static constexpr int Handled[] = {15 /* SIGTERM */, 2 /* SIGINT */, 1 /* SIGHUP */};

private:
    void Received();

    QSocketNotifier* FNotifier = nullptr;
};
