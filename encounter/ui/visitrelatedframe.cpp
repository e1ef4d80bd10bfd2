/*
 * Shows eight yes/no questions as pairs of check boxes and keeps them in step with a rules object
 * that holds the real state. The boxes are built from one table and stored by tag, so a tag leads
 * both to a box and to its state in the rules. A toggle goes through chkClick into the rules, and
 * updateWidgets then copies the checked and enabled states back to the boxes with signals blocked.
 * The Init methods change the rules first and refresh the boxes afterwards, while GetRelated reads
 * the answers from the rules alone.
 */
#include "visitrelatedframe.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using R = TVisitRelatedRules;

// The rows from top to bottom: names, the two captions (blanks as they are) and the question.
struct TRow {
    const char* YesName;
    const char* NoName;
    const char* YesCaption;
    const char* NoCaption;
    // The rules' number for the question; both box tags are computed from it, so the order of the
    // rows need not follow the numbering.
    int Question;
};

// The order here sets the layout, the tab order and the search in FirstEnabledBox. TfrmEVX links
// its own tab order to chkSCYes and chkHNCNo, so it relies on SC staying first and HNC last.
const TRow kRows[] = {
    {"chkSCYes", "chkSCNo", "Service Connected Condition     Yes",
     "Service Connected Condition    No", R::SC},
    {"chkCVYes", "chkCVNo", "Combat Vet (Combat Related)     Yes",
     "Combat Vet (Combat Related)    No", R::CV},
    {"chkAOYes", "chkAONo", "Agent Orange Exposure     Yes", "Agent Orange Exposure    No", R::AO},
    {"chkIRYes", "chkIRNo", "Ionizing Radiation Exposure     Yes",
     "Ionizing Radiation Exposure    No", R::IR},
    {"chkECYes", "chkECNo", "Southwest Asia Conditions     Yes", "Southwest Asia Conditions     No",
     R::EC},
    {"chkSHDYes", "chkSHDNo", "Shipboard Hazard and Defense     Yes",
     "Shipboard Hazard and Defense     No", R::SHAD},
    {"chkMSTYes", "chkMSTNo", "MST     Yes", "MST     No", R::MST},
    {"chkHNCYes", "chkHNCNo", "Head and/or Neck Cancer    Yes", "Head and/or Neck Cancer    No",
     R::HNC},
};

// The column headings' height and the Yes boxes' width in the design font; larger fonts get
// what their text and indicator need.
constexpr int kHeadingHeight = 13;
constexpr int kYesBoxWidth = 14;

} // namespace

