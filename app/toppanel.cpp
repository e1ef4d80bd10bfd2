/*
 * Builds and fills the strip above the pages with the patient's name, indication, goal, clinic,
 * contact lines and last INR. The constructor makes the widgets once; LoadFromSession fills them
 * from the session, and the Show methods later replace single parts. A clinic picked or typed
 * leaves through ClinicChosen without the panel changing the session, and ShowClinicConfiguration
 * draws whichever clinic the session holds. FLoading is up while code fills the boxes, so
 * cbxSiteSelect and cbxSiteExit ignore those changes. updateWidgets settles which labels show,
 * from the clinic and the record.
 */
#include "toppanel.h"

#include "comboleave.h"
#include "kxcombobox.h"
#include "messagebox.h"
#include "named.h"
#include "patientsession.h"
#include "preferenceapply.h"
#include "presets.h"
#include "requiredfield.h"
#include "startup.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    return Named<QLabel>(name, text, parent);
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text) {
    QLabel* label = MakeLabel(parent, name, text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A font sized in pixels reports a point size of -1, so it turns bold but keeps its size.
void SetBold(QLabel* label, int pointDelta = 0) {
    QFont f = label->font();
    f.setBold(true);
    if (pointDelta && f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() + pointDelta);
    label->setFont(f);
}

} // namespace

// The columns come first because updateWidgets dereferences labels they create. Only the contact
// and other-goal groups have a stretch of 1, so they share spare width while the rest take none.
TfraTopPanel::TfraTopPanel(TPatientSession& session, QWidget* parent)
    : QFrame(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("pnlTop"));
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(BuildPatientColumn(), 0, Qt::AlignTop);
    row->addWidget(BuildChoiceColumn(), 0, Qt::AlignTop);
    row->addWidget(BuildContactGroup(), 1, Qt::AlignTop);
    row->addWidget(BuildOtherGoalGroup(), 1, Qt::AlignTop);
    row->addWidget(BuildInrPanel(), 0, Qt::AlignTop);
    ConnectGoalAndIndication();
    updateWidgets();
}

QWidget* TfraTopPanel::BuildPatientColumn() {
    auto* column = new QWidget(this);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    lblPname = MakeLabel(column, "lblPname", QStringLiteral("pt name"));
    SetBold(lblPname, 2);
    lblSSN = MakeLabel(column, "lblSSN", QStringLiteral("000-00-0000"));
    SetBold(lblSSN);
    lblComplex = MakeLabel(column, "lblComplex", QStringLiteral("Complex Patient"));
    SetBold(lblComplex);
    QPalette red = lblComplex->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblComplex->setPalette(red);
    lblComplex->hide();
    lblTemp = MakeLabel(column, "lblTemp", QStringLiteral("Incomplete Entry"));
    SetBold(lblTemp);
    lblTemp->setPalette(red);
    lblTemp->hide();
    lblSign = MakeLabel(column, "lblSign", QStringLiteral("Pt does not have a signed agreement."));
    lblMSG = MakeLabel(
        column, "lblMSG",
        QStringLiteral(
            "Pt has not given permission to leave anticoag messages on answering machine. "));
    lblMSG->setWordWrap(true);
    lblMSG->setFixedWidth(lblMSG->fontMetrics().averageCharWidth() * 44);
    sbxPMsg = Named<QScrollArea>("sbxPMsg", column);
    sbxPMsg->setFrameShape(QFrame::NoFrame);
    sbxPMsg->setWidgetResizable(true);
    lblPMsg = MakeLabel(sbxPMsg, "lblPMsg", QStringLiteral("OK to leave message with _______"));
    lblPMsg->setWordWrap(true);
    sbxPMsg->setWidget(lblPMsg);
    // Copies the width fixed on lblMSG above, so that call must come first.
    sbxPMsg->setFixedWidth(lblMSG->width());
    // Three text lines at most; a longer list of people scrolls instead of making the panel
    // taller.
    sbxPMsg->setMaximumHeight(lblPMsg->fontMetrics().height() * 3);
    sbxPMsg->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{lblPname, lblSSN, lblComplex, lblTemp,
                                                      lblSign, lblMSG, sbxPMsg})
        v->addWidget(w);
    return column;
}

