// The clinic's weekly dose protocol: "KXPL3 DOSEPROT" answers it, read-only, from
// `dose_protocols` and `dose_protocol_bands`, in the lines of the protocol file
// (data/dose-protocols.txt, compiled in for the demo clinic): PROTOCOL, STABLE and BAND lines,
// each goal's bands in order. A file is checked whole before the stored protocol is replaced;
// the client refuses a table whose bands do not cover every INR once.

#include "clinical.h"
#include "clinicalrows.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace Clinical {

namespace {

// The ":/" prefix is Qt's resource scheme, so the demo protocol is read out of the program itself,
// through the same parser and checks as a file on disk.
const QString kDemoFile = QStringLiteral(":/protocol/dose-protocols.txt");

// Parsing stops at the first bad line. The throw happens before Replace is entered, so the stored
// protocol stays as it was.
[[noreturn]] void Malformed(const QString& path, int line, const QString& why) {
    throw std::runtime_error(
        QStringLiteral("%1 line %2: %3").arg(path).arg(line).arg(why).toStdString());
}

// Accepts up to three digits and up to two decimals with an optional minus, which percentage
// changes that lower a dose need: "-15", "2.5" and "100" pass, while "+5", ".5" and "1000" fail.
bool IsNumber(const QString& text) {
    thread_local const QRegularExpression number(QStringLiteral("^-?\\d{1,3}(\\.\\d{1,2})?$"));
    return number.match(text.trimmed()).hasMatch();
}

struct TProtocolFile {
    struct TGoal {
        QString Goal, Name, Sources;
        QStringList Stable; // margin, results, recheck days; empty when none
        // Each band keeps the six fields after the goal in file order: interval, least change,
        // most change, hold, recheck days, instruction. Replace picks them by these positions.
        QList<QStringList> Bands;
    };
    QList<TGoal> Goals;
};

// Collects the whole file in memory and touches no table. Lines may mix goals, as long as each
// goal's PROTOCOL line comes before its STABLE and BAND lines.
TProtocolFile ReadProtocolFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    thread_local const QRegularExpression goalForm(
        QStringLiteral("^\\d{1,2}(\\.\\d)?-\\d{1,2}(\\.\\d)?$"));
    // Checks only the shape, such as "[2.0,3.0]" or "(4.5,inf)"; the order of the two ends and the
    // fit between neighbouring bands are not looked at here.
    thread_local const QRegularExpression interval(
        QStringLiteral("^[\\[(]\\d{1,2}(\\.\\d{1,2})?,(\\d{1,2}(\\.\\d{1,2})?|inf)[\\])]$"));
    TProtocolFile protocol;
    int n = 0;
    while (!file.atEnd()) {
        // Blank and comment lines count too, so the number in an error matches the line in a text
        // editor.
        ++n;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList p = line.split(QLatin1Char('^'));
        const QString kind = p[0];
        const QString goal = p.value(1);
        if (!goalForm.match(goal).hasMatch())
            Malformed(path, n, QStringLiteral("\"%1\" is not a goal range").arg(goal.left(40)));
        // A PROTOCOL line must not find its goal, the other kinds must. The append below can move
        // the list's storage, so that branch continues at once and never uses this iterator again.
        auto it = std::find_if(protocol.Goals.begin(), protocol.Goals.end(),
                               [&](const TProtocolFile::TGoal& g) { return g.Goal == goal; });
        if (kind == QLatin1String("PROTOCOL")) {
            if (it != protocol.Goals.end() || p.size() != 4 || p[2].isEmpty() || p[3].isEmpty())
                Malformed(path, n, QStringLiteral("a goal has one PROTOCOL with name and sources"));
            protocol.Goals.append({goal, p[2], p[3], {}, {}});
            continue;
        }
        if (it == protocol.Goals.end())
            Malformed(path, n, QStringLiteral("goal %1 has no PROTOCOL before").arg(goal));
        if (kind == QLatin1String("STABLE")) {
            if (p.size() != 5 || !IsNumber(p[2]) || !IsNumber(p[3]) || !IsNumber(p[4]))
                Malformed(path, n, QStringLiteral("STABLE needs margin, results, recheck days"));
            // "STABLE^2.0-3.0^0.1^2^28" splits into five pieces and leaves "0.1", "2", "28" here.
            it->Stable = p.mid(2);
        } else if (kind == QLatin1String("BAND")) {
            // Empty pieces count, so a band with no instruction still needs its last "^". A "^"
            // inside the instruction makes a ninth piece and the line is refused.
            if (p.size() != 8 || !interval.match(p[2]).hasMatch() || !IsNumber(p[3]) ||
                !IsNumber(p[4]) || !IsNumber(p[5]) || !IsNumber(p[6]))
                Malformed(path, n,
                          QStringLiteral("BAND needs interval, least %, most %, hold, recheck "
                                         "days and instruction"));
            it->Bands.append(p.mid(2));
        } else {
            Malformed(path, n,
                      QStringLiteral("\"%1\" is not PROTOCOL, STABLE or BAND").arg(kind.left(40)));
        }
    }
    // Without this check a file of nothing but comments would make Replace empty both tables.
    if (protocol.Goals.isEmpty()) Malformed(path, n, QStringLiteral("the file holds no protocol"));
    return protocol;
}

