/*
 * Turns request forms into answers and keeps three things between them: the joined participants,
 * the accepted context and at most one pending change. Handle is the entry; it lets
 * JoinCommonContext through, demands a known participant coupon for everything else and dispatches
 * on interface and method. A change goes through start, set, end and decision on its own copy of
 * the items, and other participants see it only once Accept swaps it in. Accept then queues
 * notifications and emits Notified, and TakeNotification drains the queues separately from Handle.
 */
#include "contextmanager.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

namespace {

using TAnswer = TContextManager::TAnswer;
using TForm = TContextManager::TForm;

TAnswer Failure(int status, const char* exception, const QString& message) {
    return {status,
            {{QStringLiteral("exception"), QString::fromLatin1(exception)},
             {QStringLiteral("exceptionMessage"), message}}};
}

QString Field(const TForm& form, const char* name) {
    return ContextWire::FormValue(form, QString::fromLatin1(name));
}

// Compares in time independent of where the texts first differ.
bool SameSecret(const QString& a, const QString& b) {
    // The loop runs over the whole of the first text and pads a shorter second one with zeros. The
    // XOR of the sizes makes unequal lengths fail even where the padding happens to match: sizes 3
    // and 2 give 1, which stays set in diff.
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    unsigned diff = unsigned(x.size() ^ y.size());
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= unsigned(uchar(x[i]) ^ uchar(i < y.size() ? y[i] : 0));
    return diff == 0;
}

// Four 32-bit words from the system generator make 16 bytes, so the coupon is 32 hex digits. It
// must stay unguessable, because later requests identify the participant by this coupon alone and
// don't repeat the passcode.
QString NewParticipantCoupon() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

// "User.co.name" gives "user"; a name without a dot is its own subject. Lower case here matches
// the lower-cased filters stored by Join, so subjects compare without regard to case.
QString SubjectOf(const QString& itemName) {
    return itemName.section(u'.', 0, 0).toLower();
}

} // namespace

TContextManager::TContextManager(QString passcode, QObject* parent)
    : QObject(parent)
    , FPasscode(std::move(passcode)) {}

// Joining has to come before the participant check, since the caller has no coupon yet. The
// methods below can therefore rely on a participant that exists in FParticipants. A known
// interface with an unknown method falls through to the NotImplemented answer at the end.
TAnswer TContextManager::Handle(const TForm& form) {
    const QString interfaceName = Field(form, "interface");
    const QString method = Field(form, "method");
    if (interfaceName == u"ContextManager" && method == u"JoinCommonContext") return Join(form);
    const QString participant = Field(form, "participantCoupon");
    if (!FParticipants.contains(participant))
        return Failure(403, "UnknownParticipant",
                       QStringLiteral("The participant has not joined the context."));
    if (interfaceName == u"ContextManager") {
        if (method == u"LeaveCommonContext") return Leave(participant);
        // The coupon of the last accepted change, or 0 while none has been accepted; a pending
        // change doesn't show here.
        if (method == u"GetMostRecentContextCoupon")
            return {200, {{QStringLiteral("contextCoupon"), QString::number(FContextCoupon)}}};
        if (method == u"StartContextChanges") return Start(participant);
        if (method == u"EndContextChanges") return End(participant, form);
        if (method == u"PublishChangesDecision") return Decide(participant, form);
    } else if (interfaceName == u"ContextData") {
        if (method == u"GetItemNames") return ItemNames(participant, form);
        if (method == u"GetItemValues") return ItemValues(participant, form);
        if (method == u"SetItemValues") return SetItems(participant, form);
    }
    return Failure(400, "NotImplemented",
                   QStringLiteral("No method %1 of %2.").arg(method, interfaceName));
}

TAnswer TContextManager::Join(const TForm& form) {
    const QString application = Field(form, "applicationName");
    if (application.isEmpty())
        return Failure(400, "InvalidApplication", QStringLiteral("No application name."));
    // Checked before the participant limit, so a caller without the passcode gets 403 even when
    // the context is full.
    if (!SameSecret(Field(form, "passcode"), FPasscode))
        return Failure(403, "NotAuthorized",
                       QStringLiteral("The passcode of %1 is not right.").arg(application));
    // Places are freed only by LeaveCommonContext; a closed connection doesn't remove its
    // participant.
    if (FParticipants.size() >= MaxParticipants)
        return Failure(503, "TooManyParticipants",
                       QStringLiteral("The context has %1 participants.").arg(MaxParticipants));
    TParticipant p;
    p.Application = application;
    const QString filter = Field(form, "notificationFilter").trimmed();
    // "user|Patient" is stored as "user" and "patient". Both "*" and a missing filter leave the
    // list empty, which Accept reads as interest in every subject.
    if (filter != u"*")
        for (const QString& subject : filter.split(u'|', Qt::SkipEmptyParts))
            p.Subjects << subject.trimmed().toLower();
    p.Survey = Field(form, "survey") == u"true";
    const QString coupon = NewParticipantCoupon();
    FParticipants.insert(coupon, p);
    return {200, {{QStringLiteral("participantCoupon"), coupon}}};
}

