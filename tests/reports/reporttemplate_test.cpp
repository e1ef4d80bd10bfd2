// The template reader: a good template reads into its reports, and every kind of fault in a file
// is an error naming the file and the line, never a crash. The shipped templates read.

#include "reporterror.h"
#include "reportfields.h"
#include "reporttemplate.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The good template has to stay good: one test reads its items by position, and another damages
// copies of it to look for crashes. The doubled braces around x stand for literal braces, not a
// field.
const QString kGood = QStringLiteral("pellinor-report 1\n"
                                     "# a comment\n"
                                     "report Letter1\n"
                                     "  page A4 landscape\n"
                                     "  margins 10 12 10 12\n"
                                     "  font body \"DejaVu Sans\" 10\n"
                                     "  font head \"DejaVu Sans\" 12 bold italic\n"
                                     "  text 0 0 * 8 head center \"{Heading1} {{x}}\"\n"
                                     "  text 0 +1 * 0 body left \"{INR}\" when INR\n"
                                     "  rule 0 +2 100 0.5\n"
                                     "  table 5 +3 body head 7\n"
                                     "    column 40 left \"Day\" \"{row}\"\n"
                                     "    column 30 right \"Tablets\" \"{%T}\"\n"
                                     "    row SUN \"Sunday\"\n"
                                     "  end\n"
                                     "newpage when Calendar\n"
                                     "  calendar 0 0 * 20 body Calendar\n"
                                     "end\n");

TEST(ReportTemplateTest, AGoodTemplateReadsIntoItsReport) {
    const TReportTemplate t = ParseReportTemplate(QStringLiteral("good.rav"), kGood);
    ASSERT_EQ(t.Reports.size(), 1);
    // The report is named "Letter1" in the file, so finding it as "letter1" shows that names
    // ignore case. The pointer is into t, which must outlive it.
    const TReport* r = t.Find(QStringLiteral("letter1"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->PageSize, QPageSize::A4);
    EXPECT_EQ(r->Orientation, QPageLayout::Landscape);
    // The template gives the margins in the order of QMarginsF: left, top, right, bottom.
    EXPECT_EQ(r->Margins, QMarginsF(10, 12, 10, 12));
    ASSERT_EQ(r->Fonts.size(), 2);
    EXPECT_TRUE(r->Fonts[1].Bold && r->Fonts[1].Italic);
    ASSERT_EQ(r->Pages.size(), 2);
    EXPECT_EQ(r->Pages[1].When, u"Calendar");
    // Two texts, a rule and a table make four; the columns and rows belong to the table, and its
    // "end" closes the table and not the report.
    ASSERT_EQ(r->Pages[0].Items.size(), 4);
    EXPECT_EQ(std::get<TReportText>(r->Pages[0].Items[1]).When, u"INR");
    // std::get throws if the item is of another kind, so a change in the order of the template's
    // items fails here.
    const auto& text = std::get<TReportText>(r->Pages[0].Items[0]);
    // A4 on its side is 297 mm wide; less 10 mm at each side, 277 mm are left, and the text starts
    // at 0.
    EXPECT_DOUBLE_EQ(text.W, r->PrintableMm().width()); // "*" runs to the right margin
    const auto& rule = std::get<TReportRule>(r->Pages[0].Items[2]);
    // The plus sign in "+2" is kept as the Below flag and the number as 2, so a place relative to
    // what stands above is told apart from a fixed one.
    EXPECT_TRUE(rule.Y.Below);
    EXPECT_DOUBLE_EQ(rule.Y.Mm, 2);
    const auto& table = std::get<TReportTable>(r->Pages[0].Items[3]);
    ASSERT_EQ(table.Columns.size(), 2);
    ASSERT_EQ(table.Rows.size(), 1);
    // The second cell is "{%T}"; with the row's key SUN in place of the percent sign it names
    // SUNT, whose value is filled in.
    EXPECT_EQ(ReportFields::Fill(table.Columns[1].Cell,
                                 {{QStringLiteral("SUNT"), QStringLiteral("1½")}},
                                 table.Rows[0].Key, table.Rows[0].Label),
              u"1½");
    EXPECT_EQ(t.Find(QStringLiteral("Other")), nullptr);
}

struct TBadCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters and digits.
    const char* Name;
    const char* Text;
    // Counted from 1. A fault known only when the text runs out is put on the line after the last
    // line break: "NoReport" has two lines and expects 3, "NoEnd" has four and expects 5.
    int Line;
    const char* Reason; // a part of the error's reason
};

