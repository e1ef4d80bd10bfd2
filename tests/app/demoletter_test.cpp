// Both letters of the long-history demo patient, from a session the real start-up filled from
// halden-server's demo clinic, with the templates found through the clinic's ReportFolder in the
// program's shared data folder: every parameter text is on the PDF's pages. With
// PELLINOR_LETTER_SHOTS=DIR the two PDFs are also kept there (docs/ pictures are made from them).

#include "demoserversuite.h"
#include "demostartup.h"
#include "kxnet.h"
#include "letterinputs.h"
#include "letterparams.h"
#include "letterspanel.h"
#include "patientsession.h"
#include "pdftext.h"
#include "rpcbroker.h"
#include "scheduledisplay.h"
#include "startup.h"
#include "testboxes.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TDemoInputs : public TLetterInputs {
public:
    explicit TDemoInputs(const TPatientSession& session) {
        const TScheduleFields f = TScheduleDisplay::Start(session.HandOver.Schedule);
        Week.DayTablets = f.DayTablets;
        Week.DayMg = f.DayMg;
        Week.StrengthText = f.StrengthText;
        Week.Strength = f.PillStrength;
    }
    QDate NextDrawDate() const override { return Today().addDays(28); }
    QTime NextDrawTime() const override { return QTime(9, 30); }
    QDate Today() const override { return QDate::currentDate(); }
    void FocusDrawDate() override {}
    bool NoteEditorEmpty() const override { return true; }
    TLetterSchedule Schedule() const override { return Week; }
    TLetterSchedule Week;
};

class DemoLetterTest : public TDemoServerSuite {
protected:
    void SetUp() override {
        TDemoServerSuite::SetUp();
        if (HasFatalFailure()) return;
        RunDemoStartup(FSession, FServer->Port());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(FSession.Clinic);
        FSession.StartEntry(); // the last INR shows, as the window starts the visit
    }
    void TearDown() override { ShutdownCallLayer(); }

    // Runs `print` with the output going to a PDF and returns the PDF's pages.
    QStringList Print(TfraLetters& panel, const QString& name, const std::function<void()>& print) {
        const QString pdf = FDir.filePath(name);
        panel.ReportSystem().ChooseOutput = [pdf](const TReportSystem&) {
            return std::optional<TReportOutput>(TReportOutput{TReportDestination::PdfFile, pdf});
        };
        print();
        if (const QString keep = qEnvironmentVariable("PELLINOR_LETTER_SHOTS"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::remove(keep + u'/' + name);
            QFile::copy(pdf, keep + u'/' + name);
        }
        return PdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    }
    static void ExpectParameters(const TfraLetters& panel, const QString& page) {
        const QString text = Flat(page);
        for (auto it = panel.Project().Params().constBegin();
             it != panel.Project().Params().constEnd(); ++it) {
            if (it.key() == u"CALENDAR") continue; // drawn as the calendar's cells
            EXPECT_TRUE(text.contains(Flat(*it)))
                << it.key().toStdString() << ": " << it->toStdString();
        }
    }

    QTemporaryDir FDir;
    TPatientSession FSession;
};

TEST_F(DemoLetterTest, TheCompletedVisitLetterOfPatient1001) {
    EXPECT_EQ(FSession.Clinic->ReportFolder, u"reports/");
    TDemoInputs inputs(FSession);
    TfraLetters panel(FSession, inputs);
    panel.show();
    const QStringList pages = Print(panel, QStringLiteral("completed-visit-letter.pdf"), [&] {
        panel.btnCVClick();
        QTest::mouseClick(panel.rbNoMC, Qt::LeftButton);
        QTest::mouseClick(panel.btnCVL, Qt::LeftButton);
    });
    ASSERT_EQ(pages.size(), 2);
    ExpectParameters(panel, pages[0]);
    EXPECT_TRUE(Flat(pages[0]).contains(QStringLiteral("Ms. INGRID M HALVORSEN")));
    EXPECT_TRUE(
        Flat(pages[0]).contains(QStringLiteral("Your last INR was ") + FSession.Entry.ShownInr));
    EXPECT_TRUE(Flat(pages[1]).contains(QStringLiteral("INR test")));
}

TEST_F(DemoLetterTest, TheMissedAppointmentLetterOfPatient1001) {
    TDemoInputs inputs(FSession);
    TfraLetters panel(FSession, inputs);
    panel.show();
    const QStringList pages = Print(panel, QStringLiteral("missed-appointment-letter.pdf"), [&] {
        panel.btnMAClick();
        panel.memMA->setPlainText(QStringLiteral("Please call us to confirm the new appointment."));
        QTest::mouseClick(panel.btnMAPreview, Qt::LeftButton);
    });
    ASSERT_EQ(pages.size(), 1);
    ExpectParameters(panel, pages[0]);
    EXPECT_EQ(FSession.Entry.VisitCode, 3);
}

} // namespace
