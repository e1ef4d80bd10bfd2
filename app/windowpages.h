#pragma once
// The pages of the main window built by their own frame classes (the Flowsheet, Enter
// Information and Utilities pages, and the INR chart with its figures shown on Demographics).
// A frame not built into this program is left out (nullptr) and the window goes without its page.

class QWidget;
class TPatientSession;

struct TWindowPages {
    QWidget* Flowsheet = nullptr;
    QWidget* EnterInfo = nullptr;
    QWidget* Utilities = nullptr;
    QWidget* InrChart = nullptr;
};

TWindowPages MakeWindowPages(TPatientSession& session, QWidget* parent);
// Fills every frame from the session once start-up has completed.
void LoadWindowPages(const TWindowPages& pages);
// The Flowsheet page was shown.
void NotifyPageShown(QWidget* flowsheet, bool shown);
// Leaving the Flowsheet page; false keeps it in front (a dosing change is open).
bool NotifyPageLeaving(QWidget* flowsheet, bool dailyDosingOpen);
