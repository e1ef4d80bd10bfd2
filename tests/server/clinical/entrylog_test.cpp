// Corrections of filed entries against a real halden-server with the demo clinic: "KXPL1 LOG"
// edits, deletes and removes the complications of one entry of one patient and keeps every
// earlier version, which "KXPL1 VERSIONS" answers exactly as the flowsheet showed it; a request
// that does not read, or names another patient's entry, is a server error that writes nothing.

#include "clinical_client.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sends corrections of flowsheet entries to the server and compares what the flowsheet shows with
// what the version list keeps. Both answers are split by Blocks into an entry line and its comment
// and complication lines, then FromEntry and FromVersion bring them to the same TShown, because
// the two kinds of line hold the same values at different places. Version 1 is the entry as filed,
// and each accepted correction adds one version. Each test has its own server, so corrections do
// not pile up across tests.
QString PieceOf(const QString& line, int n, QChar delimiter = u'^') {
    return line.section(delimiter, n - 1, n - 1);
}

// One entry or version: its line and the comment and complication lines after it.
struct TBlock {
    QString Line;
    QStringList Comments, Complications;
};

// The first piece begins "m,c|" with the numbers of comment and complication lines that follow.
// "3,1|" at index 0 puts the comments at 1 to 3, the complication at 4 and the next block at 5.
QList<TBlock> Blocks(const QStringList& lines) {
    QList<TBlock> blocks;
    for (qsizetype k = 0; k < lines.size();) {
        const QString counts = PieceOf(lines[k], 1).section(u'|', 0, 0);
        const int m = counts.section(u',', 0, 0).toInt();
        const int c = counts.section(u',', 1, 1).toInt();
        blocks.append({lines[k], lines.mid(k + 1, m), lines.mid(k + 1 + m, c)});
        k += 1 + m + c;
    }
    return blocks;
}

// What a correction can change, as a flowsheet entry and a version both show it.
struct TShown {
    QString Date, Inr, Notice, WeeklyDose;
    QStringList Comments, Complications;
    // Compares member by member, so one EXPECT_EQ covers the four values and both lists, including
    // order and blanks.
    bool operator==(const TShown&) const = default;
};

// The date is the part of piece 1 after the bar. The notice is piece 8 and the weekly dose piece
// 6.
TShown FromEntry(const TBlock& b) {
    return {PieceOf(PieceOf(b.Line, 1), 2, u'|'),
            PieceOf(b.Line, 3),
            PieceOf(b.Line, 8),
            PieceOf(b.Line, 6),
            b.Comments,
            b.Complications};
}

// A version line has the notice at piece 4 and the weekly dose at 5; its pieces 6 to 9 tell when,
// by whom, what was done and which values changed.
TShown FromVersion(const TBlock& b) {
    return {PieceOf(PieceOf(b.Line, 1), 2, u'|'),
            PieceOf(b.Line, 3),
            PieceOf(b.Line, 4),
            PieceOf(b.Line, 5),
            b.Comments,
            b.Complications};
}

// What the workstation sends: patient, entry, date, INR, notice, weekly dose, user, N, lines.
struct TCorrection {
    QString Patient = u"1001"_s;
    QString Entry;
    QString Date = u"03/02/26"_s;
    QString Inr = u"2.6"_s;
    QString Notice = u"Phone"_s;
    QString WeeklyDose = u"35"_s;
    QString User = u"101"_s;
    QStringList Comments{u"Doing well."_s, u"Edited by: AP - 03/02/26 10:15"_s,
                         u"Next draw: 03/16/26"_s};
    // Set by a test that wants the count to disagree with the lines sent.
    QString Count; // empty: the number of comment lines
    QString Remove;
    // Subscripts 0 to 7 are the fixed values, with the comment count at 7, and the comments start
    // at 8. The three default comments therefore end at subscript 10.
    std::vector<std::pair<QString, QString>> Elements() const {
        QStringList values{
            Patient, Entry,      Date, Inr,
            Notice,  WeeklyDose, User, Count.isEmpty() ? QString::number(Comments.size()) : Count};
        values << Comments;
        std::vector<std::pair<QString, QString>> list;
        for (qsizetype i = 0; i < values.size(); ++i)
            list.push_back({QString::number(i), values[i]});
        return list;
    }
};

class EntryLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        FServer = StartDemoServer();
        ASSERT_TRUE(FServer) << "the server did not start";
        FClient =
            std::make_unique<TClinicalClient>(FServer->Port(), u"PLN1DEMO"_s, u"PLN1DEMO!!"_s);
        ASSERT_TRUE(FClient->Ready);
    }
    QStringList Log(const TCorrection& c) { return Log(c.Elements(), c.Remove); }
    QStringList Log(const std::vector<std::pair<QString, QString>>& list, const QString& remove) {
        TRPCBroker& broker = FClient->Broker();
        // The broker is used for call after call, so parameters of the one before are cleared
        // first.
        broker.Param.Clear();
        broker.Param[0].PType = TParamType::list;
        for (const auto& [subscript, value] : list)
            broker.Param[0].Mult[subscript] = value;
        // The second parameter is sent even when empty; "0" asks for the complications to be
        // removed.
        broker.Param[1].PType = TParamType::literal;
        broker.Param[1].Value = remove;
        broker.RemoteProcedure = u"KXPL1 LOG"_s;
        broker.Call();
        return broker.Results.toStringList();
    }
    QList<TBlock> Flowsheet(const QString& patient = u"1001"_s) {
        return Blocks(FClient->Call(u"KXPL1 FLOWTT"_s, {patient}));
    }
    QList<TBlock> Versions(const QString& entry, const QString& patient = u"1001"_s) {
        return Blocks(FClient->Call(u"KXPL1 VERSIONS"_s, {patient, entry}));
    }
    // The patient's entry with that number, when the flowsheet lists it.
    std::optional<TBlock> Entry(const QString& number, const QString& patient = u"1001"_s) {
        for (const TBlock& b : Flowsheet(patient))
            if (PieceOf(b.Line, 2) == number) return b;
        return std::nullopt;
    }
    // An entry of 1001 with complications, and one without.
    QString EntryNumber(bool withComplications) {
        // The two flags differ exactly when the entry is of the kind wanted: with true, an entry
        // whose list is not empty. The first match is taken.
        for (const TBlock& b : Flowsheet())
            if (b.Complications.isEmpty() != withComplications) return PieceOf(b.Line, 2);
        ADD_FAILURE() << "no such entry";
        return {};
    }

    // Declared before the client, so the client is destroyed while the server still exists.
    std::unique_ptr<THaldenServerProcess> FServer;
    std::unique_ptr<TClinicalClient> FClient;
};

