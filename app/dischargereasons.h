#pragma once
// TfraDischargeReasons: the discharge note's reason panel `pnlDCTop` in the note editor: four
// boxes of which at most one is ticked, each with the fields it needs ("transferring management
// to:", "D/C'd by" with "on" and "for (specify)"). Ticking a box unticks the others and empties
// their fields; whether the note may be submitted follows the ticked reason and its fields
// (SubmitAllowedChanged). The texts are dischargenote.h's. User-interface thread only.

#include "dischargenote.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TfraDischargeReasons : public QWidget {
    Q_OBJECT
public:
    explicit TfraDischargeReasons(QWidget* parent = nullptr);

    TDischargeReason Reason() const;
    // The reason and its fields; the clinic's name is the caller's.
    TDischargeInput Input() const;
    // Nothing ticked, every field empty, "on" today.
    void Clear();
    void FocusFirst();
    void FocusDestination();

    QCheckBox* ckbPMove = nullptr;
    QLineEdit* edtPMove = nullptr;
    QCheckBox* ckbPViol = nullptr;
    QCheckBox* ckbPtDC = nullptr;
    QLineEdit* edtPDC = nullptr;
    QDateEdit* dtpDC = nullptr;
    QLabel* lblFor = nullptr;
    QPlainTextEdit* memDC = nullptr;
    QCheckBox* ckbOther = nullptr;

    // Handlers.
    void ckbPMoveClick();
    void ckbPViolClick();
    void ckbPtDCClick();
    void ckbOtherClick();

signals:
    void SubmitAllowedChanged(bool allowed);
    // "D/C'd by" was unticked: the editor it filled hides.
    void DischargedByUnticked();

private:
    // The ticked box stays, the others untick and their fields empty.
    void Only(QCheckBox* ticked);
    void updateWidgets();
    void ReportSubmit();
};
