#pragma once
// TfraEnterInfo: the "Enter Information" page and its page set `pcInfo`: "Enter Outside Lab
// Data" (`tsOLD`, TfraOutsideLab), "New Flow Sheet Entry" (`tsNewFSEntry`, TfraNewEntry),
// "Complications" (`tsComplications`) and the hidden `tsHidden` with its closing text. After
// start-up its pages show what the last flowsheet entry hands over, the outside-lab page in front
// for an outside lab, and a continued entry keeps its visit code. User-interface thread only; the
// session outlives the page.

#include <QDate>
#include <QWidget>

class QTabWidget;
class TPatientSession;
class TfraNewEntry;
class TfraOutsideLab;

class TfraEnterInfo : public QWidget {
    Q_OBJECT
public:
    TfraEnterInfo(TPatientSession& session, QWidget* parent = nullptr);

    // Fills the pages from the session's hand-over (once, after start-up).
    void LoadFromSession();
    // A new patient's schedule follows the new clinic's default strength.
    void ClinicChanged();
    // The outside-lab page's fee basis: 0 not fee basis, 1 primary, 2 secondary.
    int FeeBasis() const;
    QDate FeeExpiration() const;
    // Brings "Enter Outside Lab Data" to the front when the last entry was drawn at an outside
    // lab, else "New Flow Sheet Entry".
    void ShowHandOverPage();
    enum class TPage { OutsideLab, NewEntry, Complications };
    void ShowPage(TPage page);
    // The outside lab's location as the page shows it.
    QString OutsideLabLocation() const;

    QTabWidget* PageSet() const { return pcInfo; }
    // 3 missed appointment; 0, 1, 2 are set at filing. A continued entry keeps its own.
    int VisitCode() const { return FVisitCode; }
    float PillStrength() const;
    float PrevPillStrength() const;
    // The weekly schedule is being changed ("&OK" or "&Cancel" still to come).
    bool DailyDosingOpen() const;

    TfraOutsideLab* fraOutsideLab;
    TfraNewEntry* fraNewEntry;

signals:
    // `pcInfo` changed to another page (the window runs the page's commands).
    void InfoPageChanged(int index);

private:
    TPatientSession& FSession;
    int FVisitCode = 0;

    QTabWidget* pcInfo;
    QWidget* tsOLD;
    QWidget* tsNewFSEntry;
    QWidget* tsComplications;
    QWidget* tsHidden;
};
