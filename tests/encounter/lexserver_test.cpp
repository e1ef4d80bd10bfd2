// The lookup dialog against halden-server's own lexicon: the demo lexicon for the searches a
// user makes, and a lexicon file of exactly 5000 and 5001 matching texts for the limit.

#include "formscaling.h"
#include "lexdialogfixture.h"
#include "modalrunner.h"
#include "testboxes.h"
#include "textfit.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace LexTest;

namespace {

// One demo server for the suite; each test signs on afresh and reads the journal from where it
// began.
class LexiconDemoTest : public ::testing::Test {
protected:
    // LexiconLimitTest declares a static function of the same name, which hides this one, so each
    // suite starts its server with its own arguments.
    static void SetUpTestSuite() { StartSuiteServer({}); }
    // FServer is set back to null because LexiconLimitTest inherits the same variable and puts its
    // own server there when its turn comes.
    static void TearDownTestSuite() {
        delete FServer;
        FServer = nullptr;
    }
    // The journal path comes from the server object, so the object has to exist before its
    // arguments are built. The outcome is kept in FReady instead of being checked here, and SetUp
    // reports it for each test together with what the server wrote to its error output.
    static void StartSuiteServer(const QStringList& arguments) {
        FServer = new THaldenServerProcess();
        FReady =
            FServer->StartDemo(QStringList{u"--journal"_s, FServer->JournalPath()} + arguments);
    }
    // A failed ASSERT here makes GoogleTest skip the test's body, though TearDown still runs. The
    // journal is measured before Connect, so whatever this test causes lies after the mark.
    void SetUp() override {
        ASSERT_TRUE(FReady) << FServer->StandardError().toStdString();
        FJournalStart = ReadJournal(FServer->JournalPath()).size();
        ASSERT_TRUE(Connect(*FServer));
    }
    // The dialog goes before the call layer it makes its calls through. In tests that run the
    // dialog modally FDialog is still null here, and resetting it does nothing.
    void TearDown() override {
        FDialog.reset();
        ShutdownCallLayer();
    }
    // Gives the lookup calls since the test began, not since the last time it was asked. A test
    // that wants just the later ones notes the size first and takes the rest with mid().
    QList<TJournalCall> Calls() const { return LookupCalls(*FServer, FJournalStart); }

