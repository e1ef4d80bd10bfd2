// The sign-on appearance settings: reading, placing, saving and resetting them, the large
// layout, "Remember" at closing, and the "Sign-on Properties" dialog with its question window
// and the colour and font dialogs.

#include "frmsignon.h"
#include "frmsignonconfig.h"
#include "registry.h"
#include "rpcbroker.h"
#include "signonconfiguration.h"
#include "signonwidgets.h"
#include "testdialogs.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QRadioButton>
#include <QTextBrowser>

namespace {

using namespace DialogInput;

// Follows the sign-on appearance settings between the registry, TSignonConfiguration and the
// windows that use them. Positions, sizes and fonts are stored as text with carets between the
// parts, colours as decimal numbers. Tests put values in with Store, let ReadRegistrySettings or a
// new TfrmSignon pick them up, and look with Stored at what saving, resetting or a dialog left
// behind. The fixture deletes the names in this array around each of its tests, so a setting added
// later must be listed here too or its value leaks into the next test.
const QString kValues[] = {QStringLiteral("SignonPos"),     QStringLiteral("SignonSiz"),
                           QStringLiteral("IntroBackClr"),  QStringLiteral("IntroTextClr"),
                           QStringLiteral("IntroTextFont"), QStringLiteral("IntroTextStyle")};

// A value that does not exist reads as an empty text, which is how the tests below recognise a
// deleted one.
QString Stored(const QString& name) {
    return ReadRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Signon, name);
}
void Store(const QString& name, const QString& value) {
    WriteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Signon, name, value);
}

// Clearing in the constructor as well as the destructor removes values left by an earlier run that
// was broken off, not only those of the test just finished.
class SignonSettingsTest : public ::testing::Test {
protected:
    SignonSettingsTest() { Clear(); }
    ~SignonSettingsTest() override { Clear(); }
    static void Clear() {
        for (const QString& v : kValues)
            DeleteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Signon, v);
    }

    // Defaults as a sign-on window would capture them.
    static TSignonConfiguration Configuration() {
        TSignonConfiguration c;
        c.Defaults.Width = 600;
        c.Defaults.Height = 440;
        c.Defaults.BackColor = 0xFFFFFF;
        // The parts are name, point size, styles and colour. Name and size together form the
        // stored font text, here "Sans^10".
        c.Defaults.SetFont({QStringLiteral("Sans"), 10, QString(), 0x000000});
        return c;
    }

    TMessageBoxScript FBoxes{FailTest};
    TTestDialogs FDialogs;
};

TEST_F(SignonSettingsTest, RegistryValuesOverrideTheDefaults) {
    TSignonConfiguration c = Configuration();
    // With nothing stored, the two colours come from these arguments and not from the defaults:
    // the background becomes 0xF0F0F0 although Defaults holds 0xFFFFFF. The font does come from
    // the defaults.
    c.ReadRegistrySettings(0xF0F0F0, 0x101010);
    EXPECT_EQ(c.Current.Position, QStringLiteral("0"));
    EXPECT_EQ(c.Current.Size, QStringLiteral("0"));
    EXPECT_EQ(c.Current.BackColor, 0xF0F0F0);
    EXPECT_EQ(c.Current.TextColor, 0x101010);
    EXPECT_EQ(c.Current.IntroFont, QStringLiteral("Sans^10"));

    // A position is mode, top, left, so 100 is the top and 50 the left. A size is mode, width,
    // height.
    Store(QStringLiteral("SignonPos"), QStringLiteral("2^100^50"));
    Store(QStringLiteral("SignonSiz"), QStringLiteral("1^640^480"));
    // Colours keep red in the lowest byte: 255 is pure red, and 65280, which is 0x00FF00, is pure
    // green.
    Store(QStringLiteral("IntroBackClr"), QStringLiteral("255"));
    Store(QStringLiteral("IntroTextClr"), QStringLiteral("65280"));
    Store(QStringLiteral("IntroTextFont"), QStringLiteral("Courier^14"));
    Store(QStringLiteral("IntroTextStyle"), QStringLiteral("BU"));
    c.ReadRegistrySettings(0xF0F0F0, 0x101010);
    EXPECT_EQ(c.Current.Top, 100);
    EXPECT_EQ(c.Current.Left, 50);
    EXPECT_EQ(c.Current.Width, 640);
    EXPECT_EQ(c.Current.Height, 480);
    EXPECT_EQ(c.Current.BackColor, 255);
    const TSignonFont f = c.Current.Font();
    EXPECT_EQ(f.Name, QStringLiteral("Courier"));
    EXPECT_EQ(f.PointSize, 14);
    EXPECT_EQ(f.Styles, QStringLiteral("BU"));
    EXPECT_EQ(f.Color, 65280);
}