// Bands are deleted before the goals they name and inserted after them, so no band row stands
// without its goal at any step.
void Replace(TStore& store, const TProtocolFile& protocol) {
    store.Write([&] {
        store.Exec("DELETE FROM dose_protocol_bands");
        store.Exec("DELETE FROM dose_protocols");
        for (const auto& g : protocol.Goals) {
            // A goal without a STABLE line stores empty stable columns, which DoseProtocol takes
            // as the sign to leave that line out.
            const bool stable = !g.Stable.isEmpty();
            store.Exec("INSERT INTO dose_protocols (goal, name, sources, stable_margin, "
                       "stable_results, stable_recheck_days) VALUES (?, ?, ?, ?, ?, ?)",
                       {g.Goal, g.Name, g.Sources, stable ? g.Stable[0] : QString(),
                        stable ? g.Stable[1] : QString(), stable ? g.Stable[2] : QString()});
            for (qsizetype i = 0; i < g.Bands.size(); ++i) {
                const QStringList& b = g.Bands[i];
                store.Exec(
                    "INSERT INTO dose_protocol_bands (goal, seq, inr_interval, "
                    "least_change, most_change, hold_doses, recheck_days, instruction) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {g.Goal, qint64(i + 1), b[0], b[1], b[2], b[3].toInt(), b[4].toInt(), b[5]});
            }
        }
    });
}

// No parameters; the whole protocol.
QStringList DoseProtocol(TCallEnv& env) {
    TStore& store = env.Store;
    QStringList lines;
    // Goals are answered in the order of the goal column, not of the file; the bands keep their
    // file order through seq, which starts at 1 for each goal.
    for (const TRow& g : store.Query("SELECT goal, name, sources, stable_margin, stable_results, "
                                     "stable_recheck_days FROM dose_protocols ORDER BY goal")) {
        const QString goal = Piece(g[0]);
        lines << Line({QStringLiteral("PROTOCOL"), goal, Piece(g[1]), Piece(g[2])});
        if (!Piece(g[3]).isEmpty())
            lines << Line({QStringLiteral("STABLE"), goal, Piece(g[3]), Piece(g[4]), Piece(g[5])});
        for (const TRow& b : store.Query("SELECT inr_interval, least_change, most_change, "
                                         "hold_doses, recheck_days, instruction FROM "
                                         "dose_protocol_bands WHERE goal = ? ORDER BY seq",
                                         {goal}))
            lines << Line({QStringLiteral("BAND"), goal, Piece(b[0]), Piece(b[1]), Piece(b[2]),
                           Piece(b[3]), Piece(b[4]), Piece(b[5])});
    }
    return lines;
}

} // namespace

void LoadDoseProtocolFile(TStore& store, const QString& path) {
    // The file is read and checked completely before Replace is called, so an exception from the
    // reader leaves the tables untouched.
    Replace(store, ReadProtocolFile(path));
}

void LoadDemoDoseProtocol(TStore& store) {
    LoadDoseProtocolFile(store, kDemoFile);
}

void RegisterDoseProtocolProcedures() {
    AddProcedure("KXPL3 DOSEPROT", false, DoseProtocol);
}

} // namespace Clinical

void LoadDoseProtocol(TStore& store, const QString& path) {
    Clinical::LoadDoseProtocolFile(store, path);
}
