/*
 * Drives a combo box through real key and mouse events inside a dialog and checks completion,
 * selection, the drop-down panel and change reports. A test builds a box, hands it to Use, which
 * places it, hooks the change counter and gives it focus, and then types into its line edit. The
 * dialog's buttons show whether Enter and Escape were consumed by the box or passed on. The last
 * test only reads the settings of the ready-made boxes.
 */
#include "kxcombobox.h"
#include "presets.h"
#include "syntheticsource.h"
#include "testenv.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A dialog with a default and a cancel button around the combo box under test.
struct ComboBoxTest : ::testing::Test {
    // The form owns the buttons and the combo box as child widgets, so the raw pointers below need
    // no delete.
    QDialog form;
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &form);
    QPushButton* other = new QPushButton(QStringLiteral("Other"), &form);
    TKXComboBox* combo = nullptr;
    // Counts OnChange calls from the moment Use attaches the handler.
    int changes = 0;

    ComboBoxTest() {
        form.resize(400, 300);
        ok->setDefault(true);
        ok->move(300, 260);
        other->move(200, 260);
        // Lets a test see in form.result() that Enter got as far as the default button.
        QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    }
    // Must run before Type or Edit, which rely on combo. Settings made on the box earlier are not
    // counted as changes, because the counter is attached here.
    void Use(TKXComboBox* c) {
        combo = c;
        // The simple style shows its list permanently and needs the extra height; otherwise the
        // box is just as high as its edit field.
        combo->setGeometry(10, 10, 200, combo->Style() == kxcsSimple ? 150 : combo->EditHeight());
        combo->OnChange = [this](TKXComboBox*) { ++changes; };
        combo->show();
        form.show();
        form.activateWindow();
        // Focus only takes effect in an active window, so wait for activation before setting it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        combo->setFocus();
        QCoreApplication::processEvents();
    }
    QLineEdit* Edit() const { return combo->Edit(); }
    void Type(const QString& keys) { QTest::keyClicks(Edit(), keys); }
};

// Deliberately out of order. In a sorted box the rows become ANTICOAG NORTH 0, ANTICOAG SOUTH 1,
// CARDIOLOGY ANTICOAG 2 and WARFARIN CLINIC 3.
QStringList Clinics() {
    return {QStringLiteral("WARFARIN CLINIC^612;1"), QStringLiteral("ANTICOAG NORTH^613;2"),
            QStringLiteral("ANTICOAG SOUTH^614;3"), QStringLiteral("CARDIOLOGY ANTICOAG^615;4")};
}
} // namespace

TEST_F(ComboBoxTest, TypingCompletesWithTheTailSelected) {
    Use(MakeIndicationCombo(&form));
    Type(QStringLiteral("d"));
    // The match ignores case, and the item's own spelling replaces the typed letter.
    EXPECT_EQ(combo->Text(), QStringLiteral("DVT"));
    EXPECT_EQ(combo->SelText(), QStringLiteral("VT"));
    // The cursor stays behind the typed letter, in front of the selected tail, so the next key
    // overwrites the tail.
    EXPECT_EQ(Edit()->cursorPosition(), 1);
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(changes, 1);
}

TEST_F(ComboBoxTest, BackspaceRemovesTheTailAndTheLastTypedCharacter) {
    Use(MakeClinicCombo(&form));
    combo->Items().Assign(Clinics());
    Type(QStringLiteral("anticoag s"));
    ASSERT_EQ(combo->Text(), QStringLiteral("ANTICOAG SOUTH"));
    ASSERT_EQ(combo->SelText(), QStringLiteral("OUTH"));
    // Removing just the selected "OUTH" would leave "anticoag s", which would complete to the same
    // item again. The key therefore takes the "s" as well.
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    // "anticoag " is searched again and completes to the first match.
    EXPECT_EQ(combo->Text(), QStringLiteral("ANTICOAG NORTH"));
    EXPECT_EQ(combo->SelText(), QStringLiteral("NORTH"));
    // The identifier is the first '^' field, which for these records is the clinic name.
    EXPECT_EQ(combo->ItemID(), QStringLiteral("ANTICOAG NORTH"));
}

