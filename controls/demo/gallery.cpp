// controls-gallery: every list and combo control with sample data, for looking at them in a
// real window (keyboard only, focus frames, scaling). With --shots DIR it drives a few states
// and saves screen images there, then quits.
#include "captionedit.h"
#include "kxautopanel.h"
#include "kxcombobox.h"
#include "kxlistbox.h"
#include "presets.h"
#include "syntheticsource.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// One constant source serves both the long-list box and the long-list combo, so they show the same
// records.
const TSyntheticSource gSource(1000000);
constexpr int PageLines = 44;

// A positive direction reads forward from `start`, and zero or a negative one reads backward.
// Either way at most a block of PageLines records is requested, not the whole million.
void ServeLongList(TKXListBox* list, const QString& start, int direction) {
    list->ForDataUse(direction > 0 ? gSource.Forward(start, PageLines)
                                   : gSource.Backward(start, PageLines));
}

QStringList Clinics() {
    return {QStringLiteral("WARFARIN CLINIC^612;1"), QStringLiteral("ANTICOAG NORTH^613;2"),
            QStringLiteral("ANTICOAG SOUTH^614;3"), QStringLiteral("CARDIOLOGY ANTICOAG^615;4")};
}

// Shared by cbxLocked and lbChecks. The pieces are separated by '^', and lbChecks asks for them in
// the order 2,3,1, which puts "1234" first and the record number "101" last.
QStringList LockedPatients() {
    return {QStringLiteral("101^1234^SMITH,JOHN"),
            QStringLiteral("102^9876^BROWN,ALICE MARGARET ELIZABETH"),
            QStringLiteral("103^5555^JONES,ROBERT"), QStringLiteral("104^4321^ADAMS,MARY")};
}

