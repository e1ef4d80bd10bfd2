#pragma once
// TfraComplications: "Complications" (`tsComplications`) of the Enter Information page: under
// "Bleeding" the major bleeds and the minor bleed, under "Thrombosis" the thrombotic event, the
// date `dtpComp` (today when the window opens), "Complication Comment:" `ckbCC` with the comments
// group `gbxComments` it shows, and the buttons "File complication and &EXIT" `btnFileC`, "&File
// on completion" `btnCCom` and "&Cancel" `btnXComp`.
//
// A box's change (by the user or by the page itself) runs its handler, which keeps the code in a
// TComplicationCode. The visit files the complication when its code is above 0, and the note
// quotes it; the comment memo takes no more than the filing can carry. "File complication and
// &EXIT" files it alone and asks, by Filed(), for the program to end. User-interface thread only;
// the session outlives the page.

#include "complications.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TPatientSession;
struct TNoteInput;
struct TVisitCompletionInput;

class TfraComplications : public QWidget {
    Q_OBJECT
public:
    TfraComplications(TPatientSession& session, QWidget* parent = nullptr);

    // A new patient's complication is filed with the visit only.
    void LoadFromSession();
    // The visit has filed the complication (the window stays open for a consult): it is not
    // filed again on its own.
    void VisitFiled();
    int Code() const { return FCode.Value(); }
    TComplicationBoxes Boxes() const;
    // The complication the visit files: none while the code is 0.
    void FillCompletionInput(TVisitCompletionInput& input) const;
    // The items the note quotes.
    void FillNoteInput(TNoteInput& input) const;

    QCheckBox* Box(TComplicationBox box) const { return FBoxes[size_t(box)]; }

    // Shared by the major bleeds, "Other (add comment)" and the minor bleed.
    void ckbMCDeathClick(TComplicationBox box);
    void ckbTTClick();
    void ckbCCClick();
    void btnFileCClick();
    void btnCComClick();
    void btnXCompClick();

    QGroupBox *gbxBleeding, *gbxMajor, *gbxMinor, *gbxThrombosis;
    QCheckBox *ckbMCH, *ckbMCtran, *ckbMChgb, *ckbMCR, *ckbMCDeath, *ckbMCother;
    QCheckBox* ckbMinorC;
    QPlainTextEdit* memMinorC;
    QCheckBox* ckbTT;
    QLabel* lblThrombosis;
    QLabel* lblCompDate;
    QDateEdit* dtpComp;
    QCheckBox* ckbCC;
    QGroupBox* gbxComments;
    QPlainTextEdit* memMCother;
    QPushButton *btnFileC, *btnCCom, *btnXComp;
    QLabel* lblReminder;

signals:
    // The hidden page of the tab is to show.
    void EntryCompleted();
    // The complication was filed alone and the record released: the program ends.
    void Filed();

private:
    QWidget* BuildBleeding();
    QWidget* BuildThrombosis();
    QWidget* BuildButtons();
    void ApplyToComment(TCommentBoxChange change);

    TPatientSession& FSession;
    TComplicationCode FCode;
    std::array<QCheckBox*, ComplicationBoxCount> FBoxes{};
    QString FComment; // the comment as last taken
};