TEST_F(ComboBoxTest, ListItemsOnlyPutsBackTheLastMatch) {
    Use(MakeClinicCombo(&form));
    combo->Items().Assign(Clinics());
    Type(QStringLiteral("c"));
    ASSERT_EQ(combo->Text(), QStringLiteral("CARDIOLOGY ANTICOAG"));
    changes = 0;
    // The x replaces the selected tail and gives "Cx", which no item starts with. The box returns
    // to "C" plus the completed tail, and since the index never ends up different, no change is
    // reported.
    Type(QStringLiteral("x"));
    EXPECT_EQ(combo->Text(), QStringLiteral("CARDIOLOGY ANTICOAG"));
    EXPECT_EQ(combo->SelText(), QStringLiteral("ARDIOLOGY ANTICOAG"));
    EXPECT_EQ(combo->ItemIndex(), 2); // sorted
    EXPECT_EQ(changes, 0);
}

TEST_F(ComboBoxTest, ListItemsOnlyLeavesAnEmptyBoxEmpty) {
    Use(MakeClinicCombo(&form));
    combo->Items().Assign(Clinics());
    Type(QStringLiteral("x"));
    // There is no earlier match to put back, so the rejected letter leaves an empty box.
    EXPECT_EQ(combo->Text(), QString());
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(ComboBoxTest, CharsNeedMatchWaitsForEnoughCharacters) {
    Use(MakeIndicationCombo(&form));
    // Two letters are below the limit and stay as typed with no item chosen; the third starts the
    // search.
    combo->SetCharsNeedMatch(3);
    Type(QStringLiteral("hy"));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), QStringLiteral("hy"));
    Type(QStringLiteral("p"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Hypercoag state"));
    EXPECT_EQ(combo->SelText(), QStringLiteral("ercoag state"));
}

TEST_F(ComboBoxTest, UniqueAutoCompleteDropsAnAmbiguousText) {
    Use(MakeIndicationCombo(&form));
    combo->SetUniqueAutoComplete(true);
    Type(QStringLiteral("a f"));
    EXPECT_EQ(combo->ItemIndex(), -1); // "A Fib" and "A Flutter"
    EXPECT_EQ(combo->Text(), QStringLiteral("a f"));
    // "a fl" fits only one item, so completion goes ahead.
    Type(QStringLiteral("l"));
    EXPECT_EQ(combo->Text(), QStringLiteral("A Flutter"));
}

TEST_F(ComboBoxTest, SetTextAutoCompleteCompletes) {
    Use(MakeIndicationCombo(&form));
    // The given text is treated like typed text: "DV" counts as entered and only the "T" is
    // selected.
    combo->SetTextAutoComplete(QStringLiteral("DV"));
    EXPECT_EQ(combo->Text(), QStringLiteral("DVT"));
    EXPECT_EQ(combo->SelText(), QStringLiteral("T"));
}

TEST_F(ComboBoxTest, ItemIndexMinusOneEmptiesWithoutChange) {
    Use(MakeIndicationCombo(&form));
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), QStringLiteral("CVA"));
    // Clearing from code empties the text but stays silent, just like choosing index 2 above.
    combo->SetItemIndex(-1);
    EXPECT_EQ(combo->Text(), QString());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(combo->SelectByID(QStringLiteral("PE")), 5);
    EXPECT_EQ(combo->Text(), QStringLiteral("PE"));
    // Unlike the list box, whose selection survives a failed SelectByID, the combo box drops the
    // PE it was showing.
    EXPECT_EQ(combo->SelectByID(QStringLiteral("nothing")), -1);
    EXPECT_EQ(combo->Text(), QString()); // a selection call without a match clears
}

