#pragma once
// The clinics the user may work in, read from "KXPLSET GETCLINS": line 1 "0" when the clinic
// parameters are missing, else one clinic per line from line 2 on (name ^ key; the key's first
// ";"-piece is the clinic's location number). The choice shows the lines sorted and treats the
// name as the item's identifier. A plain value; reading never fails on a short or odd line.

#include <QString>
#include <QStringList>

class TClinicList {
public:
    void Read(const QStringList& lines);

    // Line 1 read "0": nothing is configured.
    bool Missing() const { return FMissing; }
    // The clinic lines, sorted, as the choice holds them.
    const QStringList& Items() const { return FItems; }
    // With exactly one clinic, its key (it becomes the session's clinic); else empty.
    QString SingleClinicKey() const;
    // The index of the item whose name is `name`; -1 when none.
    int IndexOfName(const QString& name) const;
    static QString NameOf(const QString& item);
    static QString KeyOf(const QString& item);

private:
    bool FMissing = false;
    QStringList FItems;
};

// Moving on without a clinic chosen: the one warning box, wherever the user tries it.
void WarnClinicRequired();
