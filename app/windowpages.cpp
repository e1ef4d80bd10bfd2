#include "windowpages.h"

#if PELLINOR_HAS_FLOWSHEET_PAGE
#include "flowsheetpage.h"
#endif
#if PELLINOR_HAS_ENTERINFO_PAGE
#include "enterinfopage.h"
#endif
#if PELLINOR_HAS_UTILITIES_PAGE
#include "utilitiespage.h"
#endif
#if PELLINOR_HAS_INRCHART_FRAME
#include "inrchartframe.h"
#endif

#include <QWidget>

TWindowPages MakeWindowPages([[maybe_unused]] TPatientSession& session, [[maybe_unused]] QWidget* parent) {
    TWindowPages pages;
#if PELLINOR_HAS_FLOWSHEET_PAGE
    pages.Flowsheet = new TfraFlowsheet(session, parent);
#endif
#if PELLINOR_HAS_ENTERINFO_PAGE
    pages.EnterInfo = new TfraEnterInfo(session, parent);
#endif
#if PELLINOR_HAS_UTILITIES_PAGE
    pages.Utilities = new TfraUtilities(session, parent);
#endif
#if PELLINOR_HAS_INRCHART_FRAME
    pages.InrChart = new TfraInrChart(session, parent);
#endif
    return pages;
}

void LoadWindowPages([[maybe_unused]] const TWindowPages& pages) {
#if PELLINOR_HAS_FLOWSHEET_PAGE
    if (pages.Flowsheet) static_cast<TfraFlowsheet*>(pages.Flowsheet)->LoadFromSession();
#endif
#if PELLINOR_HAS_ENTERINFO_PAGE
    if (pages.EnterInfo) static_cast<TfraEnterInfo*>(pages.EnterInfo)->LoadFromSession();
#endif
#if PELLINOR_HAS_UTILITIES_PAGE
    if (pages.Utilities) static_cast<TfraUtilities*>(pages.Utilities)->LoadFromSession();
#endif
#if PELLINOR_HAS_INRCHART_FRAME
    if (pages.InrChart) static_cast<TfraInrChart*>(pages.InrChart)->LoadFromSession();
#endif
}

void NotifyPageShown([[maybe_unused]] QWidget* flowsheet, [[maybe_unused]] bool shown) {
#if PELLINOR_HAS_FLOWSHEET_PAGE
    if (flowsheet && shown) static_cast<TfraFlowsheet*>(flowsheet)->PageShown();
#endif
}

bool NotifyPageLeaving([[maybe_unused]] QWidget* flowsheet, [[maybe_unused]] bool dailyDosingOpen) {
#if PELLINOR_HAS_FLOWSHEET_PAGE
    if (flowsheet) return static_cast<TfraFlowsheet*>(flowsheet)->PageLeaving(dailyDosingOpen);
#endif
    return true;
}
