// The tree-with-details frame from captured search replies: how the tree is built, placed and
// sorted, how a category's terms replace its placeholder, finding a typed term, and the detail
// panel's texts and row heights.

#include "lextreenode.h"
#include "textmetrics.h"
#include "treegridframe.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tree as text: one "depth:text" per node, depth first.
QStringList Shape(const TTreeGridFrame& frame) {
    // Nodes() sets the order and the parent chain sets the depth. A top-level item has a null
    // parent() and gets 0, so the placeholder below "Diabetes mellitus *" reads "1:Searching...".
    // Comparing the whole list checks nesting and sort order together.
    QStringList shape;
    for (const TLexTreeNode* node : frame.Nodes()) {
        int depth = 0;
        for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            ++depth;
        shape << QString::number(depth) + u':' + node->Text();
    }
    return shape;
}

// Each test gets its own shown frame with known titles, gaps and size, so the pixel sums below can
// be worked out from the 8 and the 4 set here.
class TreeGridFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFrame.SetDescTitle(u"Description:  "_s);
        FFrame.SetCodeTitle(u"SNOMED CT:  "_s);
        FFrame.SetTargetTitle(u"ICD-9-CM:  "_s);
        FFrame.SetHorizPanelSpace(8);
        FFrame.SetVertPanelSpace(4);
        FFrame.resize(420, 360);
        FFrame.show();
        // Runs the pending layout now; the tests read widths and heights without going through the
        // event loop first.
        FFrame.layout()->activate();
    }
    // Gives the first node in Nodes() order with exactly this text. A miss is recorded as a
    // non-fatal failure and returns null, so a test that goes on to use the node's members should
    // assert it first.
    TLexTreeNode* Node(const QString& text) {
        for (TLexTreeNode* node : FFrame.Nodes())
            if (node->Text() == text) return node;
        ADD_FAILURE() << "no node " << text.toStdString();
        return nullptr;
    }
    // The height the frame gives a shown row for `value` at the memo's present width.
    int RowHeightFor(const TDetailMemo& memo, const QString& value) const {
        // Wraps by the memo's own width and font, so call this only after the layout has settled;
        // a resize or font change gives another result.
        const QStringList lines = WrapToWidth(value, memo.width(), QFontMetrics(memo.font()),
                                              WrapBreakAfter, WrapBreakBefore);
        // An empty value still takes one line, which is why an empty target row keeps its height.
        const int count = std::max<int>(1, int(lines.size()));
        // Gaps stand only between lines: three lines of 15 pixels with a gap of 4 make 3 * 15 + 2
        // * 4 = 53. The line height comes from the frame's font, not the memo's.
        return count * TextHeightPixels(FFrame.font(), value) +
               (count - 1) * FFrame.VertPanelSpace();
    }

    TTreeGridFrame FFrame;
};

// Captured: a plain ICD-9 search for "DIABETES" with a category and a term placed under the first
// node by its parent field.
const QStringList kReply = {
    u"7003^Type 2 diabetes mellitus^SNOMED CT^44054006^^250.00^^^"_s,
    u"+^Diabetes mellitus *^SNOMED CT^73211009^^250.00^^^"_s,
    u"7005^Diabetic retinopathy^SNOMED CT^4855003^^250.50^^1^"_s,
    u"7004^Brittle diabetes^SNOMED CT^11530004^^250.02^^^"_s,
};

