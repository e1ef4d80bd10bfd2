/*
 * Checks that UseWindowDateFormat makes a date edit show and read month/day/two-digit year under
 * German, British and C default locales.
 */
#include "datepicker.h"
#include "testenv.h"

#include <QDateEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DatePickerTest, ShowsAndReadsTheWindowsShortDateWhateverTheLocale) {
    const QLocale saved;
    for (const QLocale& locale :
         {QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()}) {
        // Set before the picker is built, because a new widget starts from the default locale.
        QLocale::setDefault(locale);
        QDateEdit picker;
        UseWindowDateFormat(picker);
        picker.setDate(QDate(2026, 3, 2));
        EXPECT_EQ(picker.text(), u"03/02/26") << locale.name().toStdString();
        // What the user types reads in the same form.
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        picker.setFocus();
        picker.setCurrentSection(QDateTimeEdit::MonthSection);
        picker.setSelectedSection(QDateTimeEdit::MonthSection);
        // The digits fill month 12, day 25 and year 27, which is read as 2027.
        QTest::keyClicks(&picker, QStringLiteral("122527")); // each full section moves on
        QTest::keyClick(&picker, Qt::Key_Enter);
        EXPECT_EQ(picker.date(), QDate(2027, 12, 25)) << locale.name().toStdString();
    }
    // The default locale is process-wide, so later tests need it back.
    QLocale::setDefault(saved);
}

} // namespace
