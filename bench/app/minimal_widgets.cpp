// The smallest Qt Widgets program the start-up benchmark compares the real one with: a window
// with one label, shown; once its first paint is on the screen it writes the time (the monotonic
// clock, in the program's own format) to standard error and waits to be ended.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

class TWindow : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Paint && !FPainted) {
            FPainted = true;
            QTimer::singleShot(0, this, [] {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                std::fprintf(stderr, "pellinor-times %lld painted\n", static_cast<long long>(ns));
                std::fflush(stderr);
            });
        }
        return QWidget::event(e);
    }

private:
    bool FPainted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    TWindow window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Pellinor")));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
