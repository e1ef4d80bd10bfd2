/*
 * Holds the state behind the letter's controls and writes the instruction and closing note that go
 * with the user's choice. "No change" sets its fixed texts at once and is ready to print, while
 * "meds changed" goes through an option, its number and Compose first. The button caption doubles
 * as the state flag: ReadyToPrint compares it with the preview caption, so each event must set the
 * caption that matches its stage. In the returned optional, an empty string clears the memo and
 * nullopt leaves it alone.
 */
#include "completedvisitletter.h"

#include "letterparams.h"

namespace {
const QString ThenContinue = QStringLiteral("Then continue with the schedule below.");
const QString HoldBegin =
    QStringLiteral("Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on ");
} // namespace

QString HoldInstruction(int days, const QDate& today) {
    const QString crlf = QStringLiteral("\r\n");
    const QString day = LongDateText(today);
    if (days <= 1) return HoldBegin + day + QStringLiteral(".  ") + ThenContinue + crlf;
    if (days == 2)
        return HoldBegin + day + QStringLiteral(" and the next day.  ") + ThenContinue + crlf;
    // Today counts as the first day held, so the text names one day fewer: 4 days read as today
    // "and for the next 3 days".
    return HoldBegin + day + QStringLiteral(" and for the next ") + QString::number(days - 1) +
           QStringLiteral(" days.  ") + crlf + crlf + ThenContinue + crlf;
}

QString TakeInstruction(const QString& strengthText, const QString& tablets, const QDate& today) {
    return QStringLiteral("Using a ") + strengthText + QStringLiteral("mg tablet please take ") +
           tablets + QStringLiteral(" tablets on ") + LongDateText(today) + QStringLiteral(".  ") +
           ThenContinue + QStringLiteral("\r\n");
}

TCompletedVisitLetter::TCompletedVisitLetter() {
    // The view's default caption is empty, so the first one is set here.
    FView.ButtonCaption = LetterText::OkCaption;
}

std::optional<TLetterOption> TCompletedVisitLetter::Option() const {
    if (FView.Hold) return TLetterOption::Hold;
    if (FView.Take) return TLetterOption::Take;
    if (FView.WeeklySchedule) return TLetterOption::WeeklySchedule;
    return std::nullopt;
}

int TCompletedVisitLetter::HoldDays() const {
    // Text that is not a whole number gives 0, which HoldInstruction words like a single day.
    return FView.HoldDays.trimmed().toInt();
}

std::optional<QString> TCompletedVisitLetter::ChooseNoMedChange(bool noteEditorEmpty) {
    FView.Choice = TLetterChoice::NoMedChange;
    FView.OptionsShown = false;
    Instruction = LetterText::NoChangeInstruction;
    Note = LetterText::NoChangeNote;
    FView.MemoShown = true;
    FView.ButtonEnabled = true;
    FView.ButtonCaption = LetterText::PreviewCaption;
    // The include control is offered only while the note editor is empty; the other events follow
    // the same condition.
    FView.IncludeEnabled = noteEditorEmpty;
    return Instruction;
}

void TCompletedVisitLetter::ChooseMedsChanged() {
    FView.Choice = TLetterChoice::MedsChanged;
    FView.MemoShown = false;
    FView.OptionsShown = true;
    FView.ButtonCaption = LetterText::OkCaption;
    FView.ButtonEnabled = false;
    FView.IncludeEnabled = false;
}

std::optional<QString> TCompletedVisitLetter::SetOption(TLetterOption option, bool checked,
                                                        bool noteEditorEmpty) {
    // The option's enum value is the index here, so this order must match the enumerators of
    // TLetterOption.
    bool* boxes[] = {&FView.Hold, &FView.Take, &FView.WeeklySchedule};
    *boxes[int(option)] = checked;
    if (!checked) {
        // The options exclude one another, so unticking one leaves none ticked and nothing to
        // compose.
        FView.ButtonEnabled = false;
        FView.IncludeEnabled = option == TLetterOption::WeeklySchedule && noteEditorEmpty;
        return std::nullopt;
    }
    for (int i = 0; i < 3; ++i)
        if (i != int(option)) *boxes[i] = false;
    // A number belongs to its own option; clearing the others' keeps an old entry from returning
    // when the user switches back.
    if (option != TLetterOption::Hold) FView.HoldDays.clear();
    if (option != TLetterOption::Take) FView.TakeTablets.clear();
    FView.ButtonEnabled = true;
    // Going back to "&OK" after a preview makes the new option pass through Compose before
    // anything can be printed.
    FView.ButtonCaption = LetterText::OkCaption;
    FView.IncludeEnabled = noteEditorEmpty;
    return QString();
}

std::variant<std::monostate, TLetterWarning, QString>
TCompletedVisitLetter::Compose(const QString& strengthText, const QDate& today) {
    if (FView.Hold) {
        // The warnings return before anything is changed, so the instruction, the note and the
        // view stay as they were until the number is entered.
        if (FView.HoldDays.trimmed().isEmpty())
            return TLetterWarning{LetterText::HoldNeeded, LetterText::HoldNeededCaption};
        Instruction = HoldInstruction(HoldDays(), today);
        Note = LetterText::HoldNote;
    } else if (FView.Take) {
        if (FView.TakeTablets.trimmed().isEmpty())
            return TLetterWarning{LetterText::TabletsNeeded, LetterText::TabletsNeededCaption};
        Instruction = TakeInstruction(strengthText, FView.TakeTablets.trimmed(), today);
        Note = LetterText::ChangeNote;
    } else if (FView.WeeklySchedule) {
        Instruction = LetterText::ScheduleInstruction;
        Note = LetterText::ChangeNote;
    } else {
        return std::monostate();
    }
    FView.MemoShown = true;
    FView.ButtonCaption = LetterText::PreviewCaption;
    return Instruction;
}

std::optional<QString> TCompletedVisitLetter::Close(bool noteEditorEmpty) {
    std::optional<QString> memo;
    // Closing after "meds changed" clears the options but keeps the choice and the options on
    // screen, so the user can pick again. Closing after "no change" drops the choice itself and
    // empties the memo.
    if (FView.Choice == TLetterChoice::MedsChanged) {
        FView.Hold = FView.Take = FView.WeeklySchedule = false;
        FView.HoldDays.clear();
        FView.TakeTablets.clear();
        FView.IncludeEnabled = noteEditorEmpty;
    } else if (FView.Choice == TLetterChoice::NoMedChange) {
        memo = QString();
        FView.Choice = TLetterChoice::None;
    }
    Instruction.clear();
    FView.MemoShown = false;
    FView.ButtonCaption = LetterText::OkCaption;
    FView.ButtonEnabled = true;
    return memo;
}
