// The Enter Information page after start-up: what the last flowsheet entry hands over (lab
// fields and the outside-lab page, the starting schedule, the continued entry's visit code).

#include "enterinfopage.h"
#include "kxcombobox.h"
#include "sessionfixture.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Fixed, so that expected dates do not depend on the day of the run. The date inside Entry,
// 02/16/2026, lies 14 days before it, which lets a test tell today's date from the entry's.
const QDate kToday(2026, 3, 2);
// Suffixes of the per-day field names, as in edtCTSun. They run Sunday first, the order of the
// seven daily milligram pieces in an entry, so changing it would misalign the expected lists.
const QStringList kDays{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                        QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                        QStringLiteral("Sat")};

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& c) {
    // Turns a gamma-encoded sRGB channel (0 to 1) into linear light; very dark values lie on the
    // straight part of the curve.
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1; black on white gives 1.05 / 0.05 = 21.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Contrast of a field as drawn: its commonest colour inside the frame is the background, the
// colour furthest from it the text.
double DrawnContrast(QWidget& field) {
    const QImage image = field.grab().toImage();
    QHash<QRgb, int> counts;
    // Three pixels are left out on each side so that the frame's colours count neither as
    // background nor as text.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    // A colour not in the hash counts as 0, so the first one visited replaces the initial
    // background and only a strictly commoner one replaces it later.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    // The largest ratio is taken because smoothed glyph edges blend text and background and would
    // understate the contrast. A field with nothing but background stays at 1 and so fails a 4.5
    // check.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, Contrast(QColor(it.key()), QColor(background)));
    return best;
}

// One flowsheet line with its pieces parted by carets; the lab and the daily milligrams are
// themselves parted by bars. The 40 after the strength is the same in every line, even where a
// test expects a weekly total of 27.5 or 35 mg, so those totals cannot have come from it.
QString Entry(const QString& lab, const QString& strength, const QString& dailyMg,
              const QString& visitCode = QStringLiteral("0")) {
    return QStringLiteral(
               "0,0|02/16/2026^12^2.6^%1^%2^40^%3^Phone^3260216.1^PRAXIS,ANNA^A Fib^2.0-3.0^%4")
        .arg(lab, strength, dailyMg, visitCode);
}

// A test prepares FSession, calls Load and then reads the page through the object names of its
// widgets. Renaming a widget therefore still compiles and shows up only when the tests run.
class EnterInfoPageTest : public ::testing::Test {
protected:
    // Builds a new page each time, so nothing carries over from the previous case except what the
    // test left in FSession. Session fields must be set before the call, and pointers obtained
    // from Find before it are dangling afterwards.
    void Load(const QStringList& lines) {
        LoadFlowsheet(FSession, lines, kToday);
        FPage = std::make_unique<TfraEnterInfo>(FSession);
        FPage->LoadFromSession();
    }
    // Searches the page's whole widget tree by type and object name, so a widget of another class
    // under the same name counts as missing. The expectation names the missing widget but does not
    // end the test; the null pointer is still returned.
    template <typename T> T* Find(const QString& name) const {
        T* w = FPage->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QString Text(const QString& name) const { return Find<QLineEdit>(name)->text(); }
    QStringList Days(const QString& prefix) const {
        QStringList texts;
        for (const QString& d : kDays)
            texts << Text(prefix + d);
        return texts;
    }
    QString CurrentPage() const {
        return Find<QTabWidget>(QStringLiteral("pcInfo"))->currentWidget()->objectName();
    }

    // Declared before FPage so that it is destroyed after the page built from it.
    TPatientSession FSession;
    std::unique_ptr<TfraEnterInfo> FPage;
};

// A location is filled in, and the outside-lab page opened, only for the NORTHFIELD case. VOZA
// leaves the location empty and stays on the new-entry page, yet its phone and fax are still taken
// over. A lab without bars, or none at all, leaves all three fields empty.
TEST_F(EnterInfoPageTest, TheLabOfTheLastEntryChoosesThePage) {
    struct Case {
        QString Lab, Location, Phone, Fax, Page;
    } cases[] = {
        {QStringLiteral("NORTHFIELD MEDICAL LAB|207-555-0142|207-555-0143"),
         QStringLiteral("NORTHFIELD MEDICAL LAB"), QStringLiteral("207-555-0142"),
         QStringLiteral("207-555-0143"), QStringLiteral("tsOLD")},
        {QStringLiteral("VOZA|555-0100|555-0101"), QString(), QStringLiteral("555-0100"),
         QStringLiteral("555-0101"), QStringLiteral("tsNewFSEntry")},
        {QStringLiteral("PQZMC"), QString(), QString(), QString(), QStringLiteral("tsNewFSEntry")},
        {QString(), QString(), QString(), QString(), QStringLiteral("tsNewFSEntry")},
    };
    for (const Case& c : cases) {
        // Two entries are loaded, and the case's lab is in the second. A page that read the first
        // entry would show no phone number and fail the first two cases.
        Load({Entry(QStringLiteral("VOZA"), QStringLiteral("5"), QString()),
              Entry(c.Lab, QStringLiteral("5"), QString())});
        EXPECT_EQ(Text(QStringLiteral("edtLoc")), c.Location) << c.Lab.toStdString();
        EXPECT_EQ(Text(QStringLiteral("edtLPhone")), c.Phone);
        EXPECT_EQ(Text(QStringLiteral("edtLFax")), c.Fax);
        EXPECT_EQ(CurrentPage(), c.Page);
        // The INR date starts at today, not at the entry's own 02/16/2026.
        EXPECT_EQ(Find<QDateEdit>(QStringLiteral("dtpINR"))->date(), kToday);
    }
}

// Tablets are the day's milligrams divided by the strength: 7.5 mg at 5 mg a tablet is 1.5. In the
// second case 5 / 2.5 = 2 and 7.5 / 2.5 = 3, so the week has 2 + 2 + 2 + 3 + 2 = 11 tablets and
// 27.5 mg, with the empty and negative days adding nothing.
TEST_F(EnterInfoPageTest, TheScheduleStartsFromTheLastEntrysMilligrams) {
    struct Case {
        QString Strength, DailyMg;
        QStringList Tablets, Mg;
        QString WeekTablets, WeekMg, StrengthText;
    } cases[] = {
        {QStringLiteral("5"),
         QStringLiteral("5|7.5|5|5|7.5|5|5"),
         {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("1")},
         {QStringLiteral("5"), QStringLiteral("7.5"), QStringLiteral("5"), QStringLiteral("5"),
          QStringLiteral("7.5"), QStringLiteral("5"), QStringLiteral("5")},
         QStringLiteral("8"),
         QStringLiteral("40"),
         QStringLiteral("5")},
        // A negative or empty piece shows as 0.
        {QStringLiteral("2.5"),
         QStringLiteral("5|5|5|7.5|5||-1"),
         {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3"),
          QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0")},
         {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("7.5"),
          QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0")},
         QStringLiteral("11"),
         QStringLiteral("27.5"),
         QStringLiteral("2.5")},
        // Thirds of a tablet show with two decimals.
        {QStringLiteral("3"),
         QStringLiteral("5|5|5|5|5|5|5"),
         {QStringLiteral("1.67"), QStringLiteral("1.67"), QStringLiteral("1.67"),
          QStringLiteral("1.67"), QStringLiteral("1.67"), QStringLiteral("1.67"),
          QStringLiteral("1.67")},
         QStringList(7, QStringLiteral("5")),
         QStringLiteral("11.67"),
         QStringLiteral("35"),
         QStringLiteral("3")},
    };
    for (const Case& c : cases) {
        Load({Entry(QStringLiteral("VOZA"), c.Strength, c.DailyMg)});
        EXPECT_EQ(Days(QStringLiteral("edtCT")), c.Tablets) << c.DailyMg.toStdString();
        EXPECT_EQ(Days(QStringLiteral("edtCM")), c.Mg);
        // The weekly total is rounded once, from exact values: 35 / 3 gives 11.67, whereas adding
        // seven displayed 1.67s would give 11.69.
        EXPECT_EQ(Text(QStringLiteral("edtTotT")), c.WeekTablets);
        EXPECT_EQ(Text(QStringLiteral("edtTotM")), c.WeekMg);
        // "Current" is the title when the entry brings daily milligrams; without them the same box
        // says "Suggested".
        EXPECT_EQ(Find<QGroupBox>(QStringLiteral("gbxDailyDosing"))->title(),
                  u"Current Daily Dosing");
        EXPECT_EQ(Find<TKXComboBox>(QStringLiteral("cboPS"))->Text(), c.StrengthText);
        EXPECT_TRUE(Find<QCheckBox>(QStringLiteral("ckbTWD"))->isChecked());
        // Viewing: the schedule is shown, not edited.
        EXPECT_FALSE(Find<QLineEdit>(QStringLiteral("edtCTSun"))->isEnabled());
        EXPECT_TRUE(Find<QLineEdit>(QStringLiteral("edtTotT"))->isReadOnly());
    }
}

// With the daily piece empty, each day gets one tablet of the entry's strength: 1 x 2.5 mg a day,
// so 7 tablets and 17.5 mg a week.
TEST_F(EnterInfoPageTest, WithoutDailyMilligramsOneTabletADayIsSuggested) {
    Load({Entry(QStringLiteral("VOZA"), QStringLiteral("2.5"), QString())});
    EXPECT_EQ(Days(QStringLiteral("edtCT")), QStringList(7, QStringLiteral("1")));
    EXPECT_EQ(Days(QStringLiteral("edtCM")), QStringList(7, QStringLiteral("2.5")));
    EXPECT_EQ(Text(QStringLiteral("edtTotT")), u"7");
    EXPECT_EQ(Text(QStringLiteral("edtTotM")), u"17.5");
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("gbxDailyDosing"))->title(),
              u"Suggested Daily Dosing");
    // Both the present and the previous strength start from the last entry, so they are equal
    // until the user picks another.
    EXPECT_FLOAT_EQ(FPage->PillStrength(), 2.5f);
    EXPECT_FLOAT_EQ(FPage->PrevPillStrength(), 2.5f);
}

// There is no entry to take a strength from, so the page starts at 5 mg, one tablet a day, 7 x 5 =
// 35 mg a week. The asterisk and the yellow box mark the strength as required.
TEST_F(EnterInfoPageTest, ANewPatientStartsWithTheClinicsStrengthAndRequiredMarks) {
    FSession.NewPatient = true;
    Load({});
    EXPECT_EQ(Days(QStringLiteral("edtCM")), QStringList(7, QStringLiteral("5")));
    EXPECT_EQ(Text(QStringLiteral("edtTotM")), u"35");
    EXPECT_FALSE(Find<QCheckBox>(QStringLiteral("ckbTWD"))->isChecked());
    EXPECT_EQ(Find<QLabel>(QStringLiteral("lblPS"))->text(), u"* Pill Strength (mg):");
    EXPECT_EQ(Find<TKXComboBox>(QStringLiteral("cboPS"))->Color(), QColor(Qt::yellow));
    EXPECT_EQ(CurrentPage(), u"tsNewFSEntry");
}

// The box has no item for 2.25 and shows nothing, but the schedule must still divide by the kept
// value: 4.5 / 2.25 = 2 tablets. Reading the strength back from the box's text would lose it.
TEST_F(EnterInfoPageTest, AStrengthOutsideTheListLeavesTheChoiceEmptyButKeepsTheValue) {
    Load({Entry(QStringLiteral("VOZA"), QStringLiteral("2.25"),
                QStringLiteral("4.5|4.5|4.5|4.5|4.5|4.5|4.5"))});
    EXPECT_EQ(Find<TKXComboBox>(QStringLiteral("cboPS"))->Text(), u"");
    EXPECT_FLOAT_EQ(FPage->PillStrength(), 2.25f);
    EXPECT_EQ(Days(QStringLiteral("edtCT")), QStringList(7, QStringLiteral("2")));
}

// The code is taken over only when the record's status is TEMPSAVE. Without that status a code of
// 2 is ignored, and a code that is not a number becomes 0.
TEST_F(EnterInfoPageTest, AContinuedEntryKeepsItsVisitCode) {
    struct Case {
        QString Status, Code;
        int VisitCode;
    } cases[] = {
        {QStringLiteral("TEMPSAVE"), QStringLiteral("2"), 2},
        {QStringLiteral("TEMPSAVE"), QStringLiteral("x"), 0},
        {QString(), QStringLiteral("2"), 0},
    };
    for (const Case& c : cases) {
        FSession.Record.EntryStatus = c.Status;
        Load({Entry(QStringLiteral("VOZA"), QStringLiteral("5"), QString(), c.Code)});
        EXPECT_EQ(FPage->VisitCode(), c.VisitCode)
            << c.Status.toStdString() << c.Code.toStdString();
    }
}

TEST_F(EnterInfoPageTest, ThePageSetHasItsPagesAndHidesTheCompletionPage) {
    Load({});
    QTabWidget* pcInfo = Find<QTabWidget>(QStringLiteral("pcInfo"));
    // Fatal, unlike the checks below, because widget(3) returns null when there are fewer pages
    // and would then be dereferenced.
    ASSERT_EQ(pcInfo->count(), 4);
    EXPECT_EQ(pcInfo->tabText(0), u"Enter Outside Lab Data");
    EXPECT_EQ(pcInfo->tabText(1), u"New Flow Sheet Entry");
    EXPECT_EQ(pcInfo->tabText(2), u"Complications");
    EXPECT_EQ(pcInfo->widget(3)->objectName(), u"tsHidden");
    EXPECT_FALSE(pcInfo->isTabVisible(3));
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("edtLoc"))->maxLength(), 30);
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("edtNewInr"))->maxLength(), 6);
}

