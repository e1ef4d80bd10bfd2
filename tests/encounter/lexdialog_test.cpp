// The lookup dialog with captured replies: a halden-server whose lexicon calls answer with the
// lines given here (its fault answers), so each test knows the reply exactly. The dialog's look
// at opening, the plain and extended searches, the enabling of OK, accepting and cancelling, and
// failing calls.

#include "exceptions.h"
#include "lexdialogfixture.h"
#include "modalrunner.h"
#include "testboxes.h"
#include "thrown.h"

#include <QCursor>
#include <QHeaderView>

using namespace Qt::StringLiterals;
using namespace LexTest;

namespace {

// A fault answer of `procedure` with `lines` as its result lines.
QStringList Answer(const QString& procedure, const QStringList& lines) {
    return {u"--fault-answer"_s, procedure + u'=' + lines.join(u"\\n"_s)};
}

// Captured: a plain ICD-9 search for "DIABETES" and for "FIBRILLATION" in one reply; a category
// without a code and a term whose code the server gives by its entry.
const QStringList kSnomedReply = {
    u"7003^Type 2 diabetes mellitus^SNOMED CT^44054006^^250.00^^^"_s,
    u"7001^Atrial fibrillation^SNOMED CT^49436004^^427.31^^^"_s,
    u"+^Diabetes *^SNOMED CT^^^^^^"_s,
    u"4711^Chest pain^ICD-9-CM^^^^^^"_s,
};

// The last piece of each line comes back as the third piece of an accepted term: 5102 for I48.0.
// The line starting with + is a category, and unlike "Diabetes *" above it has a code of its own,
// so it can be accepted.
const QStringList kIcd10Reply = {
    u"7100^Atrial fibrillation, unspecified^ICD-10-CM^I48.91^^^^^5101"_s,
    u"7101^Paroxysmal atrial fibrillation^ICD-10-CM^I48.0^^^^^5102"_s,
    u"+^Atrial fibrillation and flutter *^ICD-10-CM^I48^^^^^5100"_s,
};

// The answers are fixed per procedure, whatever text is sent. A plain search, an extended search
// and the opening of a category therefore bring the same lines, and the tests tell them apart by
// the recorded calls and their parameters.
class LexiconCapturedTest : public LexiconServerTest {
protected:
    void SetUp() override {
        StartServer(Answer(u"KXWLEX GETFREQ"_s, {u"4"_s}) + Answer(u"KXWEVX4 LEX"_s, kSnomedReply) +
                    Answer(u"KXWLEX GETI10DX"_s, kIcd10Reply) +
                    Answer(u"KXWEVX LEXCODE"_s, {u"786.50^CHEST PAIN"_s}));
    }
};

// No server is started here, so the checks cover what the dialog sets up by itself, once for each
// ICD mode.
TEST(LexiconDialogTest, OpensWithTheLayoutAndTextsOfTheMode) {
    for (const bool i10 : {false, true}) {
        const auto dialog = OpenDialog(i10);
        const QString name = i10 ? u"ICD-10-CM"_s : u"ICD-9-CM"_s;
        EXPECT_EQ(dialog->windowTitle(), u"Lookup Diagnosis"_s);
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(dialog->minimumSize(), QSize(640, 480));
        EXPECT_EQ(dialog->size(), QSize(640, 480));
        EXPECT_EQ(dialog->lblSearch->text(), u"Search for Diagnosis:"_s);
        EXPECT_TRUE(dialog->lblSearch->wordWrap());
        EXPECT_EQ(dialog->txtSearch->Caption(), u"Search for Diagnosis"_s);
        EXPECT_EQ(dialog->cmdSearch->text(), u"&Search"_s);
        EXPECT_EQ(dialog->cmdSearch->toolTip(), u"Click to execute the search."_s);
        // Search is the default button until a term that can be accepted is selected; then OK
        // takes over, as the later tests check.
        EXPECT_TRUE(dialog->cmdSearch->isDefault());
        EXPECT_FALSE(dialog->lblSelect->isVisible());
        EXPECT_EQ(dialog->lblSelect->text(), u"Select from one of the following items:"_s);
        EXPECT_EQ(dialog->tgfLex->Title(), u"Term"_s);
        EXPECT_EQ(dialog->tgfLex->DescTitle(), u"Description:  "_s);
        // Both modes open with the SNOMED CT title. In ICD-10 mode the first search changes it to
        // ICD-10-CM.
        EXPECT_EQ(dialog->tgfLex->CodeTitle(), u"SNOMED CT:  "_s);
        EXPECT_EQ(dialog->tgfLex->TargetTitle(), name + u":  "_s);
        EXPECT_EQ(dialog->tgfLex->pnlCodeSys->alignment(), Qt::AlignRight | Qt::AlignTop);
        EXPECT_EQ(dialog->tgfLex->pnlTargetCodeSys->alignment(), Qt::AlignRight | Qt::AlignTop);
        EXPECT_NE(dialog->tgfLex->tv->frameShape(), QFrame::NoFrame);
        EXPECT_FALSE(dialog->cmdExtendedSearch->isVisible());
        EXPECT_FALSE(dialog->cmdExtendedSearch->isEnabled());
        EXPECT_EQ(dialog->cmdExtendedSearch->text(), u"&Extend Search"_s);
        EXPECT_EQ(dialog->cmdExtendedSearch->toolTip(), u"Search "_s + name + u" Diagnoses..."_s);
        EXPECT_EQ(dialog->cmdOK->text(), u"&OK"_s);
        EXPECT_EQ(dialog->cmdOK->toolTip(), u"Click to accept selected term."_s);
        EXPECT_FALSE(dialog->cmdOK->isEnabled());
        EXPECT_EQ(dialog->cmdCancel->text(), u"&Cancel"_s);
        EXPECT_EQ(dialog->cmdCancel->toolTip(), u"Click to cancel the search."_s);
        EXPECT_EQ(dialog->lblStatus->frameShadow(), QFrame::Sunken);
        EXPECT_TRUE(dialog->tgfLex->ShowDescription());
        EXPECT_TRUE(dialog->tgfLex->ShowCode());
        // A SNOMED CT concept needs a second row for the ICD-9 code it leads to. In ICD-10 mode
        // the code found is already the one wanted, so the row is off.
        EXPECT_EQ(dialog->tgfLex->ShowTargetCode(), !i10);
        EXPECT_EQ(dialog->tgfLex->HorizPanelSpace(), 8);
        EXPECT_EQ(dialog->tgfLex->VertPanelSpace(), 4);
        // Two pieces: the first goes out with the ICD-9 lexicon calls, the second is the name used
        // in titles and hints.
        EXPECT_EQ(dialog->ICDVersion(), i10 ? u"10D^ICD-10-CM"_s : u"ICD^ICD-9-CM"_s);
        // Extend() is true at opening in both modes. An ICD-9 search turns it off, while ICD-10
        // mode keeps it on.
        EXPECT_TRUE(dialog->Extend());
        EXPECT_GE(dialog->pnlSearch->height(), 52);
        EXPECT_GE(dialog->pnlButtons->height(), 25);
        EXPECT_LE(dialog->pnlButtons->height(), 33);
    }
}

TEST(LexiconDialogTest, AnEmptySearchAsksForATermAndChangesNothing) {
    const auto dialog = OpenDialog(false);
    TTestMessageBoxes boxes;
    // Expected before the click, because the box appears while the click is still being handled.
    boxes.Expect(u"Information"_s, u"Enter a term to search for, then click \"SEARCH\""_s,
                 MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    QTest::mouseClick(dialog->cmdSearch, Qt::LeftButton);
    boxes.Verify();
    EXPECT_EQ(dialog->lblStatus->text(), QString());
    // A null override cursor means that no wait cursor was left behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
}

TEST(LexiconDialogTest, CancelEscapeAndClosingReturnAnEmptyText) {
    const std::function<void(TfrmEVXLex&)> ways[] = {
        [](TfrmEVXLex& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); },
        [](TfrmEVXLex& d) { QTest::keyClick(d.txtSearch, Qt::Key_Escape); },
        [](TfrmEVXLex& d) { d.close(); },
    };
    for (const auto& way : ways) {
        TModalScript script([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
        // Text is typed first, so the empty result comes from leaving the dialog and not from an
        // empty search field.
        const auto typeThenLeave = [&way](QDialog& d) {
            auto& lookup = static_cast<TfrmEVXLex&>(d);
            lookup.txtSearch->setText(u"gout"_s);
            way(lookup);
        };
        // Two handlers, one for each of the two calls below, so both entry points are left in the
        // same way.
        script.Expect(u"TfrmEVXLex"_s, typeThenLeave).Expect(u"TfrmEVXLex"_s, typeThenLeave);
        // Starts with a value, so the test shows that cancelling clears the caller's text and does
        // not merely leave it alone.
        QString code = u"stale"_s;
        ShowLexiconDialog(code, LexAppDiagnosis, false, kDate);
        EXPECT_EQ(code, QString());
        EXPECT_EQ(RunLexiconDialog(LexAppDiagnosis, true, kDate), QString());
        script.Verify();
    }
}

TEST_F(LexiconCapturedTest, APlainSearchListsConceptsAndOffersTheExtendedSearch) {
    FDialog = OpenDialog(false);
    Search(*FDialog, u"diabetes"_s);
    const QList<TJournalCall> calls = Calls();
    // The match count is asked before the terms. Both calls carry the typed text in upper case.
    ASSERT_EQ(Procedures(calls), (QStringList{u"KXWLEX GETFREQ"_s, u"KXWEVX4 LEX"_s}));
    EXPECT_EQ(calls[0].Params, QStringList{u"DIABETES"_s});
    // The fourth parameter is 0 for a plain search and 1 for an extended one; the other tests rely
    // on it to tell the two apart.
    EXPECT_EQ(calls[1].Params, (QStringList{u"DIABETES"_s, u"ICD"_s, kDateText, u"0"_s, u"1"_s}));
    EXPECT_EQ(FDialog->lblStatus->text(), u"4 matches found."_s);
    EXPECT_TRUE(FDialog->lblSelect->isVisible());
    EXPECT_TRUE(FDialog->cmdExtendedSearch->isVisible());
    EXPECT_TRUE(FDialog->cmdExtendedSearch->isEnabled());
    // The default moves away from Search once there is a list, so that Return in the tree does not
    // start the search again.
    EXPECT_FALSE(FDialog->cmdSearch->isDefault());
    // The typed text names the category (up to its " *"), which has no code to give: it is
    // selected and OK stays off.
    EXPECT_EQ(FDialog->tgfLex->SelectedNode(), NodeNamed(*FDialog, u"Diabetes *"_s));
    EXPECT_FALSE(FDialog->cmdOK->isEnabled());
    EXPECT_EQ(FDialog->focusWidget(), FDialog->tgfLex->tv);
    EXPECT_TRUE(FDialog->tgfLex->ShowTargetCode());
    // Four lines give five nodes: the category gets a child that holds its place until it is
    // opened.
    EXPECT_EQ(FDialog->tgfLex->Nodes().size(), 5);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Typing again takes the list and the extended search away.
    QTest::keyClick(FDialog->txtSearch, Qt::Key_S);
    EXPECT_EQ(FDialog->tgfLex->tv->topLevelItemCount(), 0);
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isVisible());
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isEnabled());
    EXPECT_TRUE(FDialog->cmdSearch->isDefault());
    EXPECT_FALSE(FDialog->Extend());
}

TEST_F(LexiconCapturedTest, AnAcceptedConceptReturnsItsICD9CodeAndNamesTheConcept) {
    TModalScript script([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    script.Expect(u"TfrmEVXLex"_s, [](QDialog& d) {
        auto& lookup = static_cast<TfrmEVXLex&>(d);
        // The search runs inside the handler, while RunLexiconDialog is still waiting for the
        // dialog to end.
        Search(lookup, u"fibrillation"_s);
        TLexTreeNode* node = NodeNamed(lookup, u"Atrial fibrillation"_s);
        ASSERT_TRUE(node);
        ClickNode(lookup, node);
        EXPECT_EQ(lookup.tgfLex->mmoCode->Value(), u"49436004"_s);
        EXPECT_EQ(lookup.tgfLex->mmoTargetCode->Value(), u"427.31"_s);
        EXPECT_TRUE(lookup.cmdOK->isEnabled());
        EXPECT_TRUE(lookup.cmdOK->isDefault());
        EXPECT_FALSE(lookup.cmdSearch->isDefault());
        QTest::mouseClick(lookup.cmdOK, Qt::LeftButton);
    });
    // The pieces are the ICD-9 code, the term with its concept in brackets, the concept's code and
    // its code system. The ICD-9 code comes first because it is the one looked for; the concept
    // only led to it.
    EXPECT_EQ(RunLexiconDialog(LexAppDiagnosis, false, kDate),
              u"427.31^Atrial fibrillation (SNOMED CT 49436004)^49436004^SNOMED CT"_s);
    script.Verify();
    // The reply line already held 427.31, so the server is not asked for a code again.
    EXPECT_FALSE(Procedures(Calls()).contains(u"KXWEVX LEXCODE"_s));
}

TEST_F(LexiconCapturedTest, ATermWithoutACodeTakesTheServersCodeForItsEntry) {
    FDialog = OpenDialog(false);
    Search(*FDialog, u"chest pain"_s);
    // The typed term is listed: it is selected and OK is ready at once.
    TLexTreeNode* node = NodeNamed(*FDialog, u"Chest pain"_s);
    ASSERT_TRUE(node);
    // The typed text is in lower case and the listed term is not, so the match ignores case.
    EXPECT_EQ(FDialog->tgfLex->SelectedNode(), node);
    EXPECT_TRUE(FDialog->cmdOK->isEnabled());
    EXPECT_TRUE(FDialog->cmdOK->isDefault());
    QTest::keyClick(FDialog->tgfLex->tv, Qt::Key_Return);
    EXPECT_EQ(FDialog->result(), QDialog::Accepted);
    // The server answers "786.50^CHEST PAIN". Only the code is taken from that; the text stays as
    // it was listed, "Chest pain".
    EXPECT_EQ(FDialog->Code(), u"786.50^Chest pain"_s);
    const QList<TJournalCall> calls = Calls();
    ASSERT_EQ(calls.last().Procedure, u"KXWEVX LEXCODE"_s);
    // The term has no code, so the call sends its entry 4711, the first piece of its line, with
    // the version and the date.
    EXPECT_EQ(calls.last().Params, (QStringList{u"4711"_s, u"ICD"_s, kDateText}));
}

TEST_F(LexiconCapturedTest, ACategoryShowsItsTermsOnlyWhenOpenedAndCannotBeAccepted) {
    FDialog = OpenDialog(false);
    Search(*FDialog, u"diabetes"_s);
    TLexTreeNode* category = NodeNamed(*FDialog, u"Diabetes *"_s);
    ASSERT_TRUE(category);
    // The single child is a placeholder, which lets the tree show the category as something to
    // open before its terms have been fetched.
    ASSERT_EQ(category->childCount(), 1);
    EXPECT_EQ(category->child(0)->text(0), u"Searching..."_s);

    // Selected by keyboard or mouse, a category leaves OK off; a double click accepts nothing.
    TLexTreeNode* term = NodeNamed(*FDialog, u"Atrial fibrillation"_s);
    // Starts on a term that can be accepted, so that OK is seen going from on to off when the
    // category is reached.
    ClickNode(*FDialog, term);
    ASSERT_TRUE(FDialog->cmdOK->isEnabled());
    // The tree is in alphabetical order, not in the order of the reply: Atrial fibrillation, Chest
    // pain, Diabetes *, Type 2 diabetes mellitus. Two steps down from the first therefore reach
    // the category.
    QTest::keyClick(FDialog->tgfLex->tv, Qt::Key_Down);
    ASSERT_EQ(FDialog->tgfLex->SelectedNode(), NodeNamed(*FDialog, u"Chest pain"_s));
    QTest::keyClick(FDialog->tgfLex->tv, Qt::Key_Down);
    EXPECT_EQ(FDialog->tgfLex->SelectedNode(), category);
    EXPECT_FALSE(FDialog->cmdOK->isEnabled());
    EXPECT_FALSE(FDialog->cmdOK->isDefault());
    ClickNode(*FDialog, category);
    EXPECT_FALSE(FDialog->cmdOK->isEnabled());
    // Leaving and entering the tree does not make a category without a code acceptable.
    FDialog->txtSearch->setFocus();
    FDialog->tgfLex->tv->setFocus();
    EXPECT_FALSE(FDialog->cmdOK->isEnabled());
    // Called directly because a disabled button takes no click. The handler itself has to refuse a
    // category without a code.
    FDialog->cmdOKClick();
    EXPECT_TRUE(FDialog->isVisible());
    EXPECT_EQ(FDialog->Code(), QString());
    EXPECT_FALSE(Procedures(Calls()).contains(u"KXWEVX LEXCODE"_s));

    // Opening it asks for its terms by its code, as an extended search, each time it opens.
    const qsizetype before = Calls().size();
    category->setExpanded(true);
    // The placeholder has been replaced by the four terms of the reply.
    EXPECT_EQ(category->childCount(), 4);
    category->setExpanded(false);
    // Opening it a second time sends the call again, which is why two calls are expected below.
    category->setExpanded(true);
    const QList<TJournalCall> opened = LookupCalls(FServer, 0).mid(before);
    ASSERT_EQ(Procedures(opened), (QStringList{u"KXWEVX4 LEX"_s, u"KXWEVX4 LEX"_s}));
    // The first parameter is empty because "Diabetes *" has no code. The 1 in fourth place makes
    // it an extended search.
    EXPECT_EQ(opened[0].Params, (QStringList{QString(), u"ICD"_s, kDateText, u"1"_s, u"1"_s}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A double click on the category accepts nothing.
    DoubleClickNode(*FDialog, category);
    EXPECT_TRUE(FDialog->isVisible());
    EXPECT_EQ(FDialog->Code(), QString());
    EXPECT_FALSE(FDialog->cmdOK->isEnabled());
}

TEST_F(LexiconCapturedTest, TheExtendedSearchRunsOnceAndThePlainSearchComesBack) {
    FDialog = OpenDialog(false);
    Search(*FDialog, u"diabetes"_s);
    QTest::mouseClick(FDialog->cmdExtendedSearch, Qt::LeftButton);
    const QList<TJournalCall> calls = Calls();
    // Two calls for the plain search and two for the extended one, as each asks for the match
    // count first.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[3].Params, (QStringList{u"DIABETES"_s, u"ICD"_s, kDateText, u"1"_s, u"1"_s}));
    EXPECT_EQ(FDialog->lblStatus->text(), u"4 matches found by ICD-9-CM Diagnoses Search."_s);
    // The extended search is offered once per plain search, so its button goes away after use.
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isVisible());
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isEnabled());
    // The extended search looks through the ICD-9-CM diagnoses themselves, so there is no second
    // code to show.
    EXPECT_FALSE(FDialog->tgfLex->ShowTargetCode());
    // Already off again after the run, so the next click on Search is a plain search.
    EXPECT_FALSE(FDialog->Extend());
    // The next plain search shows the target row again.
    QTest::mouseClick(FDialog->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(Calls().last().Params[3], u"0"_s);
    EXPECT_TRUE(FDialog->tgfLex->ShowTargetCode());
    EXPECT_EQ(FDialog->lblStatus->text(), u"4 matches found."_s);
}

TEST_F(LexiconCapturedTest, ANumericPlainSearchDoesNotOfferTheExtendedSearch) {
    FDialog = OpenDialog(false);
    // The reply is the same as for "diabetes", where the extended search is offered, so only the
    // typed number makes the difference.
    Search(*FDialog, u"250.00"_s);
    EXPECT_EQ(FDialog->lblStatus->text(), u"4 matches found."_s);
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isVisible());
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isEnabled());
}

TEST_F(LexiconCapturedTest, ICD10ModeSearchesICD10DiagnosesAndNeverShowsTheTargetRow) {
    FDialog = OpenDialog(true);
    Search(*FDialog, u"atrial fibrillation, unspecified"_s);
    const QList<TJournalCall> calls = Calls();
    ASSERT_EQ(Procedures(calls), (QStringList{u"KXWLEX GETFREQ"_s, u"KXWLEX GETI10DX"_s}));
    // GETI10DX takes just the text and the date, with neither a version nor a flag for extended.
    EXPECT_EQ(calls[1].Params, (QStringList{u"ATRIAL FIBRILLATION, UNSPECIFIED"_s, kDateText}));
    // GETFREQ answered 4, yet the status says 3: the number shown counts the terms listed, not the
    // matches announced beforehand.
    EXPECT_EQ(FDialog->lblStatus->text(), u"3 matches found by ICD-10-CM Diagnoses Search."_s);
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isVisible());
    EXPECT_FALSE(FDialog->tgfLex->ShowTargetCode());
    EXPECT_FALSE(FDialog->tgfLex->mmoTargetCode->isVisible());
    // The row's panel shrinks to one pixel, so hiding the target code leaves no gap.
    EXPECT_EQ(FDialog->tgfLex->pnlTarget->height(), 1);
    EXPECT_EQ(FDialog->tgfLex->CodeTitle(), u"ICD-10-CM:  "_s);
    EXPECT_TRUE(FDialog->Extend());
    // The typed term is selected and OK is ready.
    TLexTreeNode* node = NodeNamed(*FDialog, u"Atrial fibrillation, unspecified"_s);
    ASSERT_TRUE(node);
    EXPECT_EQ(FDialog->tgfLex->SelectedNode(), node);
    EXPECT_TRUE(FDialog->cmdOK->isEnabled());
    // A category opens with GETI10DX too.
    TLexTreeNode* category = NodeNamed(*FDialog, u"Atrial fibrillation and flutter *"_s);
    ASSERT_TRUE(category);
    category->setExpanded(true);
    EXPECT_EQ(Calls().last().Procedure, u"KXWLEX GETI10DX"_s);
    // A category is opened by searching for its own code, I48, in place of the typed text.
    EXPECT_EQ(Calls().last().Params, (QStringList{u"I48"_s, kDateText}));
    EXPECT_EQ(category->childCount(), 3);
    // Searching again keeps the target row away; a double click on a term accepts it.
    QTest::mouseClick(FDialog->cmdSearch, Qt::LeftButton);
    EXPECT_FALSE(FDialog->tgfLex->ShowTargetCode());
    EXPECT_TRUE(FDialog->Extend());
    // Looked up again because the second search rebuilt the tree, so a node found before it must
    // not be used any more.
    node = NodeNamed(*FDialog, u"Paroxysmal atrial fibrillation"_s);
    ASSERT_TRUE(node);
    DoubleClickNode(*FDialog, node);
    EXPECT_EQ(FDialog->result(), QDialog::Accepted);
    // The pieces are the code, the term, the last piece of its reply line and the code system.
    EXPECT_EQ(FDialog->Code(), u"I48.0^Paroxysmal atrial fibrillation^5102^ICD-10-CM"_s);
}

TEST_F(LexiconCapturedTest, ACategoryWithACodeIsAcceptedAsItsOwnCode) {
    FDialog = OpenDialog(true);
    Search(*FDialog, u"atrial fibrillation and flutter"_s);
    TLexTreeNode* category = NodeNamed(*FDialog, u"Atrial fibrillation and flutter *"_s);
    // The category is found although the typed text does not have the " *" that ends its name.
    ASSERT_EQ(FDialog->tgfLex->SelectedNode(), category);
    EXPECT_TRUE(FDialog->cmdOK->isEnabled());
    QTest::mouseClick(FDialog->cmdOK, Qt::LeftButton);
    // The name is returned as listed, with its " *".
    EXPECT_EQ(FDialog->Code(), u"I48^Atrial fibrillation and flutter *^5100^ICD-10-CM"_s);
}

// Has no SetUp of its own, so the test starts the server with the answers it needs.
class LexiconNestedTest : public LexiconServerTest {};

// The typed term sits under a closed category; opening the category to show it re-reads the
// category's terms, which replaces the node that was found. The term selected is the one now
// in the tree.
TEST_F(LexiconNestedTest, ATypedTermUnderAClosedCategoryIsSelectedAfterTheCategoryOpens) {
    // The second line has a 1 just before its last piece, where the other replies have nothing,
    // and its term is listed beneath the category. The same two lines answer both the search and
    // the opening of the category.
    StartServer(Answer(u"KXWLEX GETFREQ"_s, {u"2"_s}) +
                Answer(u"KXWLEX GETI10DX"_s,
                       {u"+^Pulmonary embolism *^ICD-10-CM^I26^^^^^20"_s,
                        u"7200^Septic pulmonary embolism^ICD-10-CM^I26.90^^^^1^21"_s}));
    FDialog = OpenDialog(true);
    Search(*FDialog, u"septic pulmonary embolism"_s);
    TLexTreeNode* selected = FDialog->tgfLex->SelectedNode();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->Text(), u"Septic pulmonary embolism"_s);
    ASSERT_TRUE(selected->parent());
    EXPECT_TRUE(selected->parent()->isExpanded());
    // Guards against keeping the node that was found first, which no longer exists once the
    // category's terms have been read again.
    EXPECT_TRUE(FDialog->tgfLex->Nodes().contains(selected));
    // The third call comes from opening the category, not from another search.
    EXPECT_EQ(Procedures(Calls()),
              (QStringList{u"KXWLEX GETFREQ"_s, u"KXWLEX GETI10DX"_s, u"KXWLEX GETI10DX"_s}));
    EXPECT_TRUE(FDialog->cmdOK->isEnabled());
    QTest::mouseClick(FDialog->cmdOK, Qt::LeftButton);
    EXPECT_EQ(FDialog->Code(), u"I26.90^Septic pulmonary embolism^21^ICD-10-CM"_s);
}

