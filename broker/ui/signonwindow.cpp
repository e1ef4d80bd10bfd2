/*
 * Gives the sign-on windows their look, place and window menu, with the values held in
 * SignonSettings(). ApplyAppearance stores the subclass's text box and designed size, fills the
 * defaults, reads the settings and calls ApplyToSignonDialog, which can be called again when the
 * settings change. On closing, done hands the window's place back to the settings. Until
 * ApplyAppearance has run, FIntro is null and applying and remembering do nothing.
 */
#include "signonwindow.h"

#include "frmerrmsg.h"
#include "frmsignonconfig.h"
#include "signonconfiguration.h"
#include "signonwidgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

namespace {

QRect ScreenArea(const QWidget& w) {
    const QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    // The fixed size is used only when there is no screen at all.
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

int SystemWindowColor() {
    return NumberFromColor(QApplication::palette().color(QPalette::Base));
}
int SystemTextColor() {
    return NumberFromColor(QApplication::palette().color(QPalette::Text));
}

} // namespace

TSignonWindow::TSignonWindow(QWidget* parent)
    : QDialog(parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    actProperties = new QAction(QStringLiteral("&Properties..."), this);
    actProperties->setObjectName(QStringLiteral("actProperties"));
    actAbout = new QAction(QStringLiteral("&About ") + QStringLiteral("RPCBroker"), this);
    actAbout->setObjectName(QStringLiteral("actAbout"));
    connect(actProperties, &QAction::triggered, this, &TSignonWindow::ShowProperties);
    connect(actAbout, &QAction::triggered, this, [this] { ShowAboutRPCBroker(this); });
    addAction(actProperties);
    addAction(actAbout);
    // The context menu is built from the actions added above; the menu button shows the same two
    // objects.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QToolButton* TSignonWindow::CreateWindowMenuButton() {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("btnWindowMenu"));
    button->setText(QStringLiteral("&Window"));
    button->setToolTip(QStringLiteral("Sign-on properties and broker version"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(button);
    menu->addAction(actProperties);
    menu->addAction(actAbout);
    button->setMenu(menu);
    return button;
}

void TSignonWindow::ApplyAppearance(QTextEdit& intro, const QSize& designed) {
    FIntro = &intro;
    FDesigned = designed;
    TSignonConfiguration& settings = SignonSettings();
    const QRect area = ScreenArea(*this);
    // A reference: the lines below fill the settings' own defaults, starting from a fresh
    // TSignonValues so that nothing of an earlier window remains.
    TSignonValues& d = settings.Defaults;
    d = TSignonValues();
    d.Width = designed.width();
    d.Height = designed.height();
    d.BackColor = SystemWindowColor();
    d.SetFont(SettingsFromFont(intro.font(), QApplication::palette().color(QPalette::Text)));
    settings.ReadRegistrySettings(SystemWindowColor(), SystemTextColor());
    ApplyToSignonDialog();
    if (WantsLargeSignon(area.width())) {
        FLarge = true;
        // Taken after ApplyToSignonDialog, which sets the settings' font; done the other way
        // round, that call could overwrite the larger size.
        QFont f = intro.font();
        f.setPointSize(LargeIntroPointSize(area.width()));
        intro.setFont(f);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TSignonWindow::ApplyToSignonDialog() {
    if (!FIntro) return;
    const TSignonConfiguration& settings = SignonSettings();
    QPalette p = FIntro->palette();
    p.setColor(QPalette::Base, ColorFromNumber(settings.IntroBackground(SystemWindowColor())));
    p.setColor(QPalette::Text, ColorFromNumber(settings.Current.TextColor));
    FIntro->setPalette(p);
    // The present font is the fallback, so an empty name or a size of 0 keeps what the box has.
    FIntro->setFont(FontFromSettings(settings.Current.Font(), FIntro->font()));
    const QRect place = settings.Placement(FDesigned, ScreenArea(*this));
    resize(place.size());
    move(place.topLeft());
}

void TSignonWindow::ShowProperties() {
    ShowSignonProperties(this);
}

void TSignonWindow::done(int result) {
    // A window enlarged by ApplyAppearance is left out, as its screen-filling size would be taken
    // for the user's own. The result does not matter here, accepted or not.
    if (!FLarge && FIntro) SignonSettings().RememberOnClose(QRect(pos(), size()));
    QDialog::done(result);
}
