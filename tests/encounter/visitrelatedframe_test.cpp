// The question frame as the user sees and uses it: its boxes with their captions, Tags and
// places, clicks and keys on the real check boxes, and changes made from code, which run the
// linking rules as clicks do.

#include "scconditions.h"
#include "testenv.h"
#include "visitrelatedframe.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using R = TVisitRelatedRules;

// Eight fields in question order, each the asked flag and the default: here every question is
// asked and none has a default.
const QString kAll = u"1^0;1^0;1^0;1^0;1^0;1^0;1^0;1^0"_s;
// Asks only questions 1 and 7, service connection and combat.
const QString kSCAndCV = u"1^0;0^0;0^0;0^0;0^0;0^0;1^0;0^0"_s;

class VisitRelatedFrameTest : public ::testing::Test {
protected:
    // The allowed questions are set first and the answers laid over them. Without a second
    // argument the record is fresh and holds no answers. The frame is shown so that clicks and
    // focus act on visible boxes.
    void Prepare(const QString& reply, const TEVXData& answers = TEVXData()) {
        FFrame.InitAllow(ReadSCConditions(reply));
        FFrame.InitRelated(answers);
        FFrame.show();
    }
    // Searches by object name, so the tests also pin the names. A missing box is reported with the
    // name that was looked for.
    QCheckBox* Box(const char* name) {
        auto* box = FFrame.findChild<QCheckBox*>(QLatin1String(name));
        EXPECT_TRUE(box) << name;
        return box;
    }
    void Click(const char* name) {
        QCheckBox* box = Box(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    }
    // Every box's shown state in question order, as the rules' test writes them.
    QString Shown() {
        QStringList pairs;
        for (int q = 1; q <= R::Questions; ++q) {
            QString pair;
            for (const int tag : {R::YesTag(q), R::NoTag(q)}) {
                const QCheckBox* b = FFrame.BoxByTag(tag);
                // A small x is a checked box that can be used and a dot an unchecked one; a
                // capital X is checked but disabled and a dash unchecked and disabled. With Yes
                // written before No, "-X" is a disabled pair showing No.
                pair += b->isEnabled() ? (b->isChecked() ? u'x' : u'.')
                                       : (b->isChecked() ? u'X' : u'-');
            }
            pairs << pair;
        }
        return pairs.join(u' ');
    }

    // Held by value: GoogleTest builds a new fixture for each test, so no state of the boxes
    // carries over.
    TfraVisitRelated FFrame;
};

TEST_F(VisitRelatedFrameTest, HoldsTheGroupTheHeadingsAndSixteenTaggedBoxesInRowOrder) {
    FFrame.show();
    EXPECT_EQ(FFrame.objectName(), u"fraVisitRelated"_s);
    EXPECT_EQ(FFrame.focusPolicy(), Qt::NoFocus) << "the frame is not a tab stop";
    ASSERT_TRUE(FFrame.gbVisitRelatedTo);
    EXPECT_EQ(FFrame.gbVisitRelatedTo->title(), u"Visit Related To"_s);
    EXPECT_EQ(FFrame.lblSCYes->text(), u"Yes"_s);
    EXPECT_EQ(FFrame.lblSCNo->text(), u"No"_s);
    for (QLabel* heading : {FFrame.lblSCYes, FFrame.lblSCNo}) {
        EXPECT_EQ(heading->height(), std::max(13, heading->fontMetrics().height()))
            << "13 pixels in the design font, the text's height when the font is larger";
        EXPECT_GE(heading->width(), heading->fontMetrics().horizontalAdvance(heading->text()));
    }

    struct TRow {
        const char *Yes, *No;
        QString YesCaption, NoCaption;
        int Question;
    };
    // Top to bottom, captions with their runs of blanks.
    const TRow rows[] = {
        {"chkSCYes", "chkSCNo", u"Service Connected Condition     Yes"_s,
         u"Service Connected Condition    No"_s, 1},
        {"chkCVYes", "chkCVNo", u"Combat Vet (Combat Related)     Yes"_s,
         u"Combat Vet (Combat Related)    No"_s, 7},
        {"chkAOYes", "chkAONo", u"Agent Orange Exposure     Yes"_s,
         u"Agent Orange Exposure    No"_s, 2},
        {"chkIRYes", "chkIRNo", u"Ionizing Radiation Exposure     Yes"_s,
         u"Ionizing Radiation Exposure    No"_s, 3},
        {"chkECYes", "chkECNo", u"Southwest Asia Conditions     Yes"_s,
         u"Southwest Asia Conditions     No"_s, 4},
        {"chkSHDYes", "chkSHDNo", u"Shipboard Hazard and Defense     Yes"_s,
         u"Shipboard Hazard and Defense     No"_s, 8},
        {"chkMSTYes", "chkMSTNo", u"MST     Yes"_s, u"MST     No"_s, 5},
        {"chkHNCYes", "chkHNCNo", u"Head and/or Neck Cancer    Yes"_s,
         u"Head and/or Neck Cancer    No"_s, 6},
    };
    // Starts at the heading, so the first row too must lie below something. Positions are mapped
    // to the frame because a widget's own position is relative to its parent.
    int lastTop = FFrame.lblSCNo->mapTo(&FFrame, QPoint()).y();
    // The total makes sure there is no further check box beyond the eight pairs looked up by name.
    EXPECT_EQ(FFrame.findChildren<QCheckBox*>().size(), 16);
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Yes);
        QCheckBox* yes = Box(r.Yes);
        QCheckBox* no = Box(r.No);
        ASSERT_TRUE(yes && no);
        EXPECT_EQ(yes->property("Tag").toInt(), r.Question);
        // The No box has its question's number plus 10: combat, second from the top, has Tags 7
        // and 17. Tags follow the question order and not the order of the rows.
        EXPECT_EQ(no->property("Tag").toInt(), r.Question + 10);
        EXPECT_EQ(FFrame.BoxByTag(r.Question), yes);
        EXPECT_EQ(FFrame.BoxByTag(r.Question + 10), no);
        EXPECT_TRUE(yes->text().isEmpty()) << "a Yes box shows only its box";
        EXPECT_EQ(yes->accessibleName(), r.YesCaption);
        EXPECT_EQ(no->text(), r.NoCaption);
        EXPECT_EQ(yes->width(), std::max(14, yes->sizeHint().width()));
        EXPECT_GE(no->width(), no->sizeHint().width()) << "the No caption shows whole";
        const QPoint yesAt = yes->mapTo(&FFrame, QPoint());
        const QPoint noAt = no->mapTo(&FFrame, QPoint());
        // The 1 added on the right allows the two boxes to touch but not to overlap.
        EXPECT_LT(yesAt.x() + yes->width(), noAt.x() + 1) << "Yes left of No";
        EXPECT_GT(noAt.y(), lastTop) << "rows run SC, CV, AO, IR, EC, SHD, MST, HNC";
        lastTop = noAt.y();
    }
    EXPECT_EQ(FFrame.chkSCYes, Box("chkSCYes"));
    EXPECT_EQ(FFrame.chkSHDNo, Box("chkSHDNo"));
}

