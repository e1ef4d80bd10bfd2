#pragma once
// The clinic's time in therapeutic range on the Utilities page: "KXPL3 CLINTTR" with the days
// typed and the clinic, read into the pooled figure, the patients in bands, the patients under
// 65 % lowest first and the share of INR values above 5 and above 8, and the report's text.
//
// Answer: line 1 pooled percent (empty: no day observed) ^ days in range ^ days observed ^
// patients ^ INR values ^ % above 5 ^ % above 8 ^ longest gap interpolated ^ days a new patient
// is not counted; line 2 the band counts (below 40, 40-65, 65-75, above 75); then one line per
// patient under 65 %: number ^ name ^ percent ^ INR values ^ days. Broker errors propagate.

#include "letterparams.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

struct TClinicTtrPatient {
    QString Dfn, Name, Percent;
    int Values = 0, Days = 0;
};

struct TClinicTtr {
    static constexpr int BandCount = 4;
    static constexpr double Target = 65;
    inline static const QString DefaultDays = QStringLiteral("90");

    QString Percent; // empty when no day was observed
    int DaysIn = 0, DaysObserved = 0, Patients = 0, Values = 0;
    QString Above5, Above8;
    int MaxGapDays = 0, SkipNewDays = 0;
    std::array<int, BandCount> Bands{};
    QList<TClinicTtrPatient> Under65;

    static QString BandLabel(int band);
    static QString Title(const QString& clinicName, const QString& days);
    static TClinicTtr Read(const QStringList& lines);
    static TClinicTtr Query(const QString& days, const QString& clinicId);

    // The report as text lines, for the page and the printout.
    QStringList Text() const;

    // The printout: report "ClinicTTR" of ClinicTTR.rav, the title, the bands as bar lines and
    // the text above.
    inline static const QString TemplateFile = QStringLiteral("ClinicTTR.rav");
    inline static const QString ReportName = QStringLiteral("ClinicTTR");
    TLetterParams PrintParams(const QString& clinicName, const QString& days,
                              const QDate& today) const;
};