    // Static, since one server process serves all tests of a suite. LexiconLimitTest shares both
    // variables, which works because GoogleTest finishes one suite before it sets up the next.
    static THaldenServerProcess* FServer;
    static bool FReady;
    // Needed because the journal goes on growing through the suite: the calls of earlier tests
    // stand before this position.
    qsizetype FJournalStart = 0;
    std::unique_ptr<TfrmEVXLex> FDialog;
};

THaldenServerProcess* LexiconDemoTest::FServer = nullptr;
bool LexiconDemoTest::FReady = false;

TEST_F(LexiconDemoTest, ALowerCaseSearchIsSentAndMatchedInUpperCase) {
    FDialog = OpenDialog(true);
    Search(*FDialog, u"acute posthemorrhagic anemia"_s);
    const QList<TJournalCall> calls = Calls();
    // GETFREQ goes first, with the text alone, and GETI10DX follows with the date added. The
    // refusal test at the end shows that the second call is left out when the count is too high.
    // This check is fatal because the next lines index both calls.
    ASSERT_EQ(Procedures(calls), (QStringList{u"KXWLEX GETFREQ"_s, u"KXWLEX GETI10DX"_s}));
    EXPECT_EQ(calls[0].Params, QStringList{u"ACUTE POSTHEMORRHAGIC ANEMIA"_s});
    EXPECT_EQ(calls[1].Params, (QStringList{u"ACUTE POSTHEMORRHAGIC ANEMIA"_s, kDateText}));
    EXPECT_EQ(FDialog->lblStatus->text(), u"1 matches found by ICD-10-CM Diagnoses Search."_s);
    // The typed term is listed: it is selected and OK is ready at once.
    TLexTreeNode* node = NodeNamed(*FDialog, u"Acute posthemorrhagic anemia"_s);
    ASSERT_TRUE(node);
    EXPECT_EQ(FDialog->tgfLex->SelectedNode(), node);
    EXPECT_TRUE(FDialog->cmdOK->isEnabled());
    // The default button moves from Search to OK, so after a hit the Return key accepts the term
    // instead of searching again.
    EXPECT_TRUE(FDialog->cmdOK->isDefault());
    EXPECT_FALSE(FDialog->cmdSearch->isDefault());
    EXPECT_EQ(FDialog->tgfLex->mmoCode->Value(), u"D62"_s);
    QTest::keyClick(FDialog->tgfLex->tv, Qt::Key_Return);
    // The result is one text of four pieces split at "^": code, term, the node's CodeIEN and the
    // code system. The size check is fatal, as each piece is then read by index.
    const QStringList code = FDialog->Code().split(u'^');
    ASSERT_EQ(code.size(), 4);
    EXPECT_EQ(code[0], u"D62"_s);
    EXPECT_EQ(code[1], u"Acute posthemorrhagic anemia"_s);
    EXPECT_EQ(code[2], node->CodeIEN());
    // toLongLong gives 0 for a text that is not a number, so this also rejects a blank or
    // non-numeric piece, which the comparison with the node alone would let through.
    EXPECT_GT(code[2].toLongLong(), 0);
    EXPECT_EQ(code[3], u"ICD-10-CM"_s);
}

TEST_F(LexiconDemoTest, EachOpeningOfACategoryReadsItsTermsAgain) {
    FDialog = OpenDialog(true);
    Search(*FDialog, u"other coagulation defects"_s);
    TLexTreeNode* category = NodeNamed(*FDialog, u"Other coagulation defects"_s);
    ASSERT_TRUE(category);
    ASSERT_TRUE(category->IsCategory());
    // A category that has not been opened holds one placeholder child, which makes it expandable
    // before its terms have been read.
    ASSERT_EQ(category->childCount(), 1);
    EXPECT_EQ(category->child(0)->text(0), u"Searching..."_s);
    // A category with a code of its own is the typed term: selected, and its code can be given.
    EXPECT_EQ(FDialog->tgfLex->SelectedNode(), category);
    EXPECT_TRUE(FDialog->cmdOK->isEnabled());

    // Marks the end of the search's own calls, so that the list taken further down holds just
    // those caused by opening categories.
    const qsizetype before = Calls().size();
    // Expanding reads the terms within this call: the inner category can be looked up on the next
    // line without waiting.
    category->setExpanded(true);
    TLexTreeNode* inner =
        NodeNamed(*FDialog, u"Hemorrhagic disorder due to circulating anticoagulants"_s);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->parent(), category);
    EXPECT_GE(category->childCount(), 5);
    inner->setExpanded(true);
    ASSERT_TRUE(
        NodeNamed(*FDialog, u"Hemorrhagic disorder due to extrinsic circulating anticoagulants"_s));
    // Closed and opened again, the category is read again: the inner category is back to its
    // placeholder.
    category->setExpanded(false);
    // The second opening must ask the server again although the terms were already read once; the
    // third journal entry checked below proves it.
    category->setExpanded(true);
    // Looked up by name once more instead of reusing the pointer from the first opening, because
    // reading the category again may have replaced its nodes.
    inner = NodeNamed(*FDialog, u"Hemorrhagic disorder due to circulating anticoagulants"_s);
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->childCount(), 1);
    EXPECT_EQ(inner->child(0)->text(0), u"Searching..."_s);
    const QList<TJournalCall> opened = Calls().mid(before);
    // Three openings give three calls, and closing gives none. Each opening sends the code of the
    // category opened, so the parameters run D68, D68.3, D68, with no GETFREQ before them.
    ASSERT_EQ(Procedures(opened),
              (QStringList{u"KXWLEX GETI10DX"_s, u"KXWLEX GETI10DX"_s, u"KXWLEX GETI10DX"_s}));
    EXPECT_EQ(opened[0].Params, (QStringList{u"D68"_s, kDateText}));
    EXPECT_EQ(opened[1].Params, (QStringList{u"D68.3"_s, kDateText}));
    EXPECT_EQ(opened[2].Params, (QStringList{u"D68"_s, kDateText}));
    // The terms are in alphabetical order.
    QStringList texts;
    for (int i = 0; i < category->childCount(); ++i)
        texts << category->child(i)->text(0);
    QStringList sorted = texts;
    // Compared by the locale's rules, since a plain comparison of code units would put all capital
    // letters before the small ones and call a properly ordered list wrong.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    EXPECT_EQ(texts, sorted);
}

