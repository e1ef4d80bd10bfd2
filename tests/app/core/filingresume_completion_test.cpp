// The completion's use of its filing journal against a real halden-server, with the journal in
// memory: what it marks, what a second completion of the same visit sends, a server error's
// step filed again, and the journal a temporary save leaves.

#include "completionfixture.h"
#include "exceptions.h"
#include "filingjournal.h"
#include "testboxes.h"

#include <gtest/gtest.h>

namespace {

using S = TFilingStep;
using O = TStepOutcome;

// A server error for one list procedure, once; everything else goes to the server.
class TFailOnceCalls : public TFilingCalls {
public:
    explicit TFailOnceCalls(QString procedure)
        : FProcedure(std::move(procedure)) {}
    QStringList Remote(const QString& procedure, const TypedValues& params) override {
        return BrokerFilingCalls().Remote(procedure, params);
    }
    void List(const QString& procedure, const TListElements& elements) override {
        // The flag is set before the throw, so the first matching call fails without reaching the
        // server and a later one goes through. It belongs to the object, so both completions of a
        // test must share one instance.
        if (procedure == FProcedure && !FFailed) {
            FFailed = true;
            throw EBrokerError(QStringLiteral("M ERROR"), procedure, 20002, QString());
        }
        BrokerFilingCalls().List(procedure, elements);
    }

private:
    QString FProcedure;
    bool FFailed = false;
};

// The journal is a member here and outlives each completion made in a test, which is how a second
// completion sees the marks of the first.
class JournaledCompletionTest : public CompletionServerTest {
protected:
    TCompletionSeams Seams() {
        TCompletionSeams s;
        s.AskVisitRelated = [](const QString&, const QString&, const QString&) {
            TEVXData answers;
            answers.SetSCRelated(0);
            return std::optional<TEVXData>(answers);
        };
        s.Journal = &FJournal;
        return s;
    }
    QStringList Writes() const {
        QStringList writes;
        // The two calls left out are lookups, not writes, and may be repeated on a resume without
        // filing anything twice.
        for (const QString& p : FiledProcedures())
            if (p != u"KXPL1 FILINGSTATE" && p != u"KXWU HASKEY") writes << p;
        return writes;
    }
    TMemoryFilingJournal FJournal;
};

TEST_F(JournaledCompletionTest, ASecondCompletionOfAFiledVisitSendsNothing) {
    TTestMessageBoxes boxes;
    Start();
    TVisitCompletionInput in = Input();
    // Copied now because the session's value is overwritten below, and the last check needs the
    // original.
    const QString encounter = FSession.EncounterDateTime;
    TVisitCompletion first(FSession, in, Seams());
    ASSERT_TRUE(first.Complete().Completed);
    EXPECT_FALSE(first.Resumed());
    for (const TStepRecord& r : first.Steps())
        EXPECT_EQ(FJournal.State(r.Step), (TStepState{TStepMark::Acknowledged, r.Outcome}))
            << FilingStepName(r.Step).toStdString();
    EXPECT_EQ(FJournal.Basis().EncounterDateTime, encounter);
    const QStringList filed = Writes();
    EXPECT_EQ(filed, (QStringList{QStringLiteral("KXPL ORDER"), QStringLiteral("KXPLX EVXSET"),
                                  QStringLiteral("KXPL1 TERASE"), QStringLiteral("KXPL1 ADDTOP"),
                                  QStringLiteral("KXPL1 COMPTEST")}));

    // The same visit again, as after a restart that restored it: nothing more is written.
    FSession.EncounterDateTime = QStringLiteral("3000101.0101");
    // The session now carries another encounter time. The resumed completion has to put back the
    // one from the journal's basis, or the visit would be split over two encounters.
    TVisitCompletionInput again = Input();
    TVisitCompletion second(FSession, again, Seams());
    const TCompletionResult r = second.Complete();
    EXPECT_TRUE(r.Completed);
    EXPECT_TRUE(second.Resumed());
    EXPECT_EQ(second.Steps(), first.Steps());
    // The list covers both completions, so being equal to the earlier copy means the second added
    // no write.
    EXPECT_EQ(Writes(), filed);
    EXPECT_EQ(FSession.EncounterDateTime, encounter);
}

TEST_F(JournaledCompletionTest, AStepTheServerRefusedIsFiledAgainAndOnlyFromThere) {
    TTestMessageBoxes boxes;
    Start();
    TVisitCompletionInput in = Input();
    TFailOnceCalls calls(QStringLiteral("KXPL1 ADDTOP"));
    TCompletionSeams seams = Seams();
    seams.Calls = &calls;
    TVisitCompletion first(FSession, in, seams);
    EXPECT_THROW(first.Complete(), EBrokerError);
    // A server error is an answer, so the step is acknowledged as failed and not left as started.
    // The exception ends the run there, so the entry step has no mark.
    EXPECT_EQ(FJournal.State(S::Header), (TStepState{TStepMark::Acknowledged, O::Failed}));
    EXPECT_EQ(FJournal.State(S::Entry), TStepState{});

    TVisitCompletionInput again = Input();
    TVisitCompletion second(FSession, again, seams);
    EXPECT_TRUE(second.Complete().Completed);
    // The refused call never reached the server, so it appears once, from the second run. Had that
    // run begun at the top, KXPL ORDER would be listed twice.
    EXPECT_EQ(Writes(), (QStringList{QStringLiteral("KXPL ORDER"), QStringLiteral("KXPLX EVXSET"),
                                     QStringLiteral("KXPL1 TERASE"), QStringLiteral("KXPL1 ADDTOP"),
                                     QStringLiteral("KXPL1 COMPTEST")}));
    EXPECT_EQ(second.OutcomeOf(S::Header), O::Filed);
}

TEST_F(JournaledCompletionTest, ATemporarySaveLeavesNoMarksAndAnotherVisitStartsAfresh) {
    TTestMessageBoxes boxes;
    Start();
    // Only the server differs from the session's visit. With all seven steps marked as filed, a
    // journal taken for this visit by mistake would suppress every write.
    TFilingVisit other{QStringLiteral("elsewhere:1"), FSession.UserId, FSession.PatientId,
                       QStringLiteral("COMPLETE")};
    FJournal.Begin(other, {});
    for (S step : {S::Orders, S::Encounter, S::Erase, S::NewPatient, S::Header, S::Entry, S::Note})
        FJournal.Acknowledged(step, O::Filed);
    TVisitCompletionInput in = Input();
    boxes.Expect(CompletionText::TodayOnTempSaveCaption, CompletionText::TodayOnTempSave,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    TVisitCompletion save(FSession, in, Seams());
    EXPECT_TRUE(save.TempSave().Completed);
    EXPECT_FALSE(save.Resumed());
    // Header and entry are sent although the other visit's marks said they were filed.
    EXPECT_EQ(Writes(),
              (QStringList{QStringLiteral("KXPL1 ADDTOP"), QStringLiteral("KXPL1 COMPTEST")}));
    // With no visit left in the journal, a later full completion has nothing to resume from and
    // files every step.
    EXPECT_FALSE(FJournal.Visit());
}

} // namespace