// The controls are public members because RunShots() drives them from outside. They are children
// of the dialog, so Qt deletes them with it and no destructor is needed.
class TfrmGallery : public QDialog {
public:
    TfrmGallery() {
        setWindowTitle(QStringLiteral("Controls gallery"));
        auto* grid = new QHBoxLayout;
        auto* left = new QFormLayout;
        cbxIndic = MakeIndicationCombo(this);
        left->addRow(QStringLiteral("Primary Indication:"), cbxIndic);
        cbxSite = MakeClinicCombo(this);
        cbxSite->Items().Assign(Clinics());
        left->addRow(QStringLiteral("Clinic Name:"), cbxSite);
        cboPS = MakePillStrengthCombo(this);
        left->addRow(QStringLiteral("Pill strength:"), cboPS);
        cbxChecks = new TKXComboBox(this);
        cbxChecks->setObjectName(QStringLiteral("cbxChecks"));
        cbxChecks->SetStyle(kxcsDropDown);
        cbxChecks->Items().Assign(DefaultIndications());
        cbxChecks->SetCheckBoxes(true);
        left->addRow(QStringLiteral("Check-box combo:"), cbxChecks);
        cbxLong = new TKXComboBox(this);
        cbxLong->setObjectName(QStringLiteral("cbxLong"));
        cbxLong->SetStyle(kxcsDropDown);
        cbxLong->SetPieces(QStringLiteral("2,3"));
        cbxLong->SetTabPositions(QStringLiteral("22"));
        cbxLong->SetLongList(true);
        // Assigned before InitLongList(), so that a request for data made during that call already
        // finds its source. The records go to the combo's inner list box, which lets the combo and
        // the plain list share ServeLongList().
        cbxLong->OnNeedData = [this](TKXComboBox*, const QString& start, int direction, int) {
            ServeLongList(cbxLong->ListBox(), start, direction);
        };
        cbxLong->InitLongList(QString());
        left->addRow(QStringLiteral("Long-list combo:"), cbxLong);
        txtSearch = new TCaptionEdit(this);
        txtSearch->setObjectName(QStringLiteral("txtSearch"));
        txtSearch->SetCaption(QStringLiteral("Search for Diagnosis"));
        left->addRow(QStringLiteral("Caption edit:"), txtSearch);
        cbxLocked = MakeLockedRecordsCombo(this);
        cbxLocked->setObjectName(QStringLiteral("cbxLocked"));
        cbxLocked->Items().Assign(LockedPatients());
        left->addRow(QStringLiteral("Locked records:"), cbxLocked);

        auto* right = new QVBoxLayout;
        right->addWidget(new QLabel(QStringLiteral("Long list (1,000,000 records):")));
        lstLong = new TKXListBox(this);
        lstLong->setObjectName(QStringLiteral("lstLong"));
        lstLong->SetPieces(QStringLiteral("2,3"));
        lstLong->SetTabPositions(QStringLiteral("22"));
        lstLong->SetLongList(true);
        // Nothing is captured here, since the list that needs data is passed in.
        lstLong->OnNeedData = [](TKXListBox* list, const QString& start, int direction, int) {
            ServeLongList(list, start, direction);
        };
        right->addWidget(lstLong, 2);
        right->addWidget(new QLabel(
            QStringLiteral("Check boxes (flat, grayed allowed; record number right-aligned):")));
        lbChecks = new TKXListBox(this);
        lbChecks->setObjectName(QStringLiteral("lbChecks"));
        lbChecks->SetPieces(QStringLiteral("2,3,1"));
        lbChecks->SetTabPositions(QStringLiteral("5,-40"));
        lbChecks->SetCheckBoxes(true);
        lbChecks->SetAllowGrayed(true);
        lbChecks->Items().Assign(LockedPatients());
        // Four characters for the four records assigned just above; a change to LockedPatients()
        // calls for a look at this string too.
        lbChecks->SetCheckedString(QStringLiteral("1020"));
        right->addWidget(lbChecks, 1);
        right->addWidget(new QLabel(QStringLiteral("Auto panel (resize the window):")));
        pnlAuto = new TKXAutoPanel(this);
        pnlAuto->setFrameStyle(QFrame::StyledPanel);
        pnlAuto->setMinimumHeight(60);
        // The children below are placed by hand, without a layout, so the panel first gets the
        // size their coordinates are meant for. The button, for example, ends at 200 + 80 = 280,
        // which is 20 short of the right edge.
        pnlAuto->resize(300, 60);
        auto* lbl = new QLabel(QStringLiteral("Max Calls Retained"), pnlAuto);
        lbl->move(8, 20);
        auto* edt = new TCaptionEdit(pnlAuto);
        // The caption adds a second, zero-size label to the panel, next to the visible one created
        // above.
        edt->SetCaption(QStringLiteral("Max Calls Retained"));
        edt->setGeometry(130, 16, 60, 26);
        auto* btn = new QPushButton(QStringLiteral("RLT"), pnlAuto);
        btn->setGeometry(200, 15, 80, 28);
        // Comes after the last child has its geometry and before the panel joins a layout, which
        // may resize it.
        pnlAuto->Loaded();
        right->addWidget(pnlAuto, 1);

        grid->addLayout(left, 1);
        grid->addLayout(right, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Only this layout is given the dialog as parent. The others are created without one and
        // pass into its ownership through addLayout(), so each of them has to be added somewhere.
        auto* outer = new QVBoxLayout(this);
        outer->addLayout(grid);
        outer->addWidget(buttons);
        resize(820, 480);
    }
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        // Show events come again whenever the dialog is hidden and shown, and a second
        // InitLongList() would start the list over. The flag limits it to the first show, unlike
        // cbxLong, which is filled in the constructor.
        if (!FStarted) {
            FStarted = true;
            lstLong->InitLongList(QString());
        }
    }

    TKXComboBox *cbxIndic, *cbxSite, *cboPS, *cbxChecks, *cbxLong, *cbxLocked;
    TCaptionEdit* txtSearch;
    TKXListBox *lstLong, *lbChecks;
    TKXAutoPanel* pnlAuto;
    bool FStarted = false;
};

