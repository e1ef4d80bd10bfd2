#pragma once
// The pages of the main window built by their own frame classes: the Flowsheet, Enter
// Information and Utilities pages, and the INR chart with its figures shown on Demographics.

class QWidget;
class TPatientSession;
class TfraFlowsheet;
class TfraEnterInfo;
class TfraUtilities;
class TfraInrChart;

struct TWindowPages {
    TfraFlowsheet* Flowsheet = nullptr;
    TfraEnterInfo* EnterInfo = nullptr;
    TfraUtilities* Utilities = nullptr;
    TfraInrChart* InrChart = nullptr;
};

TWindowPages MakeWindowPages(TPatientSession& session, QWidget* parent);
// Fills every frame from the session once start-up has completed.
void LoadWindowPages(const TWindowPages& pages);
// The Flowsheet page was shown.
void NotifyPageShown(const TWindowPages& pages, bool shown);
// Leaving the Flowsheet page; false keeps it in front (a dosing change is open).
bool NotifyPageLeaving(const TWindowPages& pages, bool dailyDosingOpen);
