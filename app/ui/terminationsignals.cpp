/*
 * Carries a termination signal from the handler, where almost nothing may be called, to the event
 * loop, where the receiver can run freely. The handler writes to one end of gPipe, and Received
 * empties the other and acts. The constructor makes the pair and the notifier before it installs
 * the handlers, and the destructor goes the other way.
 */
#include "terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// -1 marks that no pair exists; the destructor then has nothing to undo.
int gPipe[2] = {-1, -1};
std::array<struct sigaction, std::size(TTerminationSignals::Handled)> gPrevious{};
std::function<void()>& Receiver() {
    static std::function<void()> receiver;
    return receiver;
}

extern "C" void OnTerminationSignal(int) {
    // The signal may land between a failed call and the check of its errno, so the value is put
    // back.
    const int saved = errno;
    const char byte = 1;
    // Only an async-signal-safe write here; a full pipe already holds a pending request.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

static_assert(SIGTERM == 15 && SIGINT == 2 && SIGHUP == 1);

TTerminationSignals::TTerminationSignals(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gPipe) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return; // the signals keep their default effect
    }
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::Received);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(Handled); ++i)
        ::sigaction(Handled[i], &action, &gPrevious[i]);
}

TTerminationSignals::~TTerminationSignals() {
    if (gPipe[0] < 0) return;
    // Handlers go back first, so that no signal writes to a closed descriptor.
    for (size_t i = 0; i < std::size(Handled); ++i)
        ::sigaction(Handled[i], &gPrevious[i], nullptr);
    delete FNotifier;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void TTerminationSignals::SetReceiver(std::function<void()> receiver) {
    Receiver() = std::move(receiver);
}

void TTerminationSignals::Received() {
    char bytes[16];
    // Several signals waiting together are drained here and cause one call; the non-blocking
    // socket ends the loop.
    while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (Receiver())
        Receiver()();
    else
        QCoreApplication::quit();
}