// The reply's order is not the order shown: siblings are sorted by text after "Diabetic
// retinopathy" has gone under the first line's node through its parent field 1. The "+" line is
// the category, and it alone gets a placeholder child.
TEST_F(TreeGridFrameTest, AReplyBuildsASortedTreeWithAPlaceholderUnderEachCategory) {
    FFrame.LoadLexiconReply(kReply);
    EXPECT_EQ(Shape(FFrame),
              (QStringList{u"0:Brittle diabetes"_s, u"0:Diabetes mellitus *"_s, u"1:Searching..."_s,
                           u"0:Type 2 diabetes mellitus"_s, u"1:Diabetic retinopathy"_s}));
    const TLexTreeNode* placeholder = Node(u"Searching..."_s);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->VUID(), QString());
    EXPECT_EQ(placeholder->CodeDescription(), u"Searching..."_s);
    // The placeholder carries ICD-10-CM even though its category is a SNOMED CT one; the code
    // title follows this when the placeholder is selected.
    EXPECT_EQ(placeholder->CodeSys(), u"ICD-10-CM"_s);
    EXPECT_EQ(placeholder->Code(), QString());
    EXPECT_EQ(placeholder->CodeIEN(), QString());

    const TLexTreeNode* term = Node(u"Diabetic retinopathy"_s);
    ASSERT_TRUE(term);
    EXPECT_EQ(term->VUID(), u"7005"_s);
    EXPECT_EQ(term->CodeDescription(), u"Diabetic retinopathy"_s);
    EXPECT_EQ(term->CodeSys(), u"SNOMED CT"_s);
    EXPECT_EQ(term->Code(), u"4855003"_s);
    // The ninth field is empty here. For SNOMED CT the internal number is the concept code itself,
    // taken from field 4.
    EXPECT_EQ(term->CodeIEN(), u"4855003"_s);
    EXPECT_EQ(term->TargetCode(), u"250.50"_s);
    // The reply counts parents from 1 and the node keeps the index from 0, so field 8's "1" is
    // stored as "0".
    EXPECT_EQ(term->ParentIndex(), u"0"_s);
    EXPECT_EQ(term->TargetCodeSys(), QString());
    EXPECT_EQ(term->ResultLine(), QString());
}

// Parent fields must be resolved before the tree is sorted. Sorted early, K would stand before
// "Searching..." and take position 2, and J's parent field 3 would then point to the placeholder
// instead of K. Position 99 matches no node, so D lands at the top level.
TEST_F(TreeGridFrameTest, ParentPositionsCountEveryNodeSoFarDepthFirstPlaceholdersIncluded) {
    FFrame.LoadLexiconReply({
        u"+^M category^ICD-10-CM^M1^^^^^1"_s,             // 1, its placeholder 2
        u"10^K under the category^ICD-10-CM^K1^^^^1^2"_s, // 3: after the placeholder
        u"11^J under K^ICD-10-CM^J1^^^^3^3"_s,            // 4
        u"12^A top^ICD-10-CM^A1^^^^^4"_s,                 // 5
        u"13^B under the category too^ICD-10-CM^B1^^^^1^5"_s,
        u"14^C under the placeholder^ICD-10-CM^C1^^^^2^6"_s,
        u"15^D nowhere^ICD-10-CM^D1^^^^99^7"_s,
    });
    EXPECT_EQ(Shape(FFrame),
              (QStringList{u"0:A top"_s, u"0:D nowhere"_s, u"0:M category"_s,
                           u"1:B under the category too"_s, u"1:K under the category"_s,
                           u"2:J under K"_s, u"1:Searching..."_s, u"2:C under the placeholder"_s}));
}

// For an opened category the target is the node passed in, not the parent field: "Diabetes type 1"
// names position 1 and still lands under the category. A category among the new terms gets a
// placeholder of its own, so it can be opened in turn.
TEST_F(TreeGridFrameTest, OpenedCategoryTermsReplaceItsChildrenWhereverTheirParentFieldPoints) {
    FFrame.LoadLexiconReply(kReply);
    TLexTreeNode* category = Node(u"Diabetes mellitus *"_s);
    ASSERT_TRUE(category);
    FFrame.ReplaceChildren(category, {
                                         u"7010^Diabetes type 1^SNOMED CT^46635009^^250.01^^1^"_s,
                                         u"+^Secondary diabetes *^SNOMED CT^8801005^^249.00^^^"_s,
                                         u"7011^Diabetes insipidus^SNOMED CT^15771004^^253.5^^^"_s,
                                     });
    EXPECT_EQ(
        Shape(FFrame),
        (QStringList{u"0:Brittle diabetes"_s, u"0:Diabetes mellitus *"_s, u"1:Diabetes insipidus"_s,
                     u"1:Diabetes type 1"_s, u"1:Secondary diabetes *"_s, u"2:Searching..."_s,
                     u"0:Type 2 diabetes mellitus"_s, u"1:Diabetic retinopathy"_s}));
    // An empty list still removes the old children and puts no placeholder back. The category
    // itself stays, so the pointer taken before the first replacement is still good here.
    FFrame.ReplaceChildren(category, {});
    EXPECT_EQ(category->childCount(), 0);
}

