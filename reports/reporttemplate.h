#pragma once
// A report template as read from its file: one or more named reports, each with its page set-up,
// its fonts and its pages of placed items (text blocks with parameter fields, rules, tables with
// repeated rows, the dosing calendar, lists and bar charts from a parameter). The file format is
// documented in README.md; this is its one reader. Reading never crashes on a bad file: every fault
// raises EReportError with the file and the line. Plain values; any thread.

#include "reporterror.h"

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <variant>

enum class TReportAlign { Left, Center, Right };

// A vertical place: millimetres from the top margin, or (Below) millimetres under the bottom of
// the item before it on the same page.
struct TReportY {
    double Mm = 0;
    bool Below = false;
};

// Millimetres from the left margin; W and H in millimetres, H the least height (text grows it).
struct TReportText {
    double X = 0, W = 0, H = 0;
    TReportY Y;
    int Font = 0;
    TReportAlign Align = TReportAlign::Left;
    QString Content;
    QString When; // the block prints only when this parameter is not empty; empty: always
};

struct TReportRule {
    double X = 0, W = 0, Thickness = 0.3;
    TReportY Y;
};

struct TReportColumn {
    double Width = 0;
    TReportAlign Align = TReportAlign::Left;
    QString Header, Cell;
};

struct TReportRow {
    QString Key, Label;
};

struct TReportTable {
    double X = 0, RowHeight = 0;
    TReportY Y;
    int Font = 0, HeadFont = 0;
    QList<TReportColumn> Columns;
    QList<TReportRow> Rows;
};

// A week-by-week calendar grid filled from the lines of one parameter.
struct TReportCalendar {
    double X = 0, W = 0, CellHeight = 0;
    TReportY Y;
    int Font = 0;
    QString Parameter;
};

// The lines of one parameter, one row each, flowing onto continuation pages (a list of any
// length).
struct TReportLines {
    double X = 0, W = 0;
    TReportY Y;
    int Font = 0;
    QString Parameter;
};

// A horizontal bar chart from the lines of one parameter ("label^value" a line), the bars
// scaled to the largest value.
struct TReportBars {
    double X = 0, W = 0, RowHeight = 0;
    TReportY Y;
    int Font = 0;
    QString Parameter;
};

using TReportItem = std::variant<TReportText, TReportRule, TReportTable, TReportCalendar,
                                 TReportLines, TReportBars>;

struct TReportPage {
    QString When; // the page prints only when this parameter is not empty; empty: always
    int Line = 0;
    QList<TReportItem> Items;
};

struct TReportFont {
    QString Name, Family;
    double Points = 10;
    bool Bold = false, Italic = false;
};

struct TReport {
    QString Name;
    QPageSize::PageSizeId PageSize = QPageSize::Letter;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins{20, 20, 20, 20}; // millimetres: left, top, right, bottom
    QList<TReportFont> Fonts;
    QList<TReportPage> Pages;

    QPageLayout Layout() const;
    // The area inside the margins, in millimetres.
    QSizeF PrintableMm() const;
};

struct TReportTemplate {
    QString File;
    QList<TReport> Reports;

    // The report of that name (names compare ignoring case), or nullptr.
    const TReport* Find(const QString& name) const;
};

// Reads the template file at `path`; a missing or unreadable file raises EReportError too.
TReportTemplate ReadReportTemplate(const QString& path);
// Reads a template from its text; `file` names it in errors.
TReportTemplate ParseReportTemplate(const QString& file, const QString& text);
