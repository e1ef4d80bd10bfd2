/*
 * Lets the user correct, delete or cancel one existing flowsheet entry in a group box that stays
 * hidden between edits. Start fills the controls from the row the page chose; OK gathers them into
 * a form for FileEntryEdit, and the delete box takes the same path with the fields emptied. Finish
 * ends a filed and a cancelled edit alike: it clears the group, hides it and emits Finished. FRow
 * and FEntryDate describe the entry in hand only between Start and Finish.
 */
#include "editentryframe.h"

#include "datepicker.h"
#include "datetext.h"
#include "entryedit.h"
#include "memolines.h"
#include "named.h"
#include "patientsession.h"
#include "pellinorapplication.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString kEnteredByCaption = QStringLiteral("Entered By:");

} // namespace

TfraEditEntry::TfraEditEntry(TPatientSession& session, TFilingCalls& calls, QWidget* parent)
    : QGroupBox(FlowsheetText::EditModeHeading, parent)
    , FSession(session)
    , FCalls(calls) {
    setObjectName(QStringLiteral("gbxEdit"));
    dtpEdit = Named<QDateEdit>("dtpEdit", this);
    dtpEdit->setCalendarPopup(true);
    UseWindowDateFormat(*dtpEdit);
    edtEditINR = Named<QLineEdit>("edtEditINR", this);
    edtPN = Named<QLineEdit>("edtPN", this);
    edtTWD = Named<QLineEdit>("edtTWD", this);
    edtTWD->setReadOnly(true);
    memEDIT = Named<QPlainTextEdit>("memEDIT", this);
    lblEnteredBy = Named<QLabel>("lblEnteredBy", kEnteredByCaption, this);
    ckbEditDel = Named<QCheckBox>("ckbEditDel", QStringLiteral("&Delete Entire Entry"), this);
    ckbEditCompR =
        Named<QCheckBox>("ckbEditCompR", QStringLiteral("&Remove Complication(s)"), this);
    btnEditOK = Named<QPushButton>("btnEditOK", QStringLiteral("&OK"), this);
    btnEditCan = Named<QPushButton>("btnEditCan", QStringLiteral("&Cancel"), this);
    connect(btnEditOK, &QPushButton::clicked, this, ShowingErrors([this] { btnEditOKClick(); }));
    connect(btnEditCan, &QPushButton::clicked, this, &TfraEditEntry::btnEditCanClick);
    // Also the click of "&Remove Complication(s)", where it does nothing.
    connect(ckbEditDel, &QCheckBox::clicked, this, &TfraEditEntry::ckbEditDelClick);
    connect(ckbEditCompR, &QCheckBox::clicked, this, &TfraEditEntry::ckbEditDelClick);

    auto* grid = new QGridLayout(this);
    const auto addRow = [&](int row, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(0, QStringLiteral("&Date:"), dtpEdit);
    addRow(1, QStringLiteral("&INR:"), edtEditINR);
    addRow(2, QStringLiteral("&Pt Notified:"), edtPN);
    addRow(3, QStringLiteral("TWD:"), edtTWD);
    auto* commentsLabel = new QLabel(QStringLiteral("Co&mments:"), this);
    commentsLabel->setBuddy(memEDIT);
    grid->addWidget(commentsLabel, 4, 0, Qt::AlignTop);
    grid->addWidget(memEDIT, 4, 1);
    grid->addWidget(lblEnteredBy, 5, 0, 1, 2);
    grid->addWidget(ckbEditDel, 6, 0, 1, 2);
    grid->addWidget(ckbEditCompR, 7, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnEditOK);
    buttons->addWidget(btnEditCan);
    grid->addLayout(buttons, 8, 0, 1, 2);
    grid->setRowStretch(4, 1);
    hide();
}

void TfraEditEntry::Start(const TFlowsheetEditStart& edit) {
    FRow = edit.Row;
    // An unreadable date leaves FEntryDate invalid: the picker then shows today, and a later
    // delete keeps the picker's date.
    FEntryDate = ReadDateText(edit.Date);
    setTitle(edit.GroupCaption);
    dtpEdit->setDate(FEntryDate.isValid() ? FEntryDate : QDate::currentDate());
    edtEditINR->setText(edit.Inr);
    edtPN->setText(edit.Notice);
    edtTWD->setText(edit.WeeklyDose);
    memEDIT->setPlainText(edit.MemoLines.join(u'\n'));
    lblEnteredBy->setText(edit.EnteredBy);
    ckbEditDel->setChecked(false);
    ckbEditCompR->setChecked(false);
    ckbEditCompR->setVisible(edit.RemoveComplicationsShown);
    show();
    dtpEdit->setFocus();
}

void TfraEditEntry::btnEditOKClick() {
    TEntryEditForm form;
    form.Date = dtpEdit->date();
    form.Inr = edtEditINR->text();
    form.Notice = edtPN->text();
    form.WeeklyDose = edtTWD->text();
    form.MemoLines = MemoLines(*memEDIT);
    form.DeleteEntry = ckbEditDel->isChecked();
    // isHidden asks about this box alone, as Start set it; isVisible would also be false while a
    // parent is off screen. A box not offered for the entry counts as unchecked.
    form.RemoveComplications = !ckbEditCompR->isHidden() && ckbEditCompR->isChecked();
    // On false the group stays open with its contents, so the user can go on editing.
    if (!FileEntryEdit(FSession, form, QDateTime::currentDateTime(), FCalls)) return;
    Finish(true);
}

void TfraEditEntry::ckbEditDelClick() {
    if (!ckbEditDel->isChecked()) return;
    if (!ConfirmEntryDelete()) {
        // setChecked does not emit clicked, so this handler is not entered again.
        ckbEditDel->setChecked(false);
        return;
    }
    // The deletion goes out under the entry's own date: if the picker was moved from 3 May to 5
    // May, it is put back to 3 May first.
    if (FEntryDate.isValid()) dtpEdit->setDate(FEntryDate);
    edtEditINR->clear();
    edtPN->clear();
    edtTWD->clear();
    memEDIT->clear();
    // The delete box is still checked here, which is how the form gets DeleteEntry.
    btnEditOKClick();
    ckbEditDel->setChecked(false);
}

void TfraEditEntry::btnEditCanClick() {
    // The session's flowsheet is settled before Finish tells the page, which may then read it.
    FSession.Flowsheet.CancelEdit();
    Finish(false);
}

void TfraEditEntry::Finish(bool filed) {
    // Kept aside because the signal needs the row after FRow is reset.
    const int row = FRow;
    FRow = 0;
    FEntryDate = QDate();
    setTitle(FlowsheetText::EditModeHeading);
    edtEditINR->clear();
    edtPN->clear();
    edtTWD->clear();
    memEDIT->clear();
    lblEnteredBy->setText(kEnteredByCaption);
    ckbEditCompR->setChecked(false);
    ckbEditDel->setChecked(false);
    hide();
    // Emitted last, so a slot that starts the next edit at once does not have its fields wiped by
    // the clearing above.
    emit Finished(row, filed);
}
