#pragma once
// TfraVisitRelated: the "Visit Related To" group of Yes/No box pairs, one row per question from
// top to bottom SC, CV, AO, IR, EC, SHD, MST, HNC. A Yes box shows only its box (its caption is
// its accessible name); its No box shows its caption. Each box carries its Tag as the dynamic
// property "Tag": the question number for Yes, the number plus 10 for No.
//
// The states live in TVisitRelatedRules; the boxes show them. Every change of a box, by the user
// or from code (setChecked), runs chkClick with the box as sender, and chkClick runs the linking
// rules (nested for the boxes they change) and then shows the result. User-interface thread.

#include "visitrelatedrules.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;

class TfraVisitRelated : public QWidget {
    Q_OBJECT
public:
    explicit TfraVisitRelated(QWidget* parent = nullptr);

    // Keeps the conditions and enables each pair by its Allow flag; check states stay.
    void InitAllow(const TSCConditions& SCCond);
    // Presets the boxes from the record (see TVisitRelatedRules::InitRelated).
    void InitRelated(const TEVXData& EVXData);
    // Writes every pair's answer into the record; a disabled pair reads -1.
    void GetRelated(TEVXData& EVXData) const;
    // The linking rules. `Sender` is one of the sixteen boxes, whose shown state is taken as its
    // new state, or anything else (the frame) for a run without a sender.
    void chkClick(QObject* Sender);

    // The box with this Tag; nullptr for an unknown Tag.
    QCheckBox* BoxByTag(int tag) const;
    // The first enabled box from the top (Yes before No), nullptr when all are disabled.
    QCheckBox* FirstEnabledBox() const;
    const TVisitRelatedRules& Rules() const { return FRules; }

    QGroupBox* gbVisitRelatedTo = nullptr;
    QLabel* lblSCYes = nullptr;
    QLabel* lblSCNo = nullptr;
    QCheckBox* chkSCYes = nullptr;
    QCheckBox* chkSCNo = nullptr;
    QCheckBox* chkCVYes = nullptr;
    QCheckBox* chkCVNo = nullptr;
    QCheckBox* chkAOYes = nullptr;
    QCheckBox* chkAONo = nullptr;
    QCheckBox* chkIRYes = nullptr;
    QCheckBox* chkIRNo = nullptr;
    QCheckBox* chkECYes = nullptr;
    QCheckBox* chkECNo = nullptr;
    QCheckBox* chkSHDYes = nullptr;
    QCheckBox* chkSHDNo = nullptr;
    QCheckBox* chkMSTYes = nullptr;
    QCheckBox* chkMSTNo = nullptr;
    QCheckBox* chkHNCYes = nullptr;
    QCheckBox* chkHNCNo = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    QCheckBox* AddBox(const char* name, const char* caption, int tag);
    void FitHeadingsAndBoxes();
    void updateWidgets();

    TVisitRelatedRules FRules;
    // Indexed by Tag: 1-8 Yes boxes, 11-18 No boxes.
    std::array<QCheckBox*, 19> FBoxes{};
};
