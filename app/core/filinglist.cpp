/*
 * Builds the texts and the numbered list that a visit's filing sends, from values handed in.
 * CommentLines and WithDisposition prepare the comment lines, and EntryLineText the entry line;
 * the caller puts these into a TFilingList, which FilingListElements flattens into subscripts and
 * values. Positions carry the meaning, so fields without a value are sent empty, not left out.
 */
#include "filinglist.h"

#include "visitentry.h"

// The second field is kept empty to hold its place. The pill strength is written without trailing
// zeros, 2.5 as "2.5" and 5 as "5".
QString EntryLineText(const TEntryLine& e) {
    QStringList mg;
    for (const QString& day : e.DayMg)
        mg << day;
    return QStringList{
        e.NoteDate,
        QString(),
        e.Inr,
        e.Lab,
        QString::number(e.PillStrength, 'g', 15),
        e.WeekMg,
        mg.join(u'|'),
        e.PatientNotice,
        e.EncounterDateTime,
        e.UserId,
        e.IndicationText,
        e.GoalText,
        QString::number(e.VisitCode),
    }
        .join(u'^');
}

QString LabField(bool outsideLab, const QString& location, const QString& phone,
                 const QString& fax) {
    if (!outsideLab) return QStringLiteral("VOZA");
    return location + u'|' + phone + u'|' + fax;
}

// The first case that fits wins: a discharge hides an unfinished save, and both leave out the next
// draw. Otherwise a next-day callback names the day after the draw, so a draw on the 1st gives a
// callback on the 2nd.
QString DispositionText(const TDisposition& d) {
    if (d.Discharged) return QStringLiteral("Patient d/c'd from clinic - ") + d.UserShortName;
    if (d.SaveMode == SaveModes::TempSave)
        return QStringLiteral("ENTRY IN PROGRESS - ") + d.UserShortName.toLower();
    QString text;
    if (d.Complex) text += QStringLiteral("COMPLEX PATIENT\r\n");
    text +=
        d.VisitCode == 3 ? QStringLiteral("Missed Appt; return: ") : QStringLiteral("Next draw: ");
    text += d.NextDrawText;
    if (d.NextDayCallback)
        text += QStringLiteral("\r\nCallback: ") + TVisitEntry::DateText(d.DrawDate.addDays(1));
    return text + QStringLiteral(" -") + d.UserShortName;
}

QStringList CommentLines(const QString& memoText) {
    if (memoText.isEmpty()) return {};
    QString text = memoText;
    // The pair goes first; replacing single carriage returns before it would turn one line break
    // into two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
}

QStringList WithDisposition(const QStringList& comments, const QString& disposition) {
    QStringList lines = comments.isEmpty() ? QStringList{QString()} : comments;
    lines << CommentLines(disposition);
    return lines;
}

QString NextDrawTextFor(const QDate& draw, bool appointmentTimes, const QString& timeText,
                        bool discharged) {
    if (discharged) return {};
    const QString date = TVisitEntry::DateText(draw);
    return appointmentTimes ? date + u'@' + timeText : date;
}

QString SentNoDrawDays(const QString& noDrawDays) {
    // This compares text, not numbers: "" and "0" sort below "1" and are sent empty, while "1" and
    // "67" are kept.
    return noDrawDays < QStringLiteral("1") ? QString() : noDrawDays;
}

QString RestrictionsAndHct(const TFilingList& f) {
    const QString hct = f.Hct.isEmpty() ? QString() : f.Hct + u'|' + f.HctDate + u'|' + f.HctLab;
    return SentNoDrawDays(f.NoDrawDays) + u'^' + f.ClinicId.section(u';', 0, 0) +
           QStringLiteral("^^") + hct;
}

QString ComplicationItem(const TFilingList& f) {
    if (f.ComplicationCode.isEmpty()) return {};
    return f.ComplicationCode + u'|' + f.ComplicationDate + u'^' + f.ComplicationText;
}

TListElements FilingListElements(const TFilingList& f) {
    // The counts tell where each run of lines ends. With two comments the count is at 5, the lines
    // at 6 and 7, and the instruction count at 8.
    QStringList values{f.PatientId,         f.EntryLine,
                       f.SaveMode,          RestrictionsAndHct(f),
                       ComplicationItem(f), QString::number(f.Comments.size())};
    values << f.Comments;
    values << QString::number(f.LetterInstructions.size());
    values << f.LetterInstructions;
    TListElements elements;
    for (qsizetype i = 0; i < values.size(); ++i)
        elements.append({QString::number(i), values[i]});
    return elements;
}
