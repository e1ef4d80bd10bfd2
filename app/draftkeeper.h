#pragma once
// TDraftKeeper: keeps the visit of the main window in its draft file while it is not filed.
// Start (at the window's first activation) offers a draft left by an earlier run of the same
// patient, server and user, and then follows the visit's controls: every change takes a snapshot
// of them (TVisitDraft) once the event in hand is done, and the writer thread writes it. The
// signature code is never read. Filing the visit, or discarding the draft when it is offered,
// deletes it; any other end of the run (a close, a time-out, a crash) leaves it for next time.
//
// The window and its pages outlive the keeper. User-interface thread only.

#include "draftstore.h"
#include "visitdraft.h"

#include <QObject>
#include <QString>

class QWidget;
class TfrmPellinor;
class TPatientSession;

namespace DraftText {
inline const QString Caption = QStringLiteral("Visit Not Filed");
QString Offer(const QDateTime& started);
// The offer when entries were filed since the visit started.
QString OfferChanged(const QDateTime& started, const QStringList& filedSince);
// The offer's two buttons.
inline const QString Restore = QStringLiteral("&Restore");
inline const QString DiscardButton = QStringLiteral("&Discard");
inline const QString DiscardCaption = QStringLiteral("Discard Visit");
inline const QString Discard =
    QStringLiteral("Delete the visit that was not filed? What was entered in it is lost.");
QString Refused(const QString& reason);
} // namespace DraftText

class TDraftKeeper : public QObject {
    Q_OBJECT
public:
    explicit TDraftKeeper(TfrmPellinor& window);
    ~TDraftKeeper() override; // the last change is still written

    // Offers a draft found (restored or discarded as the user answers), then follows the visit.
    void Start();
    // The visit was filed, or ended on purpose without it: the draft goes and nothing more is
    // written.
    void VisitEnded();
    // Waits until the last change is on disk (the snapshot of a change still queued included).
    void Flush();

    QString Path() const { return FPath; }
    TDraftOwner Owner() const;
    // What the window's controls hold now.
    TVisitDraft Snapshot() const;
    // Puts the draft back into the controls, each as the user would have changed it.
    void Restore(const TVisitDraft& draft);

private:
    void Offer();
    void Watch(QWidget* root);
    void Changed();
    void Write();

    TfrmPellinor& FWindow;
    const TPatientSession& FSession;
    QString FPath;
    QDateTime FStarted;
    TVisitDraft FBaseline; // the visit as loaded, before anything changed
    TDraftWriter FWriter;
    bool FWatching = false;
    bool FQueued = false;
    bool FWritten = false;
};
