// The diagnosis lookup: "KXWLEX GETFREQ", "KXWLEX GETI10DX", "KXWEVX4 LEX", "KXWEVX LEXCODE",
// and the lexicon's schema part "3-lexicon".
//
// A search lists lexicon expressions (texts) of one code system that are in use on the date:
//   - a text equal to a category's code lists the category's direct children;
//   - otherwise every expression whose code equals the text, and every expression each of whose
//     search words starts a word of its text.
// Each expression is one line, a category (a code with children) as a "+" line; the client
// expands it by searching for its code. Lines come exact code first, then texts starting with
// the search text, then texts containing it, then alphabetically.

#include "lexicon.h"

#include "clinicalrows.h"
#include "serverdate.h"

#include <algorithm>

namespace Clinical {

namespace {

const char* const LexiconTables = R"SQL(
DROP TABLE IF EXISTS lexicon;

-- One row per code; id is the code's internal number.
CREATE TABLE lex_codes (
  id INTEGER PRIMARY KEY,
  coding_system TEXT NOT NULL CHECK (coding_system IN ('ICD-10-CM', 'ICD-9-CM', 'SNOMED CT')),
  code TEXT NOT NULL,
  code_key TEXT NOT NULL,                 -- the code in upper case
  parent_id INTEGER REFERENCES lex_codes(id),
  active_day INTEGER NOT NULL,            -- server date (integer part) from which it is in use
  target_code TEXT NOT NULL DEFAULT '',   -- SNOMED CT: the ICD-9-CM code it maps to
  is_category INTEGER NOT NULL DEFAULT 0, -- has children
  UNIQUE (coding_system, code_key)
);
CREATE INDEX lex_codes_by_parent ON lex_codes (parent_id);

-- The texts of the codes; id is the lexicon entry number.
CREATE TABLE lex_expressions (
  id INTEGER PRIMARY KEY,
  code_id INTEGER NOT NULL REFERENCES lex_codes(id) ON DELETE CASCADE,
  text TEXT NOT NULL,
  match_text TEXT NOT NULL                -- the text in upper case
);
CREATE INDEX lex_expressions_by_code ON lex_expressions (code_id);

-- Every distinct word of every text, in upper case: prefix ranges on the first key find the
-- texts a search word starts a word of, the second index checks the other search words.
CREATE TABLE lex_words (
  coding_system TEXT NOT NULL,
  word TEXT NOT NULL,
  expression_id INTEGER NOT NULL REFERENCES lex_expressions(id) ON DELETE CASCADE,
  PRIMARY KEY (coding_system, word, expression_id)
) WITHOUT ROWID;
CREATE INDEX lex_words_by_expression ON lex_words (expression_id, word);
)SQL";

struct TSearch {
    QString System;
    qint64 Day = 0; // list codes in use on this day; 0: whatever their date
    QString Text;   // as sent
};

// The smallest text above every text that starts with `prefix` (UTF-8 byte order, as SQLite
// compares): the prefix followed by the highest code point.
QString PrefixEnd(const QString& prefix) {
    static const char32_t highest = 0x10FFFF;
    return prefix + QString::fromUcs4(&highest, 1);
}

// The search words that decide a match: a word that starts another search word is implied by
// it and left out. The longest comes first: it drives the index range, being the most selective.
QStringList SearchWords(const QString& text) {
    QStringList words = Lexicon::Words(text);
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    QStringList kept;
    for (const QString& w : words)
        if (std::none_of(kept.cbegin(), kept.cend(),
                         [&](const QString& k) { return k.startsWith(w); }))
            kept << w;
    return kept;
}

struct TStatement {
    QByteArray Sql;
    std::vector<QVariant> Binds;
};

// One statement for the whole search: the hits of the three kinds as a union, joined to their
// codes. Only placeholders go into the text; its shape depends on the number of words alone.
TStatement SearchStatement(const TSearch& s, bool count) {
    TStatement st;
    const QString upper = s.Text.toUpper();
    // ?1 code system, ?2 code, ?3 day, then two for each word, last the text the order uses.
    st.Binds = {s.System, upper.trimmed(), s.Day};
    st.Sql = "WITH hits(id) AS ("
             "SELECT e.id FROM lex_codes c JOIN lex_expressions e ON e.code_id = c.id "
             "WHERE c.coding_system = ?1 AND c.code_key = ?2 AND c.is_category = 0 "
             "UNION SELECT e.id FROM lex_codes k JOIN lex_codes c ON c.parent_id = k.id "
             "JOIN lex_expressions e ON e.code_id = c.id "
             "WHERE k.coding_system = ?1 AND k.code_key = ?2 AND k.is_category = 1";
    const QStringList words = SearchWords(s.Text);
    if (!words.isEmpty() && words.size() <= Lexicon::kMaxWords) {
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QByteArray lo = QByteArray::number(st.Binds.size() + 1);
            const QByteArray hi = QByteArray::number(st.Binds.size() + 2);
            if (i == 0)
                st.Sql += " UNION SELECT w0.expression_id FROM lex_words w0 WHERE w0.coding_system "
                          "= ?1 AND w0.word >= ?" +
                          lo + " AND w0.word < ?" + hi;
            else
                st.Sql += " AND EXISTS (SELECT 1 FROM lex_words w WHERE w.expression_id = "
                          "w0.expression_id AND w.word >= ?" +
                          lo + " AND w.word < ?" + hi + ")";
            st.Binds.push_back(words[i]);
            st.Binds.push_back(PrefixEnd(words[i]));
        }
        // A category's code lists its children only.
        st.Sql += " AND NOT EXISTS (SELECT 1 FROM lex_codes k WHERE k.coding_system = ?1 AND "
                  "k.code_key = ?2 AND k.is_category = 1)";
    }
    st.Sql += ") SELECT ";
    st.Sql += count ? "COUNT(*)" : "e.id, e.text, c.code, c.target_code, c.id, c.is_category";
    st.Sql += " FROM hits JOIN lex_expressions e ON e.id = hits.id JOIN lex_codes c ON c.id = "
              "e.code_id WHERE c.coding_system = ?1 AND (?3 = 0 OR c.active_day <= ?3)";
    if (!count) {
        st.Binds.push_back(upper.simplified());
        const QByteArray text = "?" + QByteArray::number(st.Binds.size());
        st.Sql += " ORDER BY CASE WHEN c.code_key = ?2 THEN 0 WHEN instr(e.match_text, " + text +
                  ") = 1 THEN 1 WHEN instr(e.match_text, " + text +
                  ") > 0 THEN 2 ELSE 3 END, e.match_text, c.code_key, e.id";
    }
    return st;
}

