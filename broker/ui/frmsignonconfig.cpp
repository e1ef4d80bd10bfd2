/*
 * Lets the user edit a working copy of the sign-on windows' appearance and writes it back on
 * request. LoadFromSettings fills the radio groups, FBackColor and FFont from the current
 * settings; the colour and font handlers change just those two fields, and Choice() gathers
 * everything into one value. The settings stay untouched until btnOKClick saves that value, except
 * that btnDefaultsClick resets them at once and loads the dialog again. Both then have the open
 * sign-on window, if there is one, take over the result.
 */
#include "frmsignonconfig.h"

#include "frmsignondialog.h"
#include "messagebox.h"
#include "modalrunner.h"
#include "signonwidgets.h"
#include "signonwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The button ids are the positions in `items`, from 0, and the dialog relies on that:
// LoadFromSettings picks the button to check by id, and Choice() casts the checked id to a mode.
// Reordering the texts therefore changes what is saved.
QGroupBox* RadioGroup(QWidget* parent, const QString& title, const QStringList& items,
                      QButtonGroup** group, const char* name) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    (*group)->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setObjectName(QString::fromLatin1(name) + QString::number(i));
        (*group)->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

// The mode is the number before the first "^": "2^40^60" gives 2 and "1" gives 1. Empty text or
// text that is not a number gives 0, and "7" is clamped to 2, so the result is a valid id in the
// three-button groups.
int ModeOf(const QString& value) {
    return std::clamp(value.section(u'^', 0, 0).toInt(), 0, 2);
}

} // namespace