QWidget* TfraTopPanel::BuildChoiceColumn() {
    auto* column = new QWidget(this);
    auto* g = new QGridLayout(column);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    lblAutoPrimIndicCap =
        Caption(column, "lblAutoPrimIndicCap", QStringLiteral("Primary Indication:"));
    lblAutoPrimIndic = MakeLabel(column, "lblAutoPrimIndic", QString());
    lblAutoSecIndicCap =
        Caption(column, "lblAutoSecIndicCap", QStringLiteral("Secondary Indication:"));
    lblAutoSecIndic = MakeLabel(column, "lblAutoSecIndic", QString());
    lblIndication = Caption(column, "lblIndication", QStringLiteral("Primary Indication:"));
    cbxIndic = MakeIndicationCombo(column);
    // These defaults serve until ShowClinicConfiguration assigns the session's list.
    cbxIndic->Items().Assign(DefaultIndications());
    lblINRGoal = Caption(column, "lblINRGoal", QStringLiteral("INR Goal:"));
    cbxINRGoal = Named<QComboBox>("cbxINRGoal", column);
    cbxINRGoal->setEditable(true);
    cbxINRGoal->addItems({QStringLiteral("1.5-2.5"), QStringLiteral("2.0-3.0"),
                          QStringLiteral("2.5-3.5"), QStringLiteral("Other")});
    // Adding items to an empty combo selects the first, which would show 1.5-2.5 as a goal nobody
    // chose.
    cbxINRGoal->setCurrentIndex(-1);
    lblUsualGoal = MakeLabel(column, "lblUsualGoal", QString());
    lblUsualGoal->setWordWrap(true);
    // The rows below stay where they are whether the note shows or not.
    QSizePolicy keep = lblUsualGoal->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lblUsualGoal->setSizePolicy(keep);
    lblUsualGoal->hide();
    lblSiteName = Caption(column, "lblSiteName", QStringLiteral("Clinic Name:"));
    cbxSite = MakeClinicCombo(column);
    // A pick from the list reports at once through OnClick, while typed text is judged when the
    // focus leaves.
    WhenComboLeft(*cbxSite, [this] { cbxSiteExit(); });
    cbxSite->OnClick = [this](TKXComboBox*) { cbxSiteSelect(); };
    // A first width only; LoadFromSession sets the final one once the choices are known.
    const int fieldWidth = fontMetrics().averageCharWidth() * 28;
    for (QWidget* w : std::initializer_list<QWidget*>{cbxIndic, cbxINRGoal, cbxSite})
        w->setFixedWidth(fieldWidth);
    int r = 0;
    // Each pair takes the next row. The pair without a caption puts lblUsualGoal in row 4, right
    // under the goal box in row 3, and leaves column 0 empty.
    for (auto [cap, field] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
             {lblAutoPrimIndicCap, lblAutoPrimIndic},
             {lblAutoSecIndicCap, lblAutoSecIndic},
             {lblIndication, cbxIndic},
             {lblINRGoal, cbxINRGoal},
             {nullptr, lblUsualGoal},
             {lblSiteName, cbxSite}}) {
        if (cap) g->addWidget(cap, r, 0);
        g->addWidget(field, r++, 1);
    }
    lblIndication->setBuddy(cbxIndic->Edit());
    lblINRGoal->setBuddy(cbxINRGoal);
    lblSiteName->setBuddy(cbxSite->Edit());
    return column;
}

QWidget* TfraTopPanel::BuildContactGroup() {
    gbxContactInfo =
        Named<QGroupBox>("gbxContactInfo", QStringLiteral("Official Contact Information"), this);
    auto* v = new QVBoxLayout(gbxContactInfo);
    v->setSpacing(0);
    v->setContentsMargins(6, 2, 6, 4);
    lblSadr1 = MakeLabel(gbxContactInfo, "lblSadr1", QString());
    lblSadr2 = MakeLabel(gbxContactInfo, "lblSadr2", QString());
    lblSadr3 = MakeLabel(gbxContactInfo, "lblSadr3", QString());
    lblCSZ = MakeLabel(gbxContactInfo, "lblCSZ", QString());
    lblHfone = MakeLabel(gbxContactInfo, "lblHfone", QStringLiteral("Home Phone:"));
    lblWfone = MakeLabel(gbxContactInfo, "lblWfone", QStringLiteral("Work Phone:"));
    for (QLabel* l : {lblSadr1, lblSadr2, lblSadr3, lblCSZ, lblHfone, lblWfone}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->addWidget(l);
    }
    return gbxContactInfo;
}

QWidget* TfraTopPanel::BuildInrPanel() {
    pnlINR = Named<QFrame>("pnlINR", this);
    pnlINR->setFrameShape(QFrame::Panel);
    pnlINR->setFrameShadow(QFrame::Raised);
    auto* v = new QVBoxLayout(pnlINR);
    v->setContentsMargins(10, 6, 10, 6);
    lblLastINR = MakeLabel(pnlINR, "lblLastINR", QStringLiteral("Last INR:"));
    lblINRval = MakeLabel(pnlINR, "lblINRval", QString());
    SetBold(lblINRval, 4);
    lblINRdt = MakeLabel(pnlINR, "lblINRdt", QString());
    for (QLabel* l : {lblLastINR, lblINRval, lblINRdt}) {
        l->setAlignment(Qt::AlignCenter);
        v->addWidget(l);
    }
    // At least this wide, and wider for a longer date: a least width set on the panel would
    // override what its labels need.
    v->addItem(new QSpacerItem(fontMetrics().averageCharWidth() * 12, 0, QSizePolicy::Fixed));
    return pnlINR;
}