TEST_F(EnterInfoPageTest, TheRecordsFeeBasisShowsWithItsExpiration) {
    struct Case {
        int FeeBasis;
        const char* Button;
        bool ExpirationShown;
    } cases[] = {{0, "rbFeeNo", false}, {1, "rbFeePrim", true}, {2, "rbFeeSec", true}};
    for (const Case& c : cases) {
        FSession.Record.FeeBasis = c.FeeBasis;
        FSession.Record.FeeExpiration = QStringLiteral("09/30/26");
        Load({});
        EXPECT_TRUE(Find<QRadioButton>(QLatin1String(c.Button))->isChecked()) << c.FeeBasis;
        EXPECT_EQ(FPage->FeeBasis(), c.FeeBasis);
        // isHidden tells whether the field itself was hidden. This test does not show the page, so
        // isVisible would be false in all three cases.
        EXPECT_EQ(!Find<QDateEdit>(QStringLiteral("dtpExp"))->isHidden(), c.ExpirationShown);
        // The two-digit year must be read as 2026, not 1926. With no fee basis the page returns a
        // null date, although the record still holds one.
        EXPECT_EQ(FPage->FeeExpiration(), c.ExpirationShown ? QDate(2026, 9, 30) : QDate());
    }
    // Choosing a fee basis on the page brings the expiration date.
    Find<QRadioButton>(QStringLiteral("rbFeeNo"))->setChecked(true);
    // The loop ends with rbFeeSec chosen, so checking rbFeeNo was a real change and the label had
    // to follow the button, not the load.
    EXPECT_TRUE(Find<QLabel>(QStringLiteral("lblExp"))->isHidden());
    Find<QRadioButton>(QStringLiteral("rbFeePrim"))->setChecked(true);
    EXPECT_FALSE(Find<QLabel>(QStringLiteral("lblExp"))->isHidden());
}

