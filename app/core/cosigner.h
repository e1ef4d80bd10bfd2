#pragma once
// Choosing a co-signer for a progress note, or the provider in whose name lab orders are placed
// when the user may not order alone. `CheckCosigner` decides whether the choice is needed and
// loads what the dialog opens with (the user's default co-signer and the list from its name);
// the dialog fills its list with `LoadCosigners`, checks "&OK" with `CheckCosignOk` and leaves
// the effects to `AssignNoteCosigner`, `PlaceLabOrders` and `DeleteCancelledNote`.
//
// Every call goes through the given TFilingCalls; server errors reach the caller as
// EBrokerError. Refusals are shown through TopMessageBox. User-interface thread only.

#include "filingcalls.h"
#include "laborder.h"

#include <QString>
#include <QStringList>

class TPatientSession;

enum class TCosignMode { Note = 1, OrderProvider = 2 };

// What the dialog opens with.
struct TCosignerPreset {
    QString DefaultId, DefaultName; // empty when the user has no default co-signer
    QStringList Lines;              // "KXWTPP GETCOS" from the default's name; none without one
};

struct TCosignCheck {
    bool Needed = false;
    TCosignerPreset Preset; // loaded only when needed
};

// Empties CosignerId, sets CosignMode and asks whether the choice is needed: for a note
// "NTQ REQUIRES COSIGNATURE" with the title (no title: not needed), for orders
// OrderProviderNeeded. When it is, the preset is loaded.
TCosignCheck CheckCosigner(TPatientSession& session, TCosignMode mode, const QString& noteTitle,
                           TFilingCalls& calls = BrokerFilingCalls());

// The start of the choice once it is known to be needed: CosignerId emptied, CosignMode set,
// the preset loaded.
TCosignerPreset StartCosignerChoice(TPatientSession& session, TCosignMode mode,
                                    TFilingCalls& calls = BrokerFilingCalls());

// "KXWTPP GETDCOS", then the list from the default's name in capitals.
TCosignerPreset LoadCosignerPreset(TFilingCalls& calls = BrokerFilingCalls());

// The text the list starts from while the user types: the typed text in capitals without its
// last two characters.
QString CosignerStartText(const QString& typed);

// "KXWTPP GETCOS" from `startText`: identifier ^ name ^ further pieces per line.
QStringList LoadCosigners(const QString& startText, TFilingCalls& calls = BrokerFilingCalls());

// A list line as the choice.
QString CosignerLineId(const QString& line);
QString CosignerLineName(const QString& line);

// The outcome of "&OK": the accepted identifier, or the warning to show (the dialog stays).
struct TCosignOkCheck {
    QString CosignerId;
    QString WarningText, WarningCaption;
    bool Accepted() const { return WarningText.isEmpty(); }
};

// `chosenId` is the choice taken by Enter or a click (empty when none), `editText` what the edit
// shows, `selectedId` the identifier of the list's selected line (empty when none is selected).
TCosignOkCheck CheckCosignOk(TCosignMode mode, const QString& chosenId, const QString& editText,
                             const QString& selectedId);

// "NTQ UPDATE RECORD" naming the user as the author and `cosignerId` as the expected co-signer;
// false (after the "Problem Identifying Cosigner" warning) when the server refuses.
bool AssignNoteCosigner(const QString& noteId, const QString& userId, const QString& cosignerId,
                        TFilingCalls& calls = BrokerFilingCalls());

// The INR order and then the CBC order the request asks for, in `providerId`'s name; true when
// at least one was placed.
bool PlaceLabOrders(const TLabOrderRequest& request, const QString& providerId,
                    TFilingCalls& calls = BrokerFilingCalls());

// Cancelling the note's co-signer deletes the note ("NTQ DELETE RECORD"); a refusal is shown.
// NoteId is emptied either way.
void DeleteCancelledNote(TPatientSession& session, TFilingCalls& calls = BrokerFilingCalls());

namespace CosignText {
// What the dialog shows before a mode is chosen.
inline const QString DesignCaption = QStringLiteral("Set Co-signer");
inline const QString DesignTop =
    QStringLiteral("You must name a cosigner before signing this document");
inline const QString DesignCancel = QStringLiteral("&Cancel");
inline const QString Ok = QStringLiteral("&OK");

struct TModeTexts {
    QString Caption, Top, Cancel;
    QString NoneText, NoneCaption;
    QString UnrecognizedText, UnrecognizedCaption;
};
const TModeTexts& ForMode(TCosignMode mode);

inline const QString CosignerRefused = QStringLiteral(
    "Unrecognized co-signer.\r\nPlease check in Tollan for the status of this note.");
inline const QString CosignerRefusedCaption = QStringLiteral("Problem Identifying Cosigner");
QString DeletionRefused(const QString& reason);
inline const QString DeletionRefusedCaption = QStringLiteral("Deletion not Permitted");
} // namespace CosignText
