#pragma once
// The window tests of a visit's end: a real window on a demo server of the test's own (filing
// changes the demo data), the message-box and dialog scripts, the journal read back, and the
// answers the completion's dialogs are given.

#include "datetext.h"
#include "demographicspage.h"
#include "dosingschedule.h"
#include "drawdate.h"
#include "enterinfopage.h"
#include "exitpage.h"
#include "filinglist.h"
#include "frmvisitsummary.h"
#include "haldenserverprocess.h"
#include "inactivitytimer.h"
#include "inrchartframe.h"
#include "inrchartview.h"
#include "journalcalls.h"
#include "kxcombobox.h"
#include "kxnet.h"
#include "modalrunner.h"
#include "newentrypage.h"
#include "outsidelabpage.h"
#include "preferencespage.h"
#include "rpcbroker.h"
#include "screenreader.h"
#include "testboxes.h"
#include "toppanel.h"
#include "visitcompletion.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

inline constexpr int Question = MsgBox::IconQuestion | MsgBox::YesNo;
inline constexpr int Warning = MsgBox::IconWarning | MsgBox::Ok;

inline const QStringList kFiling{u"KXPL ORDER"_s,    u"KXPLX EVXSET"_s, u"KXPL1 TERASE"_s,
                                 u"KXPL1 PTENTER"_s, u"KXPL1 ADDTOP"_s, u"KXPL1 COMPTEST"_s};

inline QDate Today() {
    return QDate::currentDate();
}

// The lists a procedure was sent in the journal from `first` on, values in subscript order.
inline QList<QStringList> SentLists(const QString& journalPath, qsizetype first,
                                    const QString& procedure) {
    QFile file(journalPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QStringList> lists;
    for (qsizetype line = 0; !file.atEnd(); ++line) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        if (line < first || o.value(u"procedure"_s).toString() != procedure) continue;
        QStringList values;
        const QJsonArray entries =
            o.value(u"params"_s).toArray().at(0).toObject().value(u"entries"_s).toArray();
        for (const QJsonValue& pair : entries)
            values << pair.toArray().at(1).toString();
        lists << values;
    }
    return lists;
}

// Answers every visit-related question asked "No" (an earlier completion's answers are preset),
// then OK.
inline void AnswerNoAndOk(QDialog& d) {
    for (const char* name : {"chkSCNo", "chkAONo", "chkIRNo", "chkECNo", "chkMSTNo", "chkHNCNo",
                             "chkCVNo", "chkSHDNo"})
        if (auto* box = d.findChild<QCheckBox*>(QLatin1String(name));
            box && box->isEnabled() && !box->isChecked())
            box->click();
    d.findChild<QPushButton*>(u"btnOK"_s)->click();
}

// The visit summary's rows as shown ("label: value"), then "&File".
inline QStringList GSummaryShown;
inline void FileFromSummary(QDialog& d) {
    auto& summary = static_cast<TfrmVisitSummary&>(d);
    GSummaryShown.clear();
    for (qsizetype i = 0; i < summary.lblRows.size(); ++i)
        GSummaryShown << summary.lblRows[i]->text() + u' ' + summary.lblValues[i]->text();
    summary.btnFile->click();
}

// What every window test needs: the message-box and dialog scripts and the window's controls.
class TWindowDriver {
public:
    TTestMessageBoxes Boxes;
    TModalScript Dialogs{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};

    static TfraExit& Exit(TfrmPellinor& w) { return *w.fraExit; }
    static TfraNewEntry& NewEntry(TfrmPellinor& w) { return *w.fraEnterInfo->fraNewEntry; }
    static TfraOutsideLab& OutsideLab(TfrmPellinor& w) { return *w.fraEnterInfo->fraOutsideLab; }

