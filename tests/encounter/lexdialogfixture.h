#pragma once
// The lookup dialog against a real halden-server: the call layer signed on to a server of the
// test's own (or the suite's) with a call journal, and the dialog readied as the program readies
// it, shown and active. Lookup calls are read back from the journal.

#include "captionedit.h"
#include "frmevxlex.h"
#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "lexicon.h"
#include "lexicondialog.h"
#include "rpcbroker.h"
#include "treegridframe.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace LexTest {

inline constexpr double kDate = 3261221.143;
inline const QString kDateText = QStringLiteral("3261221.143");

// Signs the call layer on to `server` with the demo clinician's codes.
inline bool Connect(const THaldenServerProcess& server) {
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    return ConnectBroker(QStringLiteral("KXPL ANTICOAGULATION CONTEXT"),
                         {QStringLiteral("S=") + server.Host(),
                          QStringLiteral("P=") + QString::number(server.Port())});
}

// The lookup's calls in the journal from `first` on.
inline QList<TJournalCall> LookupCalls(const THaldenServerProcess& server, qsizetype first = 0) {
    QList<TJournalCall> calls;
    const QList<TJournalCall> journal = ReadJournal(server.JournalPath());
    for (qsizetype i = first; i < journal.size(); ++i)
        if (journal[i].Procedure.startsWith(u"KXWLEX ") ||
            journal[i].Procedure.startsWith(u"KXWEVX LEXCODE") ||
            journal[i].Procedure.startsWith(u"KXWEVX4 LEX"))
            calls << journal[i];
    return calls;
}

inline QStringList Procedures(const QList<TJournalCall>& calls) {
    QStringList names;
    for (const TJournalCall& c : calls)
        names << c.Procedure;
    return names;
}

inline std::unique_ptr<TfrmEVXLex> OpenDialog(bool i10Active) {
    auto dialog = std::make_unique<TfrmEVXLex>();
    PrepareLexiconDialog(*dialog, LexAppDiagnosis, i10Active, kDate);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
}

inline TLexTreeNode* NodeNamed(TfrmEVXLex& dialog, const QString& text) {
    for (TLexTreeNode* node : dialog.tgfLex->Nodes())
        if (node->Text() == text) return node;
    return nullptr;
}

// Types `text` into the search box as a user does and clicks "&Search".
inline void Search(TfrmEVXLex& dialog, const QString& text) {
    dialog.txtSearch->setFocus();
    dialog.txtSearch->selectAll();
    QTest::keyClicks(dialog.txtSearch, text);
    QTest::mouseClick(dialog.cmdSearch, Qt::LeftButton);
}

inline void ClickNode(TfrmEVXLex& dialog, QTreeWidgetItem* node) {
    QTreeWidget* tv = dialog.tgfLex->tv;
    tv->scrollToItem(node);
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(node).center());
}

// Press, release, double click and release, as a user's double click arrives.
inline void DoubleClickNode(TfrmEVXLex& dialog, QTreeWidgetItem* node) {
    QTreeWidget* tv = dialog.tgfLex->tv;
    tv->scrollToItem(node);
    const QPoint at = tv->visualItemRect(node).center();
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tv->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tv->viewport(), Qt::LeftButton, {}, at);
}

// A server of the test's own with `arguments` (fault answers, say) and a journal, the call
// layer signed on to it.
class LexiconServerTest : public ::testing::Test {
protected:
    void StartServer(const QStringList& arguments) {
        QString error;
        ASSERT_TRUE(FServer.StartDemo(
            QStringList{QStringLiteral("--journal"), FServer.JournalPath()} + arguments, &error))
            << error.toStdString();
        ASSERT_TRUE(Connect(FServer));
    }
    void TearDown() override {
        FDialog.reset();
        ShutdownCallLayer();
    }
    QList<TJournalCall> Calls() const { return LookupCalls(FServer); }

    THaldenServerProcess FServer;
    std::unique_ptr<TfrmEVXLex> FDialog;
};

} // namespace LexTest