class LexiconNoMatchTest : public LexiconServerTest {};

// In ICD-9 mode a plain search that finds nothing goes straight on to the extended one, so a
// single click leads to four calls.
TEST_F(LexiconNoMatchTest, APlainSearchWithoutMatchesRunsTheExtendedSearchByItself) {
    StartServer(Answer(u"KXWLEX GETFREQ"_s, {u"0"_s}) + Answer(u"KXWEVX4 LEX"_s, {}));
    FDialog = OpenDialog(false);
    Search(*FDialog, u"xyzzy"_s);
    const QList<TJournalCall> calls = Calls();
    ASSERT_EQ(Procedures(calls), (QStringList{u"KXWLEX GETFREQ"_s, u"KXWEVX4 LEX"_s,
                                              u"KXWLEX GETFREQ"_s, u"KXWEVX4 LEX"_s}));
    // The two rounds differ in the fourth parameter, 0 and then 1.
    EXPECT_EQ(calls[1].Params[3], u"0"_s);
    EXPECT_EQ(calls[3].Params[3], u"1"_s);
    EXPECT_EQ(FDialog->lblStatus->text(), u"0 matches found by ICD-9-CM Diagnoses Search."_s);
    EXPECT_FALSE(FDialog->tgfLex->tv->isEnabled());
    EXPECT_EQ(FDialog->tgfLex->tv->topLevelItemCount(), 0);
    EXPECT_FALSE(FDialog->lblSelect->isVisible());
    EXPECT_FALSE(FDialog->cmdOK->isEnabled());
    EXPECT_TRUE(FDialog->cmdSearch->isDefault());
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isVisible());
    EXPECT_EQ(FDialog->focusWidget(), FDialog->txtSearch);
    // The text is selected as well as focused, so the next thing typed replaces the term that
    // found nothing.
    EXPECT_EQ(FDialog->txtSearch->selectedText(), u"xyzzy"_s);
    // Off again after the automatic extended search too, so a new term begins with a plain one.
    EXPECT_FALSE(FDialog->Extend());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LexiconNoMatchTest, AnICD10SearchWithoutMatchesSaysSoOnce) {
    // The reply has one line, but a first piece of -1 stands for no match, so the status says 0
    // and not 1.
    StartServer(Answer(u"KXWLEX GETFREQ"_s, {u"0"_s}) +
                Answer(u"KXWLEX GETI10DX"_s, {u"-1^No matches found."_s}));
    FDialog = OpenDialog(true);
    Search(*FDialog, u"xyzzy"_s);
    // The ICD-10 search already looks through the diagnoses themselves, so no second round
    // follows.
    EXPECT_EQ(Procedures(Calls()), (QStringList{u"KXWLEX GETFREQ"_s, u"KXWLEX GETI10DX"_s}));
    EXPECT_EQ(FDialog->lblStatus->text(), u"0 matches found by ICD-10-CM Diagnoses Search."_s);
    EXPECT_FALSE(FDialog->tgfLex->ShowTargetCode());
}

