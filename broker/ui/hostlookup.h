#pragma once
// THostLookup: the address of a server name, found without blocking the window. Start answers
// at once when it can ("No Name to Resolve!", "Call in Progress", a dotted IPv4 address given
// as the name) and otherwise reports through Finished: the first address (IPv4 preferred),
// "Unknown!" when the name has none, or "Abort!" when Abort was called first.
//
// One lookup at a time per object; user-interface thread only.

#include <QObject>
#include <QString>

class QHostInfo;

class THostLookup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~THostLookup() override;

    // The immediate answer, or empty text when the lookup was started.
    QString Start(const QString& name);
    void Abort();
    bool Running() const { return FId >= 0; }

signals:
    void Finished(const QString& name, const QString& result);

private:
    void Done(const QHostInfo& info);

    int FId = -1;
    QString FName;
};

// What the "Connect To" dialog shows for a server: an address text unchanged, else the lookup.
// Returns the immediate text, or empty text when `lookup` will report.
QString ServerAddressText(const QString& server, THostLookup& lookup);
