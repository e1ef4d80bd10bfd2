/*
 * Turns a template text into reports, one line at a time. ReadReportTemplate loads and checks the
 * file, and ParseReportTemplate gives the text to a TTemplateReader, which cuts each line into
 * tokens and lets Statement act on them. What a line may say depends on the state earlier lines
 * left: the version statement seen, a report open, a table open. Item widths are checked against
 * the page set-up as they are read, so page and margins come before the first item, and the first
 * fault ends the reading with EReportError. TReport works out its page geometry here for reader
 * and renderer alike.
 */
#include "reporttemplate.h"

#include "reportfields.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace {

constexpr int FormatVersion = 1;

struct TToken {
    QString Text;
    bool Quoted = false;
};

class TTemplateReader {
public:
    TTemplateReader(const QString& file)
        : FFile(file) {}

    TReportTemplate Read(const QString& text);

private:
    // Being noreturn lets Align() and Font() end on it without a value. FLine is the line being
    // read, or the last one for faults found at the end of the text.
    [[noreturn]] void Fail(const QString& reason) const {
        throw EReportError(FFile, FLine, reason);
    }

    QList<TToken> Tokens(QStringView line) const;
    void Statement(const QList<TToken>& t);
    void Expect(const QList<TToken>& t, int least, int most, const char* form) const;
    double Number(const TToken& t, const char* what) const;
    double Width(const TToken& t, double x) const;
    TReportY Place(const TToken& t) const;
    TReportAlign Align(const TToken& t) const;
    int Font(const TToken& t) const;
    QString Content(const TToken& t) const;
    QString Word(const TToken& t, const char* what) const;
    void CheckWidth(double x, double w) const;
    // An item's "X Y WIDTH", its first three words.
    template <typename TItem> void Block(TItem& item, const QList<TToken>& t) const {
        // The position comes before the width, as a width of "*" is what remains to the right of
        // it. Needs an open report for the page size.
        item.X = Number(t[1], "position");
        item.Y = Place(t[2]);
        item.W = Width(t[3], item.X);
        CheckWidth(item.X, item.W);
    }
    TReport& Current() { return FTemplate.Reports.last(); }
    const TReport& Current() const { return FTemplate.Reports.last(); }
    void EndReport();

    QString FFile;
    int FLine = 0;
    bool FVersionSeen = false;
    bool FInReport = false;
    bool FInTable = false;
    TReportTemplate FTemplate;
};

TReportTemplate TTemplateReader::Read(const QString& text) {
    FTemplate.File = FFile;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (const QStringView raw : lines) {
        // Counts blank and comment lines too, so the number matches the one an editor shows.
        ++FLine;
        QStringView line = raw;
        if (line.endsWith(u'\r')) line.chop(1);
        const QList<TToken> t = Tokens(line);
        if (!t.isEmpty()) Statement(t);
    }
    if (!FVersionSeen)
        Fail(QStringLiteral("the file is not a report template (no \"pellinor-report 1\")"));
    // Also catches a table left open, since a table can only stand in a report that is still open.
    if (FInReport)
        Fail(QStringLiteral("report \"") + FTemplate.Reports.last().Name +
             QStringLiteral("\" has no \"end\""));
    if (FTemplate.Reports.isEmpty()) Fail(QStringLiteral("the template holds no report"));
    return FTemplate;
}