// The selected placeholder is among the children being removed. The frame has to give up its
// selection with them, or it would hold on to a node no longer in the tree and the panel would go
// on showing its text.
TEST_F(TreeGridFrameTest, ReplacingTheSelectedTermEmptiesThePanel) {
    FFrame.LoadLexiconReply(kReply);
    TLexTreeNode* category = Node(u"Diabetes mellitus *"_s);
    FFrame.SetSelectedNode(AsLexNode(category->child(0)));
    EXPECT_EQ(FFrame.mmoDesc->Value(), u"Searching..."_s);
    FFrame.ReplaceChildren(category, {u"7010^Diabetes type 1^SNOMED CT^46635009^^250.01^^^"_s});
    EXPECT_EQ(FFrame.SelectedNode(), nullptr);
    EXPECT_EQ(FFrame.mmoDesc->Value(), QString());
}

TEST_F(TreeGridFrameTest, FindingATermIgnoresCaseAndTheTextFromAStarOn) {
    FFrame.LoadLexiconReply(kReply);
    // The spy is attached after loading, so only changes made by the search are counted.
    QSignalSpy changes(&FFrame, &TTreeGridFrame::SelectionChanged);
    EXPECT_EQ(FFrame.FindNode(u"DIABETES MELLITUS"_s), Node(u"Diabetes mellitus *"_s));
    EXPECT_EQ(FFrame.SelectedNode(), Node(u"Diabetes mellitus *"_s));
    // One find gives one signal, although the search both picks the node and makes it the
    // selection.
    EXPECT_EQ(changes.count(), 1);
    // A nested term is shown: its parent opens.
    TLexTreeNode* nested = Node(u"Diabetic retinopathy"_s);
    // Loading leaves parents closed, so the expansion seen below comes from FindNode.
    EXPECT_FALSE(nested->parent()->isExpanded());
    EXPECT_EQ(FFrame.FindNode(u"diabetic retinopathy"_s), nested);
    EXPECT_TRUE(nested->parent()->isExpanded());
    EXPECT_EQ(FFrame.SelectedNode(), nested);
    // Only the whole text up to " *" matches.
    EXPECT_EQ(FFrame.FindNode(u"DIABETES"_s), nullptr);
    // Only the node's text is cut at " *", not the typed text: "DIABETES MELLITUS *" is compared
    // with "Diabetes mellitus" and fails.
    EXPECT_EQ(FFrame.FindNode(u"DIABETES MELLITUS *"_s), nullptr);
    // A search without a match leaves the earlier selection in place instead of clearing it.
    EXPECT_EQ(FFrame.SelectedNode(), nested);
}

// Selects a full term, then the placeholder, then nothing, so each step has to clear what the one
// before left in the memos.
TEST_F(TreeGridFrameTest, TheSelectedTermFillsThePanelAndNoneEmptiesIt) {
    FFrame.LoadLexiconReply(kReply);
    FFrame.SetSelectedNode(Node(u"Type 2 diabetes mellitus"_s));
    EXPECT_EQ(FFrame.mmoDesc->Value(), u"Type 2 diabetes mellitus"_s);
    EXPECT_EQ(FFrame.mmoCode->Value(), u"44054006"_s);
    EXPECT_EQ(FFrame.mmoTargetCode->Value(), u"250.00"_s);
    EXPECT_EQ(FFrame.CodeTitle(), u"SNOMED CT:  "_s);
    // No target code system: the target title stays as set.
    EXPECT_EQ(FFrame.TargetTitle(), u"ICD-9-CM:  "_s);

    // The placeholder has no target code: its memo is cleared, not left at the previous value.
    FFrame.SetSelectedNode(Node(u"Searching..."_s));
    EXPECT_EQ(FFrame.mmoCode->Value(), QString());
    EXPECT_EQ(FFrame.mmoTargetCode->Value(), QString());
    EXPECT_EQ(FFrame.mmoTargetCode->toPlainText(), QString());
    // The code title is rebuilt from the selected node's code system, here the placeholder's
    // ICD-10-CM.
    EXPECT_EQ(FFrame.CodeTitle(), u"ICD-10-CM:  "_s);

    FFrame.SetSelectedNode(nullptr);
    EXPECT_EQ(FFrame.SelectedNode(), nullptr);
    for (const TDetailMemo* memo : {FFrame.mmoDesc, FFrame.mmoCode, FFrame.mmoTargetCode})
        EXPECT_EQ(memo->Value(), QString()) << memo->objectName().toStdString();
    // Clearing the selection empties the values only; the title keeps the last node's code system.
    EXPECT_EQ(FFrame.CodeTitle(), u"ICD-10-CM:  "_s);
}

