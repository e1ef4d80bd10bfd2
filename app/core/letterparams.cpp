/*
 * Builds the ordered list of names and values that fills a patient letter. CommonLetterParams
 * makes the shared part, and the function for each letter starts from that list and appends its
 * own entries. Dates and times go through one fixed US English locale, so the workstation's
 * language does not change the wording.
 */
#include "letterparams.h"

#include "datetext.h"

#include <QDir>
#include <QLocale>

namespace {

const QLocale& UsEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

const char* const kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

void Add(TLetterParams& p, const char* name, const QString& value) {
    p.Set.append({QString::fromLatin1(name), value});
}

} // namespace

// The first entry of a name wins, as Add appends without looking for an earlier one. A parameter
// set to an empty text also reads as empty here; Has tells it from one that was not set.
QString TLetterParams::Value(const QString& name) const {
    for (const auto& [key, value] : Set)
        if (key == name) return value;
    return QString();
}

bool TLetterParams::Has(const QString& name) const {
    for (const auto& entry : Set)
        if (entry.first == name) return true;
    return false;
}

QString LongDateText(const QDate& day) {
    return UsEnglish().toString(day, QStringLiteral("dddd, MMMM d, yyyy"));
}

QString LetterDateText(const QDate& day) {
    return UsEnglish().toString(day, QStringLiteral("MMMM dd, yyyy"));
}

// Compares the digits after the first point as text. "1.5" splits into "1" and "5"; a whole part
// of "0" is dropped, so "0.5" and ".5" both give the bare fraction sign.
QString TabletFractionText(const QString& tablets) {
    const qsizetype point = tablets.indexOf(u'.');
    if (point < 0) return tablets;
    const QString whole = tablets.left(point);
    const QString digits = tablets.mid(point + 1);
    QChar fraction;
    if (digits == u"5")
        fraction = QChar(0x00BD);
    else if (digits == u"25")
        fraction = QChar(0x00BC);
    else if (digits == u"75")
        fraction = QChar(0x00BE);
    else
        return tablets;
    return (whole == u"0" ? QString() : whole) + fraction;
}

QString NextAppointmentText(const QDate& draw, const QTime& time, bool timeInUse, int mode) {
    QString text = LongDateText(draw);
    // A time in use but not valid is left out together with its " at ". With 09:30 and mode 2 the
    // text ends " at 09:30 AM in the morning."
    if (timeInUse && time.isValid())
        text += QStringLiteral(" at ") + UsEnglish().toString(time, QStringLiteral("hh:mm AP"));
    switch (mode) {
    case 0:
    case 1:
        return text + u'.';
    case 2:
        return text + QStringLiteral(" in the morning.");
    case 3:
        return text + QStringLiteral(" in the afternoon.");
    case 4:
        return text + QStringLiteral(" per Lab procedures as directed.");
    default:
        return text;
    }
}

QString ReportTemplatePath(const QString& reportFolder, const QString& name,
                           const QString& dataFolder) {
    // No separator is put between the two, so the folder must bring its own: "Rpt/" and
    // "CVisit.rav" give "Rpt/CVisit.rav", which the data folder "/data" turns into
    // "/data/Rpt/CVisit.rav".
    const QString path = reportFolder + name;
    if (QDir::isAbsolutePath(path) || dataFolder.isEmpty()) return path;
    return QDir::cleanPath(dataFolder + u'/' + path);
}

// The day indexes kDays unchecked, so it must be 0 to 6; 2 gives "TUET".
QString DayTabletsParam(int day) {
    return QString::fromLatin1(kDays[day]) + u'T';
}

QString DayMgParam(int day) {
    return QString::fromLatin1(kDays[day]) + u'M';
}

TLetterParams CommonLetterParams(const TLetterCommon& c) {
    const TClinicConfiguration& k = c.Clinic;
    TLetterParams p;
    Add(p, "Heading1", k.LetterHeading);
    Add(p, "siteadr1", k.LetterSiteAddress1);
    // An empty second line closes up: the third takes its place.
    if (k.LetterSiteAddress2.isEmpty()) {
        Add(p, "siteadr2", k.LetterSiteAddress3);
        // The third line now stands in siteadr2, so siteadr3 is reported as unset; otherwise the
        // letter could not tell a moved line from an empty one.
        p.Unset << QStringLiteral("siteadr3");
    } else {
        Add(p, "siteadr2", k.LetterSiteAddress2);
        Add(p, "siteadr3", k.LetterSiteAddress3);
    }
    Add(p, "FAX", LetterText::FaxPrefix + k.LetterFax);
    Add(p, "X", c.LetterName);
    Add(p, "Date", c.ShownInrDate);
    Add(p, "adr1", c.Address[0]);
    Add(p, "adr2", c.Address[1]);
    Add(p, "adr3", c.Address[2]);
    Add(p, "adr4", c.Address[3]);
    Add(p, "TDate", LetterDateText(c.Today));
    Add(p, "NextAppt",
        NextAppointmentText(c.NextDraw, c.NextDrawTime, k.AppointmentTimeEnabled,
                            k.AppointmentTimeMode));
    Add(p, "clinic", k.LetterClinicName);
    Add(p, "phone", k.LetterPhone);
    // The tag is emptied along with the number, so the words "or call Toll-free:" are not printed
    // with nothing after them.
    Add(p, "TollFreeTag", k.LetterTollFree.isEmpty() ? QString() : LetterText::TollFreeTag);
    Add(p, "TollFree", k.LetterTollFree);
    Add(p, "sig", k.LetterSignerName);
    Add(p, "title", k.LetterSignerTitle);
    return p;
}

TLetterParams CompletedVisitParams(const TLetterCommon& c, const TCompletedVisitValues& v) {
    TLetterParams p = CommonLetterParams(c);
    QString inr;
    // Without a shown date the sentence stays empty, but INR is still set. A date that cannot be
    // read is printed as shown; a readable one is written out, as in "Your last INR was 2.5 taken
    // on Monday, December 21, 2026".
    if (!c.ShownInrDate.isEmpty()) {
        const QDate day = ReadDateText(c.ShownInrDate);
        inr = QStringLiteral("Your last INR was ") + v.ShownInr + QStringLiteral(" taken on ") +
              (day.isValid() ? LongDateText(day) : c.ShownInrDate);
    }
    Add(p, "INR", inr);
    // The index d picks both the name and the array element, so kDays and the arrays must both
    // begin with Sunday. The seven tablet entries come before the seven milligram entries.
    for (int d = 0; d < 7; ++d)
        p.Set.append({DayTabletsParam(d), TabletFractionText(v.DayTablets[size_t(d)])});
    for (int d = 0; d < 7; ++d)
        p.Set.append({DayMgParam(d), v.DayMg[size_t(d)]});
    Add(p, "addtext", v.AddText);
    Add(p, "ProvN", v.UserName);
    Add(p, "MNote", v.Note);
    Add(p, "Dose",
        QStringLiteral("Your weekly Warfarin (Coumadin) dose is (using a ") + v.StrengthText +
            QStringLiteral(" mg tablet):"));
    Add(p, "Calendar", v.Calendar);
    return p;
}

TLetterParams MissedAppointmentParams(const TLetterCommon& c, const QDate& missed,
                                      const QStringList& memoLines) {
    TLetterParams p = CommonLetterParams(c);
    Add(p, "MAppt", LongDateText(missed));
    // The lines become one value with breaks inside it; MissedAppointmentLines is not applied
    // here.
    Add(p, "addinfo", memoLines.join(QStringLiteral("\r\n")));
    return p;
}
