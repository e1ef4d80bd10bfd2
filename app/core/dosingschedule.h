#pragma once
// The weekly dosing schedule while the visit is entered: the fourteen day fields (tablets and
// milligrams, Sunday first) with their values at single precision, the two weekly totals, the
// strength in force, and the change rule each day field runs on every change of its text. The
// class decides; the window writes the texts and selections it returns and shows the warnings.
// Each warning fires once per visit to a field, and only once the window is built (SetReady).
// Never fails on odd texts: what does not read as a number reads as 0.

#include "scheduledisplay.h"

#include <QString>
#include <array>
#include <optional>

enum class TDayKind { Tablets, Mg };

struct TDosingWarning {
    QString Text, Title;
};

// What a day field holds after its change rule: its text and what is selected in it (the whole
// field, the fraction, or nothing with the caret at the end), with the warning to show.
struct TDayFieldChange {
    QString Text;
    int SelectionStart = 0, SelectionLength = 0;
    std::optional<TDosingWarning> Warning;
};

// A conversion writes the other side's seven fields; a milligram field it writes may warn.
struct TConversionResult {
    std::optional<TDosingWarning> Warning;
    int WarnedDay = -1;
    TDayFieldChange WarnedField;
};

class TDosingSchedule {
public:
    static constexpr float DailyMaximumMg = 30;
    static inline const QString PartialTabletText =
        QStringLiteral("Fractions of tablets other than one half are not reliable.\r\nYou may wish "
                       "to reconsider.");
    static inline const QString PartialTabletTitle = QStringLiteral("Unreliable Partial Tablet");
    static inline const QString ExcessiveDosageTitle = QStringLiteral("Excessive Dosage Entered");
    static QString ExcessiveDosageText();
    static inline const QString StrengthRequiredText =
        QStringLiteral("Pill Strength is required for New Patients.\r\nPlease enter a valid "
                       "strenght in milligrams (e.g., 5)...");
    static inline const QString StrengthRequiredTitle = QStringLiteral("Pill Strength Required");

    explicit TDosingSchedule(const TScheduleFields& fields);

    const TScheduleFields& Fields() const { return FFields; }
    const QString& DayText(TDayKind kind, int day) const;
    float DayTablets(int day) const;
    float DayMg(int day) const;
    float WeekTablets() const { return FWeekTablets; }
    float WeekMg() const { return FWeekMg; }
    float PillStrength() const { return FFields.PillStrength; }
    float PrevPillStrength() const { return FFields.PrevPillStrength; }

    // The window is fully built: from now on the two warnings may fire.
    void SetReady() { FReady = true; }

    // The change rule of a day field for its new text; the field keeps the returned text.
    TDayFieldChange ChangeDay(TDayKind kind, int day, const QString& text, bool hasFocus);
    // Leaving a field of that kind lets its warning fire again.
    void LeaveDay(TDayKind kind);

    // The seven fields of one side read into their values and their weekly total.
    void SumTablets();
    void SumMg();
    // Day by day at the strength in force into the other side's fields (through their change
    // rule, without the focus), then that side's weekly total from the converted values.
    TConversionResult TabletsToMg();
    TConversionResult MgToTablets();
    // A key released in a field of that kind: its side is summed and the other side follows.
    TConversionResult KeyReleased(TDayKind kind);

    // Leaving the strength field with `text`: a new patient may not leave it empty (warning,
    // nothing changes); otherwise the strength in force becomes the previous one, and a text
    // that reads as 1 mg or more becomes the strength with the tablets following it.
    std::optional<TDosingWarning> LeaveStrength(const QString& text, bool newPatient);

    // Cancelling a change: the schedule the visit started from comes back. An existing patient
    // keeps the strength the cancel rule gives (the clinic's default when the previous strength
    // is -1, the previous one when above zero, else the one in force), a new patient gets the
    // clinic's default; the other side follows. The warnings' state stays.
    void Cancel(const TScheduleStart& start, float defaultPillStrength, bool newPatient);

    // The weekly totals as the two read-only fields show them.
    QString WeekTabletsText() const { return FFields.WeekTabletsText; }
    QString WeekMgText() const { return FFields.WeekMgText; }

private:
    std::array<QString, 7>& Texts(TDayKind kind);
    TConversionResult WriteConverted(TDayKind kind, const std::array<float, 7>& values);

    TScheduleFields FFields;
    std::array<float, 7> FDayTablets{}, FDayMg{};
    float FWeekTablets = 0, FWeekMg = 0;
    bool FReady = false;
    bool FTabCutWarn = false;
    bool FDosageWarn = false;
};