    // "+ &14 days" or "+ &28 days"; a weekend day is kept.
    void PlusDays(TfrmPellinor& w, int days) {
        const QDate expected = ::PlusDays(w.Session().Entry.ShownInrDate, days, Today());
        if (expected.dayOfWeek() == Qt::Saturday)
            Boxes.Expect(DrawDateText::SaturdayCaption, DrawDateText::Saturday, Question,
                         MsgBox::IdYes);
        if (expected.dayOfWeek() == Qt::Sunday)
            Boxes.Expect(DrawDateText::SundayCaption, DrawDateText::Sunday, Question,
                         MsgBox::IdYes);
        (days == 14 ? Exit(w).btnPlus14 : Exit(w).btnPlus28)->click();
        EXPECT_EQ(Exit(w).dtpNextApp->date(), expected);
    }
    // "Draw Date Not Changed" answered Yes when the date is the planned one.
    void ExpectUnchangedDateAnswered(TfrmPellinor& w) {
        const QDate draw = Exit(w).dtpNextApp->date();
        if (draw == ReadDateText(w.Session().Record.NextAppointmentDate()))
            Boxes.Expect(CompletionText::DrawUnchangedCaption,
                         CompletionText::DrawUnchanged(TVisitEntry::DateText(draw)), Question,
                         MsgBox::IdYes);
    }
};

// A window on a demo server of the test's own, which the test's filing may change.
class CompletionWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetScreenReaderRunningForTesting(false); }
    static void TearDownTestSuite() { SetScreenReaderRunningForTesting(std::nullopt); }
    void SetUp() override {
        ASSERT_TRUE(FServer.StartDemo(FServerArguments << u"--journal"_s << FServer.JournalPath()))
            << FServer.StandardError().toStdString();
    }
    void TearDown() override {
        Close();
        StopTimeoutTimer();
        ShutdownCallLayer();
    }
    // The window for `patient` signed on with `codes`, shown and activated as the program shows
    // it unless `shown` is false (a window only looked at).
    TfrmPellinor& Open(const QString& patient, bool shown = true,
                       const QString& codes = u"PLN1DEMO;PLN1DEMO!!"_s) {
        Close();
        ProvideBroker().AccessVerifyCodes = codes;
        FWindow = std::make_unique<TfrmPellinor>(QStringList{
            u"S=127.0.0.1"_s, u"P="_s + QString::number(FServer.Port()), u"D="_s + patient});
        EXPECT_TRUE(FWindow->StartupCompleted());
        FMark = ReadJournal(FServer.JournalPath()).size();
        if (shown) ShowAsTheProgramDoes(*FWindow, D.Boxes);
        return *FWindow;
    }
    void Close() {
        if (FWindow) FWindow->close();
        FWindow.reset();
        ShutdownCallLayer();
    }
    // The procedures called since the window was opened.
    QStringList Called() const {
        QStringList names;
        const QList<TJournalCall> journal = ReadJournal(FServer.JournalPath());
        for (qsizetype i = FMark; i < journal.size(); ++i)
            if (!journal[i].Procedure.startsWith(u"QJN ")) names << journal[i].Procedure;
        return names;
    }
    QStringList CalledOf(const QStringList& wanted) const {
        QStringList names;
        for (const QString& name : Called())
            if (wanted.contains(name)) names << name;
        return names;
    }
    QStringList Sent(const QString& procedure) const {
        const QList<QStringList> lists = SentLists(FServer.JournalPath(), FMark, procedure);
        EXPECT_EQ(lists.size(), 1) << procedure.toStdString();
        return lists.value(0);
    }
    QStringList Params(const QString& procedure) const {
        const QList<TJournalCall> journal = ReadJournal(FServer.JournalPath());
        for (qsizetype i = FMark; i < journal.size(); ++i)
            if (journal[i].Procedure == procedure) return journal[i].Params;
        ADD_FAILURE() << "not called: " << procedure.toStdString();
        return {};
    }
    // The completion closed the window, which ends the program.
    bool Ended() const { return FWindow && !FWindow->isVisible(); }

    QStringList FServerArguments;
    THaldenServerProcess FServer;
    std::unique_ptr<TfrmPellinor> FWindow;
    qsizetype FMark = 0;
    TWindowDriver D;
};