// Splits a line into bare words and quoted texts. A # starts a comment only where a token could
// begin: a#b stays one word, and in quotes it is text. A quote also ends a bare word. The line
// text 0 +2 * 5 body left "A\nB" gives eight tokens, the last holding A, a line break and B.
QList<TToken> TTemplateReader::Tokens(QStringView line) const {
    QList<TToken> tokens;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t') {
            ++i;
        } else if (c == u'#') {
            break;
        } else if (c == u'"') {
            TToken t{QString(), true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const QChar q = line[i++];
                if (q == u'"') {
                    closed = true;
                    break;
                }
                if (q != u'\\') {
                    t.Text += q;
                    continue;
                }
                if (i >= line.size()) break;
                const QChar e = line[i++];
                if (e == u'n')
                    t.Text += u'\n';
                else if (e == u'"' || e == u'\\')
                    t.Text += e;
                else
                    Fail(QStringLiteral("unknown escape \"\\") + e +
                         QStringLiteral("\" in a text"));
            }
            if (!closed) Fail(QStringLiteral("a text in quotes is not closed"));
            tokens << t;
        } else {
            const qsizetype start = i;
            while (i < line.size() && line[i] != u' ' && line[i] != u'\t' && line[i] != u'"')
                ++i;
            tokens << TToken{line.mid(start, i - start).toString(), false};
        }
    }
    return tokens;
}

// The counts include the statement word itself: "end" is 1 and "report NAME" is 2.
void TTemplateReader::Expect(const QList<TToken>& t, int least, int most, const char* form) const {
    if (t.size() < least || t.size() > most)
        Fail(QStringLiteral("\"") + t[0].Text + QStringLiteral("\" is written ") +
             QString::fromLatin1(form));
}

double TTemplateReader::Number(const TToken& t, const char* what) const {
    bool ok = false;
    // A quoted number leaves ok false and is refused. The range test alone would let NaN through,
    // as comparisons with it are false; hence isfinite().
    const double v = t.Quoted ? 0 : t.Text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > 2000)
        Fail(QStringLiteral("\"") + t.Text + QStringLiteral("\" is not a ") +
             QString::fromLatin1(what) + QStringLiteral(" (millimetres or points, 0 to 2000)"));
    return v;
}

double TTemplateReader::Width(const TToken& t, double x) const {
    // On A4 portrait with 20 mm margins 170 mm can be printed on, so an X of 30 gives 140. An X at
    // or past the right margin gives 0 or less, which CheckWidth() refuses.
    if (!t.Quoted && t.Text == u"*") return Current().PrintableMm().width() - x;
    return Number(t, "width");
}

void TTemplateReader::CheckWidth(double x, double w) const {
    const double room = Current().PrintableMm().width();
    // The 0.01 mm absorbs rounding: on 170 mm an item ending at 170.005 passes and one at 170.02
    // does not.
    if (x + w > room + 0.01)
        Fail(QStringLiteral("the item runs past the right margin (%1 mm of %2 mm)")
                 .arg(x + w, 0, 'f', 1)
                 .arg(room, 0, 'f', 1));
    if (w <= 0) Fail(QStringLiteral("the item has no width"));
}

TReportY TTemplateReader::Place(const TToken& t) const {
    // "+4" means 4 mm below the item before, "4" means 4 mm below the top margin. After the plus
    // the same limits hold, so "+-3" is refused.
    if (!t.Quoted && t.Text.startsWith(u'+')) {
        return {Number(TToken{t.Text.mid(1), false}, "distance"), true};
    }
    return {Number(t, "position"), false};
}

TReportAlign TTemplateReader::Align(const TToken& t) const {
    if (t.Text == u"left") return TReportAlign::Left;
    if (t.Text == u"center") return TReportAlign::Center;
    if (t.Text == u"right") return TReportAlign::Right;
    Fail(QStringLiteral("\"") + t.Text + QStringLiteral("\" is not left, center or right"));
}

// Returns the index in the report's font list. Fonts are only ever appended, so an index stored in
// an item stays right, and the renderer builds its fonts in the same order. Names must match in
// case, unlike report names.
int TTemplateReader::Font(const TToken& t) const {
    const QList<TReportFont>& fonts = FTemplate.Reports.last().Fonts;
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts[i].Name == t.Text) return i;
    Fail(QStringLiteral("font \"") + t.Text + QStringLiteral("\" is not declared before its use"));
}