TEST_F(LexiconDemoTest, ICD10ModeNeverShowsTheTargetRowOrTheExtendedSearch) {
    FDialog = OpenDialog(true);
    // A term, a nonsense word and a code go through the same dialog one after another, so a row or
    // button wrongly shown by one search would also be noticed after the next.
    for (const QString& text : {u"atrial fibrillation"_s, u"xyzzy"_s, u"I48"_s}) {
        Search(*FDialog, text);
        EXPECT_FALSE(FDialog->tgfLex->ShowTargetCode()) << text.toStdString();
        EXPECT_FALSE(FDialog->tgfLex->mmoTargetCode->isVisible()) << text.toStdString();
        EXPECT_FALSE(FDialog->cmdExtendedSearch->isVisible()) << text.toStdString();
        EXPECT_TRUE(FDialog->lblStatus->text().endsWith(u" by ICD-10-CM Diagnoses Search."))
            << FDialog->lblStatus->text().toStdString();
    }
    // The status belongs to the last search of the loop, so the 6 matches are those for "I48".
    EXPECT_EQ(FDialog->lblStatus->text(), u"6 matches found by ICD-10-CM Diagnoses Search."_s);
    // The journal is read from the start of the test, so this covers all three searches. KXWEVX4
    // LEX is the call that the searches outside ICD-10 mode make.
    for (const TJournalCall& call : Calls())
        EXPECT_NE(call.Procedure, u"KXWEVX4 LEX"_s);
}

TEST_F(LexiconDemoTest, APlainICD9SearchReturnsTheConceptsICD9CodeAndNamesTheConcept) {
    TModalScript script([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    // The steps are registered before the dialog runs, because RunLexiconDialog returns its text
    // only after the dialog has closed; everything done inside it has to happen in this function.
    script.Expect(u"TfrmEVXLex"_s, [this](QDialog& d) {
        auto& lookup = static_cast<TfrmEVXLex&>(d);
        Search(lookup, u"atrial fibrillation"_s);
        EXPECT_TRUE(lookup.lblStatus->text().endsWith(u" matches found."))
            << lookup.lblStatus->text().toStdString();
        EXPECT_TRUE(lookup.cmdExtendedSearch->isVisible());
        EXPECT_TRUE(lookup.tgfLex->ShowTargetCode());
        EXPECT_EQ(lookup.tgfLex->TargetTitle(), u"ICD-9-CM:  "_s);
        TLexTreeNode* node = lookup.tgfLex->SelectedNode();
        ASSERT_TRUE(node);
        EXPECT_EQ(node->Text(), u"Atrial fibrillation"_s);
        EXPECT_EQ(lookup.tgfLex->mmoTargetCode->Value(), u"427.31"_s);
        EXPECT_EQ(lookup.tgfLex->CodeTitle(), u"SNOMED CT:  "_s);
        // OK closes the dialog and lets RunLexiconDialog return. The journal can still be read
        // afterwards, as it belongs to the server and not to the dialog.
        QTest::mouseClick(lookup.cmdOK, Qt::LeftButton);
        const QList<TJournalCall> calls = Calls();
        ASSERT_GE(calls.size(), 2);
        // The fourth parameter is "0" for this first, plain search. The next test shows it turning
        // to "1" when the search is extended.
        EXPECT_EQ(calls[1].Params,
                  (QStringList{u"ATRIAL FIBRILLATION"_s, u"ICD"_s, kDateText, u"0"_s, u"1"_s}));
    });
    // The first piece is the code from the target row, 427.31, not the concept's own. The
    // concept's code 9000000001 appears twice: in brackets behind the term and alone as the third
    // piece, with its code system last.
    EXPECT_EQ(RunLexiconDialog(LexAppDiagnosis, false, kDate),
              u"427.31^Atrial fibrillation (SNOMED CT 9000000001)^9000000001^SNOMED CT"_s);
    script.Verify();
}

TEST_F(LexiconDemoTest, APlainICD9SearchWithoutConceptsSearchesICD9DiagnosesByItself) {
    FDialog = OpenDialog(false);
    Search(*FDialog, u"primary hypercoagulable state"_s);
    const QList<TJournalCall> calls = Calls();
    // Two rounds of count and search: the plain one finds no concepts, and the dialog starts the
    // second without the user pressing anything.
    ASSERT_EQ(Procedures(calls), (QStringList{u"KXWLEX GETFREQ"_s, u"KXWEVX4 LEX"_s,
                                              u"KXWLEX GETFREQ"_s, u"KXWEVX4 LEX"_s}));
    // The fourth parameter tells the rounds apart: "0" asks for concepts, "1" for ICD-9-CM
    // diagnoses.
    EXPECT_EQ(calls[1].Params[3], u"0"_s);
    EXPECT_EQ(calls[3].Params[3], u"1"_s);
    EXPECT_TRUE(FDialog->lblStatus->text().endsWith(u" by ICD-9-CM Diagnoses Search."))
        << FDialog->lblStatus->text().toStdString();
    // The ending checked above would also fit a search that found nothing, so the count must be
    // seen not to be zero.
    EXPECT_FALSE(FDialog->lblStatus->text().startsWith(u"0 "));
    TLexTreeNode* node = FDialog->tgfLex->SelectedNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Text(), u"Primary hypercoagulable state"_s);
    EXPECT_EQ(node->CodeSys(), u"ICD-9-CM"_s);
    EXPECT_FALSE(FDialog->tgfLex->ShowTargetCode());
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isVisible());
    // Extend() stays false although the extended search was run, because the dialog turned to it
    // by itself and the user did not ask for it.
    EXPECT_FALSE(FDialog->Extend());
    QTest::mouseClick(FDialog->cmdOK, Qt::LeftButton);
    // The start and the end of the result are checked, and the third piece between them is left
    // open.
    EXPECT_TRUE(FDialog->Code().startsWith(u"289.81^Primary hypercoagulable state^"))
        << FDialog->Code().toStdString();
    EXPECT_TRUE(FDialog->Code().endsWith(u"^ICD-9-CM")) << FDialog->Code().toStdString();
}

