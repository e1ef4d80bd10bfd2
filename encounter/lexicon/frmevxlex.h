#pragma once
// TfrmEVXLex: the modal diagnosis lookup. The user searches the server's lexicon, the matches
// show in a tree with the selected term's details below, and OK gives the chosen term as
// code ^ description ^ internal number ^ code system (Code()); Cancel, Escape and closing give an
// empty text.
//
// ICD-10 mode searches ICD-10-CM diagnoses every time. ICD-9 mode runs a plain search of SNOMED
// CT concepts (each with the ICD-9-CM code it maps to) and offers the extended search of ICD-9-CM
// diagnoses, which also runs by itself when a plain search finds nothing.
//
// Every search blocks the dialog with the hourglass. A failing call leaves the hourglass off and
// the dialog open and raises its error to the caller (the application's error display when the
// user started it). GUI thread only.

#include "lexiconline.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TCaptionEdit;
class TLexTreeNode;
class TTreeGridFrame;

class TfrmEVXLex : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEVXLex(QWidget* parent = nullptr);

    // The lexicon application: for LexAppDiagnosis the caption and the search label name it.
    void SetLexApp(int lexApp);
    void SetDate(double date) { FDate = date; }
    void SetI10Active(bool value) { FI10Active = value; }
    // The code-system version of the mode, with the extended search's hint and the target title.
    void ApplyICDVersion();
    void SetExtend(bool value) { FExtend = value; }

    const QString& Code() const { return FCode; }
    bool Extend() const { return FExtend; }
    const QString& ICDVersion() const { return FICDVersion; }

    QWidget* pnlSearch = nullptr;
    QLabel* lblSearch = nullptr;
    TCaptionEdit* txtSearch = nullptr;
    QPushButton* cmdSearch = nullptr;
    QWidget* pnlList = nullptr;
    QLabel* lblSelect = nullptr;
    TTreeGridFrame* tgfLex = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* cmdExtendedSearch = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QWidget* pnlStatus = nullptr;
    QLabel* lblStatus = nullptr;

    // Handlers, also run by the tests.
    void cmdSearchClick();
    void cmdExtendedSearchClick();
    void cmdOKClick();
    void cmdCancelClick();
    void txtSearchChange();
    void tgfLextvChange();
    void tgfLextvClick();
    void tgfLextvDblClick();
    void tgfLextvEnter();
    void tgfLextvExit();
    void tgfLextvExpanding(QTreeWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the search of the box's text; true when a plain search found nothing, so the
    // extended one is due.
    bool RunSearch();
    void FitWidth();
    void CentreOnMainWindow(bool vertically);
    // OK after a change of the selected node: enabled and default for a term it can accept.
    void ApplySelectionRule(bool changeOnly);
    static TLexiconTerm TermOf(const TLexTreeNode& node);

    int FLexApp = 0;
    QString FCode;
    double FDate = 0;
    QString FICDVersion;
    bool FI10Active = false;
    bool FExtend = false;
};
