#pragma once
// The client of a clinical context manager, with the operations the broker relies on: join the
// common context, read the current context, and change it (start, then end with or without
// commit). TContextor is the interface; THttpContextor speaks to halden-context (or any manager
// of the same web form, tools/halden-context/README.md) over HTTP on loopback.
//
// Item names compare without letter case, as context item names do. Every failure raises
// `Exception`. Blocking, on the caller's thread; each request ends within the contextor's
// time-out.

#include "exceptions.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <utility>

struct TContextItem {
    QString Name;
    QString Value;
};

class TContextItemCollection {
public:
    // The item of that name, nullptr when absent.
    const TContextItem* Present(const QString& name) const;
    // Adds an item at the end; an item of the same name is replaced in its place.
    void Add(const QString& name, const QString& value);
    const QList<TContextItem>& Items() const { return FItems; }
    qsizetype Count() const { return FItems.size(); }

private:
    QList<TContextItem> FItems;
};

class TContextor {
public:
    virtual ~TContextor() = default;
    // A new control of the same manager, not joined yet.
    virtual std::unique_ptr<TContextor> CreateControl() const = 0;
    // Joins the common context as `applicationLabel`; `filter` names the subjects whose changes
    // the participant wants to hear of ("*" all), `survey` whether it is asked about changes.
    virtual void Run(const QString& applicationLabel, const QString& passcode,
                     const QString& filter, bool survey) = 0;
    virtual TContextItemCollection GetCurrentContext() = 0;
    virtual void StartContextChange() = 0;
    // Ends the change begun by StartContextChange: with commit the items become the context
    // (every item of each subject they name is replaced), without it nothing changes.
    virtual void EndContextChange(bool commit, const TContextItemCollection& items) = 0;
};

// Context items travel as one field: each name and value percent-encoded, all joined with "|".
namespace ContextWire {
QByteArray EncodeItems(const QList<TContextItem>& items);
// False when the field is not name|value pairs.
bool DecodeItems(const QByteArray& field, QList<TContextItem>* items);
// application/x-www-form-urlencoded, in the order given.
QByteArray EncodeForm(const QList<std::pair<QString, QString>>& fields);
QList<std::pair<QString, QString>> DecodeForm(const QByteArray& body);
QString FormValue(const QList<std::pair<QString, QString>>& form, const QString& name);
} // namespace ContextWire

class THttpContextor : public TContextor {
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{5000};

    // `manager`: the manager's address, http://127.0.0.1:PORT/ or another loopback host.
    explicit THttpContextor(QUrl manager, std::chrono::milliseconds timeout = DefaultTimeout);
    ~THttpContextor() override;
    THttpContextor(const THttpContextor&) = delete;
    THttpContextor& operator=(const THttpContextor&) = delete;

    std::unique_ptr<TContextor> CreateControl() const override;
    void Run(const QString& applicationLabel, const QString& passcode, const QString& filter,
             bool survey) override;
    TContextItemCollection GetCurrentContext() override;
    void StartContextChange() override;
    void EndContextChange(bool commit, const TContextItemCollection& items) override;

    // Leaves the common context (the destructor does it too, quietly).
    void Leave();
    // Waits up to `wait` for a notification; empty when none came, else the notification's
    // method ("ContextChangesAccepted") and, in `contextCoupon`, the context it is about.
    QString WaitForNotification(std::chrono::milliseconds wait, QString* contextCoupon = nullptr);
    bool Joined() const { return !FParticipant.isEmpty(); }

private:
    using TForm = QList<std::pair<QString, QString>>;
    // One request; the answer's form, or `Exception` with the manager's reason.
    TForm Request(const QString& interfaceName, const QString& method, TForm fields,
                  std::chrono::milliseconds extraWait = {});
    void RequireJoined() const;

    QUrl FManager;
    std::chrono::milliseconds FTimeout;
    QString FParticipant;
    QString FChangeCoupon;
};