TAnswer TContextManager::Leave(const QString& participant) {
    FParticipants.remove(participant);
    // A participant that leaves in the middle of a change takes the change with it. Otherwise the
    // pending change would have no owner left to finish it, and Start would refuse everyone else
    // from then on.
    if (FChange && FChange->Owner == participant) FChange.reset();
    return {};
}

// Only the owner can read a pending change; to others its coupon is unknown, just like the coupon
// of a superseded context. The pointer refers to FContext or to the items inside FChange, so it
// must not be kept past a change of either.
const QList<TContextItem>* TContextManager::ContextFor(const QString& participant,
                                                       const TForm& form) const {
    const QString coupon = Field(form, "contextCoupon");
    if (coupon.isEmpty() || coupon == QString::number(FContextCoupon)) return &FContext;
    if (FChange && FChange->Owner == participant && coupon == QString::number(FChange->Coupon))
        return &FChange->Items;
    return nullptr;
}

TAnswer TContextManager::ItemNames(const QString& participant, const TForm& form) {
    const QList<TContextItem>* items = ContextFor(participant, form);
    if (!items) return Failure(404, "InvalidContextCoupon", QStringLiteral("No such context."));
    // Names are percent-encoded one by one before joining, so a bar within a name becomes %7C and
    // can't be taken for the separator.
    QStringList parts;
    for (const TContextItem& item : *items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(item.Name));
    return {200, {{QStringLiteral("names"), parts.join(u'|')}}};
}

TAnswer TContextManager::ItemValues(const QString& participant, const TForm& form) {
    const QList<TContextItem>* items = ContextFor(participant, form);
    if (!items) return Failure(404, "InvalidContextCoupon", QStringLiteral("No such context."));
    QSet<QString> wanted;
    // Splitting comes before decoding, so an encoded bar stays part of its name. With no names
    // given the set is empty, and every item of the context is returned.
    for (const QString& name : Field(form, "itemNames").split(u'|', Qt::SkipEmptyParts))
        wanted.insert(
            QString::fromUtf8(QByteArray::fromPercentEncoding(name.toLatin1())).toLower());
    QList<TContextItem> chosen;
    for (const TContextItem& item : *items)
        if (wanted.isEmpty() || wanted.contains(item.Name.toLower())) chosen.append(item);
    // Comparing the pointer tells which of the two contexts ContextFor chose, so the reported
    // coupon is the real one even when the request left it empty.
    return {200,
            {{QStringLiteral("itemValues"), QString::fromLatin1(ContextWire::EncodeItems(chosen))},
             {QStringLiteral("contextCoupon"),
              QString::number(items == &FContext ? FContextCoupon : FChange->Coupon)}}};
}

TAnswer TContextManager::Start(const QString& participant) {
    if (FChange && FChange->Owner != participant)
        return Failure(409, "TransactionInProgress",
                       QStringLiteral("Another application is changing the context."));
    // The change starts from a copy of the current items. An owner that starts again drops its
    // earlier edits and gets a new coupon, which makes the old one invalid. Coupons come from a
    // counter that only grows: if change 1 is cancelled, the next is 2, and 1 is not handed out
    // again.
    FChange = TChange{participant, ++FLastCoupon, FContext, false};
    return {200, {{QStringLiteral("contextCoupon"), QString::number(FChange->Coupon)}}};
}

TContextManager::TChange* TContextManager::OwnChange(const QString& participant,
                                                     const TForm& form) {
    // Unlike in ContextFor, an empty coupon doesn't match here: writing needs the exact coupon of
    // the pending change. The returned pointer is valid only until FChange is reset or replaced.
    if (!FChange || FChange->Owner != participant ||
        Field(form, "contextCoupon") != QString::number(FChange->Coupon))
        return nullptr;
    return &*FChange;
}