qint64 CountMatches(TStore& store, const TSearch& s) {
    const TStatement st = SearchStatement(s, true);
    return store.QueryOne(st.Sql.constData(), st.Binds).value()[0].toLongLong();
}

// Result lines: entry ^ text ^ code system ^ code ^ ^ target code ^ ^ parent position ^ code
// number; a category's entry is "+". No parent positions: every line is top level.
QStringList SearchLines(TStore& store, const TSearch& s) {
    const TStatement st = SearchStatement(s, false);
    const auto rows = store.Query(st.Sql.constData(), st.Binds);
    if (rows.empty()) return {QStringLiteral("-1")};
    QStringList lines;
    lines.reserve(qsizetype(rows.size()));
    for (const auto& r : rows)
        lines << Line({r[5].toLongLong() ? QStringLiteral("+") : Piece(r[0]), Piece(r[1]), s.System,
                       Piece(r[2]), QString(), Piece(r[3]), QString(), QString(), Piece(r[4])});
    return lines;
}

qint64 Today() {
    return ServerDate::FromDate(ServerDate::Now().date()).toLongLong();
}

// The date parameter: a server date, its time ignored. The workstation writes the date number
// with its own decimal separator, so "3261221,143" is read as "3261221.143".
qint64 DayParam(const TRequest& request, int i) {
    const QString text = request.Literal(i).trimmed().replace(u',', u'.');
    const QDateTime when = ServerDate::ToDateTime(text);
    if (!when.isValid())
        throw EServerError(
            QStringLiteral("Invalid date \"%1\": a server date such as 3261221 is expected.")
                .arg(text.left(40)));
    return ServerDate::FromDate(when.date()).toLongLong();
}

