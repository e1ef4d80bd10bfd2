// A report run to its outputs: a PDF file read back with pdftotext, the modal preview under the
// offscreen platform, the "Output Options" dialog, the printer set-up; and the errors a bad
// calendar parameter or an unwritable file give.

#include "barlines.h"
#include "calendarlines.h"
#include "frmreportsetup.h"
#include "pdftext.h"
#include "reporterror.h"
#include "reportproject.h"
#include "reportsystem.h"
#include "reporttemplate.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kTemplate = QStringLiteral("pellinor-report 1\n"
                                         "report Sample\n"
                                         "  page Letter portrait\n"
                                         "  font body \"DejaVu Sans\" 10\n"
                                         "  text 0 0 * 0 body center \"{Heading1}\"\n"
                                         "  text 0 +4 * 0 body left \"Memo: {memo}\"\n"
                                         "  text 0 +4 * 0 body left \"Hidden {gone}\" when gone\n"
                                         "  table 0 +4 body body 7\n"
                                         "    column 50 left \"Day\" \"{row}\"\n"
                                         "    column 40 right \"Tablets\" \"{%T}\"\n"
                                         "    row SUN \"Sunday\"\n"
                                         "    row MON \"Monday\"\n"
                                         "  end\n"
                                         "newpage when Calendar\n"
                                         "  calendar 0 0 * 25 body Calendar\n"
                                         "end\n");

class ReportOutputTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test may add to FParams or replace the
    // hooks of FSystem without touching the next one. The names are in upper case while the
    // template writes {Heading1} and {memo}; filling ignores case. MEMO holds a CR LF pair, so one
    // field has to print as two lines.
    void SetUp() override {
        FFile = ParseReportTemplate(QStringLiteral("sample.rav"), kTemplate);
        FParams = {{QStringLiteral("HEADING1"), QStringLiteral("HALDEN MEDICAL CENTER")},
                   {QStringLiteral("MEMO"), QStringLiteral("first line\r\nsecond line")},
                   {QStringLiteral("SUNT"), QStringLiteral("1½")},
                   {QStringLiteral("MONT"), QStringLiteral("¾")}};
    }
    // The path lies in the fixture's own temporary directory, which goes with the fixture, so no
    // test finds another's PDF.
    QString Pdf() const { return FDir.filePath(QStringLiteral("out.pdf")); }
    // The reference points into FFile, so it holds only while FFile is not assigned again.
    const TReport& Report() const { return FFile.Reports.first(); }

    QTemporaryDir FDir;
    TReportTemplate FFile;
    TReportParams FParams;
    TReportSystem FSystem;
};