TfraVisitRelated::TfraVisitRelated(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fraVisitRelated"));
    setFocusPolicy(Qt::NoFocus);

    gbVisitRelatedTo = new QGroupBox(QStringLiteral("Visit Related To"), this);
    gbVisitRelatedTo->setObjectName(QStringLiteral("gbVisitRelatedTo"));
    lblSCYes = new QLabel(QStringLiteral("Yes"), gbVisitRelatedTo);
    lblSCYes->setObjectName(QStringLiteral("lblSCYes"));
    lblSCNo = new QLabel(QStringLiteral("No"), gbVisitRelatedTo);
    lblSCNo->setObjectName(QStringLiteral("lblSCNo"));

    auto* grid = new QGridLayout(gbVisitRelatedTo);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(lblSCYes, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(lblSCNo, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    QWidget* previous = nullptr;
    // Row 0 holds the headings.
    int row = 1;
    for (const TRow& r : kRows) {
        QCheckBox* yes = AddBox(r.YesName, r.YesCaption, R::YesTag(r.Question));
        QCheckBox* no = AddBox(r.NoName, r.NoCaption, R::NoTag(r.Question));
        grid->addWidget(yes, row, 0, Qt::AlignLeft);
        grid->addWidget(no, row, 1, Qt::AlignLeft);
        // Tab runs Yes, No, then the next row's Yes; the first row has no predecessor, and the
        // owner of the frame links to it.
        if (previous) setTabOrder(previous, yes);
        setTabOrder(yes, no);
        previous = no;
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // After eight questions row is 9, an empty row that takes the spare height and keeps the boxes
    // together at the top.
    grid->setRowStretch(row, 1);

    // These members are second names for boxes in FBoxes, so they can be set only after the loop
    // has filled it.
    chkSCYes = FBoxes[R::YesTag(R::SC)];
    chkSCNo = FBoxes[R::NoTag(R::SC)];
    chkAOYes = FBoxes[R::YesTag(R::AO)];
    chkAONo = FBoxes[R::NoTag(R::AO)];
    chkIRYes = FBoxes[R::YesTag(R::IR)];
    chkIRNo = FBoxes[R::NoTag(R::IR)];
    chkECYes = FBoxes[R::YesTag(R::EC)];
    chkECNo = FBoxes[R::NoTag(R::EC)];
    chkMSTYes = FBoxes[R::YesTag(R::MST)];
    chkMSTNo = FBoxes[R::NoTag(R::MST)];
    chkHNCYes = FBoxes[R::YesTag(R::HNC)];
    chkHNCNo = FBoxes[R::NoTag(R::HNC)];
    chkCVYes = FBoxes[R::YesTag(R::CV)];
    chkCVNo = FBoxes[R::NoTag(R::CV)];
    chkSHDYes = FBoxes[R::YesTag(R::SHAD)];
    chkSHDNo = FBoxes[R::NoTag(R::SHAD)];

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gbVisitRelatedTo);

    FitHeadingsAndBoxes();
    // Brings the boxes to the state of the fresh rules, before any conditions or answers are
    // loaded.
    updateWidgets();
}

QCheckBox* TfraVisitRelated::AddBox(const char* name, const char* caption, int tag) {
    auto* box = new QCheckBox(gbVisitRelatedTo);
    box->setObjectName(QLatin1String(name));
    const QString text = QString::fromLatin1(caption);
    // A Yes box shows only its box; its caption is what a screen reader says.
    if (tag > R::NoTagOffset)
        box->setText(text);
    else
        box->setAccessibleName(text);
    box->setProperty("Tag", tag);
    // The tag is the index; chkClick and updateWidgets rely on it to match a box with its state in
    // the rules.
    FBoxes[size_t(tag)] = box;
    // Changes from code run the rules as well as clicks do.
    connect(box, &QCheckBox::toggled, this, [this, box] { chkClick(box); });
    return box;
}

// The sizes are fixed ones computed from the current font and style, so changeEvent runs this
// again when either changes.
void TfraVisitRelated::FitHeadingsAndBoxes() {
    for (QLabel* heading : {lblSCYes, lblSCNo})
        heading->setFixedHeight(std::max(kHeadingHeight, heading->fontMetrics().height()));
    for (int q = 1; q <= R::Questions; ++q) {
        QCheckBox* yes = FBoxes[size_t(R::YesTag(q))];
        // A size hint of 12 still gives 14, while a hint of 20 gives 20, so a larger indicator is
        // not cut off.
        yes->setFixedWidth(std::max(kYesBoxWidth, yes->sizeHint().width()));
    }
}

void TfraVisitRelated::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitHeadingsAndBoxes();
}

QCheckBox* TfraVisitRelated::BoxByTag(int tag) const {
    // The tag is tested before it is used as an index, so a value that is no box tag yields
    // nullptr.
    return R::IsBoxTag(tag) ? FBoxes[size_t(tag)] : nullptr;
}

// Searches by row and not by tag, Yes before No, so the result is the topmost enabled box; nullptr
// tells the dialog to focus OK instead.
QCheckBox* TfraVisitRelated::FirstEnabledBox() const {
    for (const TRow& r : kRows)
        for (const int tag : {R::YesTag(r.Question), R::NoTag(r.Question)})
            if (FBoxes[size_t(tag)]->isEnabled()) return FBoxes[size_t(tag)];
    return nullptr;
}

void TfraVisitRelated::InitAllow(const TSCConditions& SCCond) {
    FRules.InitAllow(SCCond);
    updateWidgets();
}

void TfraVisitRelated::InitRelated(const TEVXData& EVXData) {
    FRules.InitRelated(EVXData);
    updateWidgets();
}

void TfraVisitRelated::GetRelated(TEVXData& EVXData) const {
    // The boxes need not be read, because each toggle has already reached the rules through
    // chkClick.
    FRules.GetRelated(EVXData);
}

void TfraVisitRelated::chkClick(QObject* Sender) {
    int tag = R::NoSender;
    // Finds the tag by comparing pointers; the test for an empty slot keeps a null Sender from
    // matching one.
    for (int t = 0; t < int(FBoxes.size()); ++t)
        if (FBoxes[size_t(t)] && FBoxes[size_t(t)] == Sender) tag = t;
    const auto* box = BoxByTag(tag);
    // A box that differs from the rules has just been toggled: ticked by the user, it is checked
    // while the rules still say unchecked, so the new state is carried over. When both agree, or
    // Sender is not one of the boxes, the call is passed on as a plain click.
    if (box && box->isChecked() != FRules.Checked(tag))
        FRules.SetChecked(tag, box->isChecked());
    else
        FRules.Click(tag);
    // All boxes are refreshed, not just the sender, since the rules hold the checked and enabled
    // state of each one.
    updateWidgets();
}

// The boxes show the rules' states; showing them runs nothing.
void TfraVisitRelated::updateWidgets() {
    for (int tag = 0; tag < int(FBoxes.size()); ++tag) {
        QCheckBox* box = FBoxes[size_t(tag)];
        if (!box) continue;
        // Without this, setChecked would emit toggled and enter chkClick again halfway through the
        // refresh. Other listeners to toggled do not hear these changes either.
        const QSignalBlocker quiet(box);
        box->setChecked(FRules.Checked(tag));
        box->setEnabled(FRules.Enabled(tag));
    }
}
