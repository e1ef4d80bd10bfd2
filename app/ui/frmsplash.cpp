/*
 * Builds a borderless start-up window in code and keeps the one instance in gSplash. The
 * constructor creates the labels, fixes the size from their layout and only then centres the
 * window; showing it moves the focus to the title. ShowSplash, CloseSplash and Splash all work
 * through gSplash, so they agree on whether a window exists.
 */
#include "frmsplash.h"

#include "abouttexts.h"
#include "logowidget.h"
#include "versioninfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Becomes null by itself when the window is destroyed elsewhere, for example together with its
// owner, so CloseSplash cannot delete it twice.
QPointer<TfrmSplashPLN> gSplash;

// Centres on the owner's frame when the owner is visible, else on the primary screen's free area.
// An 800 by 600 owner at (100, 100) has its centre at (499, 399); a 386 by 412 window has its own
// at (192, 205) and so moves to (307, 194). With neither, the window stays where it is.
void CentreOn(QWidget& window, const QWidget* owner) {
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) window.move(area.center() - window.rect().center());
}

} // namespace

TfrmSplashPLN::TfrmSplashPLN(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplashPLN"));
    // Closing the window only hides it; its deletion is left to CloseSplash or the owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    setPalette(p);

    const QString version =
        VersionValue(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));

    imgLogo = new TLogoWidget(128, this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    lblTitle = new QLabel(AboutTexts::Title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title = lblTitle->font();
    title.setPointSizeF(title.pointSizeF() * 1.8);
    title.setBold(true);
    lblTitle->setFont(title);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setFocusPolicy(Qt::StrongFocus);
    // The version is part of the title's name because the focus goes to the title and not to
    // lblVersion.
    lblTitle->setAccessibleName(AboutTexts::Title + QStringLiteral(" version ") + version);
    lblVersion = new QLabel(QStringLiteral("version ") + version, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblAccessibility = new QLabel(AboutTexts::AccessibilityStatement, this);
    lblAccessibility->setObjectName(QStringLiteral("lblAccessibility"));
    lblAccessibility->setWordWrap(true);
    lblAccessibility->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette muted = lblAccessibility->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    lblAccessibility->setPalette(muted);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 32, 28, 24);
    layout->setSpacing(6);
    layout->addWidget(imgLogo, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(lblTitle);
    layout->addWidget(lblVersion);
    // Takes the spare height, which keeps the statement at the bottom edge.
    layout->addStretch(1);
    layout->addWidget(lblAccessibility);
    // Taller only when a large font needs it.
    setFixedSize(ClientWidth, std::max(ClientHeight, layout->totalHeightForWidth(ClientWidth)));
    // Comes after the size is fixed, since the centring uses the window's own rectangle.
    CentreOn(*this, owner);
}

void TfrmSplashPLN::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    lblTitle->setFocus(Qt::OtherFocusReason);
}

// A thin frame, since the window has no border of its own.
void TfrmSplashPLN::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so at a
    // width of 386 the right edge would fall outside without this adjustment.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShowSplash(QWidget* owner) {
    if (gSplash) return;
    gSplash = new TfrmSplashPLN(owner);
    gSplash->show();
    // Paints at once instead of waiting for the event loop, which may not run while start-up work
    // is going on.
    gSplash->repaint();
}

void CloseSplash() {
    delete gSplash.data();
    gSplash = nullptr;
}

TfrmSplashPLN* Splash() {
    return gSplash;
}