TAnswer TContextManager::SetItems(const QString& participant, const TForm& form) {
    TChange* change = OwnChange(participant, form);
    if (!change)
        return Failure(409, "InvalidTransaction",
                       QStringLiteral("The participant has no such change in progress."));
    QList<TContextItem> items;
    if (!ContextWire::DecodeItems(Field(form, "itemValues").toLatin1(), &items))
        return Failure(400, "InvalidItems", QStringLiteral("itemValues is not name|value pairs."));
    // The subjects named are replaced as a whole; the others stay.
    QSet<QString> subjects;
    for (const TContextItem& item : items)
        subjects.insert(SubjectOf(item.Name));
    // If the change holds user.a, user.b and patient.id and the request sets only user.a, then
    // user.b is dropped, patient.id stays and the new user.a is added. Several requests within one
    // change can thus fill different subjects, but a second one for the same subject replaces the
    // first.
    QList<TContextItem> next;
    for (const TContextItem& item : change->Items)
        if (!subjects.contains(SubjectOf(item.Name))) next.append(item);
    TContextItemCollection merged;
    for (const TContextItem& item : next)
        merged.Add(item.Name, item.Value);
    for (const TContextItem& item : items)
        merged.Add(item.Name, item.Value);
    change->Items = merged.Items();
    return {};
}

TAnswer TContextManager::End(const QString& participant, const TForm& form) {
    TChange* change = OwnChange(participant, form);
    if (!change)
        return Failure(409, "InvalidTransaction",
                       QStringLiteral("The participant has no such change in progress."));
    // Nobody is asked for an opinion, so the answer reports no objections; the flag only lets
    // Decide take an accept.
    change->Ended = true;
    return {200,
            {{QStringLiteral("noContinue"), QStringLiteral("false")},
             {QStringLiteral("responses"), QString()}}};
}

TAnswer TContextManager::Decide(const QString& participant, const TForm& form) {
    TChange* change = OwnChange(participant, form);
    if (!change)
        return Failure(409, "InvalidTransaction",
                       QStringLiteral("The participant has no such change in progress."));
    // Cancelling is allowed at any point of the change, accepting only after EndContextChanges. An
    // unknown decision leaves the change pending, so the owner can decide again. After either
    // valid decision the change pointer is dangling.
    const QString decision = Field(form, "decision");
    if (decision == u"accept") {
        if (!change->Ended)
            return Failure(409, "InvalidTransaction",
                           QStringLiteral("EndContextChanges comes before the decision."));
        Accept();
    } else if (decision == u"cancel") {
        FChange.reset();
    } else {
        return Failure(400, "InvalidDecision", QStringLiteral("decision is accept or cancel."));
    }
    return {};
}

void TContextManager::Accept() {
    // Copied first, because the reset destroys the object that FChange holds. With the reset done
    // before the signals go out, a slot already finds the new context and no pending change.
    const TChange change = *FChange;
    FChange.reset();
    QSet<QString> changed;
    // Each entry is name, separator, value, so a set difference finds added, removed and altered
    // items alike. Altering user.id from A to B leaves both the A and the B entry in differing,
    // and both reduce to the subject "user". Names compare without case, values with it.
    QSet<QString> before, after;
    for (const TContextItem& item : FContext)
        before.insert(item.Name.toLower() + u'\x1f' + item.Value);
    for (const TContextItem& item : change.Items)
        after.insert(item.Name.toLower() + u'\x1f' + item.Value);
    QSet<QString> differing = before;
    differing.subtract(after);
    differing.unite(QSet<QString>(after).subtract(before));
    for (const QString& entry : differing)
        changed.insert(SubjectOf(entry.section(u'\x1f', 0, 0)));
    FContext = change.Items;
    FContextCoupon = change.Coupon;
    for (auto it = FParticipants.begin(); it != FParticipants.end(); ++it) {
        if (it.key() == change.Owner) continue;
        TParticipant& p = it.value();
        // A participant without a filter is told of every accepted change, even one that altered
        // nothing; the others only when one of their subjects really differs.
        const bool wants = p.Subjects.isEmpty() ||
                           std::any_of(p.Subjects.cbegin(), p.Subjects.cend(),
                                       [&](const QString& s) { return changed.contains(s); });
        if (!wants) continue;
        // At 32 queued entries the oldest makes room, so a participant that doesn't fetch keeps
        // the latest 32.
        if (p.Queue.size() >= MaxQueuedNotifications) p.Queue.removeFirst();
        p.Queue.append({QStringLiteral("ContextChangesAccepted"), change.Coupon});
        // Emitted inside the loop over FParticipants, so a directly connected slot may take
        // notifications but must not add or remove participants.
        emit Notified(it.key());
    }
}

bool TContextManager::TakeNotification(const QString& participant, TNotification* notification) {
    const auto it = FParticipants.find(participant);
    if (it == FParticipants.end() || it->Queue.isEmpty()) return false;
    *notification = it->Queue.takeFirst();
    return true;
}
