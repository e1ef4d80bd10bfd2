// The "Visit Summary" dialog offscreen: its rows as the summary gives them, the changed dose
// standing out in bold and in a colour that keeps its contrast in grayscale, "&File", "&Back",
// Enter and Escape, every value reachable with the keyboard, and every text whole at larger
// fonts. PELLINOR_PAGE_SHOTS=DIR saves the dialog as a picture (run under QT_SCALE_FACTOR).

#include "filinglist.h"
#include "frmvisitsummary.h"
#include "modalrunner.h"
#include "patientsession.h"
#include "textfit.h"
#include "visitcompletion.h"
#include "visitsummary.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 1001's visit with a higher Wednesday dose against 35 mg a week at the last visit.
TVisitSummary Summary() {
    TPatientSession session;
    session.Clinic = TClinicConfiguration::Read(
        {u"HALDEN ANTICOAGULATION CLINIC^^^^^^99441^99212"_s, u"^^^^HALDEN MEDICAL CENTER^5^1"_s,
         u"ANTICOAG CLINIC|ANTICOAG PHONE|ANTICOAG NO COUNT^PROTIME/INR|CBC"_s});
    session.PatientName = u"HALVORSEN,INGRID M"_s;
    session.SaveMode = SaveModes::Save;
    session.NoteId = u"5001"_s;
    // The last visit's record, with 5 mg on each of the seven days: the 35 mg a week the new dose
    // is measured against.
    session.Flowsheet.Load(
        {u"0,0|03/02/2026^12^2.6^VOZA^5^35^5|5|5|5|5|5|5^^3260302.1^PRAXIS,ANNA^A Fib^2.0-3.0^0"_s},
        QDate(2026, 3, 16));
    session.Entry.ShownInr = u"2.4"_s;
    session.Entry.ShownInrDate = u"03/16/26"_s;
    session.Encounter.EncounterLocation = u"ANTICOAG CLINIC"_s;
    TVisitCompletionInput in;
    in.NextDraw = QDate(2026, 3, 30);
    in.AppointmentTime = QTime(10, 30);
    in.InrOrder = in.CbcOrder = true;
    in.VisitType = TVisitType::SubsequentOffice;
    in.DayMg.fill(u"5"_s);
    // Six days at 5 mg and one at 7.5 mg make 37.5 mg a week, 2.5 mg more than 35; 2.5 / 35 is 7.1
    // %, shown as +7 %. The fill has to come first, as it overwrites every day. Index 3 is
    // Wednesday, counting from Sunday as 0.
    in.DayMg[3] = u"7.5"_s;
    return TVisitSummary::Build(session, in);
}

// The relative luminance of WCAG, from 0 for black to 1 for white: each sRGB channel is made
// linear, then weighted by its share in perceived brightness. Hue drops out, which is why it can
// stand for what is left of a colour in grayscale.
double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        // Dark values lie on a straight segment, the others on a power curve: 0.5 becomes (0.555 /
        // 1.055) to the power 2.4, about 0.214.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The WCAG contrast ratio, from 1 for equal luminance to 21 for black on white, (1 + 0.05) / (0 +