TEST_F(VisitRelatedFrameTest, ClicksOnTheBoxesRunTheLinkingRules) {
    Prepare(kAll);
    EXPECT_EQ(Shown(), u".. .. .. .. .. .. x. .."_s) << "combat preset to Yes";
    Click("chkAONo");
    Click("chkSHDYes");
    // Service connection shows No although it was not clicked: the Yes for an exposure has set it.
    EXPECT_EQ(Shown(), u".x .x .. .. .. .. x. x."_s);
    Click("chkSCYes");
    // Yes to service connection clears and disables the four exposures, questions 2, 3, 4 and 8.
    // Questions 5, 6 and 7 keep their state.
    EXPECT_EQ(Shown(), u"x. -- -- -- .. .. x. --"_s);
    Click("chkSCNo");
    EXPECT_EQ(Shown(), u".x .. .. .. .. .. x. .."_s) << "the exposures come back, unchecked";
    Click("chkCVNo");
    // Checking No takes the check off Yes, so a pair does not show both.
    EXPECT_EQ(Shown(), u".x .. .. .. .. .. .x .."_s);

    // The keyboard works the same way.
    Box("chkMSTYes")->setFocus();
    QTest::keyClick(Box("chkMSTYes"), Qt::Key_Space);
    EXPECT_EQ(Shown(), u".x .. .. .. x. .. .x .."_s);
    QTest::keyClick(Box("chkMSTYes"), Qt::Key_Tab);
    ASSERT_EQ(FFrame.focusWidget(), Box("chkMSTNo")) << "Tab goes from Yes to No";
    QTest::keyClick(FFrame.focusWidget(), Qt::Key_Space);
    EXPECT_EQ(Shown(), u".x .. .. .. .x .. .x .."_s);

    TEVXData read;
    FFrame.GetRelated(read);
    // A No reads as 0, and a question left open has nothing after its "~". The three No answers
    // given above are therefore the only values in the text.
    EXPECT_EQ(read.GetSCString(), u"^SC~0^AO~^IR~^EC~^MST~0^HNC~^CV~0^SHAD~"_s);
}

