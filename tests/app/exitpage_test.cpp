// The Exit page as the clinic configuration and the record lay it out: the next draw's time field
// and the width of "Return for INR Draw".

#include "exitpage.h"
#include "patientsession.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// A configuration with appointment times on ("1") or off ("0").
TClinicConfiguration Clinic(const char* appointmentTimes) {
    // The switch lands in the seventh ^ piece of the second line, right after "HEADING^5"; the
    // other pieces are the same for both settings.
    const auto clinic = TClinicConfiguration::Read(
        {QStringLiteral(
             "HALDEN CLINIC^^^INTAKE^INTERIM^DISCHARGE^99441^99212^99442^99078^99202^0^1^99080"),
         QStringLiteral("Signer^Title^Clinic^207-555-0100|207-555-0101^HEADING^5^") +
             QString::fromLatin1(appointmentTimes) + u'^',
         QStringLiteral("F2F|PHONE|NOFILE^INR|CBC"), QString()});
    EXPECT_TRUE(clinic);
    // EXPECT_TRUE records a failed read and goes on, so an empty result falls back to a default
    // configuration here instead of being dereferenced.
    return clinic.value_or(TClinicConfiguration());
}

class ExitPageTest : public ::testing::Test {
protected:
    void Open(const char* appointmentTimes) {
        FSession.Clinic = Clinic(appointmentTimes);
        FSession.ReadRecord(
            {QString(), QString(), QString(),
             QStringLiteral("1001^2.0-3.0^A Fib=I48.91^12/21/2026@2:05 PM^12/21/2016"), QString(),
             QString()},
            QDate(2026, 12, 14));
        // The session is filled before the page is built on it, and FPage is declared after
        // FSession, so the page is destroyed first.
        FPage = std::make_unique<TfraExit>(FSession, nullptr);
        FPage->LoadFromSession(true);
        FPage->show();
        // Widths are settled only once the window is laid out, so the tests measure after it is
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FPage.get()));
    }

    TPatientSession FSession;
    std::unique_ptr<TfraExit> FPage;
};

TEST_F(ExitPageTest, AppointmentTimesShowTheRecordsTimeAndWidenTheDrawGroupToIt) {
    Open("1");
    EXPECT_EQ(FPage->dtpNextApp->date(), QDate(2026, 12, 21));
    EXPECT_FALSE(FPage->dtpAppTime->isHidden());
    EXPECT_TRUE(FPage->dtpAppTime->isEnabled());
    EXPECT_EQ(FPage->dtpAppTime->time(), QTime(14, 5));
    // The right edge of the time field in the group's own coordinates: its left edge plus its
    // width, however deeply the field is nested. The group ends 10 pixels further.
    const int timeRight =
        FPage->dtpAppTime->mapTo(FPage->gbxReturnForINR, QPoint(FPage->dtpAppTime->width(), 0)).x();
    EXPECT_EQ(FPage->gbxReturnForINR->width(), timeRight + 10);
    // Both fields keep their full width.
    EXPECT_EQ(FPage->dtpNextApp->width(), FPage->dtpNextApp->sizeHint().width());
    EXPECT_EQ(FPage->dtpAppTime->width(), FPage->dtpAppTime->sizeHint().width());
}

TEST_F(ExitPageTest, WithoutAppointmentTimesTheTimeFieldIsGoneAndTheGroupIs220Wide) {
    Open("0");
    EXPECT_TRUE(FPage->dtpAppTime->isHidden());
    EXPECT_FALSE(FPage->dtpAppTime->isEnabled());
    EXPECT_EQ(FPage->gbxReturnForINR->width(), 220);
}

} // namespace