TEST_F(TreeGridFrameTest, EachShownRowIsAsHighAsItsWrappedText) {
    const QString longText = u"Diabetes mellitus due to underlying condition with diabetic "
                             u"nephropathy, chronic kidney disease stage 3 (moderate), "
                             u"long-term (current) use of insulin"_s;
    FFrame.LoadLexiconReply({u"7020^"_s + longText + u"^ICD-10-CM^E08.22^^^^^90"_s});
    FFrame.SetSelectedNode(FFrame.Nodes().first());
    // The title column is as wide as the widest title plus the horizontal gap of 8. The middle
    // title is ICD-10-CM and not the SNOMED CT of SetUp, because selecting the term changed it.
    const int titles = std::max({TextWidthPixels(FFrame.font(), u"Description:  "_s),
                                 TextWidthPixels(FFrame.font(), u"ICD-10-CM:  "_s),
                                 TextWidthPixels(FFrame.font(), u"ICD-9-CM:  "_s)}) +
                       8;
    EXPECT_EQ(FFrame.pnlDescText->width(), titles);
    EXPECT_EQ(FFrame.mmoDesc->x(), titles);
    // The memo takes whatever width the title column leaves, so a longer title narrows the text
    // and can add lines to it.
    EXPECT_EQ(FFrame.mmoDesc->width(), FFrame.pnlHint->width() - titles);
    const int desc = RowHeightFor(*FFrame.mmoDesc, longText);
    const int code = RowHeightFor(*FFrame.mmoCode, u"E08.22"_s);
    // The term has no target code, yet its row is still shown and is one line high.
    const int target = RowHeightFor(*FFrame.mmoTargetCode, QString());
    EXPECT_GT(FFrame.mmoDesc->Lines().size(), 2);
    // Joining the lines with single spaces gives the text back, so wrapping loses nothing but the
    // spaces at the breaks.
    EXPECT_EQ(FFrame.mmoDesc->Lines().join(u' '), longText);
    EXPECT_EQ(FFrame.pnlDesc->height(), desc);
    EXPECT_EQ(FFrame.pnlCode->height(), code);
    EXPECT_EQ(FFrame.pnlTarget->height(), target);
    // The rows start one pixel below the panel's top edge and follow each other without gaps; that
    // pixel is the 1 in the sums below.
    EXPECT_EQ(FFrame.pnlDesc->y(), 1);
    EXPECT_EQ(FFrame.pnlCode->y(), 1 + desc);
    EXPECT_EQ(FFrame.pnlTarget->y(), 1 + desc + code);
    EXPECT_EQ(FFrame.pnlHint->height(), 1 + desc + code + target);

    // A narrower frame wraps into more lines and grows the row.
    const qsizetype wide = FFrame.mmoDesc->Lines().size();
    FFrame.resize(260, 360);
    // Without this the memo would still have its old width, and both the wrapped lines and the
    // expected height would be out of date.
    FFrame.layout()->activate();
    EXPECT_GT(FFrame.mmoDesc->Lines().size(), wide);
    EXPECT_EQ(FFrame.pnlDesc->height(), RowHeightFor(*FFrame.mmoDesc, longText));
    // A larger gap between lines adds to every wrapped row.
    FFrame.SetVertPanelSpace(10);
    // No layout call is needed after the gap changes. The helper reads the gap from the frame, so
    // the expected height already uses 10.
    EXPECT_EQ(FFrame.pnlDesc->height(), RowHeightFor(*FFrame.mmoDesc, longText));
}

