/*
 * Builds ready-configured combo boxes. Each Make function takes a control from MakeCommon and then
 * adds the settings in which its box differs. The indication and strength boxes are also filled
 * here from the two fixed lists, while the clinic and locked-record boxes are returned without
 * this code adding items.
 */
#include "presets.h"

#include "kxcombobox.h"

#include <QApplication>

QStringList DefaultIndications() {
    return {
        QStringLiteral("A Fib"), QStringLiteral("A Flutter"),       QStringLiteral("CVA"),
        QStringLiteral("DVT"),   QStringLiteral("Hypercoag state"), QStringLiteral("PE"),
        QStringLiteral("TIA"),   QStringLiteral("Valve-tissue"),    QStringLiteral("Valve-Mech"),
        QStringLiteral("other")};
}

QStringList PillStrengths() {
    return {QStringLiteral("1"), QStringLiteral("2"),   QStringLiteral("2.5"),
            QStringLiteral("3"), QStringLiteral("4"),   QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7.5"), QStringLiteral("10")};
}

// Style and row height are the two settings that vary between callers: the three drop-downs pass
// 13, the open list 16.
static TKXComboBox* MakeCommon(QWidget* parent, TKXComboStyle style, int itemHeight) {
    auto* combo = new TKXComboBox(parent);
    combo->SetStyle(style);
    combo->SetLongList(false);
    combo->SetCharsNeedMatch(1);
    combo->SetSynonymChars(QStringLiteral("<>"));
    combo->SetItemHeight(itemHeight);
    return combo;
}

TKXComboBox* MakeIndicationCombo(QWidget* parent) {
    TKXComboBox* combo = MakeCommon(parent, kxcsDropDown, 13);
    combo->setObjectName(QStringLiteral("cbxIndic"));
    combo->SetPieces(QStringLiteral("1"));
    combo->SetLookupPiece(1);
    combo->SetDropDownCount(10);
    combo->SetListItemsOnly(false);
    combo->SetAutoSelect(true);
    // The tip colour is read from the application palette once, at creation; this line does not
    // follow a later palette change.
    combo->SetItemTipColor(QApplication::palette().color(QPalette::ToolTipBase));
    combo->Items().Assign(DefaultIndications());
    return combo;
}

TKXComboBox* MakeClinicCombo(QWidget* parent) {
    TKXComboBox* combo = MakeCommon(parent, kxcsDropDown, 13);
    combo->setObjectName(QStringLiteral("cbxSite"));
    combo->SetPieces(QStringLiteral("1"));
    combo->SetListItemsOnly(true);
    combo->SetSorted(true);
    combo->SetAutoSelect(true);
    return combo;
}

TKXComboBox* MakePillStrengthCombo(QWidget* parent) {
    TKXComboBox* combo = MakeCommon(parent, kxcsDropDown, 13);
    combo->setObjectName(QStringLiteral("cboPS"));
    combo->SetListItemsOnly(true);
    // The longest strength in the list, such as "2.5", takes three characters, so four leaves one
    // to spare.
    combo->SetMaxLength(4);
    combo->SetLookupPiece(1);
    // The items keep the order of PillStrengths, which is by value. A sort as text would put "10"
    // before "2".
    combo->Items().Assign(PillStrengths());
    return combo;
}

TKXComboBox* MakeLockedRecordsCombo(QWidget* parent) {
    TKXComboBox* combo = MakeCommon(parent, kxcsSimple, 16);
    combo->SetPieces(QStringLiteral("2,3"));
    combo->SetTabPositions(QStringLiteral("5,45"));
    combo->SetSorted(true);
    combo->SetCaption(QStringLiteral("Choose a Patient whose Pellinor Record is locked."));
    return combo;
}
