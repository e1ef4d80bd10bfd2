// TfraTopPanel: the goal with its "Set Other Goal Range" group, and the indication.
#include "exitpage.h"
#include "goalchoice.h"
#include "goalrange.h"
#include "indicationchoice.h"
#include "keyfilter.h"
#include "kxcombobox.h"
#include "kxfn.h"
#include "lexiconlookup.h"
#include "messagebox.h"
#include "named.h"
#include "patientsession.h"
#include "toppanel.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// Zero-based, so 3 is the fourth row. The change and close-up handlers both compare with it, so it
// has to move with "Other" if the list is reordered.
constexpr int kOtherGoalIndex = 3;

// True for the widget itself and for its descendants, such as the line edit inside a combo box.
// Null on either side gives false, so a moment with no focus widget counts as being outside.
bool Within(const QWidget* outer, const QWidget* w) {
    return w && outer && (w == outer || outer->isAncestorOf(w));
}

} // namespace

// The children are deleted in the QWidget destructor, after this class's own members have gone,
// while the connection would last until the QObject destructor.
TfraTopPanel::~TfraTopPanel() {
    // The children's focus leaves as they go; this panel no longer hears of it.
    disconnect(qApp, &QApplication::focusChanged, this, &TfraTopPanel::FocusMoved);
}

// Creates edtMin and edtMax, which ConnectGoalAndIndication uses, so this has to run first. The
// group starts hidden, and ShowOtherGoal swaps it with the contact information.
QWidget* TfraTopPanel::BuildOtherGoalGroup() {
    gbxINRset = Named<QGroupBox>("gbxINRset", QStringLiteral("Set Other Goal Range"), this);
    auto* g = new QGridLayout(gbxINRset);
    g->setContentsMargins(6, 2, 6, 4);
    auto* lblMin = Named<QLabel>("lblMin", QStringLiteral("Mi&n:"), gbxINRset);
    auto* lblMax = Named<QLabel>("lblMax", QStringLiteral("Ma&x:"), gbxINRset);
    edtMin = Named<QLineEdit>("edtMin", gbxINRset);
    edtMax = Named<QLineEdit>("edtMax", gbxINRset);
    lblMin->setBuddy(edtMin);
    lblMax->setBuddy(edtMax);
    btnNGOK = Named<QPushButton>("btnNGOK", QStringLiteral("OK"), gbxINRset);
    btnNGClose = Named<QPushButton>("btnNGClose", QStringLiteral("X"), gbxINRset);
    const int digits = fontMetrics().averageCharWidth() * 8;
    for (QLineEdit* e : {edtMin, edtMax})
        e->setFixedWidth(digits);
    // Half as wide again as it is high: a hint of 24 pixels gives a width of 36.
    btnNGClose->setFixedWidth(btnNGClose->sizeHint().height() * 3 / 2);
    g->addWidget(lblMin, 0, 0, Qt::AlignRight);
    g->addWidget(edtMin, 0, 1);
    g->addWidget(lblMax, 1, 0, Qt::AlignRight);
    g->addWidget(edtMax, 1, 1);
    g->addWidget(btnNGOK, 0, 2);
    g->addWidget(btnNGClose, 1, 2, Qt::AlignLeft);
    // Column 3 holds nothing and takes the spare width, which keeps the fields and buttons
    // together on the left.
    g->setColumnStretch(3, 1);
    connect(btnNGOK, &QPushButton::clicked, this, &TfraTopPanel::btnNGOKClick);
    connect(btnNGClose, &QPushButton::clicked, this, &TfraTopPanel::btnNGCloseClick);
    gbxINRset->hide();
    return gbxINRset;
}

// Needs the goal, its limit fields and the indication built already. The line edit inside a combo
// box is an object of its own and receives the clicks on the text, so it gets the event filter as
// well as the box.
void TfraTopPanel::ConnectGoalAndIndication() {
    // Typed goals stay typed: the list keeps its four items, "Other" the fourth.
    cbxINRGoal->setInsertPolicy(QComboBox::NoInsert);
    connect(cbxINRGoal, &QComboBox::currentTextChanged, this, &TfraTopPanel::cbxINRGoalChange);
    // Sent for the user's pick from the list, not when the program sets the text;
    // currentTextChanged above covers typing and program changes too.
    connect(cbxINRGoal, &QComboBox::activated, this, &TfraTopPanel::cbxINRGoalCloseUp);
    cbxINRGoal->installEventFilter(this);
    if (cbxINRGoal->lineEdit()) {
        cbxINRGoal->lineEdit()->installEventFilter(this);
        TKeyFilter::Install(
            *cbxINRGoal->lineEdit(),
            [](const TKeyTarget&, QChar key) { return NumericKeys::GoalKey(key); }, cbxINRGoal);
    }
    for (QLineEdit* limit : {edtMin, edtMax})
        TKeyFilter::Install(
            *limit, [](const TKeyTarget&, QChar key) { return NumericKeys::GoalLimitKey(key); });
    cbxIndic->Edit()->installEventFilter(this);
    if (cbxIndic->DropButton()) cbxIndic->DropButton()->installEventFilter(this);
    cbxIndic->OnChange = [this](TKXComboBox*) { cbxIndicChange(); };
    connect(qApp, &QApplication::focusChanged, this, &TfraTopPanel::FocusMoved);
}