// Setting the font has to redo the row heights and the title column at once, as no layout is
// activated before they are read. The helper reads the fonts anew, so its result follows the
// larger size.
TEST_F(TreeGridFrameTest, ALargerFontLaysThePanelOutAgain) {
    FFrame.LoadLexiconReply(kReply);
    FFrame.SetSelectedNode(Node(u"Brittle diabetes"_s));
    const int before = FFrame.pnlDesc->height();
    QFont font = FFrame.font();
    font.setPointSizeF(font.pointSizeF() * 2);
    FFrame.setFont(font);
    EXPECT_GT(FFrame.pnlDesc->height(), before);
    EXPECT_EQ(FFrame.pnlDesc->height(), RowHeightFor(*FFrame.mmoDesc, u"Brittle diabetes"_s));
    EXPECT_EQ(FFrame.mmoDesc->x(), std::max({TextWidthPixels(font, u"Description:  "_s),
                                             TextWidthPixels(font, u"SNOMED CT:  "_s),
                                             TextWidthPixels(font, u"ICD-9-CM:  "_s)}) +
                                       8);
}

// A hidden row shrinks to one pixel instead of vanishing, and its title no longer counts towards
// the column width. That is why the expected width leaves out the ICD-9-CM title.
TEST_F(TreeGridFrameTest, CollapsedRowsAreOnePixelAndLeaveTheTitleColumn) {
    FFrame.LoadLexiconReply(kReply);
    FFrame.SetSelectedNode(Node(u"Brittle diabetes"_s));
    FFrame.SetShowTargetCode(false);
    EXPECT_EQ(FFrame.pnlTarget->height(), 1);
    EXPECT_FALSE(FFrame.mmoTargetCode->isVisible());
    const int titles = std::max(TextWidthPixels(FFrame.font(), u"Description:  "_s),
                                TextWidthPixels(FFrame.font(), u"SNOMED CT:  "_s)) +
                       8;
    EXPECT_EQ(FFrame.mmoCode->x(), titles);
    EXPECT_EQ(FFrame.pnlHint->height(),
              1 + FFrame.pnlDesc->height() + FFrame.pnlCode->height() + 1);

    FFrame.SetShowDescription(false);
    FFrame.SetShowCode(false);
    // One pixel at the top plus three collapsed rows of one pixel each.
    EXPECT_EQ(FFrame.pnlHint->height(), 4);
    // With no title shown the column has no width at all; the gap of 8 is not kept either.
    EXPECT_EQ(FFrame.mmoCode->x(), 0);
    FFrame.SetShowCode(true);
    // Only the code row is back, so its title alone sets the width, even though "Description:  "
    // may be wider.
    EXPECT_EQ(FFrame.mmoCode->x(), TextWidthPixels(FFrame.font(), u"SNOMED CT:  "_s) + 8);
    EXPECT_EQ(FFrame.pnlCode->height(), RowHeightFor(*FFrame.mmoCode, u"11530004"_s));
}

// Clearing goes further than deselecting: it also switches the three rows off, so the panel falls
// to the 4 pixels of the collapsed state.
TEST_F(TreeGridFrameTest, ClearDataEmptiesTheTreeAndCollapsesTheRows) {
    FFrame.LoadLexiconReply(kReply);
    FFrame.SetSelectedNode(Node(u"Brittle diabetes"_s));
    FFrame.ClearData();
    EXPECT_EQ(FFrame.tv->topLevelItemCount(), 0);
    EXPECT_EQ(FFrame.SelectedNode(), nullptr);
    EXPECT_FALSE(FFrame.ShowDescription());
    EXPECT_FALSE(FFrame.ShowCode());
    EXPECT_FALSE(FFrame.ShowTargetCode());
    EXPECT_EQ(FFrame.pnlHint->height(), 4);
    EXPECT_EQ(FFrame.mmoDesc->Value(), QString());
}

