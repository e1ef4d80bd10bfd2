// One fixed visit of a demo patient (1001, or 1002 who is added to the clinic by it), started
// and completed as the window does it, with the filing journal in a file: the program the
// resumed-filing tests start, kill and start again.
//
//   filingresume_child PORT JOURNAL KILL ANSWER PATIENT
//
// KILL is "none", "marked:STEP" (SIGKILL right after the step's started mark is on disk) or
// "sent:STEP" (SIGKILL right after the step's last request went out and was answered, before
// the answer is marked). ANSWER ("yes"/"no") answers "Uncertain Filing Step". Standard output
// gets "encounter DATETIME", one "box CAPTION" per message box and "result STOP COMPLETED", or
// "error TEXT" when the completion raised.

#include "datetext.h"
#include "evxdata.h"
#include "exceptions.h"
#include "filingcalls.h"
#include "filingjournal.h"
#include "kxnet.h"
#include "messagebox.h"
#include "patientsession.h"
#include "progressnote.h"
#include "recordwriteback.h"
#include "rpcbroker.h"
#include "rpcnames.h"
#include "startup.h"
#include "visitcompletion.h"

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>

namespace {

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

void Say(const QString& line) {
    Out() << line << Qt::endl;
}

[[noreturn]] void Die() {
    Out().flush();
    std::fflush(stdout);
    std::raise(SIGKILL);
    std::abort();
}

// Every box is printed; questions get `answer` when they are about an uncertain step, else Yes.
class TAnsweringBoxes : public TMessageBoxHandler {
public:
    explicit TAnsweringBoxes(bool fileAgain)
        : FFileAgain(fileAgain) {
        SetMessageBoxHandler(this);
    }
    ~TAnsweringBoxes() override { SetMessageBoxHandler(nullptr); }
    int Show(const TMessageBoxRequest& r) override {
        Say(QStringLiteral("box ") + r.Caption);
        if (r.Buttons() != MsgBox::YesNo) return MsgBox::IdOk;
        if (r.Caption == CompletionText::UncertainStepCaption)
            return FFileAgain ? MsgBox::IdYes : MsgBox::IdNo;
        return MsgBox::IdYes;
    }

private:
    bool FFileAgain;
};

// The real calls; the one that ends `procedure`'s step kills the program once it returned.
class TKillingCalls : public TFilingCalls {
public:
    explicit TKillingCalls(QString procedure)
        : FProcedure(std::move(procedure)) {}
    QStringList Remote(const QString& procedure, const TypedValues& params) override {
        const QStringList lines = BrokerFilingCalls().Remote(procedure, params);
        if (procedure == FProcedure) Die();
        return lines;
    }
    void List(const QString& procedure, const TListElements& elements) override {
        BrokerFilingCalls().List(procedure, elements);
        if (procedure == FProcedure) Die();
    }

private:
    QString FProcedure;
};

// The file journal; the started mark of `step` kills the program once it is written.
class TKillingJournal : public TFileFilingJournal {
public:
    TKillingJournal(const QString& path, std::optional<TFilingStep> step)
        : TFileFilingJournal(path)
        , FStep(step) {}
    void Started(TFilingStep step) override {
        TFileFilingJournal::Started(step);
        if (FStep == step) Die();
    }

private:
    std::optional<TFilingStep> FStep;
};

std::optional<TFilingStep> StepNamed(const QString& name) {
    for (TFilingStep s :
         {TFilingStep::Orders, TFilingStep::Encounter, TFilingStep::Erase, TFilingStep::NewPatient,
          TFilingStep::Header, TFilingStep::Entry, TFilingStep::Note})
        if (FilingStepName(s) == name) return s;
    return std::nullopt;
}

// The request that ends each step.
QString LastRequest(TFilingStep step) {
    switch (step) {
    case TFilingStep::Orders:
        return Rpc::KxplOrder;
    case TFilingStep::Encounter:
        return Rpc::KxplxEvxset;
    case TFilingStep::Erase:
        return Rpc::Kxpl1Terase;
    case TFilingStep::NewPatient:
        return Rpc::Kxpl1Ptenter;
    case TFilingStep::Header:
        return Rpc::Kxpl1Addtop;
    case TFilingStep::Entry:
        return Rpc::Kxpl1Comptest;
    case TFilingStep::Note:
        return Rpc::NtqSignRecord;
    }
    return {};
}

// As the visit's draft gives it back: the record's next appointment may already be its draw.
TVisitCompletionInput FixedVisit(const TPatientSession& session) {
    const QDate today = QDate::currentDate();
    return PassingVisit(session, today, today.addDays(14));
}

const QString SignatureCode = QStringLiteral("DEMOSIG1");

int Run(const QStringList& args) {
    if (args.size() != 6) {
        Say(QStringLiteral("error usage: PORT JOURNAL KILL ANSWER PATIENT"));
        return 2;
    }
    const QString kill = args[3];
    const std::optional<TFilingStep> killStep = StepNamed(kill.section(u':', 1));
    TAnsweringBoxes boxes(args[4] == u"yes");
    TKillingJournal journal(args[2], kill.startsWith(u"marked:") ? killStep : std::nullopt);
    TKillingCalls calls(kill.startsWith(u"sent:") && killStep ? LastRequest(*killStep) : QString());

    TPatientSession session;
    TStartupHooks hooks;
    hooks.StartTimeoutTimer = [] {};
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    TStartup startup(session, hooks);
    if (!startup.Run({QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + args[1],
                      QStringLiteral("D=") + args[5]})) {
        Say(QStringLiteral("error start-up"));
        return 1;
    }
    // The shortest time-out the broker allows, for the runs that time out on a hung call.
    ProvideBroker().SetRPCTimeLimit(TRPCBroker::MinTimeLimit);
    session.Entry.ShownInr = QStringLiteral("2.4");
    session.Entry.ShownInrDate = TVisitEntry::DateText(QDate::currentDate());
    session.NoteTitle = session.Clinic->InterimNoteTitle;
    // The note is written once, before the first attempt; a later one files the same note.
    if (!journal.Visit()) {
        TNoteSubmission note;
        note.SignatureCode = SignatureCode;
        note.VisitType = TVisitType::SubsequentOffice;
        note.Lines = [] { return QStringList{QStringLiteral("Patient continues on warfarin.")}; };
        if (!SubmitNote(session, note, calls).Created) {
            Say(QStringLiteral("error note"));
            return 1;
        }
    }

    TVisitCompletionInput in = FixedVisit(session);
    TCompletionSeams seams;
    seams.AskVisitRelated = [](const QString&, const QString&, const QString&) {
        TEVXData answers;
        answers.SetSCRelated(0);
        return std::optional<TEVXData>(answers);
    };
    seams.FileNote = [&] { FileNote(session, SignatureCode, calls); };
    seams.Calls = &calls;
    seams.Journal = &journal;
    TVisitCompletion completion(session, in, seams);
    try {
        const TCompletionResult r = completion.Complete();
        Say(QStringLiteral("encounter ") + session.EncounterDateTime);
        Say(QStringLiteral("result %1 %2").arg(int(r.Stop)).arg(int(r.Completed)));
    } catch (const Exception& e) {
        Say(QStringLiteral("encounter ") + session.EncounterDateTime);
        Say(QStringLiteral("error ") + e.Message().simplified());
    }
    ShutdownCallLayer();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetTerminationHandler([] {});
    return Run(app.arguments());
}
