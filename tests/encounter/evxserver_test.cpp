// The encounter dialog of the run against a real halden-server with the demo clinic: the
// questions the server asks for the long-history patient at the clinic's location, no dialog for
// a patient who is asked nothing, and the encounter filed with the answers and read back from the
// server's database.

#include "evxfiling.h"
#include "frmevx.h"
#include "haldenserverprocess.h"
#include "kxfn.h"
#include "kxnet.h"
#include "modalrunner.h"
#include "rpcbroker.h"
#include "rpcnames.h"
#include "store.h"
#include "testboxes.h"
#include "testenv.h"
#include "visitrelatedframe.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Takes one encounter from the questions to the stored row: a real server process answers the
// calls, a script plays the user in the modal dialog, and the result is read straight from the
// database. VisitSCCond() and EVXData() are shared by the whole run, so the checks on the second
// patient see the answers the first one left. That fixes the order: connect, script the dialog,
// ask, file, and then ask for the patient without questions.
const QString kLocation = u"ANTICOAG CLINIC"_s;

class EVXServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so nothing below runs against a
        // server that did not start.
        ASSERT_TRUE(FServer.StartDemo({}, &error)) << error.toStdString();
        ProvideBroker().AccessVerifyCodes = u"PLN1DEMO;PLN1DEMO!!"_s;
        ASSERT_TRUE(ConnectBroker(
            u"KXPL ANTICOAGULATION CONTEXT"_s,
            {u"s="_s + FServer.Host(), u"PORT="_s + QString::number(FServer.Port())}));
    }
    // Runs before the fixture's members are destroyed, so the call layer shuts down while FServer
    // still exists.
    void TearDown() override { ShutdownCallLayer(); }
    // The patient's EncounterDateTime as the server gives it at start-up.
    static QString EncounterDateTime(const QString& patient) {
        // Taken from the server instead of being made up here, because the same text has to come
        // back in visit_dt at the end.
        return PieceAt(CallRemoteLine(Rpc::KxplPatient, {patient}), u'^', 10);
    }

    THaldenServerProcess FServer;
    TTestMessageBoxes FBoxes;
    TModalScript FDialogs{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};
};