TEST_F(ComboBoxTest, SettingTextKeepsFreeTextButEmptiesAListOnlyBox) {
    Use(MakeIndicationCombo(&form));
    // Without the list-only rule a text that matches no item is kept, and setting it from code is
    // silent.
    combo->SetText(QStringLiteral("Clotting disorder"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Clotting disorder"));
    EXPECT_EQ(changes, 0);
    combo->SetListItemsOnly(true);
    // No item has this text, so the list-only box ends up empty. Losing the earlier text is
    // reported as one change.
    combo->SetText(QStringLiteral("3.14"));
    EXPECT_EQ(combo->Text(), QString());
    EXPECT_EQ(changes, 1);
}

TEST_F(ComboBoxTest, CheckBoxCancelRestoresChecksWithoutChange) {
    auto* c = new TKXComboBox(&form);
    // The box is set up before Use attaches the counter, so that only the user's actions are
    // counted.
    c->SetStyle(kxcsDropDown);
    c->Items().Assign({QStringLiteral("A Fib"), QStringLiteral("CVA"), QStringLiteral("DVT"),
                       QStringLiteral("PE")});
    c->SetCheckBoxes(true);
    Use(c);
    // Nobody set this explicitly: a box with check boxes takes its text from the checked items,
    // not from free typing.
    ASSERT_TRUE(combo->ListItemsOnly());
    QTest::keyClick(Edit(), Qt::Key_F4);
    ASSERT_TRUE(combo->DroppedDown());
    TKXListBox* list = combo->ListBox();
    // Six pixels from the left edge of the row hits the check box rather than the text.
    for (int row : {1, 3}) {
        const QRect r = list->visualRect(list->ListModel()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + 6, r.center().y()));
    }
    EXPECT_TRUE(combo->DroppedDown()); // a check click keeps the list open
    // The text lists the checked items in row order while the panel is still open.
    EXPECT_EQ(combo->Text(), QStringLiteral("CVA, PE"));
    // Cancel goes back to the checks as they were when the list opened, here none, so the text
    // empties too and no change is reported.
    QTest::mouseClick(combo->DropPanel()->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->CheckedString(), QStringLiteral("0000"));
    EXPECT_EQ(combo->Text(), QString());
    EXPECT_EQ(changes, 0);
    // OK keeps the changes and reports them once.
    QTest::keyClick(Edit(), Qt::Key_F4);
    const QRect r = list->visualRect(list->ListModel()->index(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 6, r.center().y()));
    // With the list open, Return acts as the panel's OK and is consumed, so the dialog must not be
    // accepted.
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_FALSE(combo->DroppedDown());
    // One digit per row: only row 2 was checked after the cancel.
    EXPECT_EQ(combo->CheckedString(), QStringLiteral("0010"));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(form.result() == QDialog::Accepted);
}

TEST_F(ComboBoxTest, DropDownHeightFollowsItemsAndCount) {
    // One setup and the number of rows the open list should show. A normal list shows its items up
    // to 8, so 3 items give 3 rows and 20 give 8, while a long list shows 8 even when it is still
    // empty.
    struct Case {
        int items;
        bool longList;
        int rows;
        int itemHeight, pointSize; // 0: as built
    };
    for (const Case& k :
         {Case{3, false, 3, 0, 0}, Case{20, false, 8, 0, 0}, Case{0, true, 8, 0, 0},
          Case{0, false, 0, 0, 0}, Case{20, false, 8, 16, 0}, Case{20, false, 8, 0, 17},
          Case{0, true, 8, 0, 17}, Case{3, false, 3, 0, 17}}) {
        auto* c = new TKXComboBox(&form);
        c->SetStyle(kxcsDropDown);
        // The font goes to the box and its list alike, before any fixed item height is set, so
        // that both sources of row height are covered.
        if (k.pointSize) {
            QFont font = c->font();
            font.setPointSize(k.pointSize);
            c->setFont(font);
            c->ListBox()->setFont(font);
        }
        if (k.itemHeight) c->SetItemHeight(k.itemHeight);
        for (int i = 0; i < k.items; ++i)
            c->Items().Add(QStringLiteral("ITEM %1").arg(i));
        c->SetLongList(k.longList);
        Use(c);
        // Opening the list is what sizes the panel, so the measurements below follow it.
        combo->SetDroppedDown(true);
        ASSERT_TRUE(combo->DroppedDown());
        SCOPED_TRACE(testing::Message() << k.items << " items, long " << k.longList << ", height "
                                        << k.itemHeight << ", size " << k.pointSize);
        TKXListBox* list = combo->ListBox();
        // Exactly the rows, whole: the view holds them and nothing of a further row.
        EXPECT_EQ(list->viewport()->height(), k.rows * list->RowHeight());
        EXPECT_EQ(list->height(), list->HeightForRows(k.rows));
        // Only with more items than rows is there a next row to look at. The last visible row must
        // end on the view's bottom line and the following one must lie wholly outside.
        if (k.items > k.rows) {
            const QRect view = list->viewport()->rect();
            const QRect last = list->visualRect(list->ListModel()->index(k.rows - 1));
            EXPECT_EQ(last.bottom(), view.bottom());
            EXPECT_FALSE(view.intersects(list->visualRect(list->ListModel()->index(k.rows))));
        }
        EXPECT_EQ(combo->DropPanel()->height(), list->height());
        EXPECT_EQ(combo->DropPanel()->width(), combo->width());
        // The panel hangs directly under the edit field; its position is in screen coordinates,
        // hence the mapping.
        EXPECT_EQ(combo->DropPanel()->pos(), combo->mapToGlobal(QPoint(0, combo->EditHeight())));
        combo->SetDroppedDown(false);
        // Takes the box off the form before the next case adds its own at the same place; Use then
        // points combo to the new one.
        delete c;
    }
}

TEST_F(ComboBoxTest, NavigationKeyOpensAndSelects) {
    Use(MakePillStrengthCombo(&form));
    int clicks = 0;
    combo->OnClick = [&](TKXComboBox*) { ++clicks; };
    // The first Down does two things: it opens the list and selects the first item.
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), QStringLiteral("1"));
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(combo->Text(), QStringLiteral("2"));
    EXPECT_EQ(combo->SelText(), QStringLiteral("2"));
    // Two keys, each selecting another item, give two changes and two clicks.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clicks, 2);
    QTest::keyClick(Edit(), Qt::Key_Return); // closes the list, not the dialog
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(ComboBoxTest, EnterAndEscapeReachTheDialogButtons) {
    Use(MakeIndicationCombo(&form));
    // With the list closed, Return is not consumed and reaches the default button.
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Accepting has hidden the dialog, so it is shown again and its result reset before Escape is
    // tried.
    form.show();
    combo->setFocus();
    form.setResult(0);
    QTest::keyClick(Edit(), Qt::Key_Escape);
    // The result can't prove this, because QDialog::Rejected is 0, the value it was just reset to.
    EXPECT_FALSE(form.isVisible()); // rejected
}