TEST_F(EntryLogTest, AnEditChangesOnlyTheEntryNamedAndKeepsTheEntryAsFiled) {
    const QList<TBlock> before = Flowsheet();
    const QString number = EntryNumber(false);
    const TBlock filed = *Entry(number);
    TCorrection c;
    c.Entry = number;
    // Date, notice and weekly dose are sent back as filed, so the INR and the comments are the
    // only changes, as the version's "INR,COMMENTS" confirms below.
    c.Date = PieceOf(PieceOf(filed.Line, 1), 2, u'|');
    c.Notice = PieceOf(filed.Line, 8);
    c.WeeklyDose = PieceOf(filed.Line, 6);
    c.Inr = u"3.4"_s;
    EXPECT_EQ(Log(c), QStringList{u"1"_s});

    const QList<TBlock> after = Flowsheet();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (PieceOf(after[i].Line, 2) != number) {
            EXPECT_EQ(after[i].Line, before[i].Line);
            EXPECT_EQ(after[i].Comments, before[i].Comments);
            continue;
        }
        // The values the correction does not carry stay as filed: lab, strength, daily doses,
        // encounter, user, indication, goal, visit code.
        for (int piece : {2, 4, 5, 7, 9, 10, 11, 12, 13})
            EXPECT_EQ(PieceOf(after[i].Line, piece), PieceOf(filed.Line, piece)) << piece;
        EXPECT_EQ(PieceOf(after[i].Line, 3), u"3.4");
        EXPECT_EQ(after[i].Comments, c.Comments);
    }

    const QList<TBlock> versions = Versions(number);
    ASSERT_EQ(versions.size(), 2);
    // The old values come from the entry read before the edit, so the version is compared with
    // what the flowsheet really showed.
    EXPECT_EQ(FromVersion(versions[0]), FromEntry(filed));
    EXPECT_EQ(PieceOf(versions[0].Line, 2), u"1");
    EXPECT_EQ(PieceOf(versions[0].Line, 7), PieceOf(filed.Line, 10)) << "filed by";
    EXPECT_EQ(PieceOf(versions[0].Line, 8), u"FILED");
    EXPECT_EQ(FromVersion(versions[1]), FromEntry(*Entry(number)));
    EXPECT_EQ(PieceOf(versions[1].Line, 2), u"2");
    EXPECT_EQ(PieceOf(versions[1].Line, 7), u"PRAXIS,ANNA"_s) << "the signed-on user";
    EXPECT_EQ(PieceOf(versions[1].Line, 8), u"EDITED");
    EXPECT_EQ(PieceOf(versions[1].Line, 9), u"INR,COMMENTS");
    // Server dates count years from 1700, so 2026 begins with 326 and any year from 2000 to 2099
    // with a 3.
    EXPECT_TRUE(PieceOf(versions[1].Line, 6).startsWith(u'3')) << "a server date";
}