TEST_F(VisitRelatedFrameTest, ChangesFromCodeRunTheRulesLikeClicks) {
    Prepare(kAll);
    // setChecked sends no mouse event, so the rules must be reacting to the change of state and
    // not to a click.
    FFrame.chkAOYes->setChecked(true);
    EXPECT_EQ(Shown(), u".x x. .. .. .. .. x. .."_s) << "an exposure Yes makes SC No";
    // The rules change further boxes, and each of those changes runs the rules again. The exposure
    // that was Yes has to end up cleared and disabled, without switching service connection back
    // to No.
    FFrame.chkSCYes->setChecked(true);
    EXPECT_EQ(Shown(), u"x. -- -- -- .. .. x. --"_s) << "nested runs settle";
    EXPECT_TRUE(FFrame.Rules().Checked(R::YesTag(R::SC)));

    // A run with the frame as sender applies the links only.
    FFrame.InitAllow(ReadSCConditions(kAll));
    // InitAllow by itself enables the exposures again and leaves the checks alone, so service
    // connection is Yes beside usable exposures: a state in which the links still have something
    // to do.
    ASSERT_EQ(Shown(), u"x. .. .. .. .. .. x. .."_s);
    FFrame.chkClick(&FFrame);
    EXPECT_EQ(Shown(), u"x. -- -- -- .. .. x. --"_s);
}

TEST_F(VisitRelatedFrameTest, ADisabledPairReadsNotAnsweredWhateverItShows) {
    TEVXData stored;
    stored.SetMSTRelated(1);
    stored.SetAORelated(0);
    Prepare(kAll, stored);
    // The stored answers appear as MST Yes and Agent Orange No. Combat, which has no stored
    // answer, still gets its preset Yes.
    ASSERT_EQ(Shown(), u".. .x .. .. x. .. x. .."_s);
    FFrame.InitAllow(ReadSCConditions(kSCAndCV));
    FFrame.InitRelated(stored);
    // With just two questions asked, the stored answers are still shown, but on disabled boxes:
    // "-X" for question 2 and "X-" for question 5.
    EXPECT_EQ(Shown(), u".. -X -- -- X- -- x. --"_s);
    // Reads back into the record that supplied the answers, so the old 1 and 0 must be overwritten
    // with "not answered" and not merely left out. Combat remains as the one value.
    FFrame.GetRelated(stored);
    EXPECT_EQ(stored.GetSCString(), u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~"_s);
}

} // namespace