// Watches without consuming: the result is false for whatever arrives, so the controls still
// handle their own clicks and focus.
bool TfraTopPanel::FilterChoiceEvent(QObject* watched, QEvent* event) {
    const bool goal = watched == cbxINRGoal || watched == cbxINRGoal->lineEdit();
    if (event->type() == QEvent::MouseButtonPress &&
        (goal || watched == cbxIndic->Edit() || watched == cbxIndic->DropButton()))
        emit ChoicePressed();
    if (event->type() == QEvent::FocusIn && watched == cbxIndic->Edit()) cbxIndicEnter();
    return false;
}

// Hears of focus changes in the whole application and sorts them into three exits: the range
// group, the goal and the indication. Moves within one of them, such as from edtMin to edtMax,
// trigger nothing.
void TfraTopPanel::FocusMoved(QWidget* old, QWidget* now) {
    // Moving into a box, a drop-down list or another window is not leaving the field.
    if (FLoading || FReturningFocus || !now || !old || now->window() != window() || !isVisible())
        return;
    if (gbxINRset->isVisible() && Within(gbxINRset, old) && !Within(gbxINRset, now)) {
        gbxINRsetExit();
        return;
    }
    if (Within(cbxINRGoal, old) && !Within(cbxINRGoal, now))
        // Queued: the focus is still moving when it is reported.
        QTimer::singleShot(0, this, &TfraTopPanel::cbxINRGoalExit);
    else if (Within(cbxIndic, old) && !Within(cbxIndic, now))
        QTimer::singleShot(0, this, &TfraTopPanel::cbxIndicExit);
}

// ---- the goal

void TfraTopPanel::cbxINRGoalChange(const QString& goal) {
    if (FLoading) return;
    // Both tests are needed. Typing into an editable combo box, or OK writing a range into it,
    // leaves the index on "Other", and the index alone would open the group again.
    if (cbxINRGoal->currentIndex() == kOtherGoalIndex && goal == GoalText::Other) {
        ShowOtherGoal(true);
        // Queued: a closing drop-down list gives the focus back to the goal first.
        QTimer::singleShot(0, edtMin, [this] {
            if (gbxINRset->isVisible()) edtMin->setFocus(Qt::OtherFocusReason);
        });
    }
    // Reached for "Other" too, and for each text on the way while a goal is typed, so receivers of
    // GoalChanged must cope with unfinished ranges.
    ShowUsualGoal();
    emit GoalChanged(goal);
}

// Colours the panel once a listed goal is picked rather than at each keystroke. "Other" is no
// range to compare the INR with, so the colour stays until a goal is chosen.
void TfraTopPanel::cbxINRGoalCloseUp(int index) {
    if (FLoading || index == kOtherGoalIndex) return;
    ColorInrPanel(InrPanelColour(lblINRval->text(), cbxINRGoal->currentText()));
}

// Runs from the event queue, so it looks up the focus afresh: if it has come back to the goal
// meanwhile, there is nothing to check. The check is also told whether the range group is open.
void TfraTopPanel::cbxINRGoalExit() {
    if (FLoading || Within(cbxINRGoal, QApplication::focusWidget())) return;
    const auto warning =
        GoalLeaveWarning(FSession.NewPatient, cbxINRGoal->currentText(), gbxINRset->isVisible());
    if (warning) WarnAndReturn(*warning, cbxINRGoal);
}

// Limits that draw a warning leave the group open with the typed texts in place for correction.
// When the limits come back swapped, the fields are rewritten in the returned order before the
// group closes.
void TfraTopPanel::btnNGOKClick() {
    const TOtherGoal range = OtherGoalRange(edtMin->text(), edtMax->text());
    if (range.Warning) {
        TopMessageBox(range.Warning->Text, range.Warning->Caption,
                      MsgBox::IconWarning | MsgBox::Ok);
        return;
    }
    if (range.Swapped) {
        edtMin->setText(range.Min);
        edtMax->setText(range.Max);
    }
    // Hidden before the goal takes the focus: were the group still visible, FocusMoved would treat
    // the move as leaving it and send the focus back to edtMin.
    ShowOtherGoal(false);
    // The goal goes the one way every goal goes: the change reports it.
    cbxINRGoal->setCurrentText(range.Goal);
    cbxINRGoal->setFocus(Qt::OtherFocusReason);
}