TEST_F(TreeGridFrameTest, AColumnResultSetFillsItsOwnFields) {
    // The fields lie differently from a search reply: target code in 3, internal number in 4, code
    // system in 5, code in 6, target code system in 8 and parent in 9. The third line has no text
    // and must not make a node.
    const QStringList set = {
        u"1^Hypertension^401.9^501^SNOMED CT^38341003^x^ICD-9-CM^"_s,
        u"2^Essential hypertension^401.0^502^SNOMED CT^59621000^^ICD-9-CM^1"_s,
        u"3^^skipped^503^SNOMED CT^1^^ICD-9-CM^"_s,
        u"4^Angina^413.9^504^SNOMED CT^194828000^^ICD-9-CM^"_s,
    };
    // Disabled first, so the check further down proves that filling the tree enables it.
    FFrame.tv->setEnabled(false);
    FFrame.SetColumnTreeModel(&set);
    EXPECT_EQ(Shape(FFrame),
              (QStringList{u"0:Angina"_s, u"0:Hypertension"_s, u"1:Essential hypertension"_s}));
    const TLexTreeNode* node = Node(u"Essential hypertension"_s);
    ASSERT_TRUE(node);
    // This loader keeps the whole source line on the node, while LoadLexiconReply leaves it empty.
    EXPECT_EQ(node->ResultLine(), set[1]);
    EXPECT_EQ(node->VUID(), u"2"_s);
    EXPECT_EQ(node->CodeDescription(), u"Essential hypertension"_s);
    EXPECT_EQ(node->TargetCode(), u"401.0"_s);
    // Field 4 serves as both the code's and the target code's number. Unlike in a search reply, a
    // SNOMED CT term does not use its concept code here.
    EXPECT_EQ(node->CodeIEN(), u"502"_s);
    EXPECT_EQ(node->TargetCodeIEN(), u"502"_s);
    EXPECT_EQ(node->CodeSys(), u"SNOMED CT"_s);
    EXPECT_EQ(node->Code(), u"59621000"_s);
    EXPECT_EQ(node->TargetCodeSys(), u"ICD-9-CM"_s);
    EXPECT_EQ(node->ParentIndex(), u"0"_s);
    EXPECT_TRUE(FFrame.tv->isEnabled());
    // A target code system names the target row.
    FFrame.SetSelectedNode(Node(u"Angina"_s));
    EXPECT_EQ(FFrame.TargetTitle(), u"ICD-9-CM:  "_s);

    const QStringList empty;
    FFrame.SetColumnTreeModel(&empty);
    EXPECT_EQ(FFrame.tv->topLevelItemCount(), 0);
    EXPECT_FALSE(FFrame.ShowCode());
    // Filled again so that the null call has something to clear; null and an empty list both empty
    // the tree.
    FFrame.SetColumnTreeModel(&set);
    FFrame.SetColumnTreeModel(nullptr);
    EXPECT_EQ(FFrame.tv->topLevelItemCount(), 0);
}

TEST_F(TreeGridFrameTest, TheTreeIsReadOnlyWithWholeRowSelectionAndIndent19) {
    EXPECT_EQ(FFrame.tv->indentation(), 19);
    EXPECT_EQ(FFrame.tv->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(FFrame.tv->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(FFrame.tv->hasMouseTracking());
    EXPECT_EQ(FFrame.tv->frameShape(), QFrame::NoFrame);
    // The same highlight for both states keeps the selected term readable while the focus is in
    // another window.
    EXPECT_EQ(FFrame.tv->palette().color(QPalette::Inactive, QPalette::Highlight),
              FFrame.tv->palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(FFrame.SeparatorSpace(), 8);
    FFrame.SetSeparatorSpace(3);
    EXPECT_EQ(FFrame.pnlSpace->height(), 3);
    FFrame.SetTitle(u"Term"_s);
    EXPECT_EQ(FFrame.stTitle->text(), u"Term"_s);
    for (const TDetailMemo* memo : {FFrame.mmoDesc, FFrame.mmoCode, FFrame.mmoTargetCode}) {
        EXPECT_TRUE(memo->isReadOnly());
        // The memos take no focus by tab or click, so the keyboard stays with the tree and the
        // fields around it.
        EXPECT_EQ(memo->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    }
}

TEST_F(TreeGridFrameTest, LongTermsWidenTheColumnInsteadOfBeingCut) {
    const QString longText(120, u'W');
    FFrame.LoadLexiconReply({u"1^"_s + longText + u"^ICD-10-CM^X1"_s, u"2^Short^ICD-10-CM^X2"_s});
    // 120 wide letters need more room than the frame has, so the column must grow past the
    // viewport.
    EXPECT_GE(FFrame.tv->columnWidth(0), FFrame.tv->fontMetrics().horizontalAdvance(longText));
    FFrame.LoadLexiconReply({u"2^Short^ICD-10-CM^X2"_s});
    // The width is worked out again at each load. A short term lets the column shrink, but only
    // down to the full viewport width.
    EXPECT_EQ(FFrame.tv->columnWidth(0), FFrame.tv->viewport()->width());
}

} // namespace