// Centring halves the space left over: (1280 - 600) / 2 = 340 and (1024 - 440) / 2 = 292. For 800
// by 500 that gives 240 and 262. "1^100^50" has the top first, while QRect takes the left first,
// hence QRect(50, 100, ...).
TEST_F(SignonSettingsTest, Placement) {
    const QRect screen(0, 0, 1280, 1024);
    struct TCase {
        const char* Position;
        const char* Size;
        QRect Expected;
    } cases[] = {
        {"0", "0", QRect(340, 292, 600, 440)},
        {"1^100^50", "0", QRect(50, 100, 600, 440)},
        {"0", "2^800^500", QRect(240, 262, 800, 500)},
        {"2^x^50", "2^800^big", QRect(340, 292, 600, 440)}, // malformed: centred, designed size
        {"2^5000^5000", "0", QRect(340, 292, 600, 440)},    // on a screen that is gone: centred
    };
    for (const TCase& t : cases) {
        TSignonConfiguration c = Configuration();
        // One unreadable part discards its whole setting: the good left of 50 in "2^x^50" is not
        // used, nor is the good width of 800 in "2^800^big".
        c.Current.SetPosition(QString::fromLatin1(t.Position));
        c.Current.SetSize(QString::fromLatin1(t.Size));
        EXPECT_EQ(c.Placement(QSize(600, 440), screen), t.Expected) << t.Position << " " << t.Size;
    }
}

// A stored 0 makes IntroBackground return the system colour it is given, so black cannot be had as
// a background of its own.
TEST_F(SignonSettingsTest, BlackBackgroundShowsAsTheSystemColour) {
    TSignonConfiguration c = Configuration();
    Store(QStringLiteral("IntroBackClr"), QStringLiteral("0"));
    c.ReadRegistrySettings(0xF0F0F0, 0);
    EXPECT_EQ(c.IntroBackground(0xF0F0F0), 0xF0F0F0);
}

TEST_F(SignonSettingsTest, SavingKeepsOnlyWhatDiffersFromTheDefaults) {
    TSignonConfiguration c = Configuration();
    c.ReadRegistrySettings(0xFFFFFF, 0);
    TSignonChoice choice;
    choice.PositionMode = TPositionMode::Current;
    choice.SizeMode = TSizeMode::Remember;
    choice.BackColor = 0x00FFFF;
    choice.Font = {QStringLiteral("Serif"), 12, QStringLiteral("I"), 0x0000FF};
    // The rectangle has left 30 and top 20, and the position is written top first as "1^20^30".
    // The leading digit is the mode: 1 for the current position, 2 for a remembered size. The
    // colour 0x00FFFF is written in decimal as 65535.
    c.SaveSettings(choice, QRect(30, 20, 700, 500));
    EXPECT_EQ(Stored(QStringLiteral("SignonPos")), QStringLiteral("1^20^30"));
    EXPECT_EQ(Stored(QStringLiteral("SignonSiz")), QStringLiteral("2^700^500"));
    EXPECT_EQ(Stored(QStringLiteral("IntroBackClr")), QStringLiteral("65535"));
    EXPECT_EQ(Stored(QStringLiteral("IntroTextClr")), QStringLiteral("255"));
    EXPECT_EQ(Stored(QStringLiteral("IntroTextFont")), QStringLiteral("Serif^12"));
    EXPECT_EQ(Stored(QStringLiteral("IntroTextStyle")), QStringLiteral("I"));

    // Back to the default look: the values go.
    choice = TSignonChoice();
    // A fresh choice already has the default position and size, but colour and font must be set to
    // the defaults by hand, since saving compares them with those.
    choice.BackColor = 0xFFFFFF;
    choice.Font = c.Defaults.Font();
    c.SaveSettings(choice, QRect(30, 20, 700, 500));
    for (const QString& v : kValues)
        EXPECT_EQ(Stored(v), QString()) << v.toStdString();
    // Saving also brings Current up to date, so no new read of the registry is needed.
    EXPECT_EQ(c.Current.Position, QStringLiteral("0"));
    EXPECT_EQ(c.Current.BackColor, 0xFFFFFF);
}