TEST_F(ComboBoxTest, TabMovesOnAndMaxLengthHolds) {
    Use(MakePillStrengthCombo(&form));
    EXPECT_EQ(combo->MaxLength(), 4);
    QTest::keyClick(Edit(), Qt::Key_Tab);
    EXPECT_FALSE(Edit()->hasFocus());
}

TEST_F(ComboBoxTest, LongListSearchWaitsForTheKeyPause) {
    const TSyntheticSource source(100000);
    auto* c = new TKXComboBox(&form);
    c->SetStyle(kxcsDropDown);
    c->SetPieces(QStringLiteral("2"));
    c->SetLongList(true);
    QStringList requests;
    // The box asks for records by start text and direction, and the handler answers in the same
    // call with up to 44 records. A positive direction reads forward from the start, otherwise
    // backward.
    c->OnNeedData = [&](TKXComboBox* box, const QString& start, int direction, int) {
        requests.append(start);
        box->ForDataUse(direction > 0 ? source.Forward(start, 44) : source.Backward(start, 44));
    };
    // Loads the first records, so the handler has to be in place already. The requests made up to
    // here are cleared below, which leaves only those of the search.
    c->InitLongList(QString());
    Use(c);
    requests.clear();
    Type(QStringLiteral("mor"));
    // In a long list a search costs a data request, so typing only starts the timer.
    EXPECT_TRUE(combo->KeyPauseTimer()->isActive());
    EXPECT_EQ(combo->Text(), QStringLiteral("mor")); // nothing searched while typing
    EXPECT_TRUE(requests.isEmpty());
    int pauses = 0;
    combo->OnKeyPause = [&](TKXComboBox*) { ++pauses; };
    // Waits 300 ms beyond the pause so that the timer has surely fired.
    QTest::qWait(TKXComboBox::KeyPauseMs + 300);
    // Three keys lead to a single pause, not one for each key.
    EXPECT_EQ(pauses, 1);
    // The search starts just before the typed text: "mor" in capitals with its last letter lowered
    // gives "MOQ", and "~" sorts after the letters. Reading forward from "MOQ~" therefore begins
    // with the first key that starts with "MOR".
    EXPECT_EQ(requests, QStringList{QStringLiteral("MOQ~")});
    EXPECT_TRUE(combo->Text().startsWith(QStringLiteral("MOR")));
    // The three typed letters stay unselected and the completed rest follows them.
    EXPECT_EQ(combo->SelStart(), 3);
}