QString TTemplateReader::Content(const TToken& t) const {
    if (!t.Quoted) Fail(QStringLiteral("a text must be in double quotes"));
    // Faulty fields are found on reading, with a line number, instead of when the report runs.
    const QString fault = ReportFields::Check(t.Text);
    if (!fault.isEmpty()) Fail(fault);
    return t.Text;
}

QString TTemplateReader::Word(const TToken& t, const char* what) const {
    if (t.Text.isEmpty())
        Fail(QStringLiteral("the ") + QString::fromLatin1(what) + QStringLiteral(" is empty"));
    return t.Text;
}

void TTemplateReader::EndReport() {
    FInReport = false;
    // One item anywhere is enough, even on a conditional page; other pages may be empty, as the
    // renderer skips them.
    for (const TReportPage& page : Current().Pages)
        if (!page.Items.isEmpty()) return;
    Fail(QStringLiteral("report \"") + Current().Name + QStringLiteral("\" prints nothing"));
}

// The checks run from the outside in: version, open table, report, and then the statements inside
// a report. As an open table is asked first, an "end" closes the table and the next "end" its
// report.
void TTemplateReader::Statement(const QList<TToken>& t) {
    const QString& word = t[0].Text;
    if (t[0].Quoted) Fail(QStringLiteral("a line must begin with a statement word"));
    if (!FVersionSeen) {
        if (word != u"pellinor-report" || t.size() != 2 ||
            t[1].Text != QString::number(FormatVersion))
            Fail(QStringLiteral("the first statement must be \"pellinor-report 1\""));
        FVersionSeen = true;
        return;
    }
    if (FInTable) {
        // Holds because the table line appended this item and nothing else can be appended until
        // its end.
        TReportTable& table = std::get<TReportTable>(Current().Pages.last().Items.last());
        if (word == u"column") {
            Expect(t, 5, 5, "column WIDTH ALIGN \"HEADER\" \"CELL\"");
            // Where the new column starts: a table at 10 with columns of 40 and 50 puts it at 100,
            // so on 170 mm of room it may be up to 70 wide.
            double used = table.X;
            for (const TReportColumn& c : table.Columns)
                used += c.Width;
            const double w = Number(t[1], "width");
            CheckWidth(used, w);
            table.Columns << TReportColumn{w, Align(t[2]), Content(t[3]), Content(t[4])};
        } else if (word == u"row") {
            Expect(t, 3, 3, "row KEY \"LABEL\"");
            table.Rows << TReportRow{Word(t[1], "row key"), Content(t[2])};
        } else if (word == u"end") {
            Expect(t, 1, 1, "end");
            if (table.Columns.isEmpty()) Fail(QStringLiteral("the table has no column"));
            FInTable = false;
        } else {
            Fail(QStringLiteral("\"") + word +
                 QStringLiteral("\" cannot stand in a table (column, row or end)"));
        }
        return;
    }
    if (word == u"report") {
        Expect(t, 2, 2, "report NAME");
        if (FInReport) Fail(QStringLiteral("a report begins before the last one ends"));
        // Find() ignores case, so names that differ only in case count as the same.
        if (FTemplate.Find(t[1].Text))
            Fail(QStringLiteral("report \"") + t[1].Text + QStringLiteral("\" is defined twice"));
        TReport report;
        report.Name = Word(t[1], "report name");
        report.Pages << TReportPage{QString(), FLine, {}};
        FTemplate.Reports << report;
        FInReport = true;
        return;
    }
    if (!FInReport)
        Fail(QStringLiteral("\"") + word + QStringLiteral("\" stands outside a report"));
    TReport& report = Current();
    // An added page counts as a start even while it is empty. Items already read were measured
    // against the old page, so the set-up may no longer change.
    const bool started = report.Pages.size() > 1 || !report.Pages.first().Items.isEmpty();
    if (word == u"page") {
        Expect(t, 3, 3, "page Letter|A4|Legal portrait|landscape");
        if (started) Fail(QStringLiteral("the page set-up must come before the first item"));
        const QHash<QString, QPageSize::PageSizeId> sizes{
            {QStringLiteral("Letter"), QPageSize::Letter},
            {QStringLiteral("A4"), QPageSize::A4},
            {QStringLiteral("Legal"), QPageSize::Legal}};
        if (!sizes.contains(t[1].Text))
            Fail(QStringLiteral("\"") + t[1].Text +
                 QStringLiteral("\" is not Letter, A4 or Legal"));
        report.PageSize = sizes.value(t[1].Text);
        if (t[2].Text == u"portrait")
            report.Orientation = QPageLayout::Portrait;
        else if (t[2].Text == u"landscape")
            report.Orientation = QPageLayout::Landscape;
        else
            Fail(QStringLiteral("\"") + t[2].Text +
                 QStringLiteral("\" is not portrait or landscape"));
    } else if (word == u"margins") {
        Expect(t, 5, 5, "margins LEFT TOP RIGHT BOTTOM");
        if (started) Fail(QStringLiteral("the margins must come before the first item"));
        report.Margins = QMarginsF(Number(t[1], "margin"), Number(t[2], "margin"),
                                   Number(t[3], "margin"), Number(t[4], "margin"));
        // Measured with the page size and orientation read so far: on A4 portrait, side margins of
        // 100 and 95 mm leave 15 and are refused.
        const QSizeF room = report.PrintableMm();
        if (room.width() < 20 || room.height() < 20)
            Fail(QStringLiteral("the margins leave no room on the page"));
    } else if (word == u"font") {
        Expect(t, 4, 6, "font NAME \"FAMILY\" POINTS [bold] [italic]");
        TReportFont font{Word(t[1], "font name"), Word(t[2], "font family"), Number(t[3], "size"),
                         false, false};
        if (font.Points < 4 || font.Points > 72)
            Fail(QStringLiteral("a font size must be from 4 to 72 points"));
        for (int i = 4; i < t.size(); ++i) {
            if (t[i].Text == u"bold")
                font.Bold = true;
            else if (t[i].Text == u"italic")
                font.Italic = true;
            else
                Fail(QStringLiteral("\"") + t[i].Text + QStringLiteral("\" is not bold or italic"));
        }
        for (const TReportFont& f : report.Fonts)
            if (f.Name == font.Name)
                Fail(QStringLiteral("font \"") + font.Name +
                     QStringLiteral("\" is declared twice"));
        report.Fonts << font;
    } else if (word == u"text") {
        Expect(t, 8, 10, "text X Y WIDTH HEIGHT FONT ALIGN \"TEXT\" [when PARAMETER]");
        // Expect() lets nine words through; a condition needs both "when" and its parameter.
        if (t.size() != 8 && (t.size() != 10 || t[8].Text != u"when"))
            Fail(QStringLiteral("\"text\" ends with its text or with \"when PARAMETER\""));
        TReportText item;
        if (t.size() == 10) item.When = Word(t[9], "parameter name");
        Block(item, t);
        item.H = Number(t[4], "height");
        item.Font = Font(t[5]);
        item.Align = Align(t[6]);
        item.Content = Content(t[7]);
        report.Pages.last().Items << item;
    } else if (word == u"rule") {
        Expect(t, 4, 5, "rule X Y WIDTH [THICKNESS]");
        TReportRule item;
        Block(item, t);
        if (t.size() == 5) item.Thickness = Number(t[4], "thickness");
        report.Pages.last().Items << item;
    } else if (word == u"table") {
        Expect(t, 6, 6, "table X Y FONT HEADFONT ROWHEIGHT");
        TReportTable item;
        item.X = Number(t[1], "position");
        item.Y = Place(t[2]);
        item.Font = Font(t[3]);
        item.HeadFont = Font(t[4]);
        item.RowHeight = Number(t[5], "row height");
        if (item.RowHeight <= 0) Fail(QStringLiteral("the row height must be above 0"));
        report.Pages.last().Items << item;
        FInTable = true;
    } else if (word == u"calendar") {
        Expect(t, 7, 7, "calendar X Y WIDTH CELLHEIGHT FONT PARAMETER");
        TReportCalendar item;
        Block(item, t);
        item.CellHeight = Number(t[4], "cell height");
        if (item.CellHeight < 8) Fail(QStringLiteral("a calendar cell must be at least 8 mm high"));
        item.Font = Font(t[5]);
        item.Parameter = Word(t[6], "parameter name");
        report.Pages.last().Items << item;
    } else if (word == u"lines") {
        Expect(t, 6, 6, "lines X Y WIDTH FONT PARAMETER");
        TReportLines item;
        Block(item, t);
        item.Font = Font(t[4]);
        item.Parameter = Word(t[5], "parameter name");
        report.Pages.last().Items << item;
    } else if (word == u"bars") {
        Expect(t, 7, 7, "bars X Y WIDTH ROWHEIGHT FONT PARAMETER");
        TReportBars item;
        Block(item, t);
        // At 40 mm the labels take a third, 13.3 mm, and 26.7 mm remain for the gaps, the longest
        // bar and its value.
        if (item.W < 40) Fail(QStringLiteral("a bar chart must be at least 40 mm wide"));
        item.RowHeight = Number(t[4], "row height");
        if (item.RowHeight < 3) Fail(QStringLiteral("a bar must be at least 3 mm high"));
        item.Font = Font(t[5]);
        item.Parameter = Word(t[6], "parameter name");
        report.Pages.last().Items << item;
    } else if (word == u"newpage") {
        if (t.size() == 3 && t[1].Text == u"when") {
            // The line number is kept for errors in the page's calendar or chart parameters, which
            // show only when the report runs.
            report.Pages << TReportPage{Word(t[2], "parameter name"), FLine, {}};
        } else {
            Expect(t, 1, 1, "newpage [when PARAMETER]");
            report.Pages << TReportPage{QString(), FLine, {}};
        }
    } else if (word == u"end") {
        Expect(t, 1, 1, "end");
        EndReport();
    } else {
        Fail(QStringLiteral("unknown statement \"") + word + u'"');
    }
}

} // namespace