// 0.05). The lighter colour always goes on top, so the order of the arguments does not matter.
double Contrast(const QColor& a, const QColor& b) {
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(VisitSummaryDialogTest, ShowsEveryRowAndEmphasisesTheChangedDose) {
    const TVisitSummary summary = Summary();
    // The contrast check in the loop runs only for emphasised rows, so the test first makes sure
    // that the summary holds a changed dose.
    ASSERT_TRUE(summary.DoseChanged());
    TfrmVisitSummary form(summary);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Visit Summary"_s);
    // Fatal on a mismatch, because the loop indexes the labels by the summary's rows and would
    // read past the end of a shorter list.
    ASSERT_EQ(form.lblValues.size(), summary.Rows().size());
    for (qsizetype i = 0; i < summary.Rows().size(); ++i) {
        const TSummaryRow& row = summary.Rows()[i];
        SCOPED_TRACE(row.Label.toStdString());
        QLabel& label = *form.lblRows[i];
        QLabel& value = *form.lblValues[i];
        EXPECT_EQ(label.text(), row.Label + u':');
        EXPECT_EQ(value.text(), row.Value);
        EXPECT_EQ(label.buddy(), &value);
        EXPECT_EQ(value.accessibleName(), row.Label);
        // Read-only, and reached with Tab.
        EXPECT_TRUE(value.focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(value.textInteractionFlags() & Qt::TextEditable);
        EXPECT_EQ(value.font().bold(), row.Emphasised);
        EXPECT_EQ(label.font().bold(), row.Emphasised);
        const QColor text = value.palette().color(QPalette::WindowText);
        const QColor background = value.palette().color(QPalette::Window);
        if (row.Emphasised) {
            EXPECT_NE(text, form.palette().color(QPalette::WindowText));
            // 4.5 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(Contrast(text, background), 4.5);
        }
    }
    // The change row is addressed by position, so its label is checked first: a row inserted above
    // it would shift the index.
    EXPECT_EQ(summary.Rows()[11].Label, SummaryText::Change);
    EXPECT_EQ(form.lblValues[11]->text(), u"+2.5 mg, +7 % vs 35 mg last visit"_s);
    EXPECT_TRUE(form.btnFile->isDefault());
    EXPECT_EQ(form.btnFile->text(), u"&File"_s);
    EXPECT_EQ(form.btnBack->text(), u"&Back"_s);
}

// Alt and a letter as the platform delivers it to the active window, where mnemonics are matched.
void Mnemonic(QDialog& d, Qt::Key key) {
    d.activateWindow();
    // A key sent before the window is active would not reach the mnemonic. A failure here leaves
    // only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(d.windowHandle(), key, Qt::AltModifier);
}

TEST(VisitSummaryDialogTest, FileAndEnterFileBackAndEscapeGoBack) {
    const TVisitSummary summary = Summary();
    const struct {
        const char* Name;
        std::function<void(TfrmVisitSummary&)> Act;
        bool Filed;
    } cases[] = {
        {"File", [](TfrmVisitSummary& d) { QTest::mouseClick(d.btnFile, Qt::LeftButton); }, true},
        {"Alt+F", [](TfrmVisitSummary& d) { Mnemonic(d, Qt::Key_F); }, true},
        {"Enter", [](TfrmVisitSummary& d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
        {"Back", [](TfrmVisitSummary& d) { QTest::mouseClick(d.btnBack, Qt::LeftButton); }, false},
        {"Alt+B", [](TfrmVisitSummary& d) { Mnemonic(d, Qt::Key_B); }, false},
        {"Escape", [](TfrmVisitSummary& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TModalScript dialogs([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
        // The script has to be in place before ShowVisitSummary, which gives its answer only once
        // the action has closed the dialog.
        dialogs.Expect(u"TfrmVisitSummary"_s, [&c](QDialog& d) {
            EXPECT_EQ(d.focusWidget(), static_cast<TfrmVisitSummary&>(d).btnFile);
            c.Act(static_cast<TfrmVisitSummary&>(d));
        });
        EXPECT_EQ(ShowVisitSummary(summary, nullptr), c.Filed);
        // Nothing pending proves that the dialog did appear; otherwise a call that returned false
        // without showing it would pass the going-back cases.
        EXPECT_EQ(dialogs.Pending(), 0);
    }
}

TEST(VisitSummaryDialogTest, EveryTextShowsWholeInLargerFonts) {
    const TVisitSummary summary = Summary();
    TextFit::AtLargerFonts([&summary](double scale) {
        TfrmVisitSummary form(summary);
        form.show();
        EXPECT_EQ(TextFit::ClippedTexts(form).join(u'\n').toStdString(), "") << "font x" << scale;
        if (const QString dir = qEnvironmentVariable("PELLINOR_PAGE_SHOTS");
            !dir.isEmpty() && scale == 1.0) {
            QDir().mkpath(dir);
            EXPECT_TRUE(form.grab().save(dir + u"/visitsummary@"_s +
                                         QString::number(qRound(form.devicePixelRatioF() * 100)) +
                                         u".png"_s));
        }
    });
}

} // namespace