TfrmSignonConfig::TfrmSignonConfig(TSignonWindow* signon, QWidget* parent)
    : QDialog(parent)
    , FSignon(signon) {
    setObjectName(QStringLiteral("frmSignonConfig"));
    setWindowTitle(QStringLiteral("Sign-on Properties"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* position = RadioGroup(
        this, QStringLiteral("Window Position"),
        {QStringLiteral("Center"), QStringLiteral("Current"), QStringLiteral("Remember")},
        &rgWindowPosition, "rgWindowPosition");
    auto* size = RadioGroup(
        this, QStringLiteral("Window Size"),
        {QStringLiteral("Normal"), QStringLiteral("Current"), QStringLiteral("Remember")},
        &rgWindowSize, "rgWindowSize");
    gbxIntroText = new QGroupBox(QStringLiteral("Intro Text"), this);
    gbxIntroText->setObjectName(QStringLiteral("gbxIntroText"));
    auto* back = RadioGroup(gbxIntroText, QStringLiteral("Background Color"),
                            {QStringLiteral("Current"), QStringLiteral("Select New")}, &rgBackColor,
                            "rgBackColor");
    rbBackCurrent = static_cast<QRadioButton*>(rgBackColor->button(0));
    rbBackSelectNew = static_cast<QRadioButton*>(rgBackColor->button(1));
    btnChangeFont = new QPushButton(QStringLiteral("Change Font"), gbxIntroText);
    btnChangeFont->setObjectName(QStringLiteral("btnChangeFont"));
    auto* intro = new QVBoxLayout(gbxIntroText);
    intro->addWidget(back);
    intro->addWidget(btnChangeFont, 0, Qt::AlignLeft);
    intro->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    const TOkCancelHelp standard = AddOkCancelHelp(*buttons);
    btnOK = standard.OK;
    btnCancel = standard.Cancel;
    btnHelp = standard.Help;
    btnDefaults = AddNamedButton(*buttons, QStringLiteral("&Defaults"), QDialogButtonBox::ResetRole,
                                 "btnDefaults");
    connect(btnOK, &QPushButton::clicked, this, &TfrmSignonConfig::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefaults, &QPushButton::clicked, this, &TfrmSignonConfig::btnDefaultsClick);
    connect(btnChangeFont, &QPushButton::clicked, this, &TfrmSignonConfig::ChooseIntroFont);
    // idClicked comes from the user's clicks, not from setChecked, so loading the settings opens
    // no question. Clicking "Select New" while it is already checked asks again.
    connect(rgBackColor, &QButtonGroup::idClicked, this, &TfrmSignonConfig::ChooseBackColor);

    auto* grid = new QGridLayout(this);
    grid->addWidget(position, 0, 0);
    grid->addWidget(size, 1, 0);
    grid->addWidget(gbxIntroText, 0, 1, 2, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    LoadFromSettings();
}

void TfrmSignonConfig::LoadFromSettings() {
    const TSignonValues& current = SignonSettings().Current;
    rgWindowPosition->button(ModeOf(current.Position))->setChecked(true);
    rgWindowSize->button(ModeOf(current.Size))->setChecked(true);
    rbBackCurrent->setChecked(true);
    FBackColor = current.BackColor;
    FFont = current.Font();
    updateWidgets();
}

void TfrmSignonConfig::updateWidgets() {
    btnChangeFont->setToolTip(QStringLiteral("%1, %2 pt").arg(FFont.Name).arg(FFont.PointSize));
}

TSignonChoice TfrmSignonConfig::Choice() const {
    TSignonChoice c;
    // checkedId() is -1 when no button is checked; std::max turns that into 0, the first mode.
    c.PositionMode = TPositionMode(std::max(rgWindowPosition->checkedId(), 0));
    c.SizeMode = TSizeMode(std::max(rgWindowSize->checkedId(), 0));
    c.BackColor = FBackColor;
    c.Font = FFont;
    return c;
}

// Going back to "Current" takes the colour from the settings again, dropping one picked earlier.
// For "Select New", OK to the question takes the palette's Base colour; NO leads to the colour
// dialog, and cancelling that leaves FBackColor as it was.
void TfrmSignonConfig::ChooseBackColor(int index) {
    if (index == 0) {
        FBackColor = SignonSettings().Current.BackColor;
        return;
    }
    if (AskConfigurationQuestion(
            QStringLiteral("Do you want to use the standard Windows Window Background Color?"),
            this)) {
        FBackColor = NumberFromColor(QApplication::palette().color(QPalette::Base));
        return;
    }
    QColorDialog dialog(ColorFromNumber(FBackColor), this);
    if (RunModal(dialog) == QDialog::Accepted) FBackColor = NumberFromColor(dialog.selectedColor());
}

void TfrmSignonConfig::ChooseIntroFont() {
    if (AskConfigurationQuestion(
            QStringLiteral("Do you want to use the Default Font face and size?"), this)) {
        FFont = SignonSettings().Defaults.Font();
        updateWidgets();
        return;
    }
    QFontDialog fonts(FontFromSettings(FFont, font()), this);
    if (RunModal(fonts) != QDialog::Accepted) return;
    // The font dialog has no colour of its own: the text colour follows in the colour dialog.
    QColor color = ColorFromNumber(FFont.Color);
    QColorDialog colors(color, this);
    colors.setWindowTitle(QStringLiteral("Text Color"));
    // Cancelling here gives up just the colour: the font chosen before is still taken, with the
    // old text colour. Cancelling the font dialog, by contrast, changes nothing.
    if (RunModal(colors) == QDialog::Accepted) color = colors.selectedColor();
    FFont = SettingsFromFont(fonts.selectedFont(), color);
    updateWidgets();
}

void TfrmSignonConfig::btnOKClick() {
    // Position and size are read before the new settings are applied, so what is passed on is the
    // window as the user sees it now. Without a window it is a null rectangle.
    const QRect geometry = FSignon ? QRect(FSignon->pos(), FSignon->size()) : QRect();
    SignonSettings().SaveSettings(Choice(), geometry);
    if (FSignon) FSignon->ApplyToSignonDialog();
    accept();
}

void TfrmSignonConfig::btnDefaultsClick() {
    if (TopMessageBox(
            QStringLiteral("Are you sure you want to reset all settings to their defaults?"),
            windowTitle(), MsgBox::IconWarning | MsgBox::YesNo) != MsgBox::IdYes)
        return;
    SignonSettings().ResetToDefaults();
    if (FSignon) FSignon->ApplyToSignonDialog();
    // The controls, FBackColor and FFont still hold the old values; without loading them again a
    // later OK would save those over the defaults.
    LoadFromSettings();
}

int ShowSignonProperties(TSignonWindow* signon) {
    TfrmSignonConfig dialog(signon, signon);
    return RunModal(dialog);
}