// The same text goes into every value, even where it is no valid colour or style, so the read
// before the reset has to get through malformed values as well.
TEST_F(SignonSettingsTest, ResetDeletesEveryValue) {
    for (const QString& v : kValues)
        Store(v, QStringLiteral("1^1^1"));
    TSignonConfiguration c = Configuration();
    c.ReadRegistrySettings(0xFFFFFF, 0);
    c.ResetToDefaults();
    for (const QString& v : kValues)
        EXPECT_EQ(Stored(v), QString()) << v.toStdString();
    EXPECT_EQ(c.Current.Size, QStringLiteral("0"));
    EXPECT_EQ(c.Current.IntroFont, QStringLiteral("Sans^10"));
}

// Either reason is enough: "(LARGE)" in the scheme name, or a screen narrower than 800, so 799 is
// large and 800 is not. The widths in the table sit on both sides of each step, such as 699 with 9
// points and 700 with 10.
TEST(LargeSignonTest, SchemeAndScreenWidth) {
    EXPECT_TRUE(WantsLargeSignon(QStringLiteral("Windows Standard (LARGE)"), 1280));
    EXPECT_TRUE(WantsLargeSignon(QString(), 799));
    EXPECT_FALSE(WantsLargeSignon(QStringLiteral("Windows Standard"), 800));
    const std::pair<int, int> sizes[] = {{640, 9},   {699, 9},   {700, 10},  {749, 10},  {750, 11},
                                         {899, 11},  {900, 15},  {1099, 15}, {1100, 16}, {1199, 16},
                                         {1200, 19}, {1899, 19}, {1900, 28}, {2560, 28}};
    for (const auto& [width, points] : sizes)
        EXPECT_EQ(LargeIntroPointSize(width), points) << width;
}

TEST_F(SignonSettingsTest, RememberStoresTheSizeAtClosing) {
    // The value must be stored before the dialog is built, because the constructor already applies
    // the size. Mode 2 is what makes closing store the new size, even when the dialog is
    // cancelled.
    Store(QStringLiteral("SignonSiz"), QStringLiteral("2^500^400"));
    TRPCBroker broker;
    TfrmSignon dialog(broker);
    EXPECT_EQ(dialog.size(), QSize(500, 400));
    FDialogs.Expect(QStringLiteral("TfrmSignon"), [](QDialog& d) {
        d.resize(640, 480);
        Click(d, "btnCancel");
    });
    RunModal(dialog);
    EXPECT_EQ(Stored(QStringLiteral("SignonSiz")), QStringLiteral("2^640^480"));
    EXPECT_EQ(broker.LogIn.ErrorText, QStringLiteral("User Cancelled Login Process"));
}