TEST_F(ReportOutputTest, APdfCarriesEveryFilledFieldAndTheJobTitle) {
    // The result is the number of pages: 1, because the second page waits for a CALENDAR parameter
    // that is not set here.
    EXPECT_EQ(FSystem.WritePdf(FFile, Report(), FParams, Pdf()), 1);
    const QString text = PdfText(Pdf());
    ASSERT_FALSE(text.isNull()) << "pdftotext failed";
    for (const char* part : {"HALDEN MEDICAL CENTER", "Memo: first line", "second line", "Sunday",
                             "1½", "Monday", "¾", "Tablets"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Hidden"))); // its parameter is empty
    // The job title is in the document's properties, not on a page, so pdftotext cannot show it
    // and pdfinfo is asked instead. The title expected is the default JobTitle of TReportSystem.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {Pdf()});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QStringLiteral("ReportPrinter Report")));
}

TEST_F(ReportOutputTest, APageWhoseParameterIsSetPrintsAndCarriesTheCalendar) {
    // A day is seven pieces parted by carets: date, tablets, two texts, colour, mark and note. An
    // empty piece keeps its caret, so the first line ends in two. Days may be missing, as between
    // the 22nd and the 28th; both the 21st and the 28th are Mondays, so the days fall in two
    // weeks.
    FParams.insert(QStringLiteral("CALENDAR"),
                   QStringLiteral("2026-12-21^1.5^1½ tablets^= 7.5 mg^#ffcc99^^\r\n"
                                  "2026-12-22^0^NO warfarin^^#ffcc99^hold^\r\n"
                                  "2026-12-28^1^1 tablet^= 5 mg^#ffcc99^draw^INR test"));
    EXPECT_EQ(FSystem.WritePdf(FFile, Report(), FParams, Pdf()), 2);
    const QString text = PdfText(Pdf());
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty; hence at least 2, not exactly 2.
    const QStringList pages = text.split(u'\f');
    ASSERT_GE(pages.size(), 2);
    // A text may wrap inside its narrow cell; flattened, "NO warfarin" is found even when it was
    // printed on two lines.
    const QString calendar = Flat(pages[1]);
    for (const char* part : {"Sunday", "Saturday", "Dec 21", "1½ tablets", "= 7.5 mg",
                             "NO warfarin", "Dec 28", "INR test"})
        EXPECT_TRUE(calendar.contains(QString::fromUtf8(part))) << part << "\n"
                                                                << calendar.toStdString();
}

TEST_F(ReportOutputTest, ABadCalendarLineIsAnErrorAndWritesNothing) {
    // The first line is good and the second has no date, so the error must count lines within the
    // parameter's value.
    FParams.insert(QStringLiteral("CALENDAR"),
                   QStringLiteral("2026-12-21^1^a^b^#ffcc99^^\r\nnot a day^1^a^b^#fff^^"));
    try {
        FSystem.WritePdf(FFile, Report(), FParams, Pdf());
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.File(), u"sample.rav");
        EXPECT_EQ(e.Line(), 14); // the page's "newpage"
        EXPECT_TRUE(e.Reason().contains(QStringLiteral("line 2"))) << e.Message().toStdString();
    }
}

// A list of any length runs on over continuation pages, every line printed once; the bars carry
// their labels and values; a bar line that does not read is an error and the file is not touched.
TEST_F(ReportOutputTest, ListsRunOnOverPagesAndBarsCarryTheirValues) {
    const TReportTemplate file = ParseReportTemplate(
        QStringLiteral("list.rav"), QStringLiteral("pellinor-report 1\n"
                                                   "report List\n"
                                                   "  font body \"DejaVu Sans\" 10\n"
                                                   "  bars 0 0 * 6 body Bands\n"
                                                   "  lines 0 +4 * body Rows\n"
                                                   "end\n"));
    QStringList rows;
    // The closing word "row" keeps the names apart: "Patient 1 row" is not found inside "Patient
    // 10 row", as "Patient 1" would be. That makes the count of one below meaningful.
    for (int i = 1; i <= 150; ++i)
        rows << QStringLiteral("Patient %1 row").arg(i);
    TReportParams params{{QStringLiteral("BANDS"), QStringLiteral("below 40%^12\n40-65%^0")},
                         {QStringLiteral("ROWS"), rows.join(u'\n')}};
    const int pages = FSystem.WritePdf(file, file.Reports.first(), params, Pdf());
    // How many rows fit on a page depends on the font's metrics, so only a lower bound is set
    // here; the exact number is checked against the PDF below.
    EXPECT_GE(pages, 3);
    const QString text = PdfText(Pdf());
    ASSERT_FALSE(text.isNull()) << "pdftotext failed";
    // The empty piece after the last form feed is skipped, so the pieces left are the pages and
    // must match the number returned.
    EXPECT_EQ(text.split(u'\f', Qt::SkipEmptyParts).size(), pages);
    for (const char* part : {"below 40%", "12", "40-65%"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // The line break in the search asks that each row ends its own line; a count of 0 is a row
    // lost at a page break, 2 a row repeated after it.
    for (const QString& row : rows)
        EXPECT_EQ(text.count(row + u'\n'), 1) << row.toStdString();

    // A report that fails leaves the PDF written before at that place as it was.
    params.insert(QStringLiteral("BANDS"), QStringLiteral("below 40%^12\nno value here"));
    try {
        // The same path is used again on purpose, so that a good PDF stands where the failing
        // report would go. The second bar line has no caret and so no value.
        FSystem.WritePdf(file, file.Reports.first(), params, Pdf());
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Reason().contains(QStringLiteral("bar chart"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Reason().contains(QStringLiteral("line 2"))) << e.Message().toStdString();
    }
    // Equal text shows the earlier file is still there and readable; a removed or half-written one
    // would give a null or shorter string.
    EXPECT_EQ(PdfText(Pdf()), text);
}

TEST(BarLinesTest, ValuesMustBeNumbersNotBelowZero) {
    QString fault;
    // The blank line is passed over and blanks around a line do no harm, so three lines give two
    // bars. "a^b^3" is cut at its last caret into the label "a^b" and the value 3.
    const QList<TBarLine> bars = ReadBarLines(QStringLiteral("a^b^3\n\n c^0.5 "), &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0].Label, u"a^b"); // the value is after the last caret
    EXPECT_DOUBLE_EQ(bars[1].Value, 0.5);
    // In turn: no caret, nothing after the caret, a negative value, a value that is not a number,
    // and one too large for a double. Zero is allowed, as the "40-65%^0" bar above shows.
    for (const char* bad : {"x", "x^", "x^-1", "x^nan", "x^1e999"}) {
        // Without this a message left from the case before could pass for this one's.
        fault.clear();
        ReadBarLines(QString::fromLatin1(bad), &fault);
        EXPECT_TRUE(fault.contains(QStringLiteral("line 1"))) << bad;
    }
}

TEST(CalendarLinesTest, FaultsAreNamedByLine) {
    const struct {
        // An empty Fault marks a line that must read without error; otherwise it is a part of the
        // message expected. The second case has one caret too few and so six pieces, and the last
        // shows that the same day twice counts as out of order.
        const char* Text;
        const char* Fault;
    } cases[] = {
        {"2026-12-21^1^a^b^#ffcc99^^", ""},
        {"2026-12-21^1^a^b^#ffcc99^", "line 1 (seven pieces"},
        {"2026-12-21^x^a^b^#ffcc99^^", "line 1 (tablets"},
        {"2026-12-21^1^a^b^purpleish^^", "line 1 (colour"},
        {"2026-12-21^1^a^b^#ffcc99^later^", "line 1 (mark"},
        {"2026-12-21^1^a^b^#ffcc99^^\n2026-12-21^1^a^b^#ffcc99^^", "line 2 (days out of order"}};
    for (const auto& c : cases) {
        QString fault;
        ReadCalendarLines(QString::fromUtf8(c.Text), &fault);
        if (*c.Fault == 0)
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        else
            EXPECT_TRUE(fault.contains(QString::fromUtf8(c.Fault)))
                << c.Text << ": " << fault.toStdString();
    }
}

// The directories in the path do not exist and are not created; the failure to open the file has
// to come out as EReportError.
TEST_F(ReportOutputTest, AFileThatCannotBeWrittenIsAnError) {
    EXPECT_THROW(FSystem.WritePdf(FFile, Report(), FParams,
                                  FDir.filePath(QStringLiteral("no/such/dir/x.pdf"))),
                 EReportError);
}

TEST_F(ReportOutputTest, ThePreviewOpensModallyWithItsTitleAndDrawsThePages) {
    // ChooseOutput answers in place of the "Output Options" dialog, so the only dialog that
    // reaches RunDialog is the preview.
    FSystem.ChooseOutput = [](const TReportSystem&) {
        return std::optional<TReportOutput>(TReportOutput{TReportDestination::Preview, QString()});
    };
    QString title;
    bool modal = false;
    // RunDialog stands in for running the dialog's own event loop, which would wait for a user.
    // What is needed later is copied out here, so the test does not touch the dialog after Run
    // returns.
    FSystem.RunDialog = [&](QDialog& dialog) {
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&dialog), nullptr);
        title = dialog.windowTitle();
        modal = dialog.windowModality() == Qt::ApplicationModal;
        // The preview draws its pages only when it is painted, so it has to be shown and the
        // pending events handled before it is closed.
        dialog.show();
        QCoreApplication::processEvents();
        dialog.reject();
        return int(QDialog::Rejected);
    };
    // Closing the preview gives Rejected, yet the run still counts its one page; a rejected
    // printer set-up, tested below, gives 0.
    EXPECT_EQ(FSystem.Run(FFile, Report(), FParams), 1);
    EXPECT_EQ(title, u"Report Preview");
    EXPECT_TRUE(modal);
}

TEST_F(ReportOutputTest, OutputOptionsStartsOnThePrinterAndCanWriteAPdf) {
    const QString path = Pdf();
    QStringList shown;
    // ChooseOutput is not replaced here, so Run puts up the real options dialog and hands it to
    // this hook.
    FSystem.RunDialog = [&](QDialog& dialog) {
        shown << dialog.windowTitle();
        auto* setup = qobject_cast<TfrmReportSetup*>(&dialog);
        EXPECT_NE(setup, nullptr);
        // ASSERT_NE cannot be used in a lambda that returns a value, so the null pointer is turned
        // away by hand after the EXPECT.
        if (!setup) return int(QDialog::Rejected);
        EXPECT_TRUE(setup->rbPrinter->isChecked());
        EXPECT_FALSE(setup->edtPdfFile->isEnabled());
        // Choosing PDF alone must not allow OK; the button waits for a file name, so a run cannot
        // start without a place to write.
        setup->rbPdf->setChecked(true);
        EXPECT_FALSE(setup->btnOK->isEnabled()); // no file named yet
        setup->edtPdfFile->setText(path);
        EXPECT_TRUE(setup->btnOK->isEnabled());
        // No button is pressed: Accepted is returned as if OK had been, and Run takes the choice
        // and path from the dialog's controls.
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(FSystem.Run(FFile, Report(), FParams), 1);
    // One title only: writing a PDF does not go on to the printer set-up.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Output Options")});
    EXPECT_TRUE(PdfText(path).contains(QStringLiteral("HALDEN MEDICAL CENTER")));
}

TEST_F(ReportOutputTest, ThePrinterIsSetUpFirstAndCancellingPrintsNothing) {
    FSystem.ChooseOutput = [](const TReportSystem&) {
        // A default TReportOutput means the printer, so the next dialog must be Qt's print dialog.
        return std::optional<TReportOutput>(TReportOutput{});
    };
    bool setupShown = false;
    FSystem.RunDialog = [&](QDialog& dialog) {
        setupShown = qobject_cast<QPrintDialog*>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    // Zero pages tells the caller that the user cancelled; it is not an error, so nothing is
    // thrown.
    EXPECT_EQ(FSystem.Run(FFile, Report(), FParams), 0);
    EXPECT_TRUE(setupShown);
}

TEST_F(ReportOutputTest, CancellingOutputOptionsRunsNothing) {
    // An empty optional means the user cancelled, as distinct from a default TReportOutput, which
    // prints.
    FSystem.ChooseOutput = [](const TReportSystem&) { return std::optional<TReportOutput>(); };
    FSystem.RunDialog = [](QDialog&) {
        // ADD_FAILURE records the failure and goes on, so it can stand in a lambda that returns a
        // value.
        ADD_FAILURE() << "no dialog expected";
        return 0;
    };
    EXPECT_EQ(FSystem.Run(FFile, Report(), FParams), 0);
}

TEST(ReportSystemTest, TheSetUpTexts) {
    const TReportSystem s;
    EXPECT_EQ(s.TitleSetup, u"Output Options");
    EXPECT_EQ(s.TitleStatus, u"Report Status");
    EXPECT_EQ(s.TitlePreview, u"Report Preview");
    // The flag chooses between the two wordings and the number is put in as given, counting pages
    // from 1.
    EXPECT_EQ(s.StatusText(false, 2), u"Generating page 2");
    EXPECT_EQ(s.StatusText(true, 3), u"Printing page 3");
    EXPECT_EQ(s.JobTitle, u"ReportPrinter Report");
    EXPECT_EQ(s.DefaultDestination, TReportDestination::Printer);
    EXPECT_TRUE(s.AllowPreviewOrPrinter && s.AllowPrinterSetup && s.PreviewPrints &&
                s.PreviewModal);
}

TEST(ReportProjectTest, ParametersOutliveTheFileUntilCleared) {
    QTemporaryDir dir;
    TReportSystem system;
    TReportProject project(system);
    // Naming a missing file is accepted; the error comes from Open, which leaves the project
    // closed. ExecuteReport then fails too, being allowed only on an open project.
    project.SetProjectFile(dir.filePath(QStringLiteral("missing.rav")));
    project.SetParam(QStringLiteral("siteadr3"), QStringLiteral("Halden, ME"));
    EXPECT_THROW(project.Open(), EReportError);
    EXPECT_FALSE(project.IsOpen());
    EXPECT_THROW(project.ExecuteReport(QStringLiteral("VComp")), EReportError);
    project.SetProjectFile(QStringLiteral(PELLINOR_REPORT_TEMPLATES "/CVisit.rav"));
    // A failed Open does no lasting harm: the same project opens once it is given a good file.
    project.Open();
    EXPECT_TRUE(project.IsOpen());
    EXPECT_THROW(project.ExecuteReport(QStringLiteral("NoSuchReport")), EReportError);
    project.Close();
    // The value was set before the failed Open and is still there after Close. It was stored as
    // "siteadr3" and is asked for in upper case, so names are matched without regard to case.
    EXPECT_EQ(project.Param(QStringLiteral("SITEADR3")), u"Halden, ME");
    project.RemoveParam(QStringLiteral("siteadr3"));
    // A removed parameter gives no value at all, which is different from one set to an empty
    // string.
    EXPECT_FALSE(project.Param(QStringLiteral("siteadr3")).has_value());
    project.SetParam(QStringLiteral("X"), QStringLiteral("Ms. A B"));
    project.ClearParams();
    EXPECT_TRUE(project.Params().isEmpty());
}

} // namespace
