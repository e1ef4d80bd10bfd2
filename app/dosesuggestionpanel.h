#pragma once
// TfraDoseSuggestion: the dose suggestion beside the weekly schedule of "New Flow Sheet Entry"
// (`gbxDoseSuggestion`): the INR band, the weekly milligram range, the concrete schedule at the
// patient's strength, the recheck date, the doses to hold and the reason, or why there is no
// suggestion, with "U&se suggestion" (`btnUseSuggestion`). Nothing is ever filled by itself:
// the button types the schedule into the tablet fields through their change rule, so every
// warning of the schedule still applies.
//
// The clinic's protocol is read once, when the panel is first shown (start-up makes no call for
// it). The suggestion is worked out again whenever the panel is shown or the entry's summary is
// updated; the button works it out once more and, when the inputs changed it, shows the new one
// instead of filling. User-interface thread only; the session and the schedule outlive the panel.

#include "dosesuggestion.h"

#include <QGroupBox>
#include <optional>

class QLabel;
class QPushButton;
class TFilingCalls;
class TPatientSession;
class TfraDailyDosing;
struct TNoteInput;

class TfraDoseSuggestion : public QGroupBox {
    Q_OBJECT
public:
    TfraDoseSuggestion(TPatientSession& session, TfraDailyDosing& dosing, TFilingCalls& calls,
                       QWidget* parent = nullptr);

    // Works the suggestion out again from the entry as it stands, once the protocol is read.
    void Refresh();
    const TSuggestionResult& Result() const { return FResult; }
    // The interim note's line while a suggestion is shown.
    void FillNoteInput(TNoteInput& input) const;

    void btnUseSuggestionClick();

    QLabel *lblReason, *lblBand, *lblRange, *lblSchedule, *lblRecheck, *lblHold;
    QPushButton* btnUseSuggestion;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TSuggestionInput Input() const;
    void Show();

    TPatientSession& FSession;
    TfraDailyDosing& FDosing;
    TFilingCalls& FCalls;
    std::optional<TDoseProtocols> FProtocols;
    TSuggestionResult FResult; // as shown
};
