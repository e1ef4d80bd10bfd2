// The letters' texts and parameters: fraction texts, dates, the next-appointment endings, the
// composed instructions and notes byte for byte, the site-address shift and the toll-free tag,
// and the completed-visit group's states from choice to print and back.

#include "completedvisitletter.h"
#include "fixturelines.h"
#include "letterparams.h"

#include <gtest/gtest.h>

namespace {

// Handed to the code as the current date, so expected texts never depend on the real clock. The
// weekday matters: the hold and take texts spell it out, and the INR date 12/18/26 in Common() is
// the Friday before it.
const QDate kToday(2026, 12, 21); // a Monday

// The comparison is on text, not value: only an ending of exactly .5, .25 or .75 becomes a sign,
// so "2.50" stays as it is though it equals 2.5. A whole part of zero or none is dropped, so "0.5"
// and ".5" both give the bare sign. Everything else, including empty text and "1.", comes back
// unchanged.
TEST(LetterTextTest, FractionTexts) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {{"1.5", "1½"},    {"0.5", "½"}, {"2.25", "2¼"},   {"0.75", "¾"},
                 {"1.33", "1.33"}, {"2", "2"},   {"2.50", "2.50"}, {"1.25", "1¼"},
                 {"10.75", "10¾"}, {".5", "½"},  {"0", "0"},       {"", ""},
                 {"1.", "1."}};
    for (const auto& c : cases)
        EXPECT_EQ(TabletFractionText(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

// The two formats are not interchangeable. The long one starts with the weekday and writes a
// single-digit day as "5", as the next-appointment texts below show, while the letter date has no
// weekday and pads the day to "05".
TEST(LetterTextTest, DatesInTheLettersFormats) {
    EXPECT_EQ(LongDateText(kToday), u"Monday, December 21, 2026");
    EXPECT_EQ(LetterDateText(kToday), u"December 21, 2026");
    EXPECT_EQ(LetterDateText(QDate(2027, 1, 5)), u"January 05, 2027"); // "dd": two digits
}

// The same 09:30 goes into every case of the table, so modes 2, 3 and 4 also prove that the time
// is ignored there. Mode 0 closes the date with a full stop, but a number outside 0 to 4 yields
// the bare date with no full stop at all.
TEST(LetterTextTest, NextAppointmentEndsByTheClinicsMode) {
    const QDate draw(2027, 1, 5);
    const QString date = QStringLiteral("Tuesday, January 5, 2027");
    const struct {
        bool TimeInUse;
        int Mode;
        QString Text;
    } cases[] = {
        {false, 0, date + u'.'},
        {true, 1, date + QStringLiteral(" at 09:30 AM.")},
        {false, 2, date + QStringLiteral(" in the morning.")},
        {false, 3, date + QStringLiteral(" in the afternoon.")},
        {false, 4, date + QStringLiteral(" per Lab procedures as directed.")},
        {false, 5, date},
        {false, -1, date},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextAppointmentText(draw, QTime(9, 30), c.TimeInUse, c.Mode), c.Text) << c.Mode;
    // An afternoon time shows the twelve-hour clock with a two-digit hour: 14:05 becomes 02:05 PM.
    EXPECT_EQ(NextAppointmentText(draw, QTime(14, 5), true, 1),
              date + QStringLiteral(" at 02:05 PM."));
}

// The hold count includes the day itself, so the text names one day fewer: 2 gives "and the next
// day", 4 gives "the next 3 days". Counts of 0 and 1 read the same, naming only today.
TEST(LetterTextTest, HoldAndTakeInstructions) {
    const QString day = QStringLiteral("Monday, December 21, 2026");
    const QString begin = QStringLiteral(
        "Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on ");
    const QString then = QStringLiteral("Then continue with the schedule below.");
    EXPECT_EQ(HoldInstruction(0, kToday),
              begin + day + QStringLiteral(".  ") + then + QStringLiteral("\r\n"));
    EXPECT_EQ(HoldInstruction(1, kToday),
              begin + day + QStringLiteral(".  ") + then + QStringLiteral("\r\n"));
    EXPECT_EQ(HoldInstruction(2, kToday),
              begin + day + QStringLiteral(" and the next day.  ") + then + QStringLiteral("\r\n"));
    // From the longer form on, the closing sentence is set off by an empty line instead of
    // following on the same line, so the break characters differ from the shorter forms.
    EXPECT_EQ(HoldInstruction(4, kToday),
              begin + day + QStringLiteral(" and for the next 3 days.  \r\n\r\n") + then +
                  QStringLiteral("\r\n"));
    // Both numbers are plain strings, so swapping them would still compile. The tablet strength
    // comes first and the number of tablets second; the different values 5 and 2 make a swap show
    // up here.
    EXPECT_EQ(TakeInstruction(QStringLiteral("5"), QStringLiteral("2"), kToday),
              QStringLiteral("Using a 5mg tablet please take 2 tablets on ") + day +
                  QStringLiteral(".  ") + then + QStringLiteral("\r\n"));
    // The note is written with the typographic apostrophe U+2019. The second check fails if a
    // straight one slips in anywhere in the text.
    EXPECT_TRUE(LetterText::ChangeNote.contains(QStringLiteral("if you\u2019ve had changes")));
    EXPECT_FALSE(LetterText::ChangeNote.contains(u'\''));
}

// An absolute folder is used alone and the third argument has no effect, which is why it may be
// empty in the last case.
TEST(LetterTextTest, ReportTemplatePaths) {
    EXPECT_EQ(ReportTemplatePath(QStringLiteral("/srv/reports/"), QStringLiteral("CVisit.rav"),
                                 QStringLiteral("/opt/pellinor/share/pellinor")),
              u"/srv/reports/CVisit.rav");
    // A relative folder is placed under the directory given third, and the result is normalised:
    // "bin/.." disappears from the path.
    EXPECT_EQ(ReportTemplatePath(QStringLiteral("reports/"), QStringLiteral("MAppt.rav"),
                                 QStringLiteral("/opt/pellinor/bin/../share/pellinor")),
              u"/opt/pellinor/share/pellinor/reports/MAppt.rav");
    // The folder's text is put directly before the name, as the clinic wrote it.
    EXPECT_EQ(ReportTemplatePath(QStringLiteral("/srv/letters-"), QStringLiteral("CVisit.rav"),
                                 QString()),
              u"/srv/letters-CVisit.rav");
}

// The letters read the appointment-time piece as a whole number; line 4's fourth piece turns the
// dosing calendar off.
TEST(LetterClinicSettingsTest, AppointmentTimeModeAndTheCalendarSwitch) {
    const QStringList halden = FixtureLines(QStringLiteral("clinic-halden.txt"));
    // Piece 7 is changed in the second line, and the calendar cases keep the first three, so a
    // shorter fixture must stop the test before any indexing.
    ASSERT_GE(halden.size(), 3);
    // Empty and non-numeric pieces both read as mode 0. Only mode 1 turns the clinic's appointment
    // times on; the other modes keep their number but leave the time out of use.
    const struct {
        const char* Piece7;
        int Mode;
        bool TimeInUse;
    } modes[] = {{"", 0, false},  {"1", 1, true},  {"2", 2, false},
                 {"3", 3, false}, {"4", 4, false}, {"x", 0, false}};
    for (const auto& m : modes) {
        // Each case starts from an untouched copy, so one case's piece cannot carry over into the
        // next.
        QStringList lines = halden;
        QStringList pieces = lines[1].split(u'^');
        // The fixture line may have fewer pieces than the one being set. Padding it with empty
        // pieces makes index 6 valid.
        while (pieces.size() < 8)
            pieces << QString();
        // Counting starts at zero, so index 6 is the seventh piece between the carets.
        pieces[6] = QString::fromLatin1(m.Piece7);
        lines[1] = pieces.join(u'^');
        const auto c = TClinicConfiguration::Read(lines);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->AppointmentTimeMode, m.Mode) << m.Piece7;
        EXPECT_EQ(c->AppointmentTimeEnabled, m.TimeInUse) << m.Piece7;
    }
    // The calendar is on unless the fourth piece says 0. "^^1^0" splits into two empty pieces, 1
    // and 0, and turns it off; in "^^0" the zero is only the third piece, so the calendar stays
    // on, as it does for an empty line.
    const struct {
        QString Line4;
        bool Calendar;
    } switches[] = {{QString(), true},
                    {QStringLiteral("^^1^1"), true},
                    {QStringLiteral("^^1^0"), false},
                    {QStringLiteral("^^0"), true}};
    for (const auto& s : switches) {
        // Keeping just three lines of the fixture makes the appended text the fourth line,
        // whatever the fixture held there.
        QStringList lines = halden.mid(0, 3);
        lines << s.Line4;
        EXPECT_EQ(TClinicConfiguration::Read(lines)->DosingCalendarEnabled, s.Calendar)
            << s.Line4.toStdString();
    }
}

// Baseline for the parameter tests. It returns a fresh value each time, so a test can blank single
// fields without touching the others' data.
TLetterCommon Common() {
    TLetterCommon c;
    c.Clinic.LetterHeading = QStringLiteral("HALDEN MEDICAL CENTER");
    c.Clinic.LetterSiteAddress1 = QStringLiteral("Halden Medical Center");
    c.Clinic.LetterSiteAddress2 = QStringLiteral("1200 Harbour Road");
    c.Clinic.LetterSiteAddress3 = QStringLiteral("Halden, ME 04101");
    c.Clinic.LetterFax = QStringLiteral("207-555-0101");
    c.Clinic.LetterPhone = QStringLiteral("207-555-0100");
    c.Clinic.LetterTollFree = QStringLiteral("1-800-555-0199");
    c.Clinic.LetterClinicName = QStringLiteral("Anticoagulation Clinic");
    c.Clinic.LetterSignerName = QStringLiteral("Anna Lindqvist, PharmD");
    c.Clinic.LetterSignerTitle = QStringLiteral("Clinical Pharmacist Practitioner");
    c.Clinic.AppointmentTimeMode = 3;
    c.LetterName = QStringLiteral("Ms. INGRID M HALVORSEN");
    // The blank after "Lane" is deliberate input: adr1 is expected to carry it through untrimmed.
    // The two empty lines must still arrive as adr3 and adr4, set to empty text.
    c.Address = {QStringLiteral("12 Fjord Lane "), QStringLiteral("Halden, ME 04101"), QString(),
                 QString()};
    // The date is passed on in this form as the Date parameter, but the INR sentence parses it and
    // writes it out in full, with 26 taken as 2026.
    c.ShownInrDate = QStringLiteral("12/18/26");
    c.Today = kToday;
    c.NextDraw = QDate(2027, 1, 5);
    return c;
}

// Set is compared pair by pair, so both the order of the parameters and their number are fixed
// here. A parameter added to the common ones has to be entered in the table at its own position.
TEST(LetterParamsTest, TheCommonParameters) {
    const TLetterParams p = CommonLetterParams(Common());
    const struct {
        const char* Name;
        QString Value;
    } expected[] = {
        {"Heading1", QStringLiteral("HALDEN MEDICAL CENTER")},
        {"siteadr1", QStringLiteral("Halden Medical Center")},
        {"siteadr2", QStringLiteral("1200 Harbour Road")},
        {"siteadr3", QStringLiteral("Halden, ME 04101")},
        {"FAX", QStringLiteral("FAX:      207-555-0101")},
        {"X", QStringLiteral("Ms. INGRID M HALVORSEN")},
        {"Date", QStringLiteral("12/18/26")},
        {"adr1", QStringLiteral("12 Fjord Lane ")},
        {"adr2", QStringLiteral("Halden, ME 04101")},
        {"adr3", QString()},
        {"adr4", QString()},
        {"TDate", QStringLiteral("December 21, 2026")},
        // Mode 3 uses no time: the long date and the afternoon.
        {"NextAppt", QStringLiteral("Tuesday, January 5, 2027 in the afternoon.")},
        {"clinic", QStringLiteral("Anticoagulation Clinic")},
        {"phone", QStringLiteral("207-555-0100")},
        {"TollFreeTag", QStringLiteral("or call Toll-free:")},
        {"TollFree", QStringLiteral("1-800-555-0199")},
        {"sig", QStringLiteral("Anna Lindqvist, PharmD")},
        {"title", QStringLiteral("Clinical Pharmacist Practitioner")},
    };
    // The loop indexes Set by the table's length, so a size mismatch has to end the test first.
    ASSERT_EQ(p.Set.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(p.Set[qsizetype(i)].first, QString::fromLatin1(expected[i].Name));
        EXPECT_EQ(p.Set[qsizetype(i)].second, expected[i].Value) << expected[i].Name;
    }
    // With all three site lines filled, no parameter is reported as left out.
    EXPECT_TRUE(p.Unset.isEmpty());
}

// Two kinds of missing value are kept apart here. The third site line moves up into siteadr2, and
// siteadr3 is then not set but listed in Unset. The toll-free tag, by contrast, stays set with
// empty text.
TEST(LetterParamsTest, AnEmptySecondSiteLineTakesTheThirdAndAnEmptyTollFreeNoTag) {
    TLetterCommon c = Common();
    c.Clinic.LetterSiteAddress2.clear();
    c.Clinic.LetterTollFree.clear();
    const TLetterParams p = CommonLetterParams(c);
    EXPECT_EQ(p.Value(QStringLiteral("siteadr2")), u"Halden, ME 04101");
    EXPECT_FALSE(p.Has(QStringLiteral("siteadr3")));
    EXPECT_EQ(p.Unset, QStringList{QStringLiteral("siteadr3")});
    // Has() comes first because Value() alone would not show whether the name was set to empty
    // text or not set.
    EXPECT_TRUE(p.Has(QStringLiteral("TollFreeTag")));
    EXPECT_EQ(p.Value(QStringLiteral("TollFreeTag")), QString());
}

TEST(LetterParamsTest, TheCompletedVisitParameters) {
    TCompletedVisitValues v;
    v.ShownInr = QStringLiteral("2.4");
    // Index 0 is Sunday. The seven values cover the three fraction signs, whole numbers and 1.33,
    // which has no sign and must pass through as typed.
    v.DayTablets = {QStringLiteral("1.5"),  QStringLiteral("1"),    QStringLiteral("0.5"),
                    QStringLiteral("2.25"), QStringLiteral("0.75"), QStringLiteral("1.33"),
                    QStringLiteral("2")};
    // These agree with the tablets at 5 mg each, for example 1.5 tablets and 7.5 mg. Unlike the
    // tablets, they are expected unchanged, so 7.5 does not become a fraction sign.
    v.DayMg = {QStringLiteral("7.5"),   QStringLiteral("5"),    QStringLiteral("2.5"),
               QStringLiteral("11.25"), QStringLiteral("3.75"), QStringLiteral("6.65"),
               QStringLiteral("10")};
    v.StrengthText = QStringLiteral("5");
    v.AddText = QStringLiteral("memo");
    v.Note = LetterText::HoldNote;
    v.UserName = QStringLiteral("PRAXIS,ANNA");
    const TLetterParams p = CompletedVisitParams(Common(), v);
    EXPECT_EQ(p.Value(QStringLiteral("INR")),
              u"Your last INR was 2.4 taken on Friday, December 18, 2026");
    // Parameter names are built from the day code and a letter, T for tablets and M for
    // milligrams, so Sunday fills SUNT and SUNM.
    const char* days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    const char* tablets[] = {"1½", "1", "½", "2¼", "¾", "1.33", "2"};
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(p.Value(QString::fromLatin1(days[d]) + u'T'), QString::fromUtf8(tablets[d]));
        EXPECT_EQ(p.Value(QString::fromLatin1(days[d]) + u'M'), v.DayMg[size_t(d)]);
    }
    EXPECT_EQ(p.Value(QStringLiteral("addtext")), u"memo");
    EXPECT_EQ(p.Value(QStringLiteral("ProvN")), u"PRAXIS,ANNA");
    EXPECT_EQ(p.Value(QStringLiteral("MNote")), LetterText::HoldNote);
    EXPECT_EQ(p.Value(QStringLiteral("Dose")),
              u"Your weekly Warfarin (Coumadin) dose is (using a 5 mg tablet):");
    // Without a date the whole INR sentence becomes empty, even though the value 2.4 is still
    // given. The parameter itself remains set.
    TLetterCommon noInr = Common();
    noInr.ShownInrDate.clear();
    const TLetterParams q = CompletedVisitParams(noInr, v);
    EXPECT_TRUE(q.Has(QStringLiteral("INR")));
    EXPECT_EQ(q.Value(QStringLiteral("INR")), QString());
}

// The extra lines are joined by CR LF with no break after the last. INR and Dose belong to the
// completed-visit letter only and must not be set here at all.
TEST(LetterParamsTest, TheMissedAppointmentParameters) {
    const TLetterParams p = MissedAppointmentParams(Common(), QDate(2026, 12, 14),
                                                    {QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(p.Value(QStringLiteral("MAppt")), u"Monday, December 14, 2026");
    EXPECT_EQ(p.Value(QStringLiteral("addinfo")), u"one\r\ntwo");
    EXPECT_FALSE(p.Has(QStringLiteral("INR")));
    EXPECT_FALSE(p.Has(QStringLiteral("Dose")));
}

// The group's state after each step: what shows, what the button reads, what is enabled.
struct TStep {
    // Printed with a failed check, since all steps run through the same loop and would otherwise
    // look alike.
    const char* Name;
    std::function<void(TCompletedVisitLetter&)> Act;
    // Expected OptionsShown, MemoShown and ButtonEnabled, in that order. The steps are filled in
    // by position, so reordering these fields would silently change what the table means.
    bool Options, Memo, Enabled;
    const char* Caption;
    bool Include;
};

// All steps act on one letter object, each starting from the state the last one left. Moving,
// adding or removing a step can therefore change what the later ones should show.
TEST(CompletedVisitLetterTest, StatesFromChoiceToPrintAndBack) {
    const QString ok = LetterText::OkCaption, print = LetterText::PreviewCaption;
    TCompletedVisitLetter l;
    const bool noteEmpty = true;
    // The button has two roles in this table: "&OK" while the options are shown, and
    // "&Preview/Print" once the memo is up. After the meds-changed choice it is disabled until an
    // option is checked, and unchecking that option disables it again.
    const TStep steps[] = {
        {"no med change",
         [&](auto& x) {
             EXPECT_EQ(*x.ChooseNoMedChange(noteEmpty), LetterText::NoChangeInstruction);
         },
         false, true, true, "&Preview/Print", true},
        {"meds changed", [](auto& x) { x.ChooseMedsChanged(); }, true, false, false, "&OK", false},
        {"hold",
         [&](auto& x) { EXPECT_EQ(*x.SetOption(TLetterOption::Hold, true, noteEmpty), QString()); },
         true, false, true, "&OK", true},
        {"hold unchecked", [&](auto& x) { x.SetOption(TLetterOption::Hold, false, noteEmpty); },
         true, false, false, "&OK", false},
        {"schedule", [&](auto& x) { x.SetOption(TLetterOption::WeeklySchedule, true, noteEmpty); },
         true, false, true, "&OK", true},
        {"schedule unchecked",
         [&](auto& x) { x.SetOption(TLetterOption::WeeklySchedule, false, noteEmpty); }, true,
         false, false, "&OK", true},
        {"take", [&](auto& x) { x.SetOption(TLetterOption::Take, true, false); }, true, false, true,
         "&OK", false},
        {"compose",
         [&](auto& x) {
             // The number has to be set before composing; with Take checked and no number, Compose
             // returns a warning instead of the text.
             x.SetTakeTablets(QStringLiteral("2"));
             EXPECT_TRUE(std::holds_alternative<QString>(x.Compose(QStringLiteral("5"), kToday)));
         },
         true, true, true, "&Preview/Print", false},
        {"close", [&](auto& x) { EXPECT_FALSE(x.Close(noteEmpty).has_value()); }, true, false, true,
         "&OK", true},
    };
    for (const TStep& s : steps) {
        s.Act(l);
        // Read after the step has run, so the checks see the state the step produced.
        const TCompletedLetterView& v = l.View();
        EXPECT_EQ(v.OptionsShown, s.Options) << s.Name;
        EXPECT_EQ(v.MemoShown, s.Memo) << s.Name;
        EXPECT_EQ(v.ButtonEnabled, s.Enabled) << s.Name;
        EXPECT_EQ(v.ButtonCaption, QString::fromLatin1(s.Caption)) << s.Name;
        EXPECT_EQ(v.IncludeEnabled, s.Include) << s.Name;
    }
    // Closing after a composed text undoes the option, its number and the instruction but keeps
    // the meds-changed choice, so the options are on screen again.
    EXPECT_FALSE(l.View().Take);
    EXPECT_TRUE(l.View().TakeTablets.isEmpty());
    EXPECT_TRUE(l.Instruction.isEmpty());
    EXPECT_EQ(l.View().Choice, TLetterChoice::MedsChanged);
    (void)ok;
    (void)print;
}

// The three options exclude one another. Checking one unchecks the previous one and clears its
// number, so going from Hold with 3 days to Take leaves no day count behind.
TEST(CompletedVisitLetterTest, CheckingAnOptionUnchecksTheOthersAndEmptiesTheirNumbers) {
    TCompletedVisitLetter l;
    l.ChooseMedsChanged();
    l.SetOption(TLetterOption::Hold, true, true);
    l.SetHoldDays(QStringLiteral("3"));
    l.SetOption(TLetterOption::Take, true, true);
    EXPECT_FALSE(l.View().Hold);
    EXPECT_TRUE(l.View().Take);
    EXPECT_TRUE(l.View().HoldDays.isEmpty());
    l.SetTakeTablets(QStringLiteral("2"));
    l.SetOption(TLetterOption::WeeklySchedule, true, true);
    EXPECT_FALSE(l.View().Take);
    EXPECT_TRUE(l.View().TakeTablets.isEmpty());
    // Option() must name the one option that is still checked after the two switches.
    EXPECT_EQ(l.Option(), TLetterOption::WeeklySchedule);
}

// A filled Warning marks the cases where Hold or Take lacks its number. The weekly schedule needs
// none, so its empty Number still composes. Hold brings its own note, while Take and the schedule
// share the change note.
TEST(CompletedVisitLetterTest, ComposeWarnsOrWritesInstructionAndNote) {
    const struct {
        TLetterOption Option;
        const char* Number;
        QString Warning, Instruction, Note;
    } cases[] = {
        {TLetterOption::Hold, "", LetterText::HoldNeededCaption, QString(), QString()},
        {TLetterOption::Take, "", LetterText::TabletsNeededCaption, QString(), QString()},
        {TLetterOption::Hold, "2", QString(), HoldInstruction(2, kToday), LetterText::HoldNote},
        {TLetterOption::Take, "1.5", QString(),
         TakeInstruction(QStringLiteral("2.5"), QStringLiteral("1.5"), kToday),
         LetterText::ChangeNote},
        {TLetterOption::WeeklySchedule, "", QString(), LetterText::ScheduleInstruction,
         LetterText::ChangeNote},
    };
    for (const auto& c : cases) {
        // A new letter for each case, so no number or composed text from an earlier case can
        // satisfy a check.
        TCompletedVisitLetter l;
        l.ChooseMedsChanged();
        l.SetOption(c.Option, true, true);
        if (c.Option == TLetterOption::Hold) l.SetHoldDays(QString::fromLatin1(c.Number));
        if (c.Option == TLetterOption::Take) l.SetTakeTablets(QString::fromLatin1(c.Number));
        // The tablet strength comes from the caller and not from the letter's state; it turns up
        // as the first argument of the expected take instruction.
        const auto result = l.Compose(QStringLiteral("2.5"), kToday);
        if (!c.Warning.isEmpty()) {
            // Checking the alternative first matters because std::get throws when the variant
            // holds another type.
            ASSERT_TRUE(std::holds_alternative<TLetterWarning>(result));
            EXPECT_EQ(std::get<TLetterWarning>(result).Caption, c.Warning);
            EXPECT_FALSE(l.ReadyToPrint());
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        EXPECT_EQ(std::get<QString>(result), c.Instruction);
        // The composed instruction is both returned and stored in the letter, and the two must
        // agree.
        EXPECT_EQ(l.Instruction, c.Instruction);
        EXPECT_EQ(l.Note, c.Note);
        EXPECT_TRUE(l.ReadyToPrint());
    }
    // The loop compares only the warnings' captions, so the message texts are checked here by
    // themselves.
    EXPECT_EQ(LetterText::HoldNeeded,
              u"Please indicate number of days to hold Warfarin (Coumadin).");
    EXPECT_EQ(LetterText::TabletsNeeded,
              u"Please indicate number of tablets to take for adjustment dose.");
}

TEST(CompletedVisitLetterTest, NoOptionComposesNothingAndClosingNoMedChangeEmptiesTheMemo) {
    TCompletedVisitLetter l;
    l.ChooseMedsChanged();
    // The third possible result: with no option checked, Compose gives neither a warning nor a
    // text, and the letter is not ready to print.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(l.Compose(QStringLiteral("5"), kToday)));
    EXPECT_FALSE(l.ReadyToPrint());
    l.ChooseNoMedChange(false);
    EXPECT_FALSE(l.View().IncludeEnabled); // the note editor holds text
    EXPECT_EQ(l.Note, LetterText::NoChangeNote);
    // Close returns an optional. The comparison holds only if it contains a text, here an empty
    // one, whereas closing after the meds-changed choice returns no value at all.
    EXPECT_EQ(l.Close(true), QString());
    // Unlike the meds-changed path, closing here also takes back the choice, so the group returns
    // to its start with the button enabled and reading OK.
    EXPECT_EQ(l.View().Choice, TLetterChoice::None);
    EXPECT_TRUE(l.Instruction.isEmpty());
    EXPECT_FALSE(l.View().MemoShown);
    EXPECT_TRUE(l.View().ButtonEnabled);
    EXPECT_EQ(l.View().ButtonCaption, LetterText::OkCaption);
}

} // namespace
