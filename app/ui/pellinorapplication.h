#pragma once
// The program's QApplication. An error that escapes an event handler (a server error answering a
// button's call, say) must not unwind through the event loop and end the program: it is shown in
// an error box under the program's title, and the program goes on.

#include <QApplication>
#include <functional>

class TPellinorApplication : public QApplication {
public:
    TPellinorApplication(int& argc, char** argv)
        : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `deliver`; an error it raises is shown (message, the application's display name as
// caption, error icon) and the event counts as not handled.
bool DeliverShowingErrors(const std::function<bool()>& deliver);

// A slot that runs `handler` showing the errors it raises, so that none unwinds through the
// toolkit's signal code: for buttons whose handler calls the server.
template <typename F> auto ShowingErrors(F handler) {
    return [handler = std::move(handler)] {
        DeliverShowingErrors([&] {
            handler();
            return true;
        });
    };
}
