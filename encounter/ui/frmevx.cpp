/*
 * Asks whether a visit is related to the patient's service-connected conditions, through one
 * dialog that the whole run reuses. AskVisitRelated first has initialize load the text and
 * conditions and preset the boxes, then ShowVisitRelated runs the dialog modally until the user
 * finishes. The OK handler copies the boxes into the answers record, checks that record and closes
 * with Retry when an answer is missing, which the loop turns into another showing. The dialog
 * holds references to the answers and conditions, so what it writes is at once visible to the code
 * that owns them.
 */
#include "frmevx.h"

#include "evxcheck.h"
#include "formscaling.h"
#include "messagebox.h"
#include "modalrunner.h"
#include "screenreader.h"
#include "visitrelatedframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The memo and the question panel, each, and the client area in the design font.
constexpr int kColumnWidth = 220;
// Two columns of 220 and the 4 pixel gap between them make the width of 444.
constexpr QSize kClientSize(444, 214);

// The pointer sits in a function so that frmEVX and DeleteSharedForm reach the same one.
std::unique_ptr<TfrmEVX>& SharedForm() {
    static std::unique_ptr<TfrmEVX> form;
    return form;
}

// Runs while the application object is being destroyed, before its widgets' world goes.
void DeleteSharedForm() {
    // This also leaves the pointer null, so its own destructor at process exit finds no widget to
    // delete after the application object has gone.
    SharedForm().reset();
}

} // namespace

TfrmEVX::TfrmEVX(TEVXData& answers, TSCConditions& conditions, QWidget* parent)
    : QDialog(parent)
    , FAnswers(answers)
    , FConditions(conditions) {
    setObjectName(QStringLiteral("frmEVX"));
    setWindowTitle(QStringLiteral("Service Connection"));
    // A dialog frame with a title and no buttons in it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    memSvcConn = new QPlainTextEdit(this);
    memSvcConn->setObjectName(QStringLiteral("memSvcConn"));
    memSvcConn->setReadOnly(true);
    // Read-only, yet the caret moves with the keys so a screen reader can read line by line.
    memSvcConn->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memSvcConn->setFocusPolicy(Qt::StrongFocus);
    memSvcConn->setTabChangesFocus(true);
    memSvcConn->setFrameShape(QFrame::NoFrame);
    memSvcConn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memSvcConn->setMinimumWidth(kColumnWidth);
    QPalette face = memSvcConn->palette();
    // The text area takes the button colour so that the memo blends into the dialog instead of
    // looking like an input field.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    memSvcConn->setPalette(face);
    memSvcConn->setBackgroundVisible(false);
    // The memo has no signal for gaining focus, so eventFilter watches for it.
    memSvcConn->installEventFilter(this);

    pnlVisit = new QWidget(this);
    pnlVisit->setObjectName(QStringLiteral("pnlVisit"));
    fraVisitRelated = new TfraVisitRelated(pnlVisit);
    auto* visit = new QVBoxLayout(pnlVisit);
    visit->setContentsMargins(4, 0, 4, 0);
    visit->addWidget(fraVisitRelated);
    // At least the design width, and what the captions need in a larger font.
    visit->addStrut(kColumnWidth);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnOK = new QPushButton(QStringLiteral("&OK"), pnlButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Click to Accept changes"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Click to Cancel Changes"));
    // OK goes to its own handler rather than to accept, because it may have to end with Retry.
    connect(btnOK, &QPushButton::clicked, this, &TfrmEVX::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(4);
    columns->addWidget(memSvcConn, 1);
    columns->addWidget(pnlVisit, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(columns, 1);
    layout->addWidget(pnlButtons);

    // Only the links into and out of the frame are set here; the frame has already chained its own
    // boxes from chkSCYes, its first, to chkHNCNo, its last.
    setTabOrder(memSvcConn, fraVisitRelated->chkSCYes);
    setTabOrder(fraVisitRelated->chkHNCNo, btnOK);
    setTabOrder(btnOK, btnCancel);
    resize(kClientSize.expandedTo(minimumSizeHint()));
}

void TfrmEVX::initialize(const QString& PtId, const QString& EncDt, const QString& EncLoc) {
    // Emptied before the fetch, so an error that ends this method early does not leave an earlier
    // patient's text on show.
    memSvcConn->clear();
    QStringList lines;
    FetchSCDisabilityText(PtId, lines);
    memSvcConn->setPlainText(lines.join(u'\n'));
    // This overwrites the shared record through the reference; ShowVisitRelated and btnOKClick
    // read the same record later.
    FConditions = FetchSCConditions(PtId, EncDt, EncLoc);
    fraVisitRelated->InitAllow(FConditions);
    fraVisitRelated->InitRelated(FAnswers);
}

void TfrmEVX::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and must not move the dialog or its focus. A showing after Retry is not spontaneous,
    // so it centres and sets the focus again.
    if (!event->spontaneous()) {
        CentreOnMainWindow();
        FormShow();
    }
}

