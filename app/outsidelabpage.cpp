/*
 * Collects an outside lab's results and the fee basis in one form. The constructor builds the
 * widgets, and LoadFromSession then fills the lab, the date drawn and the fee basis from the
 * session, which this page reads but does not write. Key filters and length limits restrict what
 * is typed, while the getters read the widgets on demand, so there is no second copy of the values
 * to keep in step. updateWidgets derives the expiration's visibility and the HCT label, and has to
 * run after either source changes.
 */
#include "outsidelabpage.h"

#include "datepicker.h"
#include "datetext.h"
#include "keyfilter.h"
#include "named.h"
#include "patientsession.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kLocationLength = 30;
constexpr int kLabValueLength = 6;

} // namespace

TfraOutsideLab::TfraOutsideLab(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsOLD"));
    QWidget* ts = this;
    edtNewInr = Named<QLineEdit>("edtNewInr", ts);
    edtNewInr->setMaxLength(kLabValueLength);
    edtNewHCT = Named<QLineEdit>("edtNewHCT", ts);
    edtNewHCT->setMaxLength(kLabValueLength);
    dtpINR = Named<QDateEdit>("dtpINR", ts);
    dtpINR->setCalendarPopup(true);
    UseWindowDateFormat(*dtpINR);
    edtLoc = Named<QLineEdit>("edtLoc", ts);
    edtLoc->setMaxLength(kLocationLength);
    edtLPhone = Named<QLineEdit>("edtLPhone", ts);
    edtLFax = Named<QLineEdit>("edtLFax", ts);
    // Room for a location of the full length in capitals, as labs are usually written.
    const QString widest = QStringLiteral("NORTHFIELD MEDICAL LABORATORY ");
    // The sample is exactly 30 characters with its trailing space. A kLocationLength above 30
    // needs a longer sample, because left() returns no more than the string has and the width
    // would stop growing.
    const int width = edtLoc->fontMetrics().horizontalAdvance(widest.left(kLocationLength)) + 12;
    for (QLineEdit* e : {edtLoc, edtLPhone, edtLFax})
        e->setMinimumWidth(width);
    // The INR takes at most 2 decimals, the HCT 1; the lab's fields their own characters.
    TKeyFilter::Install(*edtNewInr, [](const TKeyTarget& field, QChar key) {
        return NumericKeys::NumericKeyFilter(field, key, 2);
    });
    TKeyFilter::Install(*edtNewHCT, [](const TKeyTarget& field, QChar key) {
        return NumericKeys::NumericKeyFilter(field, key, 1);
    });
    // Adapts a test of one character to the two-argument form the key filter calls. The function
    // pointer is captured by value, so the filter still works after this constructor has returned.
    const auto labKey = [](bool (*accepts)(QChar)) {
        return [accepts](const TKeyTarget&, QChar key) { return accepts(key); };
    };
    TKeyFilter::Install(*edtLoc, labKey(NumericKeys::LabLocationKey));
    TKeyFilter::Install(*edtLPhone, labKey(NumericKeys::LabPhoneKey));
    TKeyFilter::Install(*edtLFax, labKey(NumericKeys::LabPhoneKey));
    // A pasted location keeps no line breaks.
    connect(edtLoc, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText raises textChanged again, so this runs a second time with the cleaned text; the
        // comparison ends the recursion once cleaning changes nothing more.
        const QString kept = NumericKeys::LabLocationText(text);
        if (kept != text) edtLoc->setText(kept);
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&INR:"), edtNewInr);
    // This label is made by hand because updateWidgets changes its text later. addRow sets a buddy
    // for a label given as text but not for a label widget, so the buddy is set here or the
    // shortcut would not reach the field.
    lblNewHCT = Named<QLabel>("lblNewHCT", QStringLiteral("&HCT:"), ts);
    lblNewHCT->setBuddy(edtNewHCT);
    form->addRow(lblNewHCT, edtNewHCT);
    form->addRow(QStringLiteral("&Date Drawn:"), dtpINR);
    form->addRow(QStringLiteral("Lab &Location:"), edtLoc);
    form->addRow(QStringLiteral("Lab &Phone:"), edtLPhone);
    form->addRow(QStringLiteral("Lab &Fax:"), edtLFax);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* layout = new QVBoxLayout(ts);
    layout->addLayout(form);
    layout->addWidget(BuildFeeBasisGroup(), 0, Qt::AlignLeft);
    layout->addWidget(BuildHistoricalQuestion(), 0, Qt::AlignLeft);
    layout->addWidget(BuildButtons(), 0, Qt::AlignLeft);
    layout->addStretch();
    // The fields in reading order, then the fee basis, the question and the buttons.
    setTabOrder(edtNewInr, edtNewHCT);
    setTabOrder(edtNewHCT, dtpINR);
    setTabOrder(dtpINR, edtLoc);
    setTabOrder(edtLoc, edtLPhone);
    setTabOrder(edtLPhone, edtLFax);
    // The chain needs the widgets of the three Build methods, so it comes after them. It goes on
    // from dtpExp because the radio buttons and the date already follow one another in order of
    // creation.
    setTabOrder(edtLFax, rbFeeNo);
    setTabOrder(dtpExp, btnYHx);
    setTabOrder(btnYHx, btnNHx);
    setTabOrder(btnNHx, btnINRClose);
    setTabOrder(btnINRClose, btnCancel);
    updateWidgets();
}

QWidget* TfraOutsideLab::BuildFeeBasisGroup() {
    auto* group = gbxFee = Named<QGroupBox>("gbxFee", QStringLiteral("Fee Basis"), this);
    rbFeeNo = Named<QRadioButton>("rbFeeNo", QStringLiteral("&Not fee basis"), group);
    rbFeePrim = Named<QRadioButton>("rbFeePrim", QStringLiteral("P&rimary"), group);
    rbFeeSec = Named<QRadioButton>("rbFeeSec", QStringLiteral("&Secondary"), group);
    // Checked before toggled is connected: updateWidgets uses lblExp and dtpExp, which do not
    // exist yet at this point. The constructor calls it once at its end instead.
    rbFeeNo->setChecked(true);
    lblExp = Named<QLabel>("lblExp", QStringLiteral("E&xpiration Date:"), group);
    dtpExp = Named<QDateEdit>("dtpExp", group);
    dtpExp->setCalendarPopup(true);
    UseWindowDateFormat(*dtpExp);
    dtpExp->setDate(QDate::currentDate());
    lblExp->setBuddy(dtpExp);
    auto* row = new QHBoxLayout(group);
    for (QWidget* w : std::initializer_list<QWidget*>{rbFeeNo, rbFeePrim, rbFeeSec})
        row->addWidget(w);
    row->addSpacing(16);
    row->addWidget(lblExp);
    row->addWidget(dtpExp);
    for (QRadioButton* rb : {rbFeeNo, rbFeePrim, rbFeeSec})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // A change of choice toggles two buttons, one off and one on; reacting to the one
            // switched on gives a single update.
            if (on) updateWidgets();
        });
    return group;
}