// Runs with FLoading up so that filling the boxes is not taken for the user's choice; the widths
// come last because they depend on the session's lists.
void TfraTopPanel::LoadFromSession(const TStartupView& view) {
    FLoading = true;
    const TPatientSession& s = FSession;
    lblPname->setText(view.NameText.isEmpty() ? s.PatientName + u' ' : view.NameText);
    lblSSN->setText(s.PatientSSN);
    // Indications, goal and clinic.
    cbxIndic->SetText(s.Record.IndicationName);
    FIndicationCode = s.Record.IndicationCode;
    // An empty goal leaves the box as it was, which after construction means no choice.
    if (!s.Record.Goal.isEmpty()) cbxINRGoal->setCurrentText(s.Record.Goal);
    cbxSite->Items().Assign(s.Clinics.Items());
    // Needs the indication text and the clinic list set above, since it reads the first back and
    // selects in the second.
    ShowClinicConfiguration();
    // Record.
    if (s.RecordRead) {
        lblSign->setText(s.Record.SignedAgreementText());
        lblComplex->setText(s.Record.ComplexityLabelCaption());
    }
    // Contact.
    gbxContactInfo->setTitle(s.Contact.GroupCaption());
    lblSadr1->setText(s.Contact.AddressLine(0));
    lblSadr2->setText(s.Contact.AddressLine(1));
    lblSadr3->setText(s.Contact.AddressLine(2));
    lblCSZ->setText(s.Contact.AddressLine(3));
    lblHfone->setText(s.Contact.HomePhoneText());
    lblWfone->setText(s.Contact.WorkPhoneText());
    // Last INR.
    lblINRval->setText(s.Labs.LastInrValue);
    lblINRdt->setText(s.Labs.LastInrDate);
    lblINRdt->setFocusPolicy(s.Labs.InrDateTabStop() ? Qt::TabFocus : Qt::NoFocus);
    if (view.ColourInrPanel) ColorInrPanel(view.InrPanelColour);
    // Wide enough for the longest choice; the completed text is not left selected.
    int widest = fontMetrics().averageCharWidth() * 28;
    // Only the part of an item before the first caret is measured. With an average character of 7
    // pixels the floor is 196; a choice of 250 becomes 292 with the allowance of 6 characters, and
    // one of 400 would be 442 but stops at the cap of 336.
    for (const QString& item : s.Clinics.Items() + s.Indications.Items())
        widest = std::max(widest, fontMetrics().horizontalAdvance(item.section(u'^', 0, 0)));
    widest = std::min(widest + fontMetrics().averageCharWidth() * 6,
                      fontMetrics().averageCharWidth() * 48);
    for (QWidget* w : std::initializer_list<QWidget*>{cbxIndic, cbxINRGoal, cbxSite})
        w->setFixedWidth(widest);
    for (TKXComboBox* c : {cbxIndic, cbxSite}) {
        c->Edit()->deselect();
        // Shows the start of a text longer than the box.
        c->Edit()->setCursorPosition(0);
    }
    FLoading = false;
    ShowUsualGoal();
    updateWidgets();
}

void TfraTopPanel::ShowClinicConfiguration() {
    // Puts back the earlier value, not false, so the call from LoadFromSession does not end that
    // method's loading early.
    const QScopedValueRollback loading(FLoading, true);
    const TPatientSession& s = FSession;
    // The indication shown stays: the record's at start-up, the user's choice later.
    const QString indication = cbxIndic->Text();
    cbxIndic->Items().Assign(s.Indications.Items());
    // A name the new list knows is selected as an item; any other stays as plain text instead of
    // being lost.
    if (const int i = s.Indications.IndexOfName(indication); i >= 0)
        cbxIndic->SetItemIndex(i);
    else
        cbxIndic->SetText(indication);
    // With no clinic the captions and automatic texts keep what they showed.
    if (s.Clinic) {
        // By name: the clinic chosen, or the one kept when a change failed.
        cbxSite->SelectByID(s.Clinic->ClinicName);
        lblIndication->setText(s.Clinic->IndicationCaption(s.NewPatient));
        lblAutoPrimIndic->setText(s.Clinic->AutoPrimaryText);
        lblAutoSecIndic->setText(s.Clinic->AutoSecondaryText);
    }
    ShowUsualGoal();
    updateWidgets();
}