void Shoot(const QString& dir, const QString& name) {
    // Lets pending paint and layout events run first, so that the picture shows the result of the
    // last key. Window 0 stands for the whole screen, which brings drop-down lists and tips into
    // the picture although they are windows of their own.
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + name +
                                                         QStringLiteral(".png"));
}

// Keyboard only: every step is a key press on the focused control.
void RunShots(TfrmGallery& form, const QString& dir) {
    // The steps build on one another: each starts from the focus and the open or closed lists the
    // previous one left, so reordering them changes the later pictures. mkpath() also creates
    // missing parent directories and accepts an existing one.
    QDir().mkpath(dir);
    form.activateWindow();
    form.cbxIndic->setFocus();
    // Window activation is asynchronous. The wait runs the event loop until focus has arrived;
    // before that QApplication::focusWidget() may be null, and the key press would have no target.
    QTest::qWait(200);
    // Keys go to whatever holds the focus rather than to the combo itself, because a compound
    // control may pass the focus to an inner widget.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
    Shoot(dir, QStringLiteral("01-indication-completed"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    Shoot(dir, QStringLiteral("02-indication-dropped"));
    // Pressed before the focus moves on, so that the open list does not cover the next picture.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    form.cbxChecks->setFocus();
    QTest::qWait(50);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Two Downs between the two Spaces leave one row between the rows they act on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    Shoot(dir, QStringLiteral("03-checks-dropped"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    form.lstLong->setFocus();
    QTest::qWait(50);
    // Thirty pages run past the 44 records requested at a time even at two visible rows per page
    // (60 rows), so the list has to ask for more on the way.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(form.lstLong, Qt::Key_PageDown);
    Shoot(dir, QStringLiteral("04-longlist-paged"));
    QTest::keyClick(form.lstLong, Qt::Key_End);
    Shoot(dir, QStringLiteral("05-longlist-end"));
    form.cbxLong->setFocus();
    QTest::qWait(50);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mor"));
    QTest::qWait(700); // the key pause of a long list
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    Shoot(dir, QStringLiteral("06-longcombo-typed"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    form.cbxLocked->setFocus();
    QTest::qWait(50);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    Shoot(dir, QStringLiteral("07-locked-columns"));
    TKXListBox* locked = form.cbxLocked->ListBox();
    // index(3) is the fourth row of the list's model. visualRect() answers in viewport
    // coordinates, which is why the mouse move goes to the viewport and not to the list box.
    const QRect row = locked->visualRect(locked->ListModel()->index(3));
    QTest::mouseMove(locked->viewport(), row.center());
    QTest::qWait(150); // the window system delivers the move
    Shoot(dir, QStringLiteral("08-item-tip"));
    // The tab reason makes the focus arrive as it would from the keyboard, which styles may use to
    // decide whether to draw a focus frame.
    form.lbChecks->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    QTest::keyClick(form.lbChecks, Qt::Key_Down);
    QTest::keyClick(form.lbChecks, Qt::Key_Down);
    // Both Spaces fall on the same row, so its box is toggled twice before the picture is taken.
    QTest::keyClick(form.lbChecks, Qt::Key_Space);
    QTest::keyClick(form.lbChecks, Qt::Key_Space);
    Shoot(dir, QStringLiteral("09-checklist-keyboard"));
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Created after the application object, which widgets require, and as a later local it is also
    // destroyed before it.
    TfrmGallery form;
    form.show();
    const QStringList args = app.arguments();
    const qsizetype shots = args.indexOf(QStringLiteral("--shots"));
    // indexOf() gives -1 when the switch is absent. A "--shots" with no directory behind it is
    // ignored too, and the gallery opens as usual.
    if (shots >= 0 && shots + 1 < args.size()) {
        // The timer fires only once app.exec() is running, which gives the window 300 ms to
        // appear. With `form` as context the call is dropped if the form is gone, and quit() then
        // makes exec() return.
        QTimer::singleShot(300, &form, [&form, dir = args[shots + 1]] {
            RunShots(form, dir);
            QApplication::quit();
        });
    }
    return app.exec();
}