// Each file is wrong at the line given.
const TBadCase kBad[] = {
    {"Empty", "", 1, "not a report template"},
    {"NoVersion", "report A\nend\n", 1, "pellinor-report 1"},
    {"WrongVersion", "pellinor-report 2\n", 1, "pellinor-report 1"},
    {"NoReport", "pellinor-report 1\n# nothing\n", 3, "holds no report"},
    {"UnknownStatement", "pellinor-report 1\nreport A\n  txet 0 0 * 0 f left \"x\"\nend\n", 3,
     "unknown statement \"txet\""},
    {"OutsideReport", "pellinor-report 1\nfont f \"Sans\" 10\n", 2, "outside a report"},
    {"UnclosedQuote", "pellinor-report 1\nreport A\nfont f \"Sans 10\n", 3, "not closed"},
    {"BadEscape", "pellinor-report 1\nreport A\nfont f \"Sa\\qns\" 10\n", 3, "unknown escape"},
    {"BadNumber",
     "pellinor-report 1\nreport A\nfont f \"Sans\" 10\ntext x 0 10 0 f left \"a\"\nend\n", 4,
     "\"x\" is not a position"},
    {"NegativeNumber", "pellinor-report 1\nreport A\nmargins -1 10 10 10\n", 3, "is not a margin"},
    {"HugeNumber", "pellinor-report 1\nreport A\nmargins 1e300 10 10 10\n", 3, "is not a margin"},
    {"NotANumber", "pellinor-report 1\nreport A\nmargins nan 10 10 10\n", 3, "is not a margin"},
    {"MarginsFillPage", "pellinor-report 1\nreport A\nmargins 100 10 100 10\n", 3, "no room"},
    {"UnknownFont", "pellinor-report 1\nreport A\ntext 0 0 10 0 body left \"a\"\n", 3,
     "font \"body\" is not declared"},
    {"FontTwice", "pellinor-report 1\nreport A\nfont f \"S\" 10\nfont f \"S\" 11\n", 4,
     "declared twice"},
    {"FontSize", "pellinor-report 1\nreport A\nfont f \"S\" 200\n", 3, "4 to 72"},
    {"FontStyle", "pellinor-report 1\nreport A\nfont f \"S\" 10 heavy\n", 3, "not bold or italic"},
    {"TooWide", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 100 0 100 0 f left \"a\"\n", 4,
     "past the right margin"},
    {"BadAlign", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 10 0 f middle \"a\"\n", 4,
     "not left, center or right"},
    {"UnquotedText", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 10 0 f left a\n", 4,
     "in double quotes"},
    {"UnclosedField", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 10 0 f left \"{X\"\n",
     4, "not closed"},
    {"StrayBrace", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 10 0 f left \"X}\"\n", 4,
     "closes no field"},
    {"BadFieldName",
     "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 10 0 f left \"{a b}\"\n", 4,
     "cannot hold"},
    {"TooFewWords", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 10 f left \"a\"\n", 4,
     "is written text X Y"},
    {"TextWhen", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 10 0 f left \"a\" if B\n",
     4, "with \"when PARAMETER\""},
    {"PageLate",
     "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 10 0 f left \"a\"\npage A4 portrait\n",
     5, "before the first item"},
    {"PageSize", "pellinor-report 1\nreport A\npage A7 portrait\n", 3, "not Letter, A4 or Legal"},
    {"TableStatement",
     "pellinor-report 1\nreport A\nfont f \"S\" 10\ntable 0 0 f f 5\ntext 0 0 1 0 f left \"a\"\n",
     5, "cannot stand in a table"},
    {"TableNoColumn", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntable 0 0 f f 5\nend\n", 5,
     "no column"},
    {"TableTooWide",
     "pellinor-report 1\nreport A\nfont f \"S\" 10\ntable 0 0 f f 5\ncolumn 100 left \"a\" \"b\"\n"
     "column 100 left \"a\" \"b\"\n",
     6, "past the right margin"},
    {"CalendarCell", "pellinor-report 1\nreport A\nfont f \"S\" 10\ncalendar 0 0 * 3 f C\n", 4,
     "at least 8 mm"},
    {"BarsNarrow", "pellinor-report 1\nreport A\nfont f \"S\" 10\nbars 0 0 30 5 f B\n", 4,
     "at least 40 mm wide"},
    {"BarsLow", "pellinor-report 1\nreport A\nfont f \"S\" 10\nbars 0 0 * 2 f B\n", 4,
     "at least 3 mm high"},
    {"LinesWords", "pellinor-report 1\nreport A\nfont f \"S\" 10\nlines 0 0 * f\n", 4,
     "is written lines X Y"},
    {"ReportTwice",
     "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 1 0 f left \"a\"\nend\nreport a\n", 6,
     "defined twice"},
    {"NestedReport", "pellinor-report 1\nreport A\nreport B\n", 3, "before the last one ends"},
    {"NoEnd", "pellinor-report 1\nreport A\nfont f \"S\" 10\ntext 0 0 1 0 f left \"a\"\n", 5,
     "has no \"end\""},
    {"PrintsNothing", "pellinor-report 1\nreport A\nfont f \"S\" 10\nend\n", 4, "prints nothing"},
};

