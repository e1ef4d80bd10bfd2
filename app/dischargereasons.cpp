/*
 * Runs four check boxes as a group in which one or none is ticked, and reports whether the note
 * may be submitted. A click handler passes its box to Only, which unticks the others, empties the
 * fields that no longer apply, and lets updateWidgets enable or hide what depends on the choice.
 * ReportSubmit then gathers everything through Input, asks DischargeSubmitAllowed and emits the
 * answer. Typing in a text field goes straight to ReportSubmit.
 */
#include "dischargereasons.h"

#include "datepicker.h"
#include "named.h"
#include "visitentry.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TfraDischargeReasons::TfraDischargeReasons(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pnlDCTop"));
    using namespace DischargeNoteText;
    auto* heading = new QLabel(Heading, this);
    heading->setWordWrap(true);
    ckbPMove = Named<QCheckBox>("ckbPMove", Moved, this);
    edtPMove = Named<QLineEdit>("edtPMove", this);
    ckbPViol = Named<QCheckBox>("ckbPViol", Violated, this);
    ckbPtDC = Named<QCheckBox>("ckbPtDC", DischargedBy, this);
    edtPDC = Named<QLineEdit>("edtPDC", this);
    auto* on = new QLabel(QStringLiteral("on"), this);
    dtpDC = Named<QDateEdit>("dtpDC", this);
    dtpDC->setCalendarPopup(true);
    UseWindowDateFormat(*dtpDC);
    on->setBuddy(dtpDC);
    lblFor = Named<QLabel>("lblFor", ForSpecify, this);
    memDC = Named<QPlainTextEdit>("memDC", this);
    // Tab moves on to the next field instead of entering a tab character in the reason.
    memDC->setTabChangesFocus(true);
    memDC->setMaximumHeight(memDC->fontMetrics().lineSpacing() * 4);
    lblFor->setBuddy(memDC);
    ckbOther = Named<QCheckBox>("ckbOther", Other, this);

    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(heading, 0, 0, 1, 2);
    g->addWidget(ckbPMove, 1, 0);
    g->addWidget(edtPMove, 1, 1);
    g->addWidget(ckbPViol, 2, 0, 1, 2);
    auto* by = new QHBoxLayout();
    by->addWidget(edtPDC, 1);
    by->addWidget(on);
    by->addWidget(dtpDC);
    by->addWidget(lblFor);
    g->addWidget(ckbPtDC, 3, 0);
    g->addLayout(by, 3, 1);
    g->addWidget(memDC, 4, 1);
    g->addWidget(ckbOther, 5, 0, 1, 2);
    g->setColumnStretch(1, 1);

    // The boxes are wired by clicked, which setChecked does not emit, so the unticking in Only
    // cannot set off these handlers again.
    connect(ckbPMove, &QCheckBox::clicked, this, &TfraDischargeReasons::ckbPMoveClick);
    connect(ckbPViol, &QCheckBox::clicked, this, &TfraDischargeReasons::ckbPViolClick);
    connect(ckbPtDC, &QCheckBox::clicked, this, &TfraDischargeReasons::ckbPtDCClick);
    connect(ckbOther, &QCheckBox::clicked, this, &TfraDischargeReasons::ckbOtherClick);
    connect(edtPMove, &QLineEdit::textChanged, this, &TfraDischargeReasons::ReportSubmit);
    connect(edtPDC, &QLineEdit::textChanged, this, &TfraDischargeReasons::ReportSubmit);
    connect(memDC, &QPlainTextEdit::textChanged, this, &TfraDischargeReasons::ReportSubmit);
    // Comes last because it touches the widgets made above and gives them their first enabled and
    // visible state.
    Clear();
}

// Only keeps at most one box ticked, so the order of the tests does not matter after a click; with
// nothing ticked the result is None.
TDischargeReason TfraDischargeReasons::Reason() const {
    if (ckbPMove->isChecked()) return TDischargeReason::Moved;
    if (ckbPViol->isChecked()) return TDischargeReason::Violated;
    if (ckbPtDC->isChecked()) return TDischargeReason::DischargedBy;
    if (ckbOther->isChecked()) return TDischargeReason::Other;
    return TDischargeReason::None;
}

TDischargeInput TfraDischargeReasons::Input() const {
    TDischargeInput in;
    in.Reason = Reason();
    in.Destination = edtPMove->text();
    in.DischargedBy = edtPDC->text();
    in.DateText = TVisitEntry::DateText(dtpDC->date());
    const QString reason = memDC->toPlainText();
    // Splitting an empty text would give one empty line, so the list is left empty instead. A
    // blank line inside the text is kept: "a", blank, "b" gives three lines.
    if (!reason.isEmpty()) in.ReasonLines = reason.split(u'\n');
    return in;
}

void TfraDischargeReasons::Clear() {
    Only(nullptr);
    dtpDC->setDate(QDate::currentDate());
}

void TfraDischargeReasons::FocusFirst() {
    ckbPMove->setFocus();
}

void TfraDischargeReasons::FocusDestination() {
    edtPMove->setFocus();
}

// Passing nullptr unticks all four boxes and empties the text fields. Clearing a filled field
// already sends a report through textChanged; the call at the end reports the settled state even
// if nothing was cleared.
void TfraDischargeReasons::Only(QCheckBox* ticked) {
    for (QCheckBox* box : {ckbPMove, ckbPViol, ckbPtDC, ckbOther})
        if (box != ticked) box->setChecked(false);
    if (ticked != ckbPMove) edtPMove->clear();
    if (ticked != ckbPtDC) {
        edtPDC->clear();
        memDC->clear();
    }
    updateWidgets();
    ReportSubmit();
}

void TfraDischargeReasons::ckbPMoveClick() {
    Only(ckbPMove->isChecked() ? ckbPMove : nullptr);
    // Focus has to wait until Only has enabled the field, since a disabled widget does not take
    // it.
    if (ckbPMove->isChecked()) edtPMove->setFocus();
}

void TfraDischargeReasons::ckbPViolClick() {
    Only(ckbPViol->isChecked() ? ckbPViol : nullptr);
}

// Unticking runs Only(nullptr), so the name and reason are already empty when DischargedByUnticked
// goes out.
void TfraDischargeReasons::ckbPtDCClick() {
    const bool ticked = ckbPtDC->isChecked();
    Only(ticked ? ckbPtDC : nullptr);
    if (ticked)
        edtPDC->setFocus();
    else
        emit DischargedByUnticked();
}

void TfraDischargeReasons::ckbOtherClick() {
    Only(ckbOther->isChecked() ? ckbOther : nullptr);
}

void TfraDischargeReasons::updateWidgets() {
    const bool moved = ckbPMove->isChecked();
    const bool by = ckbPtDC->isChecked();
    edtPMove->setEnabled(moved);
    edtPDC->setEnabled(by);
    dtpDC->setEnabled(by);
    memDC->setVisible(by);
    // Hiding this box loses no tick, because Only has unticked it before ckbPtDC counts as chosen.
    ckbOther->setVisible(!by);
    // The reason follows "for (specify)" once it is asked for.
    lblFor->setText(by ? DischargeNoteText::ForSpecify + u':' : DischargeNoteText::ForSpecify);
}

void TfraDischargeReasons::ReportSubmit() {
    emit SubmitAllowedChanged(DischargeSubmitAllowed(Input()));
}
