/*
 * Lays out the rows of a visit summary as label and value pairs and asks the user to accept or go
 * back. The constructor walks the rows once, creating both labels, emphasising them where the row
 * asks for it and linking the values into a tab order. ShowVisitSummary runs the dialog and
 * reduces its result to a yes or no; the summary itself is only read.
 */
#include "frmvisitsummary.h"

#include "modalrunner.h"
#include "visitsummary.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Dark red on a light window, light red on a dark one: both keep a contrast of at least 4.5 to
// the background, so the row reads as emphasised also without colour.
QColor EmphasisColour(const QPalette& palette) {
    // Lightness runs from 0 to 1: a white window gives 1.0 and the dark red, a window of grey 30
    // gives about 0.12 and the light red.
    return palette.color(QPalette::Window).lightnessF() >= 0.5 ? QColor(0xB0, 0x00, 0x00)
                                                               : QColor(0xFF, 0xA0, 0xA0);
}

// Font and palette are changed as copies of the label's own and set back, so its size and other
// colours stay as they were.
void Emphasise(QLabel& label) {
    QFont font = label.font();
    font.setBold(true);
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, EmphasisColour(palette));
    label.setPalette(palette);
}

} // namespace

TfrmVisitSummary::TfrmVisitSummary(const TVisitSummary& summary, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmVisitSummary"));
    setWindowTitle(SummaryText::Caption);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    QWidget* previous = nullptr;
    for (const TSummaryRow& row : summary.Rows()) {
        // Taken before the new label is appended, so numbering starts at 0: the first row has
        // lblRow0 and lblValue0.
        const QString n = QString::number(lblRows.size());
        auto* label = new QLabel(row.Label + u':', this);
        label->setObjectName(QStringLiteral("lblRow") + n);
        auto* value = new QLabel(row.Value, this);
        value->setObjectName(QStringLiteral("lblValue") + n);
        // Without this a value that looks like markup would be rendered as rich text instead of
        // shown as typed.
        value->setTextFormat(Qt::PlainText);
        // Read-only, yet each value takes the focus and can be selected and copied.
        value->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        // Must follow the interaction flags, because setting those also sets the label's focus
        // policy, here to focus by click only. The strong policy adds the Tab key.
        value->setFocusPolicy(Qt::StrongFocus);
        value->setAccessibleName(row.Label);
        label->setBuddy(value);
        if (row.Emphasised) {
            Emphasise(*label);
            Emphasise(*value);
            // Says in words what bold and colour show only to the eye.
            value->setAccessibleDescription(QStringLiteral("The weekly dose changes"));
        }
        form->addRow(label, value);
        // Links each value to the one before it; the first has no predecessor and is skipped.
        if (previous) setTabOrder(previous, value);
        previous = value;
        lblRows << label;
        lblValues << value;
    }

    auto* buttons = new QDialogButtonBox(this);
    btnFile = buttons->addButton(QStringLiteral("&File"), QDialogButtonBox::AcceptRole);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnBack = buttons->addButton(QStringLiteral("&Back"), QDialogButtonBox::RejectRole);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnFile->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addStretch(1);
    v->addWidget(buttons);
    v->setSizeConstraint(QLayout::SetFixedSize);
    // Starts on the button rather than on a value, so Enter accepts straight away.
    btnFile->setFocus();
}

bool ShowVisitSummary(const TVisitSummary& summary, QWidget* parent) {
    TfrmVisitSummary form(summary, parent);
    // Any result other than Accepted counts as not confirmed.
    return RunModal(form) == QDialog::Accepted;
}
