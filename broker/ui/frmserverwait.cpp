/*
 * Shows how long a call has waited and records the wish to cancel it. The box has no timer and
 * does not close itself on Cancel: its owner feeds it the time through SetElapsed, polls Cancelled
 * and removes it at the end.
 */
#include "frmserverwait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmServerWait::TfrmServerWait(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmServerWait"));
    setWindowTitle(Caption);
    setWindowModality(Qt::ApplicationModal);
    // Above the splash screen and the sign-on windows, as every message of the program is.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblWaiting = new QLabel(QStringLiteral("Waiting for the server…"), this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    lblElapsed = new QLabel(this);
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmServerWait::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWaiting);
    layout->addWidget(lblElapsed);
    layout->addLayout(buttons);
    // The label gets its text before the size is taken, as the size stays fixed from then on; the
    // width is at least 280 pixels.
    SetElapsed(std::chrono::milliseconds::zero());
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
    updateWidgets();
}

void TfrmServerWait::SetElapsed(std::chrono::milliseconds elapsed) {
    // Cuts to whole seconds: 2999 ms shows as 2.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    lblElapsed->setText(QStringLiteral("%1 seconds").arg(seconds));
}

// Does not pass the request on to QDialog::reject, which would hide the box before its owner has
// seen the mark.
void TfrmServerWait::reject() {
    FCancelled = true;
    updateWidgets();
}

void TfrmServerWait::updateWidgets() {
    btnCancel->setEnabled(!FCancelled);
}