// Closes without touching the goal's text or the typed limits, and without reporting a goal. The
// goal's own leave check then deals with whatever text is there.
void TfraTopPanel::btnNGCloseClick() {
    ShowOtherGoal(false);
    cbxINRGoal->setFocus(Qt::OtherFocusReason);
}

// Keeps the user in the group until OK or X closes it. Visibility is tested again when the queued
// call runs, as either button may have hidden the group by then.
void TfraTopPanel::gbxINRsetExit() {
    QTimer::singleShot(0, edtMin, [this] {
        if (gbxINRset->isVisible()) edtMin->setFocus(Qt::OtherFocusReason);
    });
}

// The flag goes up after the message box has closed and covers just the setFocus call, during
// which FocusMoved is told of the move.
void TfraTopPanel::WarnAndReturn(const TChoiceWarning& warning, QWidget* field) {
    TopMessageBox(warning.Text, warning.Caption, MsgBox::IconWarning | MsgBox::Ok);
    // Two required fields would otherwise pull the focus from each other without end.
    const QScopedValueRollback returning(FReturningFocus, true);
    field->setFocus(Qt::OtherFocusReason);
}

void TfraTopPanel::ShowOtherGoal(bool shown) {
    gbxContactInfo->setVisible(!shown);
    gbxINRset->setVisible(shown);
}

// ---- the indication

void TfraTopPanel::cbxIndicEnter() {
    cbxIndic->SetListItemsOnly(true);
}

// An index below zero means the text matches no item, so there is no line to take a code from.
// IndicChanging stops the list rewrite further down from entering here again.
void TfraTopPanel::cbxIndicChange() {
    const int i = cbxIndic->ItemIndex();
    if (FLoading || IndicChanging || i < 0) return;
    const QScopedValueRollback changing(IndicChanging, true);
    cbxIndic->SetDroppedDown(false);
    const QStringList items = cbxIndic->Items().ToStringList();
    if (!IsOtherIndication(items[i])) {
        ShowIndicationCode(PieceAt(items[i], u'^', 2));
        return;
    }
    // With no clinic loaded the lookup runs with ICD-10 off.
    const bool icd10 = FSession.Clinic && FSession.Clinic->FICD10Active;
    const auto choice =
        ApplyLexiconResult(items, ShowLexiconDialog(LexAppDiagnosis, icd10,
                                                    ServerDateNumber(FSession.EncounterDateTime)));
    // No diagnosis came back: the code is emptied so that the previous indication's code does not
    // stay on the Exit page.
    if (!choice) {
        ShowIndicationCode(QString());
        return;
    }
    // Items first, then the index, since the index counts in the new list.
    cbxIndic->Items().Assign(choice->Items);
    cbxIndic->SetItemIndex(choice->Index);
    ShowIndicationCode(choice->Code);
}

// Queued like the goal's check, so the focus is looked up again; an open drop-down list also
// counts as still being in the field. Without an Exit page the check gets an empty code and no
// encounter data, and without a clinic the coding system of a default configuration.
void TfraTopPanel::cbxIndicExit() {
    if (FLoading || Within(cbxIndic, QApplication::focusWidget())) return;
    if (cbxIndic->DroppedDown()) return;
    const bool encounter = FExitPage && FExitPage->EncounterDataEnabled();
    const QString code = FExitPage ? FExitPage->edtICD9->text() : QString();
    const QString coding =
        FSession.Clinic ? FSession.Clinic->CodingSystem() : TClinicConfiguration().CodingSystem();
    const auto warning =
        IndicationLeaveWarning(FSession.NewPatient, cbxIndic->Text(), code, encounter, coding);
    if (warning) WarnAndReturn(*warning, cbxIndic->Edit());
}

// Stores the code before ShowUsualGoal runs, because the note is worked out from the stored code.
// An empty code clears the Exit page's field as well.
void TfraTopPanel::ShowIndicationCode(const QString& code) {
    FIndicationCode = code;
    if (FExitPage) FExitPage->edtICD9->setText(code);
    ShowUsualGoal();
}

// Depends on both the indication code and the goal, so a change of either has to end here. An
// empty note hides the label.
void TfraTopPanel::ShowUsualGoal() {
    const QString note = FSession.UsualGoals.Note(FIndicationCode, cbxINRGoal->currentText());
    lblUsualGoal->setText(note);
    lblUsualGoal->setVisible(!note.isEmpty());
}
