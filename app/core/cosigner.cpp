/*
 * Takes the choice of a co-signer or ordering provider from the question whether one is needed to
 * the server calls that act on it. CheckCosigner and StartCosignerChoice reset the choice held in
 * the session and load the preset; CheckCosignOk then turns the state of the dialog into an
 * identifier or a warning. That identifier is returned and not written to the session, so storing
 * it and passing it on is up to the caller.
 */
#include "cosigner.h"

#include "kxfn.h"
#include "messagebox.h"
#include "params.h"
#include "patientsession.h"
#include "progressnote.h"
#include "rpcnames.h"

namespace {

constexpr int Warning = MsgBox::IconWarning | MsgBox::Ok;

// An identifier that names nobody: none, or the list's "nothing found" lines.
bool UsableId(const QString& id) {
    return !id.isEmpty() && id != u"0" && id != u"-1";
}

} // namespace

TCosignCheck CheckCosigner(TPatientSession& session, TCosignMode mode, const QString& noteTitle,
                           TFilingCalls& calls) {
    // Emptied before the first server call, so an earlier choice does not survive when a call
    // throws.
    session.CosignerId.clear();
    session.CosignMode = int(mode);
    TCosignCheck check;
    // An empty title ends the test before the server is asked. An empty reply makes value(0) an
    // empty text, which counts as not needed.
    if (mode == TCosignMode::Note)
        check.Needed =
            !noteTitle.isEmpty() &&
            calls.Remote(Rpc::NtqRequiresCosignature, {noteTitle, 0, session.UserId}).value(0) ==
                u"1";
    else
        check.Needed = OrderProviderNeeded(calls);
    if (check.Needed) check.Preset = LoadCosignerPreset(calls);
    return check;
}

TCosignerPreset StartCosignerChoice(TPatientSession& session, TCosignMode mode,
                                    TFilingCalls& calls) {
    session.CosignerId.clear();
    session.CosignMode = int(mode);
    return LoadCosignerPreset(calls);
}

TCosignerPreset LoadCosignerPreset(TFilingCalls& calls) {
    const QString line = calls.Remote(Rpc::KxwtppGetdcos, {nullptr}).value(0);
    TCosignerPreset preset;
    // An empty reply leaves the whole preset empty, and the list is not requested.
    if (line.isEmpty()) return preset;
    preset.DefaultId = CosignerLineId(line);
    preset.DefaultName = CosignerLineName(line);
    // The full name is the start text here; the shortening in CosignerStartText is meant for typed
    // text.
    preset.Lines = LoadCosigners(preset.DefaultName.toUpper(), calls);
    return preset;
}

QString CosignerStartText(const QString& typed) {
    // chopped() must not be given more than the text's length, hence qMin. "smith" gives "SMI",
    // while one or two characters give an empty start text.
    return typed.toUpper().chopped(qMin<qsizetype>(2, typed.size()));
}

QStringList LoadCosigners(const QString& startText, TFilingCalls& calls) {
    return calls.Remote(Rpc::KxwtppGetcos, {startText, 1, QString()});
}

QString CosignerLineId(const QString& line) {
    return PieceAt(line, u'^', 1);
}

QString CosignerLineName(const QString& line) {
    return PieceAt(line, u'^', 2);
}

TCosignOkCheck CheckCosignOk(TCosignMode mode, const QString& chosenId, const QString& editText,
                             const QString& selectedId) {
    const CosignText::TModeTexts& texts = CosignText::ForMode(mode);
    // Nothing typed names nobody, whatever was clicked before the edit was emptied.
    if (editText.isEmpty()) return {QString(), texts.NoneText, texts.NoneCaption};
    // A choice taken by Enter or a click wins over the selected line, which counts only when
    // chosenId is empty. The identifier is tested after this step, so a chosen "-1" is refused
    // even if a usable line is selected.
    const QString id = chosenId.isEmpty() ? selectedId : chosenId;
    if (!UsableId(id)) return {QString(), texts.UnrecognizedText, texts.UnrecognizedCaption};
    return {id, QString(), QString()};
}

bool AssignNoteCosigner(const QString& noteId, const QString& userId, const QString& cosignerId,
                        TFilingCalls& calls) {
    if (UpdateNoteRecord(
            noteId, {{QStringLiteral("(1202)"), userId}, {QStringLiteral("(1208)"), cosignerId}},
            calls))
        return true;
    TopMessageBox(CosignText::CosignerRefused, CosignText::CosignerRefusedCaption, Warning);
    return false;
}

bool PlaceLabOrders(const TLabOrderRequest& request, const QString& providerId,
                    TFilingCalls& calls) {
    bool placed = false;
    // The two orders are independent: the operator |= keeps an earlier success, and a failed INR
    // order does not stop the CBC order.
    if (request.Inr) placed |= PlaceLabOrder(request.Context, providerId, LabTest::Inr, calls);
    if (request.Cbc) placed |= PlaceLabOrder(request.Context, providerId, LabTest::Cbc, calls);
    return placed;
}

void DeleteCancelledNote(TPatientSession& session, TFilingCalls& calls) {
    const QString line = calls.Remote(Rpc::NtqDeleteRecord, {session.NoteId}).value(0);
    // In this reply "1" means refusal, with the reason in the second piece. Another first piece,
    // or an empty reply, passes as deleted without a message.
    if (PieceAt(line, u'^', 1) == u"1")
        TopMessageBox(CosignText::DeletionRefused(PieceAt(line, u'^', 2)),
                      CosignText::DeletionRefusedCaption, Warning);
    // Reached after a refusal too, but not when Remote throws; NoteId then keeps its value.
    session.NoteId.clear();
}

namespace CosignText {

// Both sets are built once, at the first call, and live until the program ends, so callers may
// hold the reference. The initializers follow the member order of TModeTexts; as all members are
// QString, two swapped texts would still compile.
const TModeTexts& ForMode(TCosignMode mode) {
    static const TModeTexts note{
        QStringLiteral("Choose a Co-signer:"),
        QStringLiteral("You must choose a co-signer before signing this document."),
        QStringLiteral("&Cancel Note"),
        QStringLiteral("No cosigner is selected."),
        QStringLiteral("Select Cosigner"),
        QStringLiteral(
            "Unrecognized selection.\r\nPlease click on the provider who will cosign your note."),
        QStringLiteral("Select Cosigner"),
    };
    static const TModeTexts orders{
        QStringLiteral("Choose a Provider for the Order(s)."),
        QStringLiteral("You must choose a Provider before placing order(s)."),
        QStringLiteral("&Cancel Order"),
        QStringLiteral("No Pharmacist selected."),
        QStringLiteral("Need Pharmacist"),
        QStringLiteral("Unrecognized selection.\r\nPlease click on the pharmacist who will sign "
                       "the lab order."),
        QStringLiteral("Select Pharmacist"),
    };
    return mode == TCosignMode::Note ? note : orders;
}

QString DeletionRefused(const QString& reason) {
    return QStringLiteral("Unable to delete note: ") + reason;
}

} // namespace CosignText