QWidget* TfraOutsideLab::BuildHistoricalQuestion() {
    pnlHistorical = Named<QWidget>("pnlHistorical", this);
    lblHistorical =
        Named<QLabel>("lblHistorical", VisitEntryText::HistoricalQuestion, pnlHistorical);
    btnYHx = Named<QPushButton>("btnYHx", QStringLiteral("&Yes"), pnlHistorical);
    btnNHx = Named<QPushButton>("btnNHx", QStringLiteral("&No"), pnlHistorical);
    auto* row = new QHBoxLayout(pnlHistorical);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(lblHistorical);
    row->addWidget(btnYHx);
    row->addWidget(btnNHx);
    // An explicit hide holds when the page itself is shown; without it the question would appear
    // together with the page.
    pnlHistorical->hide();
    connect(btnYHx, &QPushButton::clicked, this, &TfraOutsideLab::HistoricalYesPressed);
    connect(btnNHx, &QPushButton::clicked, this, &TfraOutsideLab::HistoricalNoPressed);
    return pnlHistorical;
}

QWidget* TfraOutsideLab::BuildButtons() {
    auto* buttons = new QWidget(this);
    btnINRClose = Named<QPushButton>("btnINRClose", QStringLiteral("&OK"), buttons);
    btnCancel = Named<QPushButton>("btnCancel", QStringLiteral("&Cancel"), buttons);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(btnINRClose);
    row->addWidget(btnCancel);
    connect(btnINRClose, &QPushButton::clicked, this, &TfraOutsideLab::OkPressed);
    connect(btnCancel, &QPushButton::clicked, this, &TfraOutsideLab::CancelPressed);
    return buttons;
}