void TfrmEVX::CentreOnMainWindow() {
    // The program's main window; a dialog that just closed may still be the active window.
    const QWidget* main = parentWidget() ? parentWidget()->window() : ScalingMainForm();
    if (!main) main = QApplication::activeWindow();
    // Without another window to centre on, the dialog stays where it is.
    if (!main || main == this) return;
    // The frame geometry includes the title bar, and move places the frame's corner too, so both
    // work in the same coordinates.
    QRect frame = frameGeometry();
    frame.moveCenter(main->frameGeometry().center());
    move(frame.topLeft());
}

void TfrmEVX::FormShow() {
    if (ScreenReaderRunning()) {
        // Gaining focus also runs memSvcConnEnter through the event filter, so reading starts at
        // the first line.
        memSvcConn->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QCheckBox* first = fraVisitRelated->FirstEnabledBox())
        first->setFocus(Qt::OtherFocusReason);
    else
        btnOK->setFocus(Qt::OtherFocusReason);
}

bool TfrmEVX::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed; passing it to the base class lets the memo still handle its own
    // focus change.
    if (watched == memSvcConn && event->type() == QEvent::FocusIn) memSvcConnEnter();
    return QDialog::eventFilter(watched, event);
}

void TfrmEVX::memSvcConnEnter() {
    memSvcConn->moveCursor(QTextCursor::Start);
    memSvcConn->ensureCursorVisible();
}

void TfrmEVX::btnOKClick() {
    // The check below reads the record and not the boxes, so the copy has to come first.
    fraVisitRelated->GetRelated(FAnswers);
    if (const auto missing =
            FirstMissingAnswer(FConditions, FAnswers, fraVisitRelated->chkSCYes->isChecked())) {
        TopMessageBox(missing->Text, missing->Title, MsgBox::IconWarning | MsgBox::Ok);
        // The dialog closes here and ShowVisitRelated opens it again; the return keeps the Ok
        // below from replacing this result.
        done(EVXResult::Retry);
        return;
    }
    done(EVXResult::Ok);
}

TEVXData& EVXData() {
    static TEVXData answers;
    return answers;
}

TSCConditions& VisitSCCond() {
    static TSCConditions conditions;
    return conditions;
}

TfrmEVX& frmEVX() {
    auto& form = SharedForm();
    if (!form) {
        // The dialog keeps references to these two statics, which live until the process ends and
        // so outlast it.
        form = std::make_unique<TfrmEVX>(EVXData(), VisitSCCond());
        ScaleFormToFont(*form);
        // Inside the creation branch, so that the routine is registered once for each dialog
        // created and not on every call.
        qAddPostRoutine(DeleteSharedForm);
    }
    return *form;
}

TEncounterAnswer AskVisitRelated(TfrmEVX& form, const QString& PtId, const QString& EncDt,
                                 const QString& EncLoc) {
    // Kept outside the show loop, since a second run would query the server again and set the
    // questions up anew.
    form.initialize(PtId, EncDt, EncLoc);
    return ShowVisitRelated(form);
}

TEncounterAnswer ShowVisitRelated(TfrmEVX& form) {
    if (!form.Conditions().AskAny) return TEncounterAnswer::Ok;
    for (;;) {
        const int result = RunModal(form);
        if (result == EVXResult::Retry) continue;
        // Retry (4) has already looped, Accepted (1) gives Ok, and anything else, such as Rejected
        // (0) from Escape, counts as Cancelled.
        return result == EVXResult::Ok ? TEncounterAnswer::Ok : TEncounterAnswer::Cancelled;
    }
}

TEncounterAnswer AskVisitRelated(const QString& PtId, const QString& EncDt, const QString& EncLoc) {
    return AskVisitRelated(frmEVX(), PtId, EncDt, EncLoc);
}