TEST_F(LexiconDemoTest, ANumericPlainSearchWithMatchesDoesNotOfferTheExtendedSearch) {
    FDialog = OpenDialog(false);
    Search(*FDialog, u"9000000001"_s);
    EXPECT_EQ(Procedures(Calls()), (QStringList{u"KXWLEX GETFREQ"_s, u"KXWEVX4 LEX"_s}));
    EXPECT_TRUE(FDialog->lblStatus->text().endsWith(u" matches found."))
        << FDialog->lblStatus->text().toStdString();
    // Without a match the case would be a different one, so the list must hold something before
    // the missing offer means anything.
    EXPECT_GT(FDialog->tgfLex->Nodes().size(), 0);
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isVisible());
    EXPECT_FALSE(FDialog->cmdExtendedSearch->isEnabled());
    // A word gets the offer.
    Search(*FDialog, u"thrombosis"_s);
    EXPECT_TRUE(FDialog->cmdExtendedSearch->isVisible());
    EXPECT_TRUE(FDialog->cmdExtendedSearch->isEnabled());
}

TEST_F(LexiconDemoTest, CancelAndEscapeAfterASelectionReturnAnEmptyText) {
    // Each lambda has a type of its own; std::function gives them a common one, so that both can
    // stand in one array.
    const std::function<void(TfrmEVXLex&)> ways[] = {
        [](TfrmEVXLex& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); },
        [](TfrmEVXLex& d) { QTest::keyClick(d.tgfLex->tv, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        // A new script for each way of leaving, since each run of the dialog uses up one
        // expectation. Any message the script reports becomes a test failure.
        TModalScript script([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
        script.Expect(u"TfrmEVXLex"_s, [&way](QDialog& d) {
            auto& lookup = static_cast<TfrmEVXLex&>(d);
            Search(lookup, u"acute posthemorrhagic anemia"_s);
            EXPECT_TRUE(lookup.cmdOK->isEnabled());
            way(lookup);
        });
        // The term is selected and OK is enabled by then, so an empty text shows that leaving this
        // way discards a choice that was ready to be returned.
        EXPECT_EQ(RunLexiconDialog(LexAppDiagnosis, true, kDate), QString());
        script.Verify();
    }
}

// What the user sees after a search with a term selected, for a main window whose font is the
// design font, half as large again and twice as large: every text shows whole, each detail row
// holds its wrapped lines, and the list is as wide as its widest term. PELLINOR_PAGE_SHOTS=DIR
// writes the dialog there as lookup[-min][-fontNN][@SCALE].png, at its fitted and its minimum
// size.
TEST_F(LexiconDemoTest, ASearchWithASelectedTermShowsWholeAtEveryFontSize) {
    struct TCase {
        bool I10Active;
        QString Search;
        QString Term;
        QString Name;
    };
    // The cases cover both layouts: the plain search shows the target row and offers the extended
    // search, while ICD-10 mode hides both. The terms are long, so that the detail rows and the
    // list have something to fit.
    const TCase cases[] = {
        {false, u"thrombosis"_s, u"DVT - deep vein thrombosis of leg"_s, u"lookup"_s},
        {true, u"hemorrhagic disorder"_s,
         u"Hemorrhagic disorder due to extrinsic circulating anticoagulants"_s, u"lookup-icd10"_s},
    };
    // Read once before the loops, so each scale is applied to the design font and not to an
    // already enlarged one.
    const QFont design = QApplication::font();
    for (const TCase& c : cases)
        for (const double scale : {1.0, 1.5, 2.0}) {
            QWidget main;
            QFont font = design;
            font.setPointSizeF(design.pointSizeF() * scale);
            main.setFont(font);
            main.resize(1600, 900);
            // Set before the dialog is opened, so the dialog finds the enlarged font when it is
            // built.
            SetScalingMainForm(&main);
            // Declared after the main window and therefore run before it is destroyed, also when
            // an ASSERT leaves the test early. Otherwise the scaling code would keep a pointer to
            // a dead widget.
            const auto restore = qScopeGuard([] { SetScalingMainForm(nullptr); });
            FDialog = OpenDialog(c.I10Active);
            Search(*FDialog, c.Search);
            TLexTreeNode* node = NodeNamed(*FDialog, c.Term);
            ASSERT_TRUE(node) << c.Term.toStdString();
            ClickNode(*FDialog, node);
            ASSERT_EQ(FDialog->tgfLex->SelectedNode(), node);
            ASSERT_TRUE(FDialog->cmdOK->isEnabled());
            // Lets pending layout and paint events run, so that the sizes measured below are the
            // settled ones.
            QApplication::processEvents();

            // A scale of 1.5 gives "-font150"; the design size gets no suffix.
            const QString suffix =
                scale == 1.0 ? QString() : u"-font"_s + QString::number(scale * 100);
            const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR");
            // With QT_SCALE_FACTOR set to 2 the name gets "@2"; unset or 1 adds nothing.
            const QString at = factor.isEmpty() || factor == u"1" ? QString() : u'@' + factor;
            // The fitted size must be measured first, because the second pass shrinks the same
            // dialog and does not restore it.
            for (const bool minimum : {false, true}) {
                if (minimum) {
                    FDialog->resize(FDialog->minimumSize());
                    // Redoes the layout at once for the new size instead of waiting for a posted
                    // event.
                    FDialog->layout()->activate();
                    QApplication::processEvents();
                }
                const QStringList clipped = TextFit::ClippedTexts(*FDialog);
                EXPECT_TRUE(clipped.isEmpty())
                    << scale << minimum << clipped.join(u'\n').toStdString();
                for (const TDetailMemo* memo : {FDialog->tgfLex->mmoDesc, FDialog->tgfLex->mmoCode,
                                                FDialog->tgfLex->mmoTargetCode}) {
                    if (!memo->isVisible()) continue; // a collapsed row
                    // An empty memo still has to be one line high. The type is spelled out because
                    // the literal is an int and size() is not, and std::max would not accept the
                    // mixture.
                    const qsizetype lines = std::max<qsizetype>(1, memo->Lines().size());
                    EXPECT_GE(memo->height(), lines * memo->fontMetrics().height())
                        << memo->objectName().toStdString() << scale << minimum;
                    for (const QString& line : memo->Lines())
                        EXPECT_LE(memo->fontMetrics().horizontalAdvance(line), memo->width())
                            << line.toStdString();
                }
                // The widest term shows whole in the list.
                QTreeWidget* tv = FDialog->tgfLex->tv;
                int widest = 0;
                // A term's right edge is where its row starts, indentation included, plus the
                // width of its text in the list's font.
                for (const TLexTreeNode* n : FDialog->tgfLex->Nodes())
                    widest = std::max(widest, tv->visualItemRect(n).x() +
                                                  tv->fontMetrics().horizontalAdvance(n->Text()));
                // At the minimum size the list may be narrower than its widest term, so this holds
                // for the fitted size alone.
                if (!minimum) {
                    EXPECT_LE(widest, tv->viewport()->width()) << scale;
                }
                EXPECT_TRUE(FDialog->lblStatus->text().contains(u" matches found"));
                // Without the variable nothing is written, and an ordinary run leaves no files
                // behind.
                if (const QString dir = qEnvironmentVariable("PELLINOR_PAGE_SHOTS");
                    !dir.isEmpty()) {
                    QDir().mkpath(dir);
                    const QString file = dir + u'/' + c.Name + (minimum ? u"-min"_s : QString()) +
                                         suffix + at + u".png"_s;
                    EXPECT_TRUE(FDialog->grab().save(file)) << file.toStdString();
                }
            }
            // Every pass starts on a new connection, in the same order as TearDown and SetUp:
            // dialog first, then the call layer. The dialog also goes while the main window it was
            // scaled for still exists.
            FDialog.reset();
            ShutdownCallLayer();
            ASSERT_TRUE(Connect(*FServer));
        }
}

// A lexicon of 5000 ICD-10-CM texts with "Zebra stripe" and one more with "Zebra".
class LexiconLimitTest : public LexiconDemoTest {
protected:
    static void SetUpTestSuite() {
        FFolder = new QTemporaryDir();
        const QString path = FFolder->filePath(u"zebra.txt"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        QByteArray lines;
        // The first line reads "ICD-10-CM^Z1^^2015-10-01^^Zebra stripe 1". Each text has its own
        // number and code, so none of the 5000 repeats another.
        for (int n = 1; n <= 5000; ++n)
            lines += "ICD-10-CM^Z" + QByteArray::number(n) + "^^2015-10-01^^Zebra stripe " +
                     QByteArray::number(n) + '\n';
        // This text matches "zebra" but not "zebra stripe", which lets one file serve both sides
        // of the limit: 5000 matches for the longer search, 5001 for the shorter.
        lines += "ICD-10-CM^Z9999^^2015-10-01^^Zebra horse\n";
        file.write(lines);
        // Closed before the server starts, so that the buffered lines are on disk when it opens
        // the file.
        file.close();
        StartSuiteServer({u"--lexicon"_s, path});
    }
    // The server goes first, then the folder: deleting the QTemporaryDir removes the lexicon file
    // the server was started with.
    static void TearDownTestSuite() {
        LexiconDemoTest::TearDownTestSuite();
        delete FFolder;
        FFolder = nullptr;
    }
    static QTemporaryDir* FFolder;
};

QTemporaryDir* LexiconLimitTest::FFolder = nullptr;

TEST_F(LexiconLimitTest, FiveThousandMatchesAreListed) {
    FDialog = OpenDialog(true);
    Search(*FDialog, u"zebra stripe"_s);
    EXPECT_EQ(Procedures(Calls()), (QStringList{u"KXWLEX GETFREQ"_s, u"KXWLEX GETI10DX"_s}));
    EXPECT_EQ(FDialog->lblStatus->text(), u"5000 matches found by ICD-10-CM Diagnoses Search."_s);
    // Counts the rows themselves, since the status text alone would not show that all of them
    // reached the list.
    EXPECT_EQ(FDialog->tgfLex->tv->topLevelItemCount(), 5000);
}

TEST_F(LexiconLimitTest, MoreThanFiveThousandAreRefusedQuotingTheTextInUpperCase) {
    FDialog = OpenDialog(true);
    TTestMessageBoxes boxes;
    // Registered before the search, because the box comes up while Search is still running. The
    // count of 5001 is the 5000 stripes and the horse.
    boxes.Expect(u"Refine Search"_s,
                 u"Your search 'ZEBRA' matched 5001 records, too many to display.\r\n\r\n"
                 u"Suggestions:\r\n    *   Refine your search by adding more words\r\n"
                 u"    *   Try different keywords"_s,
                 MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    Search(*FDialog, u"zebra"_s);
    boxes.Verify();
    // The refusal rests on the count alone; the matching terms are not requested.
    EXPECT_EQ(Procedures(Calls()), QStringList{u"KXWLEX GETFREQ"_s});
    EXPECT_EQ(Calls().first().Params, QStringList{u"ZEBRA"_s});
    EXPECT_EQ(FDialog->lblStatus->text(), QString());
    EXPECT_EQ(FDialog->tgfLex->tv->topLevelItemCount(), 0);
    // The refusal takes a different way out of the search, and a wait cursor must not be left
    // behind on it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