// Overwrites the lab fields, the date drawn and the fee basis, but leaves a typed INR and HCT
// alone.
void TfraOutsideLab::LoadFromSession() {
    const TFlowsheetHandOver& h = FSession.HandOver;
    edtLPhone->setText(h.LabPhone);
    edtLFax->setText(h.LabFax);
    edtLoc->setText(h.OutsideLocation);
    // setText leaves the cursor at the end, which would scroll a long location to its tail;
    // position 0 shows its beginning.
    for (QLineEdit* e : {edtLoc, edtLPhone, edtLFax})
        e->setCursorPosition(0);
    const QDate noteDate = ReadDateText(FSession.NoteDate);
    // A note date that cannot be read gives today as the date drawn.
    dtpINR->setDate(noteDate.isValid() ? noteDate : QDate::currentDate());
    ShowFeeBasis(FSession.Record.FeeBasis, ReadDateText(FSession.Record.FeeExpiration));
}

// A value other than 1 or 2 selects "Not fee basis". An invalid expiration leaves the date already
// in the field, which is today's after construction. updateWidgets is called directly because
// checking a button that is already checked raises no toggled, and the HCT label has to follow the
// session too.
void TfraOutsideLab::ShowFeeBasis(int feeBasis, const QDate& expiration) {
    QRadioButton* chosen = feeBasis == 1 ? rbFeePrim : feeBasis == 2 ? rbFeeSec : rbFeeNo;
    chosen->setChecked(true);
    if (expiration.isValid()) dtpExp->setDate(expiration);
    updateWidgets();
}

int TfraOutsideLab::FeeBasis() const {
    return rbFeePrim->isChecked() ? 1 : rbFeeSec->isChecked() ? 2 : 0;
}

// The hidden date field keeps its value, so the basis is asked first: with basis 0 the result is
// an invalid QDate even if dtpExp still holds a date from an earlier choice.
QDate TfraOutsideLab::FeeExpiration() const {
    return FeeBasis() != 0 ? dtpExp->date() : QDate();
}

QString TfraOutsideLab::Location() const {
    return edtLoc->text();
}

TOutsideLabInput TfraOutsideLab::Input() const {
    // The values are matched by position, so their order has to follow the members of
    // TOutsideLabInput; swapping the first two texts would still compile.
    return {edtNewInr->text(), edtNewHCT->text(), dtpINR->date(), edtLoc->text()};
}

void TfraOutsideLab::ShowHistoricalQuestion(bool shown) {
    pnlHistorical->setVisible(shown);
    gbxFee->setVisible(!shown);
}

bool TfraOutsideLab::HistoricalQuestionShown() const {
    // isHidden tells whether the panel itself was hidden. isVisible would also be false whenever
    // the page is not on screen, though the question is pending.
    return !pnlHistorical->isHidden();
}

void TfraOutsideLab::FocusHistoricalYes() {
    btnYHx->setFocus();
}

void TfraOutsideLab::FocusDateDrawn() {
    dtpINR->setFocus();
}

void TfraOutsideLab::ClearNewInr() {
    edtNewInr->clear();
}

void TfraOutsideLab::ClearNewHct() {
    edtNewHCT->clear();
}

// The HCT and the date drawn stay; the HCT has its own ClearNewHct.
void TfraOutsideLab::ClearLab() {
    for (QLineEdit* e : {edtNewInr, edtLoc, edtLPhone, edtLFax})
        e->clear();
}

void TfraOutsideLab::updateWidgets() {
    // The expiration belongs to a fee basis.
    const bool fee = FeeBasis() != 0;
    lblExp->setVisible(fee);
    dtpExp->setVisible(fee);
    // Both captions use H as the shortcut letter, so the key to the field is the same for either
    // test.
    lblNewHCT->setText(FSession.Labs.HgbShown ? QStringLiteral("&Hgb:") : QStringLiteral("&HCT:"));
}