void CheckSubset(const TRequest& request, int i) {
    const QString subset = request.Literal(i).trimmed();
    if (subset.compare(QStringLiteral("ICD"), Qt::CaseInsensitive) != 0)
        throw EServerError(QStringLiteral("Unknown lexicon subset \"%1\": only \"ICD\" is served.")
                               .arg(subset.left(40)));
}

bool FlagParam(const TRequest& request, int i, const char* what) {
    const QString flag = request.Literal(i).trimmed();
    if (flag != QLatin1String("0") && flag != QLatin1String("1"))
        throw EServerError(QStringLiteral("The %1 flag must be \"1\" or \"0\", not \"%2\".")
                               .arg(QString::fromLatin1(what), flag.left(40)));
    return flag == QLatin1String("1");
}

// "KXWLEX GETFREQ" text: how many lines "KXWLEX GETI10DX" lists for the text today.
QStringList MatchCount(TCallEnv& env) {
    return {QString::number(
        CountMatches(env.Store, {Lexicon::Icd10, Today(), env.Request.Literal(0)}))};
}

// "KXWLEX GETI10DX" text, date: ICD-10-CM diagnoses.
QStringList Icd10Search(TCallEnv& env) {
    const qint64 day = DayParam(env.Request, 1);
    return SearchLines(env.Store, {Lexicon::Icd10, day, env.Request.Literal(0)});
}

// "KXWEVX4 LEX" text, subset, date, extended, in use on the date: ICD-9-CM diagnoses when
// extended, else the concepts mapped to them.
QStringList Icd9Search(TCallEnv& env) {
    CheckSubset(env.Request, 1);
    const qint64 day = DayParam(env.Request, 2);
    const bool extended = FlagParam(env.Request, 3, "extended search");
    const bool inUse = FlagParam(env.Request, 4, "in-use");
    return SearchLines(env.Store, {extended ? Lexicon::Icd9 : Lexicon::Snomed, inUse ? day : 0,
                                   env.Request.Literal(0)});
}

// "KXWEVX LEXCODE" entry, subset, date: code ^ text ^ code system of the entry's ICD code (for
// a concept, the ICD-9-CM code it maps to).
QStringList EntryCode(TCallEnv& env) {
    const QString entryText = env.Request.Literal(0).trimmed();
    const qint64 entry = ParseRecordNumber(entryText);
    if (entry <= 0)
        throw EServerError(
            QStringLiteral("Invalid lexicon entry number \"%1\": a whole number is expected.")
                .arg(entryText.left(40)));
    CheckSubset(env.Request, 1);
    DayParam(env.Request, 2);
    const auto row = env.Store.QueryOne(
        "SELECT c.coding_system, c.code, c.target_code, e.text FROM lex_expressions e "
        "JOIN lex_codes c ON c.id = e.code_id WHERE e.id = ?",
        {entry});
    if (!row) throw EServerError(QStringLiteral("Lexicon entry %1 does not exist.").arg(entry));
    const QString system = Piece((*row)[0]);
    if (system == Lexicon::Snomed)
        return {Line({Piece((*row)[2]), Piece((*row)[3]), Lexicon::Icd9})};
    return {Line({Piece((*row)[1]), Piece((*row)[3]), system})};
}

} // namespace

void RegisterLexiconProcedures() {
    TStore::RegisterMigrations(QStringLiteral("3-lexicon"),
                               {
                                   [](TStore& store) { store.ExecScript(LexiconTables); },
                               });
    AddProcedure("KXWLEX GETFREQ", false, MatchCount);
    AddProcedure("KXWLEX GETI10DX", false, Icd10Search);
    AddProcedure("KXWEVX4 LEX", false, Icd9Search);
    AddProcedure("KXWEVX LEXCODE", false, EntryCode);
}

} // namespace Clinical

void LoadLexiconFiles(TStore& store, const QStringList& paths) {
    Lexicon::Replace(store, Lexicon::ReadFiles(paths));
}