TEST_F(EVXServerTest, AsksTheServersQuestionsFilesTheAnswersAndSkipsAPatientAskedNothing) {
    const QString when = EncounterDateTime(u"1001"_s);
    // Fatal, since an empty time would make the later comparison with visit_dt worthless.
    ASSERT_FALSE(when.isEmpty());
    // Both are filled inside the handler while the dialog is up and checked once AskVisitRelated
    // has returned.
    QString memo;
    QStringList enabled;
    FDialogs.Expect(u"TfrmEVX"_s, [&](QDialog& d) {
        auto& form = static_cast<TfrmEVX&>(d);
        memo = form.memSvcConn->toPlainText();
        for (QCheckBox* box : form.fraVisitRelated->findChildren<QCheckBox*>())
            if (box->isEnabled()) enabled << box->objectName();
        // Combat Veteran is asked as well but not clicked: its box is preset to Yes, which gives
        // the CV~1 in the string below.
        for (const char* name : {"chkSCNo", "chkAONo", "chkMSTNo"}) {
            QCheckBox* box = form.findChild<QCheckBox*>(QLatin1String(name));
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        }
        form.btnOK->click();
    });
    EXPECT_EQ(AskVisitRelated(u"1001"_s, when, kLocation), TEncounterAnswer::Ok);
    EXPECT_TRUE(VisitSCCond().AskAny);
    EXPECT_TRUE(VisitSCCond().SCAllow && VisitSCCond().AOAllow && VisitSCCond().MSTAllow &&
                VisitSCCond().CVAllow);
    EXPECT_FALSE(VisitSCCond().IRAllow || VisitSCCond().ECAllow || VisitSCCond().HNCAllow ||
                 VisitSCCond().SHDAllow);
    EXPECT_TRUE(memo.startsWith(u"SC Percent: 40%\nRated Disabilities:\n"_s)) << memo.toStdString();
    // Sorted because the order in which findChildren returns the boxes is not what is being
    // checked.
    enabled.sort();
    EXPECT_EQ(enabled, (QStringList{u"chkAONo"_s, u"chkAOYes"_s, u"chkCVNo"_s, u"chkCVYes"_s,
                                    u"chkMSTNo"_s, u"chkMSTYes"_s, u"chkSCNo"_s, u"chkSCYes"_s}));
    // 0 is No, 1 is Yes, and nothing after the tilde is a question left without an answer, here
    // the four that were not asked.
    EXPECT_EQ(EVXData().GetSCString(), u"^SC~0^AO~0^IR~^EC~^MST~0^HNC~^CV~1^SHAD~"_s);

    TEncounterFiling filing;
    filing.PatientId = u"1001"_s;
    filing.UserId = ProvideBroker().User.DUZ;
    filing.EncounterExtra = u"1"_s;
    filing.VisitTypeCode = u"99212"_s;
    // The blanks are deliberate: the row read back has I48.91 without them, both in
    // indication_code and inside encounter_text.
    filing.IndicationCode = u" I48.91 "_s;
    filing.EncounterLocation = kLocation;
    filing.EncounterDateTime = when;
    filing.ServiceCategory = u"A"_s;
    filing.IndicationText = u"A Fib"_s;
    filing.AutoPrimaryCode = u"Z79.01"_s;
    filing.AutoPrimaryText = u"Long term (current) use of anticoagulants"_s;
    CallRemote(Rpc::KxplxEvxset, EvxSetParameters(EVXData(), filing));

    // A patient the server asks nothing: no dialog, and the record's answers stay for the filing.
    EXPECT_EQ(AskVisitRelated(u"1003"_s, EncounterDateTime(u"1003"_s), kLocation),
              TEncounterAnswer::Ok);
    EXPECT_FALSE(VisitSCCond().AskAny);
    // The memo is filled for this patient too, although the dialog is not shown.
    EXPECT_EQ(frmEVX().memSvcConn->toPlainText(),
              u"No service connection or rated disabilities on file."_s);
    EXPECT_EQ(FDialogs.Shown().size(), 1);
    EXPECT_EQ(EVXData().GetSCString(), u"^SC~0^AO~0^IR~^EC~^MST~0^HNC~^CV~1^SHAD~"_s);

    auto store = TStore::Open(FServer.DbPath());
    const auto rows = store->Query(
        "SELECT id, patient_id, encounter_text, providers, visit_type, indication_code, location, "
        "visit_dt, service_category, indication_text, primary_diagnosis, secondary_diagnosis, "
        "filed_by, filed_dt FROM encounters");
    // Fatal because rows[0] is read next. Only the first patient was filed, so one row is
    // expected.
    ASSERT_EQ(rows.size(), 1u);
    const auto& r = rows[0];
    EXPECT_EQ(r[1].toLongLong(), 1001);
    EXPECT_EQ(r[2].toString(), u"101|1|99212|I48.91|^SC~0^AO~0^IR~^EC~^MST~0^HNC~^CV~1^SHAD~"_s);
    EXPECT_EQ(r[3].toString(), u"101"_s);
    EXPECT_EQ(r[4].toString(), u"99212"_s);
    EXPECT_EQ(r[5].toString(), u"I48.91"_s);
    EXPECT_EQ(r[6].toString(), kLocation);
    EXPECT_EQ(r[7].toString(), when);
    EXPECT_EQ(r[8].toString(), u"A"_s);
    EXPECT_EQ(r[9].toString(), u"A Fib"_s);
    EXPECT_EQ(r[10].toString(), u"Z79.01^Long term (current) use of anticoagulants"_s);
    // The filing names no secondary diagnosis, so the column holds just the separator between code
    // and text.
    EXPECT_EQ(r[11].toString(), u"^"_s);
    EXPECT_EQ(r[12].toLongLong(), 101);
    EXPECT_FALSE(r[13].toString().isEmpty());
    QStringList answers;
    // Ordering by rowid gives the order in which the answers were inserted. An unanswered question
    // is stored as -1, not left out, so eight rows come back.
    for (const auto& a : store->Query("SELECT question, answer FROM encounter_answers WHERE "
                                      "encounter_id = ? ORDER BY rowid",
                                      {r[0]}))
        answers << a[0].toString() + u'=' + a[1].toString();
    EXPECT_EQ(answers.join(u' '), u"SC=0 AO=0 IR=-1 EC=-1 MST=0 HNC=-1 CV=1 SHAD=-1"_s);
}

} // namespace
