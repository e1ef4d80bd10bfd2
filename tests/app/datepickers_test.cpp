// Every date picker of the window's pages shows a day in the window's short date form, whatever
// the user's locale would show.

#include "datepicker.h"
#include "demographicspage.h"
#include "enterinfopage.h"
#include "exitpage.h"
#include "flowsheetpage.h"
#include "sessionfixture.h"
#include "testenv.h"

#include <QDateEdit>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Sets the process-wide default locale for one scope and puts the old one back in the destructor,
// so a test that returns early on a failure still restores it.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(FSaved); }

private:
    // Default-constructed before the constructor body runs, so it holds the locale that was in
    // force before setDefault.
    QLocale FSaved;
};

TEST(DatePickersTest, ShowTheWindowsShortDateForm) {
    // Comes before the pages are built, so they are created under a locale that writes the day
    // first, with points.
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    TPatientSession session;
    LoadFlowsheet(session,
                  {QStringLiteral("0,0|02/16/2026^12^2.6^VOZA^5^40^^Phone^3260216.1^PRAXIS,ANNA")},
                  QDate(2026, 3, 2));
    QWidget host;
    // The host owns the pages and deletes them. It is declared after the session, so the pages are
    // destroyed while the session they refer to still exists.
    const QList<QWidget*> pages{new TfraDemographics(session, &host), new TfraExit(session, &host),
                                new TfraFlowsheet(session, &host),
                                new TfraEnterInfo(session, &host)};
    QStringList names;
    for (QWidget* page : pages)
        for (QDateEdit* picker : page->findChildren<QDateEdit*>()) {
            names << picker->objectName();
            // Day and month differ, so a swapped order would show: 2 March must read 03/02/26, not
            // 02/03/26.
            picker->setDate(QDate(2026, 3, 2));
            EXPECT_EQ(picker->displayFormat(), WindowDateFormat())
                << picker->objectName().toStdString();
            EXPECT_EQ(picker->text(), u"03/02/26") << picker->objectName().toStdString();
        }
    // Sorted so that the order of the pages does not matter. The full list of names also catches a
    // picker that was added or renamed, and a search that finds none, which the loop above would
    // pass unnoticed.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("dtpComp"), QStringLiteral("dtpDC"),
                                  QStringLiteral("dtpEdit"), QStringLiteral("dtpExp"),
                                  QStringLiteral("dtpINR"), QStringLiteral("dtpNextApp"),
                                  QStringLiteral("dtpRemind")}));
}

} // namespace