// Each entry of kBad runs as a test of its own, so one wrong message does not hide the others.
class ReportTemplateFaultTest : public ::testing::TestWithParam<TBadCase> {};

TEST_P(ReportTemplateFaultTest, NamesTheFileAndTheLine) {
    const TBadCase& c = GetParam();
    try {
        // Only the text is parsed; the path need not exist and serves to name the file in the
        // error.
        ParseReportTemplate(QStringLiteral("/clinic/reports/CVisit.rav"),
                            QString::fromUtf8(c.Text));
        // FAIL returns from the test, so a template that is wrongly accepted is reported here and
        // not passed over in silence.
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.File(), u"/clinic/reports/CVisit.rav");
        EXPECT_EQ(e.Line(), c.Line) << e.Message().toStdString();
        EXPECT_TRUE(e.Reason().contains(QString::fromUtf8(c.Reason))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Report template /clinic/reports/CVisit.rav, line ") +
            QString::number(c.Line) + u':'))
            << e.Message().toStdString();
    }
}

// The function at the end names each test after its case; without it GoogleTest would number them,
// and adding a case in the middle would shift the names.
INSTANTIATE_TEST_SUITE_P(Files, ReportTemplateFaultTest, ::testing::ValuesIn(kBad),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(ReportTemplateTest, AMissingFileIsAnErrorNamingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CVisit.rav"));
    try {
        ReadReportTemplate(path);
        FAIL() << "no error";
    } catch (const EReportError& e) {
        // The file is named by the path exactly as it was passed in, so the user can see which
        // place was searched.
        EXPECT_EQ(e.File(), path);
        // Zero stands for the file as a whole, as lines count from 1; the message then leaves out
        // its ", line" part, as the next check shows.
        EXPECT_EQ(e.Line(), 0);
        EXPECT_EQ(e.Message(), QStringLiteral("Report template ") + path +
                                   QStringLiteral(": the file does not exist"));
    }
}

TEST(ReportTemplateTest, AFileThatIsNotTextIsAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MAppt.rav"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the third byte is zero, where a plain C string would end. The
    // byte 0xFF cannot occur in UTF-8, so the file is not valid text although the header follows.
    f.write(QByteArray("\xff\xfe\x00\x01pellinor-report 1\n", 21));
    // Closing flushes the buffer; until then the reader could find the file empty and fail for
    // another reason.
    f.close();
    EXPECT_THROW(ReadReportTemplate(path), EReportError);
}

// Every cut and every single-byte change of a good template either reads or raises the error:
// nothing else escapes and nothing crashes.
TEST(ReportTemplateTest, DamagedCopiesOfAGoodTemplateNeverCrash) {
    const QByteArray good = kGood.toUtf8();
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    QRandomGenerator random(20261221);
    int errors = 0;
    for (int n = 0; n < 3000; ++n) {
        QByteArray bytes = good;
        // The first rounds cut the template to n bytes, from empty up to one byte short. It is far
        // shorter than 3000 bytes, so the remaining rounds overwrite bytes in a copy of full
        // length.
        if (n < good.size()) {
            bytes.truncate(n);
        } else {
            // Three places are drawn per copy. The same place may come up twice, or a byte be
            // replaced by itself, so fewer than three may really change and some copies still read
            // well.
            for (int k = 0; k < 3; ++k)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        }
        try {
            // Bytes that are not UTF-8 become replacement characters here, so the parser sees them
            // as odd text. An exception of another type is not caught below and fails the test.
            ParseReportTemplate(QStringLiteral("fuzz.rav"), QString::fromUtf8(bytes));
        } catch (const EReportError& e) {
            ++errors;
            EXPECT_GE(e.Line(), 1);
            EXPECT_LE(e.Line(), bytes.count('\n') + 1);
        }
    }
    // Guards the loop itself: if every copy read without error, the checks in the handler would
    // never have run. The empty copy alone should raise one.
    EXPECT_GT(errors, 0);
}

TEST(ReportTemplateTest, TheShippedTemplatesRead) {
    const struct {
        // The file and the report looked for in it; their names need not agree, as "MAppt.rav"
        // with "rptNoShow" shows.
        const char* File;
        const char* Report;
    } shipped[] = {
        {"CVisit.rav", "VComp"}, {"ClinicTTR.rav", "ClinicTTR"}, {"MAppt.rav", "rptNoShow"}};
    for (const auto& s : shipped) {
        // A fault in a shipped file is thrown out of the test, and the message then names the file
        // and the line to mend.
        const TReportTemplate t = ReadReportTemplate(QStringLiteral(PELLINOR_REPORT_TEMPLATES "/") +
                                                     QString::fromLatin1(s.File));
        // Find gives null for a report the file does not hold, so a renamed report fails here even
        // though its file still reads.
        EXPECT_NE(t.Find(QString::fromLatin1(s.Report)), nullptr) << s.File;
    }
}

TEST(ReportFieldsTest, FieldsFillFromTheParametersIgnoringCase) {
    const TReportParams params{{QStringLiteral("HEADING1"), QStringLiteral("HALDEN")},
                               {QStringLiteral("SUNT"), QStringLiteral("1½")}};
    // A parameter that is not set fills in as nothing, not as an error or as its own name. Doubled
    // braces come out single, so "{{}}" leaves "{}".
    EXPECT_EQ(ReportFields::Fill(QStringLiteral("[{Heading1}] {unset}{{}}"), params),
              u"[HALDEN] {}");
    // The two arguments after the parameters are the row's key and label: {row} prints the label
    // "Sunday", while the key SUN takes the place of the percent sign.
    EXPECT_EQ(ReportFields::Fill(QStringLiteral("{row}: {%T}"), params, QStringLiteral("SUN"),
                                 QStringLiteral("Sunday")),
              u"Sunday: 1½");
    // Check returns the fault as text, so an empty result means the string is good; {{c}} is
    // literal text and needs no parameter.
    EXPECT_TRUE(ReportFields::Check(QStringLiteral("a {b} {{c}}")).isEmpty());
}

} // namespace