TEST_F(EntryLogTest, EveryEarlierVersionOfTwentyEditsAndADeleteIsKeptExactly) {
    const QString number = EntryNumber(true);
    // Index 0 is the entry as filed; each edit adds what the flowsheet shows after it, so index v
    // belongs to version v + 1.
    QList<TShown> shown{FromEntry(*Entry(number))};
    for (int i = 1; i <= 20; ++i) {
        TCorrection c;
        c.Entry = number;
        c.Date = QDate(2025, 1, 1).addDays(i).toString(u"MM/dd/yy"_s);
        // Every fifth edit sends ">8", the others a plain value: 1.6 for the first, 3.4 for the
        // nineteenth.
        c.Inr = i % 5 == 0 ? u">8"_s : QString::number(1.5 + i / 10.0, 'f', 1);
        // Odd edits carry a notice with characters outside ASCII and even ones an empty notice, so
        // both have to come back unchanged.
        c.Notice = i % 2 ? u"Letter %1 – Ærø"_s.arg(i) : QString();
        c.WeeklyDose = i % 7 == 0 ? u"---"_s : QString::number(20 + i);
        c.Comments.clear();
        // Zero to three comment lines, with blanks at both ends, go before an empty line; trimming
        // or dropping any of them would show in the comparison.
        for (int line = 0; line < i % 4; ++line)
            c.Comments << u"  comment %1.%2 with trailing space "_s.arg(i).arg(line);
        c.Comments << QString() << u"Edited by: AP - 01/%1/25 09:00"_s.arg(i, 2, 10, QChar(u'0'))
                   << u"Next draw: 02/01/25"_s;
        // From the twelfth edit on the entry has no complications, while versions 1 to 12 must
        // still show them.
        c.Remove = i == 12 ? u"0"_s : QString();
        ASSERT_EQ(Log(c), QStringList{u"1"_s}) << i;
        const std::optional<TBlock> now = Entry(number);
        ASSERT_TRUE(now) << i;
        if (i >= 12) {
            EXPECT_TRUE(now->Complications.isEmpty()) << "removed at the twelfth";
        }
        shown << FromEntry(*now);
    }
    // A deletion is known by its comment line. INR, notice and weekly dose go empty, and the date
    // stays the one last shown.
    TCorrection deletion;
    deletion.Entry = number;
    deletion.Date = shown.last().Date;
    deletion.Inr.clear();
    deletion.Notice.clear();
    deletion.WeeklyDose.clear();
    deletion.Comments = {u"Entry deleted by: AP on 02/01/25"_s};
    ASSERT_EQ(Log(deletion), QStringList{u"1"_s});
    EXPECT_FALSE(Entry(number)) << "the flowsheet leaves a deleted entry out";

    const QList<TBlock> versions = Versions(number);
    // One version as filed, twenty edits and the deletion.
    ASSERT_EQ(versions.size(), 22);
    EXPECT_EQ(FromVersion(versions[0]).Complications, shown[0].Complications);
    // Without complications at the start, the checks on their removal would pass without testing
    // anything.
    EXPECT_FALSE(shown[0].Complications.isEmpty());
    for (qsizetype v = 0; v < shown.size(); ++v) {
        EXPECT_EQ(FromVersion(versions[v]), shown[v]) << "version " << v + 1;
        EXPECT_EQ(PieceOf(versions[v].Line, 2), QString::number(v + 1));
        EXPECT_EQ(PieceOf(versions[v].Line, 8), v == 0 ? u"FILED"_s : u"EDITED"_s);
        // Who made it and when.
        EXPECT_FALSE(PieceOf(versions[v].Line, 7).isEmpty()) << v + 1;
        EXPECT_TRUE(PieceOf(versions[v].Line, 6).startsWith(u'3')) << v + 1;
    }
    // Index 21 is the deletion, which has no counterpart in shown because the flowsheet no longer
    // lists the entry.
    const TShown deleted = FromVersion(versions[21]);
    EXPECT_EQ(deleted.Comments, deletion.Comments);
    EXPECT_EQ(deleted.Inr, QString());
    EXPECT_EQ(PieceOf(versions[21].Line, 8), u"DELETED");
    // A deleted entry takes no further correction; its versions stay as they are.
    TCorrection again = deletion;
    EXPECT_THROW(Log(again), EBrokerError);
    EXPECT_EQ(Versions(number).size(), 22);
}

TEST_F(EntryLogTest, RemovingComplicationsKeepsThemInTheEarlierVersion) {
    const QString number = EntryNumber(true);
    const TBlock filed = *Entry(number);
    TCorrection c;
    c.Entry = number;
    // Two new lines are placed between the first and last of the filed comments. Calling last()
    // needs a list that is not empty, so the entry has to have a comment.
    c.Comments = {filed.Comments.value(0), u"Complication entry deleted by: AP on 03/02/26"_s,
                  u"Edited by: AP - 03/02/26 10:15"_s, filed.Comments.last()};
    c.Remove = u"0"_s;
    ASSERT_EQ(Log(c), QStringList{u"1"_s});
    EXPECT_TRUE(Entry(number)->Complications.isEmpty());
    const QList<TBlock> versions = Versions(number);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].Complications, filed.Complications);
    // The default date, INR and other values may differ from the filed ones too, so just the end
    // of the list of changes is checked.
    EXPECT_TRUE(PieceOf(versions[1].Line, 9).endsWith(u"COMPLICATIONS"));
}

