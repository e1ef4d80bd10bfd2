// Lexicon files: one code a line, fields by "^" (a caret can never be part of a text, so no
// quoting is needed and every text fits the answer lines unchanged):
//   code system ^ code ^ parent code ^ in use from (YYYY-MM-DD) ^ target code ^ text [^ text...]
// Blank lines and lines starting with "#" are comments.

#include "lexicon.h"
#include "serverdate.h"
#include "store.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace Lexicon {

namespace {

// Turns lexicon text into checked lines and then into table rows. ReadFiles hands each file to
// ParseFile, which hands each code line to ParseLine; these reject only what a single line can
// show. Replace then checks how the lines relate to one another and writes them. The order of
// lines matters for parents, which must come before their children, but not for targets, which may
// stand anywhere in the set. Every failed check surfaces as an EFileError before the store is
// touched.
const QStringList kDemoFiles = {
    QStringLiteral(":/lexicon/lexicon-icd10cm.txt"),
    QStringLiteral(":/lexicon/lexicon-icd9cm.txt"),
    QStringLiteral(":/lexicon/lexicon-snomed.txt"),
};

// Never returns, so code after a failed check can rely on the checked condition.
[[noreturn]] void Malformed(const QString& source, int line, const QString& why) {
    throw EFileError(
        QStringLiteral("lexicon file %1 line %2: %3").arg(source).arg(line).arg(why).toStdString());
}

// One leading letter or digit plus up to 19 further characters gives the limit of 20: "250.00"
// passes, ".5" does not. Empty text fails too, which the target check in ParseLine relies on.
bool IsCode(const QString& text) {
    thread_local const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.\\-]{0,19}$"));
    return form.match(text).hasMatch();
}

// Codes are compared without regard to case, so "v10.1" and "V10.1" of one system collide, while
// the same code in two systems stays distinct. Since fields are split at the caret, neither part
// can contain one and the joined key is unambiguous.
QString Key(const QString& system, const QString& code) {
    return system + QLatin1Char('^') + code.toUpper();
}

TCodeLine ParseLine(const QString& text, const QString& source, int number) {
    const auto fail = [&](const QString& why) { Malformed(source, number, why); };
    const QStringList f = text.split(QLatin1Char('^'));
    // Must precede the indexing below. Empty parent and target fields still need their carets, as
    // in "system^code^^date^^text", which gives exactly 6 fields.
    if (f.size() < 6)
        fail(QStringLiteral("%1 fields where at least 6 are needed (code system ^ code ^ parent "
                            "^ in use from ^ target ^ text)")
                 .arg(f.size()));
    TCodeLine c;
    c.Source = source;
    c.Line = number;
    c.System = f[0].trimmed();
    c.Code = f[1].trimmed();
    c.Parent = f[2].trimmed();
    c.Target = f[4].trimmed();
    if (c.System != Icd10 && c.System != Icd9 && c.System != Snomed)
        fail(QStringLiteral("code system \"%1\" is none of ICD-10-CM, ICD-9-CM, SNOMED CT")
                 .arg(c.System));
    if (!IsCode(c.Code))
        fail(QStringLiteral("code \"%1\" is not 1 to 20 letters, digits, \".\" or \"-\"")
                 .arg(c.Code.left(40)));
    if (!c.Parent.isEmpty() && !IsCode(c.Parent))
        fail(QStringLiteral("parent code \"%1\" is not a code").arg(c.Parent.left(40)));
    thread_local const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = isoDate.match(f[3].trimmed());
    // Text of the wrong form and impossible days such as 2015-02-30 both end as an invalid QDate,
    // so the one test for an empty server date covers both.
    const QDate from =
        m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                     : QDate();
    const QString fromText = ServerDate::FromDate(from);
    if (fromText.isEmpty())
        fail(QStringLiteral("in-use date \"%1\" is not a date YYYY-MM-DD").arg(f[3].left(40)));
    c.ActiveDay = fromText.toLongLong();
    if (c.System == Snomed) {
        if (!c.Parent.isEmpty()) fail(QStringLiteral("a SNOMED CT concept has no parent here"));
        // Also catches a missing target, as empty text is no code. Whether the target exists is
        // left to Replace, which sees all lines.
        if (!IsCode(c.Target))
            fail(
                QStringLiteral("a SNOMED CT concept needs the ICD-9-CM code it maps to as target"));
    } else if (!c.Target.isEmpty()) {
        fail(QStringLiteral("only SNOMED CT concepts have a target code"));
    }
    // Texts start at field 5, so i - 4 numbers them from 1 in messages. A caret at the end of a
    // line adds an empty last text and is rejected.
    for (qsizetype i = 5; i < f.size(); ++i) {
        // Runs of white space, tabs included, shrink to one space first, so the length limit
        // applies to the text as stored.
        const QString t = f[i].simplified();
        if (t.isEmpty()) fail(QStringLiteral("text %1 is empty").arg(i - 4));
        if (t.size() > kMaxTextLength)
            fail(QStringLiteral("text %1 is longer than %2 characters")
                     .arg(i - 4)
                     .arg(kMaxTextLength));
        const qsizetype words = Words(t).size();
        if (words == 0) fail(QStringLiteral("text %1 has no word").arg(i - 4));
        if (words > kMaxWords)
            fail(QStringLiteral("text %1 has more than %2 words").arg(i - 4).arg(kMaxWords));
        c.Texts << t;
    }
    return c;
}

} // namespace

