// Correcting a filed entry in the real window against a real halden-server with the demo
// clinic: an INR-only edit files the comments, the signed line and the disposition and shows in
// the grid at once; a delete files the entry's own date with nothing else; a cancelled edit
// leaves the row and the visit's patient notice as they were; the server's refusal of a deleted
// entry changes nothing. Each test has a server of its own: edits change the demo data.

#include "completionwindowfixture.h"
#include "editentryframe.h"
#include "entryedit.h"
#include "flowsheetpage.h"
#include "frmentryhistory.h"
#include "kxfn.h"
#include "pellinorapplication.h"
#include "storedrows.h"
#include "visitentry.h"

#include <QRegularExpression>

namespace {

using namespace EntryEditText;

class EditEntryWindowTest : public CompletionWindowTest {
protected:
    TfrmPellinor& OpenFlowsheet() {
        TfrmPellinor& w = Open(u"1001"_s);
        w.pcMain->setCurrentWidget(w.tsFlow);
        return w;
    }
    template <typename T> static T* Find(TfrmPellinor& w, const char* name) {
        T* found = w.fraFlowsheet->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QTableWidget* Grid(TfrmPellinor& w) { return Find<QTableWidget>(w, "stgAC"); }
    // Presses a cell as the user does (grid row = table row + 1).
    static void ClickCell(TfrmPellinor& w, int gridRow, int column) {
        QTableWidget* grid = Grid(w);
        grid->scrollTo(grid->model()->index(gridRow - 1, column));
        const QRect r = grid->visualRect(grid->model()->index(gridRow - 1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    static QStringList Cells(TfrmPellinor& w, int gridRow) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << (Grid(w)->item(gridRow - 1, c) ? Grid(w)->item(gridRow - 1, c)->text()
                                                    : QString());
        return cells;
    }
    // "&Edit", then the row: the edit group shows the entry.
    void EditRow(TfrmPellinor& w, int gridRow) {
        D.Boxes.Expect(u"Select Row"_s,
                       u"Select row to edit any or all contents (including COMMENTS)."_s, Warning,
                       MsgBox::IdOk);
        QTest::mouseClick(Find<QPushButton>(w, "btnEdit"), Qt::LeftButton);
        ClickCell(w, gridRow, 1);
        ASSERT_TRUE(Find<QGroupBox>(w, "gbxEdit")->isVisible());
    }
    // The last entry of the demo patient that has no complications.
    static int RowWithoutComplications(TfrmPellinor& w) {
        const TFlowsheet& f = w.Session().Flowsheet;
        for (int e = f.EntryCount() - 1; e >= 0; --e)
            if (f.Complications(e).isEmpty()) return e + 1;
        ADD_FAILURE() << "no entry without complications";
        return 1;
    }
    static QString EntryNumber(TfrmPellinor& w, int gridRow) {
        return PieceAt(w.Session().Flowsheet.FlowsheetEntries()[gridRow - 1], u'^', 2);
    }
    QStringList StoredComments(const QString& entry) const {
        QStringList lines;
        for (const QStringList& row : StoredRows(
                 FServer.DbPath(), u"SELECT text FROM flowsheet_comments WHERE entry_id = "_s +
                                       QString::number(entry.toLongLong()) + u" ORDER BY seq"_s))
            lines << row.value(0);
        return lines;
    }
    // "&Delete Entire Entry" answered Yes twice.
    void DeleteEntry(TfrmPellinor& w) {
        D.Boxes.Expect(DeleteCaption, Delete, Question, MsgBox::IdYes);
        D.Boxes.Expect(ApplyCaption, Apply, Question, MsgBox::IdYes);
        Find<QCheckBox>(w, "ckbEditDel")->click();
    }
    // The rows "Histor&y" lists for the current row.
    QStringList HistoryShown(TfrmPellinor& w) {
        QStringList rows;
        D.Dialogs.Expect(u"TfrmEntryHistory"_s, [&](QDialog& d) {
            auto& history = static_cast<TfrmEntryHistory&>(d);
            for (int r = 0; r < history.stgVersions->rowCount(); ++r)
                rows << history.stgVersions->item(r, 3)->text() + u' ' +
                            history.stgVersions->item(r, 6)->text();
            history.btnClose->click();
        });
        Find<QPushButton>(w, "btnHistory")->click();
        return rows;
    }
};

TEST_F(EditEntryWindowTest, AnInrOnlyEditFilesTheCommentsTheSignedLineAndTheDisposition) {
    TfrmPellinor& w = OpenFlowsheet();
    const int row = RowWithoutComplications(w);
    const QString entry = EntryNumber(w, row);
    const QStringList before = Cells(w, row);
    const QStringList comments = w.Session().Flowsheet.Comments(row - 1);
    ASSERT_GE(comments.size(), 2);
    EditRow(w, row);
    auto* inr = Find<QLineEdit>(w, "edtEditINR");
    inr->selectAll();
    QTest::keyClicks(inr, u"3.4"_s);
    D.Boxes.Expect(ApplyCaption, Apply, Question, MsgBox::IdYes);
    const QDateTime start = QDateTime::currentDateTime();
    QTest::mouseClick(Find<QPushButton>(w, "btnEditOK"), Qt::LeftButton);
    const QDateTime end = QDateTime::currentDateTime();

    const QStringList sent = Sent(u"KXPL1 LOG"_s);
    const QString date = TVisitEntry::DateText(ReadDateText(before[0]));
    EXPECT_EQ(sent.mid(0, 7), (QStringList{u"1001"_s, entry, date, u"3.4"_s, before[2], before[3],
                                           w.Session().UserId}));
    const QStringList filed = sent.mid(8);
    EXPECT_EQ(sent.value(7), QString::number(filed.size()));
    ASSERT_EQ(filed.size(), comments.size() + 1);
    EXPECT_EQ(filed.mid(0, comments.size() - 1), comments.mid(0, comments.size() - 1));
    // The signed line, with the time it was filed, and then the disposition held aside.
    const QString signedLine = filed[comments.size() - 1];
    EXPECT_TRUE(signedLine.startsWith(EditedBy + w.Session().UserShortName + u" - "_s))
        << signedLine.toStdString();
    const QString stamp = signedLine.section(u" - "_s, 1);
    QStringList times;
    for (const QDateTime& t : {start, end})
        times << TVisitEntry::DateText(t.date()) + u' ' + t.toString(u"HH:mm"_s);
    EXPECT_TRUE(times.contains(stamp)) << stamp.toStdString();
    EXPECT_EQ(filed.last(), comments.last());
    EXPECT_TRUE(filed.last().startsWith(u"Next "_s) || filed.last().startsWith(u"Missed "_s));
    EXPECT_EQ(Params(u"KXPL1 LOG"_s).value(1), QString()) << "no complications removed";

    // The grid shows it at once; choosing the row again shows the filed comments.
    EXPECT_EQ(Cells(w, row), (QStringList{date, u"3.4"_s, before[2], before[3], before[4]}));
    EXPECT_FALSE(Find<QGroupBox>(w, "gbxEdit")->isVisible());
    EXPECT_FALSE(w.fraFlowsheet->EditMode());
    EXPECT_TRUE(Grid(w)->isEnabled());
    ClickCell(w, row, 0);
    EXPECT_EQ(Find<QPlainTextEdit>(w, "memComm")->toPlainText(), filed.join(u'\n'));
    EXPECT_EQ(StoredComments(entry), filed);
    // The history keeps the entry as first filed.
    EXPECT_EQ(HistoryShown(w), (QStringList{u"FILED "_s + before[1], u"EDITED 3.4"_s}));
}

TEST_F(EditEntryWindowTest, ADeleteFilesTheEntrysOwnDateAndNothingElse) {
    TfrmPellinor& w = OpenFlowsheet();
    const int row = RowWithoutComplications(w);
    const QString entry = EntryNumber(w, row);
    const QStringList before = Cells(w, row);
    EditRow(w, row);
    // A date changed before the delete does not go with it.
    Find<QDateEdit>(w, "dtpEdit")->setDate(Today().addDays(-1));
    DeleteEntry(w);

    const QString date = TVisitEntry::DateText(ReadDateText(before[0]));
    const QString deleted =
        DeletedBy + w.Session().UserShortName + u" on "_s + TVisitEntry::DateText(Today());
    EXPECT_EQ(Sent(u"KXPL1 LOG"_s), (QStringList{u"1001"_s, entry, date, QString(), QString(),
                                                 QString(), w.Session().UserId, u"1"_s, deleted}));
    EXPECT_EQ(Cells(w, row), (QStringList{date, QString(), QString(), QString(), QString()}));
    EXPECT_FALSE(Find<QCheckBox>(w, "ckbEditDel")->isChecked());
    EXPECT_FALSE(Find<QGroupBox>(w, "gbxEdit")->isVisible());
    EXPECT_EQ(w.Session().Flowsheet.Comments(row - 1), QStringList{deleted});
    // Deleted, not destroyed.
    EXPECT_EQ(StoredRows(FServer.DbPath(),
                         u"SELECT deleted FROM flowsheet_entries WHERE id = "_s + entry),
              QList<QStringList>{{u"1"_s}});
    EXPECT_EQ(HistoryShown(w), (QStringList{u"FILED "_s + before[1], u"DELETED "_s}));
}

TEST_F(EditEntryWindowTest, ACancelledEditLeavesTheRowAndTheVisitsNoticeAsTheyWere) {
    TfrmPellinor& w = OpenFlowsheet();
    D.NewEntry(w).edtPtNote->setText(u"Spoke with daughter"_s);
    const int row = RowWithoutComplications(w);
    const QStringList before = Cells(w, row);
    const QStringList comments = w.Session().Flowsheet.Comments(row - 1);
    EditRow(w, row);
    EXPECT_FALSE(Find<QPushButton>(w, "btnHistory")->isEnabled()) << "not while editing";
    EXPECT_EQ(Find<QPlainTextEdit>(w, "memEDIT")->toPlainText(),
              comments.mid(0, comments.size() - 1).join(u'\n'));
    auto* notice = Find<QLineEdit>(w, "edtPN");
    notice->selectAll();
    QTest::keyClicks(notice, u"Letter"_s);
    Find<QLineEdit>(w, "edtEditINR")->setText(u"4.0"_s);
    // Declining the question files nothing and keeps the edit open.
    D.Boxes.Expect(ApplyCaption, Apply, Question, MsgBox::IdNo);
    QTest::mouseClick(Find<QPushButton>(w, "btnEditOK"), Qt::LeftButton);
    EXPECT_TRUE(Find<QGroupBox>(w, "gbxEdit")->isVisible());
    QTest::mouseClick(Find<QPushButton>(w, "btnEditCan"), Qt::LeftButton);

    EXPECT_FALSE(Called().contains(u"KXPL1 LOG"_s));
    EXPECT_EQ(Cells(w, row), before);
    EXPECT_EQ(w.Session().Flowsheet.Comments(row - 1), comments);
    EXPECT_EQ(D.NewEntry(w).edtPtNote->text(), u"Spoke with daughter");
    EXPECT_FALSE(Find<QGroupBox>(w, "gbxEdit")->isVisible());
    EXPECT_TRUE(Find<QLineEdit>(w, "edtEditINR")->text().isEmpty());
    EXPECT_TRUE(Find<QPushButton>(w, "btnHistory")->isEnabled());
    ClickCell(w, row, 0);
    EXPECT_EQ(Find<QPlainTextEdit>(w, "memComm")->toPlainText(), comments.join(u'\n'));
}

TEST_F(EditEntryWindowTest, TheServersRefusalOfADeletedEntryChangesNothing) {
    TfrmPellinor& w = OpenFlowsheet();
    const int row = RowWithoutComplications(w);
    const QString entry = EntryNumber(w, row);
    EditRow(w, row);
    DeleteEntry(w);
    const QStringList deletedCells = Cells(w, row);
    const QStringList deletedComments = w.Session().Flowsheet.Comments(row - 1);

    // The deleted row is still on the grid: an edit of it is refused by the server.
    EditRow(w, row);
    Find<QLineEdit>(w, "edtEditINR")->setText(u"2.2"_s);
    D.Boxes.Expect(ApplyCaption, Apply, Question, MsgBox::IdYes);
    D.Boxes.ExpectContaining(QApplication::applicationDisplayName(), u"was deleted"_s,
                             MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    // The handler itself, as the application's event delivery runs it: the error must not
    // unwind through the toolkit's own frames.
    DeliverShowingErrors([&] {
        Find<TfraEditEntry>(w, "gbxEdit")->btnEditOKClick();
        return true;
    });
    EXPECT_EQ(Cells(w, row), deletedCells);
    EXPECT_TRUE(Find<QGroupBox>(w, "gbxEdit")->isVisible()) << "the edit stays open";
    EXPECT_EQ(StoredComments(entry), deletedComments);
    EXPECT_EQ(
        StoredRows(FServer.DbPath(),
                   u"SELECT COUNT(*) FROM flowsheet_entry_versions WHERE entry_id = "_s + entry),
        QList<QStringList>{{u"1"_s}});
    QTest::mouseClick(Find<QPushButton>(w, "btnEditCan"), Qt::LeftButton);
    EXPECT_EQ(w.Session().Flowsheet.Comments(row - 1), deletedComments);
}

} // namespace
