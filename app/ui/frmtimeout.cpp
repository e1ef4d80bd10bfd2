/*
 * Shows a countdown driven by a timer and records whether the user answered it. The constructor
 * brings back minimised windows and beeps, the first showing starts timCountDown, and each timeout
 * advances FCountdown, refreshes the number and sets the next wait. There are two ways out: the
 * countdown finishes and FContinue stays false, or the user dismisses the dialog and FContinue
 * becomes true. The caller reads Continued() after the dialog has closed.
 */
#include "frmtimeout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Restores a minimised program and brings it forward, so the warning is seen.
void BringProgramToFront() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !(w->windowState() & Qt::WindowMinimized)) continue;
        // Clears only the minimised bit, so a window that was maximised before comes back
        // maximised.
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
}

} // namespace

TfrmTimeout::TfrmTimeout(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmTimeout"));
    setWindowTitle(TimeoutRules::WarningCaption);
    // Replaces the whole set of flags and names no close button, so the title bar is asked for
    // without one. The stay-on-top flag has to follow, or this call would drop it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgWarning"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblHeading = new QLabel(TimeoutRules::WarningHeading, this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblText = new QLabel(TimeoutRules::WarningText, this);
    lblText->setObjectName(QStringLiteral("lblText"));

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    QFont large = lblCount->font();
    large.setPointSizeF(large.pointSizeF() * 3);
    large.setBold(true);
    lblCount->setFont(large);
    lblCount->setAlignment(Qt::AlignCenter);
    // Reserves one and a half times the width of two digits, 60 pixels for a 40-pixel "00". The
    // dialog's size follows its layout, so without this it could shrink when the count goes from
    // 10 to 9.
    lblCount->setMinimumWidth(QFontMetrics(large).horizontalAdvance(QStringLiteral("00")) * 3 / 2);

    btnContinue = new QPushButton(TimeoutRules::ContinueButton, this);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnContinue->setDefault(true);
    connect(btnContinue, &QPushButton::clicked, this, &TfrmTimeout::btnContinueClick);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblHeading);
    texts->addWidget(lblText);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(icon);
    top->addLayout(texts, 1);
    top->addWidget(lblCount);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnContinue);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    timCountDown.setObjectName(QStringLiteral("timCountDown"));
    connect(&timCountDown, &QTimer::timeout, this, &TfrmTimeout::timCountDownTimer);

    BringProgramToFront();
    QApplication::beep();
    updateWidgets();
}

void TfrmTimeout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // A second showing neither restarts a running countdown nor revives a finished one.
    if (!timCountDown.isActive() && !FCountdown.Finished())
        timCountDown.start(FCountdown.NextTickMs());
}

// Advances the count first, then displays it, then tests for the end, so the last value is
// displayed before the dialog closes.
void TfrmTimeout::timCountDownTimer() {
    if (FCountdown.Tick()) QApplication::beep();
    updateWidgets();
    if (FCountdown.Finished()) {
        timCountDown.stop();
        // Calls the base class on purpose: this class's reject() counts as the user's answer and
        // would set FContinue on an expired countdown.
        QDialog::reject();
        return;
    }
    // Setting the interval of a running timer restarts it, so it is touched only when the
    // countdown asks for a different wait.
    if (timCountDown.interval() != FCountdown.NextTickMs())
        timCountDown.setInterval(FCountdown.NextTickMs());
}

// Sets the answer before accept() closes the dialog, so the caller finds it when the modal run
// returns.
void TfrmTimeout::btnContinueClick() {
    FContinue = true;
    timCountDown.stop();
    accept();
}

// QDialog sends Escape here, so it takes the same path as the button and keeps the program open.
void TfrmTimeout::reject() {
    btnContinueClick();
}

void TfrmTimeout::updateWidgets() {
    lblCount->setText(QString::number(FCountdown.Count()));
    // The bare number says little when read aloud; at 7 the name is "7 seconds left".
    lblCount->setAccessibleName(QString::number(FCountdown.Count()) +
                                QStringLiteral(" seconds left"));
}