// Upper-casing comes before the duplicate test, so "Type 2 diabetes, type 2" gives TYPE, 2,
// DIABETES. Punctuation separates: "250.00" becomes 250 and 00.
QStringList Words(const QString& text) {
    QStringList words;
    const QString upper = text.toUpper();
    qsizetype start = -1;
    // Runs one step past the end, where inWord is false, so a word that ends the text is closed
    // like any other.
    for (qsizetype i = 0; i <= upper.size(); ++i) {
        const bool inWord = i < upper.size() && upper.at(i).isLetterOrNumber();
        if (inWord && start < 0) start = i;
        if (!inWord && start >= 0) {
            const QString w = upper.mid(start, i - start);
            if (!words.contains(w)) words << w;
            start = -1;
        }
    }
    return words;
}

std::vector<TCodeLine> ParseFile(const QByteArray& content, const QString& source) {
    std::vector<TCodeLine> lines;
    int number = 0;
    // Splitting before decoding is sound because a newline byte never occurs inside a multi-byte
    // UTF-8 sequence. Blank and comment lines are counted too, so reported numbers match the file.
    for (const QByteArray& raw : content.split('\n')) {
        ++number;
        QByteArray bytes = raw;
        if (bytes.endsWith('\r')) bytes.chop(1);
        // A fresh stateless decoder for each line reports a sequence cut off at the line's end as
        // an error there instead of carrying it into the next line.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (utf8.hasError()) Malformed(source, number, QStringLiteral("not UTF-8 text"));
        // Comment lines are checked as well, since they are skipped only afterwards. Tabs pass
        // because later trimming and simplifying treat them as white space.
        for (const QChar ch : text)
            if (ch.category() == QChar::Other_Control && ch != QLatin1Char('\t'))
                Malformed(source, number, QStringLiteral("a control character"));
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        lines.push_back(ParseLine(text, source, number));
    }
    return lines;
}

// The path serves as the source name in later errors. One unreadable file discards everything read
// so far.
std::vector<TCodeLine> ReadFiles(const QStringList& paths) {
    std::vector<TCodeLine> all;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("lexicon file %1 cannot be read: %2")
                                 .arg(path, file.errorString())
                                 .toStdString());
        auto lines = ParseFile(file.readAll(), path);
        all.insert(all.end(), std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
    }
    return all;
}

// An empty list passes every check and leaves an empty lexicon. The map holds pointers into
// `lines`, which must stay unchanged during the call.
void Replace(TStore& store, const std::vector<TCodeLine>& lines) {
    // Every check comes before the first write, so a bad file changes nothing.
    QHash<QString, const TCodeLine*> byKey;
    for (const TCodeLine& c : lines) {
        const auto earlier = byKey.constFind(Key(c.System, c.Code));
        if (earlier != byKey.cend())
            Malformed(c.Source, c.Line,
                      QStringLiteral("%1 code %2 is given twice (first on line %3)")
                          .arg(c.System, c.Code)
                          .arg((*earlier)->Line));
        if (!c.Parent.isEmpty() && !byKey.contains(Key(c.System, c.Parent)))
            Malformed(
                c.Source, c.Line,
                QStringLiteral("parent %1 is not an earlier %2 code").arg(c.Parent, c.System));
        // Inserted only after the parent check, so a code cannot be its own parent and no cycle
        // can form: "250" followed by "250.0" with parent "250" passes, the reverse order fails.
        byKey.insert(Key(c.System, c.Code), &c);
    }
    // Needs its own pass over the complete map, because a target may come later than the concept
    // that names it.
    for (const TCodeLine& c : lines)
        if (c.System == Snomed && !byKey.contains(Key(Icd9, c.Target)))
            Malformed(
                c.Source, c.Line,
                QStringLiteral("target %1 is not an ICD-9-CM code of the lexicon").arg(c.Target));

    store.Write([&] {
        // Words go before expressions and expressions before codes, so no remaining row refers to
        // a deleted one.
        store.Exec("DELETE FROM lex_words");
        store.Exec("DELETE FROM lex_expressions");
        store.Exec("DELETE FROM lex_codes");
        QHash<QString, qint64> ids;
        for (const TCodeLine& c : lines) {
            // The parent's new id is already in `ids`, as the first pass proved that parents come
            // earlier. A top-level code gets NULL.
            const QVariant parent =
                c.Parent.isEmpty() ? QVariant() : QVariant(ids.value(Key(c.System, c.Parent)));
            store.Exec("INSERT INTO lex_codes (coding_system, code, code_key, parent_id, "
                       "active_day, target_code) VALUES (?, ?, ?, ?, ?, ?)",
                       {c.System, c.Code, c.Code.toUpper(), parent, c.ActiveDay, c.Target});
            // Read before the expression inserts below, which would change the last id.
            const qint64 codeId = store.LastInsertId();
            ids.insert(Key(c.System, c.Code), codeId);
            for (const QString& text : c.Texts) {
                store.Exec("INSERT INTO lex_expressions (code_id, text, match_text) "
                           "VALUES (?, ?, ?)",
                           {codeId, text, text.toUpper()});
                const qint64 expressionId = store.LastInsertId();
                for (const QString& word : Words(text))
                    store.Exec("INSERT INTO lex_words (coding_system, word, expression_id) "
                               "VALUES (?, ?, ?)",
                               {c.System, word, expressionId});
            }
        }
        // Has to wait until all codes are in: when a parent is inserted, its children are still to
        // come.
        store.Exec("UPDATE lex_codes SET is_category = 1 WHERE id IN (SELECT parent_id FROM "
                   "lex_codes WHERE parent_id IS NOT NULL)");
    });
}

// All files are parsed before Replace starts, and whatever lexicon was stored is replaced, not
// extended.
void LoadDemo(TStore& store) {
    Replace(store, ReadFiles(kDemoFiles));
}

} // namespace Lexicon
