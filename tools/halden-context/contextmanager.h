#pragma once
// The context manager's state and methods, without the network: the participants that joined
// with the passcode, the current context, the one change in progress and each participant's
// notifications. THttpFront (httpfront.h) carries the methods over HTTP.
//
// A context change names items; accepting it replaces every item of the subjects those items
// belong to (the subject is the name's first part, "user" of "user.co.name") and keeps the
// other subjects' items. Participants are not surveyed: the instigator's decision stands.
// Used on one thread.

#include "contextor.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class TContextManager : public QObject {
    Q_OBJECT
public:
    using TForm = QList<std::pair<QString, QString>>;
    struct TAnswer {
        int Status = 200;
        TForm Form;
    };
    struct TNotification {
        QString Method;
        qint64 ContextCoupon = 0;
    };
    static constexpr int MaxParticipants = 64;
    static constexpr int MaxQueuedNotifications = 32;

    explicit TContextManager(QString passcode, QObject* parent = nullptr);

    // One request's form (interface, method and their fields); GetNotification is the front's.
    TAnswer Handle(const TForm& form);
    // The oldest notification queued for the participant; false when none (or unknown).
    bool TakeNotification(const QString& participant, TNotification* notification);
    bool IsParticipant(const QString& participant) const {
        return FParticipants.contains(participant);
    }

signals:
    // Something was queued for the participant.
    void Notified(const QString& participant);

private:
    struct TParticipant {
        QString Application;
        QStringList Subjects; // empty: every subject
        bool Survey = false;
        QList<TNotification> Queue;
    };
    struct TChange {
        QString Owner;
        qint64 Coupon = 0;
        QList<TContextItem> Items;
        bool Ended = false;
    };

    TAnswer Join(const TForm& form);
    TAnswer Leave(const QString& participant);
    TAnswer ItemValues(const QString& participant, const TForm& form);
    TAnswer ItemNames(const QString& participant, const TForm& form);
    TAnswer Start(const QString& participant);
    TAnswer SetItems(const QString& participant, const TForm& form);
    TAnswer End(const QString& participant, const TForm& form);
    TAnswer Decide(const QString& participant, const TForm& form);
    // The change the participant owns under the form's coupon, or nullptr.
    TChange* OwnChange(const QString& participant, const TForm& form);
    // The items of the context the form's coupon names (empty coupon: the current one).
    const QList<TContextItem>* ContextFor(const QString& participant, const TForm& form) const;
    void Accept();

    QString FPasscode;
    QMap<QString, TParticipant> FParticipants;
    QList<TContextItem> FContext;
    qint64 FContextCoupon = 0;
    qint64 FLastCoupon = 0;
    std::optional<TChange> FChange;
};
