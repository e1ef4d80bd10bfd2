#pragma once
// The completed-visit letter's group as a state: the choice ("&Meds Changed" or "&No Med
// Change"), the three options that exclude one another with their numbers, the instruction and
// closing note the options compose, and what the group shows and enables. Each event returns the
// memo's new text when it changes the memo; View() is what the frame renders. No widgets.

#include <QDate>
#include <QString>
#include <optional>
#include <variant>

enum class TLetterChoice { None, MedsChanged, NoMedChange };
enum class TLetterOption { Hold, Take, WeeklySchedule };

struct TLetterWarning {
    QString Text, Caption;
};

struct TCompletedLetterView {
    TLetterChoice Choice = TLetterChoice::None;
    bool OptionsShown = false;
    bool MemoShown = false; // the memo and its label "Edit/Add Text"
    bool Hold = false, Take = false, WeeklySchedule = false;
    QString HoldDays, TakeTablets;
    bool ButtonEnabled = false; // nothing to compose before a choice
    QString ButtonCaption;
    bool IncludeEnabled = false;
};

namespace LetterText {
inline const QString OkCaption = QStringLiteral("&OK");
inline const QString PreviewCaption = QStringLiteral("&Preview/Print");
inline const QString NoChangeInstruction = QStringLiteral(
    "Please do not make any changes in your weekly dosages.  Continue weekly schedule as below.");
inline const QString NoChangeNote = QStringLiteral(
    "Please contact us if you are taking a different dosage of warfarin or if you have any "
    "questions, concerns, signs of bleeding, or if you need to reschedule this appointment. \r\n");
inline const QString HoldNote =
    QStringLiteral("Please contact us if you have any questions, concerns, signs of bleeding, or "
                   "if you need to reschedule this appointment. \r\n");
inline const QString ChangeNote = QStringLiteral(
    "Remember to let us know if you have missed Warfarin (Coumadin) doses, taken extra Warfarin "
    "(Coumadin) doses, or if you\u2019ve had changes in your other medications, your diet, or "
    "your health.\r\n");
inline const QString ScheduleInstruction =
    QStringLiteral("There is a ***CHANGE*** to your weekly Warfarin (Coumadin) dosing, please see "
                   "the weekly dosing schedule below.\r\n");
inline const QString HoldNeeded =
    QStringLiteral("Please indicate number of days to hold Warfarin (Coumadin).");
inline const QString HoldNeededCaption = QStringLiteral("Hold Interval Needed");
inline const QString TabletsNeeded =
    QStringLiteral("Please indicate number of tablets to take for adjustment dose.");
inline const QString TabletsNeededCaption = QStringLiteral("Number of Tablets Needed");
} // namespace LetterText

// The hold instruction for `days` days from `today` (1 or less, 2, 3 or more read differently).
QString HoldInstruction(int days, const QDate& today);
// The adjustment instruction: `tablets` tablets of the strength today ("5mg", no blank).
QString TakeInstruction(const QString& strengthText, const QString& tablets, const QDate& today);

class TCompletedVisitLetter {
public:
    TCompletedVisitLetter();

    std::optional<QString> ChooseNoMedChange(bool noteEditorEmpty);
    void ChooseMedsChanged();
    // One option checked or unchecked by the user.
    std::optional<QString> SetOption(TLetterOption option, bool checked, bool noteEditorEmpty);
    void SetHoldDays(const QString& days) { FView.HoldDays = days; }
    void SetTakeTablets(const QString& tablets) { FView.TakeTablets = tablets; }
    // "&OK": the warning that stops it, or the memo's new text (the instruction); nothing
    // (monostate) while no option is checked, so no letter goes out without its instruction.
    std::variant<std::monostate, TLetterWarning, QString> Compose(const QString& strengthText,
                                                                  const QDate& today);
    // "X": back to the choice made.
    std::optional<QString> Close(bool noteEditorEmpty);

    // The button reads "&Preview/Print": the next press prints.
    bool ReadyToPrint() const { return FView.ButtonCaption == LetterText::PreviewCaption; }
    const TCompletedLetterView& View() const { return FView; }
    // The option checked, if any.
    std::optional<TLetterOption> Option() const;
    int HoldDays() const;

    QString Instruction; // LetterInstruction
    QString Note;        // LetterNote

private:
    TCompletedLetterView FView;
};