TEST_F(EnterInfoPageTest, ViewedDosingFiguresAreReadOnlyAndReadable) {
    Load({Entry(QStringLiteral("VOZA"), QStringLiteral("5"), QStringLiteral("5|7.5|5|5|7.5|5|5"))});
    QWidget* page = Find<QWidget>(QStringLiteral("tsNewFSEntry"));
    // The tab must be current and the window exposed before the fields are drawn as the user would
    // see them.
    Find<QTabWidget>(QStringLiteral("pcInfo"))->setCurrentWidget(page);
    FPage->resize(900, 600);
    FPage->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FPage.get()));
    QStringList names{QStringLiteral("edtTotT"), QStringLiteral("edtTotM")};
    for (const QString& d : kDays)
        names << QStringLiteral("edtCT") + d << QStringLiteral("edtCM") + d;
    for (const QString& name : names) {
        QLineEdit* field = Find<QLineEdit>(name);
        // The fields are disabled while viewing, so their colours come from the palette's Disabled
        // group, which styles commonly grey out.
        EXPECT_FALSE(field->isEnabled()) << name.toStdString();
        EXPECT_FALSE(field->text().isEmpty()) << name.toStdString();
        const QPalette& p = field->palette();
        // 4.5 is the WCAG AA minimum for normal-size text. The palette is checked here and the
        // painted pixels below, since a style or style sheet may draw other colours than the
        // palette names.
        EXPECT_GE(Contrast(p.color(QPalette::Disabled, QPalette::Text),
                           p.color(QPalette::Disabled, QPalette::Base)),
                  4.5)
            << name.toStdString();
        EXPECT_GE(DrawnContrast(*field), 4.5) << name.toStdString();
    }
}