QPageLayout TReport::Layout() const {
    return QPageLayout(QPageSize(PageSize), Orientation, Margins, QPageLayout::Millimeter);
}

QSizeF TReport::PrintableMm() const {
    // QPageSize gives these sizes in portrait, so landscape swaps them: A4 becomes 297 by 210, and
    // margins of 15 mm all round leave 267 by 180.
    QSizeF page = QPageSize(PageSize).size(QPageSize::Millimeter);
    if (Orientation == QPageLayout::Landscape) page.transpose();
    return {page.width() - Margins.left() - Margins.right(),
            page.height() - Margins.top() - Margins.bottom()};
}

// The pointer refers into Reports and lasts only as long as the list is unchanged.
const TReport* TReportTemplate::Find(const QString& name) const {
    for (const TReport& r : Reports)
        if (r.Name.compare(name, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

TReportTemplate ReadReportTemplate(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw EReportError(path, 0, QStringLiteral("the file does not exist"));
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(path, 0,
                           QStringLiteral("the file cannot be read (") + file.errorString() + u')');
    // A template is small; anything large is not one.
    if (file.size() > 1024 * 1024)
        throw EReportError(path, 0, QStringLiteral("the file is too large for a template"));
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    // Decoding puts U+FFFD in place of invalid bytes. The character may also stand in a valid
    // file, so it counts as a fault only when its own UTF-8 bytes are absent.
    if (text.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        throw EReportError(path, 0, QStringLiteral("the file is not UTF-8 text"));
    // A byte-order mark would stick to the first word and make the version statement unknown.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return ParseReportTemplate(path, text);
}

// The file name serves only for error messages and the template's File field. A new reader is made
// for each text because its state is never reset.
TReportTemplate ParseReportTemplate(const QString& file, const QString& text) {
    return TTemplateReader(file).Read(text);
}