TEST_F(SignonSettingsTest, PropertiesChooseRememberAndANewBackground) {
    TRPCBroker broker;
    TfrmSignon signon(broker);
    // Remember takes the size the sign-on window has when the properties are accepted. That is why
    // 620 by 450 is stored without the window ever being shown or closed.
    signon.resize(620, 450);
    FDialogs
        .Expect(QStringLiteral("TfrmSignonConfig"),
                [](QDialog& d) {
                    auto& config = static_cast<TfrmSignonConfig&>(d);
                    EXPECT_EQ(d.windowTitle(), QStringLiteral("Sign-on Properties"));
                    EXPECT_EQ(config.rgWindowPosition->checkedId(), 0);
                    EXPECT_EQ(config.rgWindowSize->checkedId(), 0);
                    EXPECT_TRUE(config.rbBackCurrent->isChecked());
                    // The digit at the end of the object name is the button's id in its group: 2
                    // is Remember, the same number that leads the stored size.
                    Click(d, "rgWindowSize2");
                    Click(d, "rgBackColor1");
                    Click(d, "btnOK");
                })
        .Expect(QStringLiteral("TfrmSignonDialog"),
                [](QDialog& d) {
                    EXPECT_EQ(d.windowTitle(), QStringLiteral("Configuration Selection Question"));
                    // No to the question leads on to the colour dialog, which is queued next.
                    Click(d, "btnNo");
                })
        .Expect(QStringLiteral("QColorDialog"), [](QDialog& d) {
            static_cast<QColorDialog&>(d).setCurrentColor(QColor(0x12, 0x34, 0x56));
            d.accept();
        });
    // The trigger returns only when all three dialogs are over, so the checks can follow directly.
    signon.actProperties->trigger();
    EXPECT_EQ(Stored(QStringLiteral("SignonSiz")), QStringLiteral("2^620^450"));
    // Red is the lowest byte: 18 + 52 * 256 + 86 * 65536 = 5649426.
    EXPECT_EQ(Stored(QStringLiteral("IntroBackClr")),
              QString::number(0x12 + 0x34 * 256 + 0x56 * 65536));
    // The position was left at its default, so nothing is stored for it.
    EXPECT_EQ(Stored(QStringLiteral("SignonPos")), QString());
    EXPECT_EQ(signon.introText->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
}

TEST_F(SignonSettingsTest, PropertiesChangeTheFontAndItsColour) {
    TRPCBroker broker;
    TfrmSignon signon(broker);
    QFont chosen = signon.introText->font();
    // Starting from the window's own font keeps a family that exists on this machine, and the five
    // extra points make sure the size differs from the default.
    chosen.setPointSize(chosen.pointSize() + 5);
    chosen.setUnderline(true);
    FDialogs
        .Expect(QStringLiteral("TfrmSignonConfig"),
                [](QDialog& d) {
                    Click(d, "btnChangeFont");
                    Click(d, "btnOK");
                })
        .Expect(QStringLiteral("TfrmSignonDialog"), [](QDialog& d) { Click(d, "btnNo"); })
        .Expect(QStringLiteral("QFontDialog"),
                [chosen](QDialog& d) {
                    static_cast<QFontDialog&>(d).setCurrentFont(chosen);
                    d.accept();
                })
        .Expect(QStringLiteral("QColorDialog"), [](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Text Color"));
            static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 0, 255));
            d.accept();
        });
    signon.actProperties->trigger();
    EXPECT_EQ(Stored(QStringLiteral("IntroTextFont")),
              chosen.family() + u'^' + QString::number(chosen.pointSize()));
    EXPECT_EQ(Stored(QStringLiteral("IntroTextStyle")), QStringLiteral("U"));
    // Blue is the third byte, so full blue is 255 * 65536 = 16711680.
    EXPECT_EQ(Stored(QStringLiteral("IntroTextClr")), QString::number(255 * 65536));
    EXPECT_EQ(signon.introText->font().pointSize(), chosen.pointSize());
    EXPECT_TRUE(signon.introText->font().underline());
}

TEST_F(SignonSettingsTest, DefaultsAfterTheWarning) {
    Store(QStringLiteral("SignonSiz"), QStringLiteral("2^700^500"));
    Store(QStringLiteral("IntroBackClr"), QStringLiteral("255"));
    TRPCBroker broker;
    TfrmSignon signon(broker);
    EXPECT_EQ(signon.size(), QSize(700, 500));
    FBoxes.Expect(QStringLiteral("Sign-on Properties"),
                  QStringLiteral("Are you sure you want to reset all settings to their defaults?"),
                  MsgBox::IconWarning | MsgBox::YesNo, MsgBox::IdYes);
    FDialogs.Expect(QStringLiteral("TfrmSignonConfig"), [](QDialog& d) {
        auto& config = static_cast<TfrmSignonConfig&>(d);
        EXPECT_EQ(config.rgWindowSize->checkedId(), 2);
        // The warning is answered inside this click, so the size group is back at 0 on the next
        // line. The reset has taken effect by then, and the Cancel that follows does not bring the
        // old values back.
        Click(d, "btnDefaults");
        EXPECT_EQ(config.rgWindowSize->checkedId(), 0);
        Click(d, "btnCancel");
    });
    signon.actProperties->trigger();
    EXPECT_EQ(Stored(QStringLiteral("SignonSiz")), QString());
    EXPECT_EQ(Stored(QStringLiteral("IntroBackClr")), QString());
    // This is the window's own designed size; the object made by Configuration plays no part here.
    EXPECT_EQ(signon.size(), QSize(600, 440));
}

} // namespace