// A refused key is dropped and typing goes on: in "x3..1" the letter and the second point vanish
// and 3.1 remains. The INR keeps two decimals and the HCT one; the location loses # and ;, and the
// phone loses its spaces.
TEST_F(EnterInfoPageTest, OutsideLabFieldsRefuseTheKeysTheirValuesCannotHold) {
    Load({Entry(QStringLiteral("VOZA"), QStringLiteral("5"), QStringLiteral("5|5|5|5|5|5|5"))});
    struct Case {
        const char* Field;
        QString Typed, Kept;
    } cases[] = {
        {"edtNewInr", QStringLiteral("2.555"), QStringLiteral("2.55")},
        {"edtNewInr", QStringLiteral("x3..1"), QStringLiteral("3.1")},
        {"edtNewHCT", QStringLiteral("38.25"), QStringLiteral("38.2")},
        {"edtLoc", QStringLiteral("LAB #2, B;"), QStringLiteral("LAB 2, B")},
        {"edtLPhone", QStringLiteral("(207) 555-0142 x12"), QStringLiteral("(207)555-0142x12")},
    };
    for (const Case& c : cases) {
        auto* field = Find<QLineEdit>(QString::fromLatin1(c.Field));
        // edtNewInr is used by two cases on the same page, so text left by the first would spoil
        // the second.
        field->clear();
        // Keys are sent one by one because setText would bypass the filtering of typed input.
        QTest::keyClicks(field, c.Typed);
        EXPECT_EQ(field->text(), c.Kept) << c.Field;
    }
}

} // namespace
