/*
 * Creates the four pages on one session and parent, then passes the window's notices on: loading
 * reaches each page in turn, while showing and leaving concern the flowsheet alone.
 */
#include "windowpages.h"

#include "enterinfopage.h"
#include "flowsheetpage.h"
#include "inrchartframe.h"
#include "utilitiespage.h"

TWindowPages MakeWindowPages(TPatientSession& session, QWidget* parent) {
    TWindowPages pages;
    pages.Flowsheet = new TfraFlowsheet(session, parent);
    pages.EnterInfo = new TfraEnterInfo(session, parent);
    pages.Utilities = new TfraUtilities(session, parent);
    pages.InrChart = new TfraInrChart(session, parent);
    return pages;
}

void LoadWindowPages(const TWindowPages& pages) {
    pages.Flowsheet->LoadFromSession();
    pages.EnterInfo->LoadFromSession();
    pages.Utilities->LoadFromSession();
    pages.InrChart->LoadFromSession();
}

void NotifyPageShown(const TWindowPages& pages, bool shown) {
    // Nothing happens when shown is false; leaving has its own call below, whose answer returns to
    // the caller.
    if (shown) pages.Flowsheet->PageShown();
}

bool NotifyPageLeaving(const TWindowPages& pages, bool dailyDosingOpen) {
    return pages.Flowsheet->PageLeaving(dailyDosingOpen);
}
