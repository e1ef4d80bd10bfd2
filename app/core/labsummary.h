#pragma once
// The last haemoglobin or haematocrit ("KXPL HCT": value ^ date ^ test name) and the last INR
// (line 1 of "KXPL INR": value ^ ... ^ date text ^ chart position) as the top panel and the
// Demographics page show them. The INR value is kept as sent, with any ">" or "<".

#include <QString>
#include <QStringList>

struct TLabSummary {
    QString HctValue, HctDate, HctTestName;
    // The test is a haemoglobin: the group reads "Last Hgb" and the notes speak of haemoglobin.
    bool HgbShown = false;
    QString LastInrValue, LastInrDate;

    void ReadHct(const QString& line);
    void ReadInr(const QStringList& lines);

    QString HctGroupCaption() const {
        return HgbShown ? QStringLiteral("Last Hgb") : QStringLiteral("Last HCT");
    }
    // With no date the date field takes no focus.
    bool InrDateTabStop() const { return !LastInrDate.isEmpty(); }
};
