#pragma once
// The one way the client speaks to the user: `TopMessageBox` shows a top-most box with a
// caption, an icon and a set of buttons, and returns the button pressed.
//
// The box itself is drawn by an installed `TMessageBoxHandler` (the widget handler of
// broker/ui/messageboxui.h in the windowed program). Without one, as in headless programs, the box
// is written as "caption: text" to standard error and answered with its first button. Handlers
// are not owned; install and show from the user-interface thread only.
//
// `TMessageBoxScript` is the test seam: it lists the boxes a test expects, in order, with the
// answer to give, records every box shown, and reports any box that was not expected or never
// came through a callback the test supplies.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Flag and answer values, as the callers pass and test them. Add one button set and at most
// one icon: IconQuestion | YesNo (36) asks a question.
namespace MsgBox {
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;

inline constexpr int IconNone = 0;
inline constexpr int IconError = 16;
inline constexpr int IconQuestion = 32;
inline constexpr int IconWarning = 48;
inline constexpr int IconInformation = 64;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

inline constexpr int ButtonMask = 0x0F;
inline constexpr int IconMask = 0xF0;
} // namespace MsgBox

struct TMessageBoxRequest {
    QString Text;
    QString Caption;
    int Flags = 0;
    // The buttons' own texts, left to right; empty: the set's usual ones ("&Yes", "&No", …).
    QStringList ButtonTexts;

    // The button set; a set this client does not use reads as Ok.
    int Buttons() const;
    // The icon; an unknown icon value reads as IconNone.
    int Icon() const;
    // Answer codes of the buttons, left to right.
    QList<int> Answers() const;
};

class TMessageBoxHandler {
public:
    virtual ~TMessageBoxHandler() = default;
    // Shows the box and returns one of the codes of `request.Answers()`.
    virtual int Show(const TMessageBoxRequest& request) = 0;
};

// Installs `handler` (nullptr: none) and returns the one it replaces.
TMessageBoxHandler* SetMessageBoxHandler(TMessageBoxHandler* handler);
TMessageBoxHandler* MessageBoxHandler();

int TopMessageBox(const QString& text, const QString& caption, int flags);
// The same box with buttons that say what they do: `buttonTexts` name the set's buttons left to
// right (a missing one keeps its usual text); the answer is still the set's code.
int TopMessageBox(const QString& text, const QString& caption, int flags,
                  const QStringList& buttonTexts);

class TMessageBoxScript : public TMessageBoxHandler {
public:
    enum class TMatch { Exact, Contains };

    struct TExpectedBox {
        QString Caption;
        QString Text;
        TMatch TextMatch = TMatch::Exact;
        int Flags = 0; // icon and buttons the box must show
        int Answer = MsgBox::IdOk;
    };

    // Installs the script until it is destroyed. `onMismatch` receives one readable line per
    // fault; tests pass a lambda that records a test failure.
    explicit TMessageBoxScript(std::function<void(const QString&)> onMismatch);
    ~TMessageBoxScript() override;
    TMessageBoxScript(const TMessageBoxScript&) = delete;
    TMessageBoxScript& operator=(const TMessageBoxScript&) = delete;

    // The next box must have this caption, exactly this text, this icon and these buttons;
    // it is answered with `answer`.
    TMessageBoxScript& Expect(const QString& caption, const QString& text, int flags, int answer);
    // As Expect, with `textPart` anywhere in the box's text.
    TMessageBoxScript& ExpectContaining(const QString& caption, const QString& textPart, int flags,
                                        int answer);

    // Reports every expected box not shown yet and forgets them. The destructor does it too.
    void Verify();

    const QList<TMessageBoxRequest>& Shown() const { return FShown; }
    qsizetype Pending() const { return FExpected.size(); }

    // A box matching the next expected one gets its answer; any other box is reported and
    // answered with its first button, leaving the expectation in place.
    int Show(const TMessageBoxRequest& request) override;

private:
    std::function<void(const QString&)> FOnMismatch;
    TMessageBoxHandler* FPrevious = nullptr;
    QList<TExpectedBox> FExpected;
    QList<TMessageBoxRequest> FShown;
};