TEST_F(EntryLogTest, ARequestThatDoesNotReadOrNamesAnotherPatientsEntryWritesNothing) {
    const QString own = EntryNumber(false);
    // value(0) gives an empty block when 1004 has no entries, and the assertion below then stops
    // the test; the same care is not taken for 1003.
    const QString other = PieceOf(Flowsheet(u"1004"_s).value(0).Line, 2);
    const QString inProgress = PieceOf(Flowsheet(u"1003"_s).last().Line, 2);
    ASSERT_FALSE(other.isEmpty());
    // Builds a correction of 1001's own entry that differs from a sound one by the change given,
    // so each case tests one reason for refusal.
    const auto with = [&](auto change) {
        TCorrection c;
        c.Entry = own;
        change(c);
        return c;
    };
    // The counts 4 and 2 stand against three comment lines. The last case has the comment of a
    // deletion but still carries the default INR and doses.
    const struct {
        const char* Name;
        TCorrection Correction;
    } cases[] = {
        {"another patient's entry", with([&](TCorrection& c) { c.Entry = other; })},
        {"an unknown entry", with([](TCorrection& c) { c.Entry = u"999999"_s; })},
        {"an entry in progress", with([&](TCorrection& c) {
             c.Patient = u"1003"_s;
             c.Entry = inProgress;
         })},
        {"no entry number", with([](TCorrection& c) { c.Entry = u"12a"_s; })},
        {"an unknown patient", with([](TCorrection& c) { c.Patient = u"99999"_s; })},
        {"an unreadable date", with([](TCorrection& c) { c.Date = u"31/31/26"_s; })},
        {"an INR that is no value", with([](TCorrection& c) { c.Inr = u"two"_s; })},
        {"a weekly dose that is no dose", with([](TCorrection& c) { c.WeeklyDose = u"35mg"_s; })},
        {"another user", with([](TCorrection& c) { c.User = u"102"_s; })},
        {"a count past the lines", with([](TCorrection& c) { c.Count = u"4"_s; })},
        {"a count short of the lines", with([](TCorrection& c) { c.Count = u"2"_s; })},
        {"a count that is no count", with([](TCorrection& c) { c.Count = u"-1"_s; })},
        {"a second parameter other than 0", with([](TCorrection& c) { c.Remove = u"1"_s; })},
        {"a deletion that keeps its INR",
         with([](TCorrection& c) { c.Comments = {u"Entry deleted by: AP on 03/02/26"_s}; })},
    };
    // Covers the three patients whose entries the cases name, and the versions of 1001's entry, so
    // a write to the history alone would show too.
    const auto snapshot = [&] {
        QStringList all;
        for (const char* patient : {"1001", "1003", "1004"})
            all << FClient->Call(u"KXPL1 FLOWTT"_s, {QString::fromLatin1(patient)});
        all << FClient->Call(u"KXPL1 VERSIONS"_s, {u"1001"_s, own});
        return all;
    };
    const QStringList before = snapshot();
    for (const auto& c : cases)
        EXPECT_THROW(Log(c.Correction), EBrokerError) << c.Name;
    TCorrection plain;
    plain.Entry = own;
    auto gap = plain.Elements();
    // Takes out subscript 3, the INR, so the list runs 0, 1, 2, 4 and on.
    gap.erase(gap.begin() + 3);
    EXPECT_THROW(Log(gap, {}), EBrokerError) << "a gap";
    auto named = plain.Elements();
    named[2].first = u"DATE"_s;
    EXPECT_THROW(Log(named, {}), EBrokerError) << "a subscript that is no number";
    EXPECT_THROW(Log({}, {}), EBrokerError) << "an empty list";
    // Compared once after all the refusals, including those of the malformed lists.
    EXPECT_EQ(snapshot(), before);
    // The versions of another patient's entry are not answered either.
    EXPECT_THROW(FClient->Call(u"KXPL1 VERSIONS"_s, {u"1001"_s, other}), EBrokerError);
    EXPECT_THROW(FClient->Call(u"KXPL1 VERSIONS"_s, {u"1001"_s, u"x"_s}), EBrokerError);
    // The same entry answers when asked for with its own patient, so the refusal above was due to
    // the patient and not to a missing entry.
    EXPECT_EQ(Versions(other, u"1004"_s).size(), 1) << "an entry never corrected";
}

} // namespace
