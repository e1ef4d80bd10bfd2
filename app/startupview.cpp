// TfrmPellinor: rendering the completed start-up into the window's frames.

#include "frmpellinor.h"

#include "demographicspage.h"
#include "exitpage.h"
#include "mainmenu.h"
#include "preferencespage.h"
#include "requiredfield.h"
#include "toppanel.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

// Loads each page from the finished session first, then adds new-patient marks, applied
// preferences and the front page, which build on what the loads put into the widgets.
void TfrmPellinor::RenderStartup() {
    const TStartupView& view = FStartup->View();
    FStayOnTop = view.StayOnTopUntilActivated;
    // Qt hides a visible window when its flags change, so it has to be shown after this.
    setWindowFlag(Qt::WindowStaysOnTopHint, FStayOnTop);
    pnlTop->LoadFromSession(view);
    fraDemographics->LoadFromSession();
    fraPreferences->LoadFromSession(view.MessagePeopleTicked);
    fraExit->LoadFromSession(view.MissedAppointmentLetterEnabled);
    LoadWindowPages(FPages);
    mnuMain->SetLastBrokerCall(view.LastBrokerCallShown);
    if (view.NewPatientForm) RenderNewPatientForm();
    // The record's permissions apply the preference page, once per trigger.
    for (int i = 0; i < view.PreferenceApplications; ++i) fraPreferences->btnCUpdateClick();
    if (view.ShowDemographicsPage) pcMain->setCurrentWidget(tsDem);
    // Read after the switch, so it is the page really in front.
    FPrevPage = pcMain->currentWidget();
    if (view.StaticTextTabStops)
        for (QLabel* label : findChildren<QLabel*>())
            if (label->focusPolicy() == Qt::NoFocus) label->setFocusPolicy(Qt::TabFocus);
}

// Must follow the loads in RenderStartup, which set captions such as lblIndication's from the
// session.
void TfrmPellinor::RenderNewPatientForm() {
    pnlTop->MarkNewPatient();
    fraPreferences->MarkNewPatient();
    fraExit->MarkNewPatient();
    fraDemographics->ShowNewPatientInstructions();
    // Controls of other pages, found by their names and captions.
    if (auto* signature = findChild<QWidget*>(QStringLiteral("edtSigDC"))) PaintRequired(*signature);
    // The text is compared whole, ampersand included, so a reworded caption leaves the button
    // enabled.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->text() == u"File complication and &EXIT") button->setEnabled(false);
}