void TfraTopPanel::ShowPreferences(const TPreferenceResult& r) {
    lblMSG->setText(r.MessageMachineLabel);
    lblSign->setText(r.SignedAgreementLabel);
    // An unset value leaves the label alone. When shown, the text is written again because
    // ShowDischarged may have left "Inactive Patient" there.
    if (r.ComplexLabelShown) {
        if (*r.ComplexLabelShown) lblComplex->setText(QStringLiteral("Complex Patient"));
        lblComplex->setVisible(*r.ComplexLabelShown);
    }
    if (r.PeopleLabelShown) lblPMsg->setText(r.PeopleLabel);
    sbxPMsg->setVisible(r.PeopleLabelShown);
}

// One label serves both states. Ending a discharge restores the text but leaves the label hidden
// until ShowPreferences or updateWidgets shows it.
void TfraTopPanel::ShowDischarged(bool discharged) {
    lblComplex->setText(discharged ? QStringLiteral("Inactive Patient")
                                   : QStringLiteral("Complex Patient"));
    lblComplex->setVisible(discharged);
}

void TfraTopPanel::ColorInrPanel(TInrPanelColour colour) {
    // Has to return first: the test below knows two colours and would paint an unchanged panel
    // red.
    if (colour == TInrPanelColour::Unchanged) return;
    PaintPanel(*pnlINR, colour == TInrPanelColour::InGoal);
}

// Leaves the panel's colour alone; ColorInrPanel sets that separately.
void TfraTopPanel::ShowInr(const QString& value, const QString& date) {
    lblINRval->setText(value);
    lblINRdt->setText(date);
    // An empty label would be a silent stop in the tab order.
    lblINRdt->setFocusPolicy(date.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
}

void TfraTopPanel::ShowInrCaption(const QString& caption) {
    lblLastINR->setText(caption);
}

// Meant to follow LoadFromSession, whose clinic step rewrites the lblIndication caption marked
// here.
void TfraTopPanel::MarkNewPatient() {
    for (QWidget* field : std::initializer_list<QWidget*>{cbxIndic, cbxINRGoal, cbxSite})
        PaintRequired(*field);
    MarkRequiredLabel(*lblINRGoal);
    MarkRequiredLabel(*lblSiteName);
    // The indication caption carries the mark from the clinic configuration already.
    MarkRequiredLabel(*lblIndication);
}

// Caption and value of each automatic indication show or hide together, and both pairs hide while
// no clinic is set.
void TfraTopPanel::updateWidgets() {
    const bool autoPrimary = FSession.Clinic && FSession.Clinic->AutoPrimaryShown();
    const bool autoSecondary = FSession.Clinic && FSession.Clinic->AutoSecondaryShown();
    lblAutoPrimIndicCap->setVisible(autoPrimary);
    lblAutoPrimIndic->setVisible(autoPrimary);
    lblAutoSecIndicCap->setVisible(autoSecondary);
    lblAutoSecIndic->setVisible(autoSecondary);
    // The record decides here, so a call after ShowPreferences or ShowDischarged replaces the
    // visibility they set. Until the record is read, the label stays as it was.
    if (FSession.RecordRead) lblComplex->setVisible(FSession.Record.ComplexityLabelShown());
}

void TfraTopPanel::cbxSiteSelect() {
    const int i = cbxSite->ItemIndex();
    if (FLoading || i < 0) return;
    const QString item = cbxSite->Items()[i];
    // Leaving the box comes through here again after a pick; the key test keeps the clinic already
    // in the session from being reported again.
    if (TClinicList::KeyOf(item) != FSession.ClinicId) emit ClinicChosen(item);
}

void TfraTopPanel::cbxSiteExit() {
    if (FLoading) return;
    // A clinic typed rather than picked from the list is taken on leaving.
    if (cbxSite->ItemIndex() >= 0) {
        cbxSiteSelect();
        return;
    }
    // No list item is selected, so the user is warned and sent back to the box. With cbxSite as
    // the timer's context, the call is dropped if the box is destroyed first.
    WarnClinicRequired();
    // Queued: the focus is still moving away when the edit is told it lost it.
    QTimer::singleShot(0, cbxSite, [this] { cbxSite->Edit()->setFocus(); });
}

// True ends the event here; anything FilterChoiceEvent does not take goes on to QFrame.
bool TfraTopPanel::eventFilter(QObject* watched, QEvent* event) {
    if (FilterChoiceEvent(watched, event)) return true;
    return QFrame::eventFilter(watched, event);
}