class LexiconFailureTest : public LexiconServerTest {};

TEST_F(LexiconFailureTest, AMatchCountThatIsNoWholeNumberIsAnErrorAndTheDialogStaysOpen) {
    StartServer(Answer(u"KXWLEX GETFREQ"_s, {u"12x"_s}));
    FDialog = OpenDialog(false);
    FDialog->txtSearch->setText(u"gout"_s);
    // The handler is called directly, not through a mouse event, because an exception must not
    // travel through Qt's event delivery on its way to Thrown.
    const auto e = Thrown<Exception>([this] { FDialog->cmdSearchClick(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), u"'12x' is not a valid integer value"_s);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(FDialog->isVisible());
    // The count is read before the search is sent, so a count that cannot be read stops everything
    // after it.
    EXPECT_EQ(Procedures(Calls()), QStringList{u"KXWLEX GETFREQ"_s});
}

TEST_F(LexiconFailureTest, AFailingSearchLeavesTheCursorAndThePlainModeAsTheyWere) {
    // The count succeeds and the search itself fails, so the exception is thrown after the dialog
    // has begun its work.
    StartServer(QStringList{u"--fault-error"_s, u"KXWEVX4 LEX"_s} +
                Answer(u"KXWLEX GETFREQ"_s, {u"3"_s}));
    FDialog = OpenDialog(false);
    FDialog->txtSearch->setText(u"gout"_s);
    EXPECT_TRUE(Thrown<EBrokerError>([this] { FDialog->cmdSearchClick(); }));
    // The cursor has to be restored on the way out of an exception too, or the wait cursor would
    // stay over the whole program.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(FDialog->isVisible());
    EXPECT_FALSE(FDialog->Extend());
    // An extended search that fails still leaves the next search plain.
    EXPECT_TRUE(Thrown<EBrokerError>([this] { FDialog->cmdExtendedSearchClick(); }));
    EXPECT_FALSE(FDialog->Extend());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(FDialog->isVisible());
}

TEST_F(LexiconFailureTest, MoreThan5000MatchesAreRefusedWithTheTextInUpperCase) {
    // 5001 is the first count above the limit, so the test sits right at the edge.
    StartServer(Answer(u"KXWLEX GETFREQ"_s, {u"5001"_s}));
    FDialog = OpenDialog(false);
    TTestMessageBoxes boxes;
    boxes.Expect(u"Refine Search"_s, LexiconTooManyText(u"PAIN"_s, 5001),
                 MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    Search(*FDialog, u"pain"_s);
    boxes.Verify();
    EXPECT_EQ(FDialog->lblStatus->text(), QString());
    // The count alone decides: the refused search is not sent to the server.
    EXPECT_EQ(Procedures(Calls()), QStringList{u"KXWLEX GETFREQ"_s});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