TEST_F(ComboBoxTest, TheDropButtonTogglesAndAPressOutsideCloses) {
    Use(MakeIndicationCombo(&form));
    QTest::mousePress(combo->DropButton(), Qt::LeftButton);
    QTest::mouseRelease(combo->DropButton(), Qt::LeftButton);
    ASSERT_TRUE(combo->DroppedDown());
    // Focus stays in the edit field, so typing still works while the list is open.
    EXPECT_TRUE(Edit()->hasFocus());
    // This button has no handler, so the closing comes from the press outside the box alone.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(combo->DroppedDown());
    // The first press opens the list and the second closes it again.
    QTest::mousePress(combo->DropButton(), Qt::LeftButton);
    QTest::mousePress(combo->DropButton(), Qt::LeftButton);
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboBoxTest, ClickingAnItemChoosesItAndCloses) {
    Use(MakeIndicationCombo(&form));
    combo->SetDroppedDown(true);
    TKXListBox* list = combo->ListBox();
    const QRect r = list->visualRect(list->ListModel()->index(4));
    // Row 4 is clicked in the middle. The whole text ends up selected, since no part of it was
    // typed.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), QStringLiteral("Hypercoag state"));
    EXPECT_EQ(combo->SelText(), QStringLiteral("Hypercoag state"));
    EXPECT_EQ(changes, 1);
}

TEST(ComboPresetsTest, TheMainWindowBoxesCarryTheirSettings) {
    QWidget form;
    // The settings expected of one ready-made box; the boxes themselves belong to form.
    struct Case {
        TKXComboBox* box;
        const char* name;
        TKXComboStyle style;
        const char* pieces;
        bool listOnly;
        bool sorted;
        int itemHeight;
    };
    const Case cases[] = {
        {MakeIndicationCombo(&form), "cbxIndic", kxcsDropDown, "1", false, false, 13},
        {MakeClinicCombo(&form), "cbxSite", kxcsDropDown, "1", true, true, 13},
        {MakePillStrengthCombo(&form), "cboPS", kxcsDropDown, "", true, false, 13},
        {MakeLockedRecordsCombo(&form), "", kxcsSimple, "2,3", false, true, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.box->objectName(), QString::fromLatin1(k.name));
        EXPECT_EQ(k.box->Style(), k.style);
        EXPECT_EQ(k.box->ListBox()->Pieces(), QString::fromLatin1(k.pieces));
        EXPECT_EQ(k.box->ListItemsOnly(), k.listOnly);
        EXPECT_EQ(k.box->ListBox()->Sorted(), k.sorted);
        EXPECT_EQ(k.box->ListBox()->ItemHeight(), k.itemHeight);
        // These values are the same for the boxes in the table, so they have no column of their
        // own.
        EXPECT_FALSE(k.box->LongList());
        EXPECT_EQ(k.box->CharsNeedMatch(), 1);
        EXPECT_EQ(k.box->ListBox()->SynonymChars(), QStringLiteral("<>"));
    }
    // The remaining checks hold for single boxes, addressed by their place in the table: 0 is
    // cbxIndic, 2 is cboPS and 3 is the simple-style box.
    EXPECT_EQ(cases[0].box->DropDownCount(), 10);
    EXPECT_EQ(cases[0].box->ListBox()->LookupPiece(), 1);
    EXPECT_EQ(cases[0].box->ListBox()->Count(), 10);
    EXPECT_TRUE(cases[0].box->AutoSelect());
    EXPECT_EQ(cases[2].box->MaxLength(), 4);
    EXPECT_EQ(cases[2].box->ListBox()->Items().ToStringList(), PillStrengths());
    EXPECT_EQ(cases[3].box->ListBox()->TabPositions(), QStringLiteral("5,45"));
    EXPECT_EQ(cases[3].box->GetDynamicProperty(DynaPropCaption),
              QStringLiteral("Choose a Patient whose Pellinor Record is locked."));
}
