/*
 * Keeps the non-empty clinic lines in sorted order, so that positions and lookups refer to the
 * sorted list and not to the order the server sent.
 */
#include "cliniclist.h"

#include "kxfn.h"
#include "messagebox.h"

void TClinicList::Read(const QStringList& lines) {
    // An empty reply does not count as missing: it leaves FMissing false and the list empty.
    FMissing = !lines.isEmpty() && lines.first() == u"0";
    FItems.clear();
    if (FMissing) return;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) FItems << lines[i];
    FItems.sort();
}

QString TClinicList::SingleClinicKey() const {
    return FItems.size() == 1 ? KeyOf(FItems.first()) : QString();
}

// The match is exact and case-sensitive; when names repeat, the first in sorted order is found.
int TClinicList::IndexOfName(const QString& name) const {
    for (qsizetype i = 0; i < FItems.size(); ++i)
        if (NameOf(FItems[i]) == name) return int(i);
    return -1;
}

QString TClinicList::NameOf(const QString& item) {
    return PieceAt(item, u'^', 1);
}
QString TClinicList::KeyOf(const QString& item) {
    return PieceAt(item, u'^', 2);
}

void WarnClinicRequired() {
    TopMessageBox(QStringLiteral("Must have a Clinic selected to proceed."),
                  QStringLiteral("Clinic Required"), MsgBox::IconWarning | MsgBox::Ok);
}
