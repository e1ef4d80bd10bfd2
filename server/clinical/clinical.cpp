/*
 * Holds helpers shared by clinical procedures and registers their groups. Request text is checked
 * by functions such as ParseRecordNumber, PatientNumber and NumberedElements; stored values go out
 * through Piece, which removes separators, and then Line, which joins them with "^". Bad input
 * gives either a zero or false that the caller must test, or an EServerError.
 */
#include "clinical.h"

#include "clinicalrows.h"

#include <QRegularExpression>
#include <algorithm>

namespace Clinical {

// Null gives an empty string. A double is written with up to six significant digits and no
// trailing zeros, so 2.50 becomes "2.5". Separators turn into spaces, because a "^" or a line end
// inside a value would shift the pieces after it or split the line.
QString Piece(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    QString text =
        value.typeId() == QMetaType::Double ? QString::number(value.toDouble()) : value.toString();
    // The text is shared with the stored value: copied only when it has a character to change.
    const auto breaksLine = [](QChar c) {
        return c == QLatin1Char('^') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    if (std::any_of(text.cbegin(), text.cend(), breaksLine))
        std::replace_if(text.begin(), text.end(), breaksLine, QLatin1Char(' '));
    return text;
}

// Does no escaping: text that may hold a "^" must go through Piece first.
QString Line(const QStringList& pieces) {
    return pieces.join(QLatin1Char('^'));
}

qint64 ParseRecordNumber(const QString& text) {
    // Fifteen digits fit in a qint64, so the conversion cannot overflow; longer, signed or empty
    // text gives 0.
    thread_local const QRegularExpression digits(QStringLiteral("^\\d{1,15}$"));
    const QString t = text.trimmed();
    return digits.match(t).hasMatch() ? t.toLongLong() : 0;
}

bool IsDecimal(const QString& text) {
    // Accepts "2", "2." and ".5", but not a lone ".", a sign or an exponent.
    thread_local const QRegularExpression number(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

bool IsInr(const QString& text) {
    if (text.isEmpty()) return true;
    QString t = text;
    // Only space after the mark is dropped: "> 4.5" passes, " >4.5" does not, and a lone ">" fails
    // as an empty number.
    if (t.startsWith(QLatin1Char('>')) || t.startsWith(QLatin1Char('<'))) t = t.mid(1).trimmed();
    return IsDecimal(t);
}

std::map<qint64, QString> NumberedElements(const std::vector<std::pair<QString, QString>>& pairs,
                                           const QString& listName) {
    const auto malformed = [&](const QString& why) {
        throw EServerError(QStringLiteral("The %1 is malformed: %2").arg(listName, why));
    };
    std::map<qint64, QString> elements;
    thread_local const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    for (const auto& [subscript, value] : pairs) {
        const QString s = subscript.trimmed();
        if (!digits.match(s).hasMatch())
            malformed(QStringLiteral("subscript \"%1\" is not a number.").arg(Clip(s)));
        // Subscripts are compared as numbers, so "1" and "01" are duplicates.
        if (!elements.emplace(s.toLongLong(), value).second)
            malformed(QStringLiteral("subscript %1 appears twice.").arg(s));
    }
    // The keys are unique, sorted and not negative, so the last one equals size - 1 exactly when
    // they run from 0 without gaps: 0, 1, 3 gives 3 against 2. An empty list passes.
    if (!elements.empty() && elements.rbegin()->first != qint64(elements.size()) - 1)
        malformed(QStringLiteral("its subscripts have gaps."));
    return elements;
}

// Returns only a number found in patients and throws otherwise, so callers need no test for 0.
qint64 PatientNumber(TStore& store, const QString& text) {
    const qint64 dfn = ParseRecordNumber(text);
    if (dfn <= 0)
        throw EServerError(QStringLiteral("Invalid patient number \"%1\".").arg(text.left(40)));
    if (!store.QueryOne("SELECT 1 FROM patients WHERE dfn = ?", {dfn}))
        throw EServerError(QStringLiteral("Patient %1 does not exist.").arg(dfn));
    return dfn;
}

QString UserName(TStore& store, qint64 duz) {
    const auto row = store.QueryOne("SELECT name FROM users WHERE duz = ?", {duz});
    return row ? Piece((*row)[0]) : QString();
}

// "DOE,JANE Q" gives "JQD", the family initial last; without a comma only that initial is left.
QString ShortName(const QString& name) {
    const QString family = name.section(QLatin1Char(','), 0, 0).trimmed();
    const QString given = name.section(QLatin1Char(','), 1).trimmed();
    QString initials;
    for (const QString& part : given.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        initials += part.at(0);
    if (!family.isEmpty()) initials += family.at(0);
    return initials.toUpper();
}

qint64 ClinicByKey(TStore& store, const QString& key) {
    // Only the part before the first ";" is looked up. An empty key, an unknown location and an
    // inactive clinic all give 0.
    const QString location = key.section(QLatin1Char(';'), 0, 0).trimmed();
    if (location.isEmpty()) return 0;
    const auto row =
        store.QueryOne("SELECT id FROM clinics WHERE location = ? AND active = 1", {location});
    return row ? (*row)[0].toLongLong() : 0;
}

// Access is fixed at InContext; a procedure that needs another access must fill in its own
// TProcedureDef.
void AddProcedure(const char* name, bool writes, TProcedureFn run) {
    TProcedureDef def;
    def.Name = QString::fromLatin1(name);
    def.Access = TProcedureAccess::InContext;
    def.Writes = writes;
    def.Run = std::move(run);
    RegisterProcedure(std::move(def));
}

} // namespace Clinical

void RegisterClinicalProcedures() {
    using namespace Clinical;
    RegisterSchema();
    RegisterPatientProcedures();
    RegisterClinicConfigProcedures();
    RegisterLabProcedures();
    RegisterRecordProcedures();
    RegisterLockProcedures();
    RegisterFlowsheetProcedures();
    RegisterChartFigureProcedures();
    RegisterNoteProcedures();
    RegisterEncounterProcedures();
    RegisterLexiconProcedures();
    RegisterFilingProcedures();
    RegisterFilingStateProcedures();
    RegisterOrderProcedures();
    RegisterEntryLogProcedures();
    RegisterComplicationProcedures();
    RegisterDoseProtocolProcedures();
    RegisterClinicReportProcedures();
}
