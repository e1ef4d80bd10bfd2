/*
 * Draws one report onto a paged device in two passes. Render first reads the calendar and bar
 * chart parameters of the pages that print, then walks the same pages again and hands each item to
 * a TPageWriter. The writer works in millimetres inside the margins and turns them into device
 * dots at the moment of drawing. Its items share a cursor, the bottom of the item before, from
 * which Top() places flowing items and decides when they move to a new page. Begin() must succeed
 * before an item is drawn, and End() comes last.
 */
#include "reportrenderer.h"

#include "barlines.h"
#include "calendarlines.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace {

Qt::Alignment Flags(TReportAlign align) {
    switch (align) {
    case TReportAlign::Center:
        return Qt::AlignHCenter;
    case TReportAlign::Right:
        return Qt::AlignRight;
    case TReportAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

QString PlainBreaks(QString text) {
    // The pair goes first: replacing lone carriage returns first would turn one Windows line end
    // into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// One run over the pages: the painter, the scale and where the last flowing item ended.
class TPageWriter {
public:
    TPageWriter(QPagedPaintDevice& device, const TReport& report,
                const std::function<void(int)>& onPage)
        : FDevice(device)
        , FReport(report)
        , FOnPage(onPage) {
        // Dots per millimetre, from the vertical resolution and used on both axes: at 300 dpi it
        // is 300 / 25.4, about 11.8, so 10 mm become about 118 dots.
        FMm = device.logicalDpiY() / 25.4;
        FBottom = report.PrintableMm().height();
        for (const TReportFont& f : report.Fonts) {
            QFont font(f.Family);
            font.setPointSizeF(f.Points);
            font.setBold(f.Bold);
            font.setItalic(f.Italic);
            // No ligatures: the PDF's text must read back letter for letter ("fi", not one glyph).
            font.setStyleStrategy(QFont::PreferNoShaping);
            FFonts << font;
        }
    }

    // QPainter::begin already opens the first page, so StartPage(false) only counts and announces
    // it. When this returns false nothing may be drawn.
    bool Begin() {
        if (!FPainter.begin(&FDevice)) return false;
        FPainter.setPen(Qt::black);
        StartPage(false);
        return true;
    }
    void End() { FPainter.end(); }
    int Pages() const { return FPages; }

    void NewPage() { StartPage(true); }

    void Text(const TReportText& item, const QString& text) {
        const QFont& font = FFonts[item.Font];
        FPainter.setFont(font);
        const int flags = int(Flags(item.Align)) | Qt::AlignTop | Qt::TextWordWrap;
        // The probe is practically endless in height, so only the width limits the wrapping. The
        // item's own height is a minimum: a block 5 mm high whose text wraps to 12 mm takes 12,
        // and a following "+2" item starts 2 mm below that.
        const QRectF probe(Px(item.X), 0, Px(item.W), 1e6);
        const double height =
            std::max(item.H, FPainter.boundingRect(probe, flags, text).height() / FMm);
        const double top = Top(item.Y, height);
        FPainter.drawText(QRectF(Px(item.X), Px(top), Px(item.W), Px(height)), flags, text);
        FLast = top + height;
    }

    void Rule(const TReportRule& item) {
        const double top = Top(item.Y, item.Thickness);
        FPainter.fillRect(
            QRectF(Px(item.X), Px(top), Px(item.W), std::max(1.0, Px(item.Thickness))), Qt::black);
        FLast = top + item.Thickness;
    }

    void Table(const TReportTable& item, const TReportParams& params) {
        // Room for two rows is asked for, so a flowing table does not leave its heading alone at
        // the foot of a page: with 6 mm rows and 254 mm of room, a start at 245 would need 257 and
        // moves on.
        double top = Top(item.Y, item.RowHeight * 2);
        // Draws one row and moves the cursor below it. Rows turn the page even in a table at a
        // fixed position; the heading is not repeated there.
        const auto row = [&](const QFont& font,
                             const std::function<QString(const TReportColumn&)>& cell) {
            if (top + item.RowHeight > FBottom + 0.01 && !FFresh) {
                NewPage();
                top = 0;
            }
            FPainter.setFont(font);
            double x = item.X;
            for (const TReportColumn& c : item.Columns) {
                const QRectF box(Px(x + 1), Px(top), Px(c.Width - 2), Px(item.RowHeight));
                FPainter.drawText(box, int(Flags(c.Align)) | Qt::AlignVCenter,
                                  PlainBreaks(cell(c)));
                x += c.Width;
            }
            top += item.RowHeight;
            FLast = top;
            FFresh = false;
        };
        row(FFonts[item.HeadFont],
            [&](const TReportColumn& c) { return ReportFields::Fill(c.Header, params); });
        double width = 0;
        for (const TReportColumn& c : item.Columns)
            width += c.Width;
        FPainter.fillRect(QRectF(Px(item.X), Px(top), Px(width), std::max(1.0, Px(0.3))),
                          Qt::black);
        for (const TReportRow& r : item.Rows)
            row(FFonts[item.Font], [&](const TReportColumn& c) {
                return ReportFields::Fill(c.Cell, params, r.Key, r.Label);
            });
    }

    void Calendar(const TReportCalendar& item, const QList<TCalendarLine>& days);

    // Each line its own row; a row that would pass the bottom margin starts a continuation page.
    void Lines(const TReportLines& item, const QString& text) {
        // An empty parameter leaves the cursor alone, so the next flowing item closes the gap.
        if (text.isEmpty()) return;
        const QFont& font = FFonts[item.Font];
        FPainter.setFont(font);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        // The least height a row takes, so blank lines inside the text keep their space.
        const double least = QFontMetricsF(font, &FDevice).height() / FMm;
        bool first = true;
        for (const QString& line : text.split(u'\n')) {
            const QRectF probe(Px(item.X), 0, Px(item.W), 1e6);
            const double height =
                std::max(least, FPainter.boundingRect(probe, flags, line).height() / FMm);
            // Only the first line takes the item's own position; the rest flow directly under it,
            // which lets even a block at a fixed position run on to the next page.
            const double top = first ? Top(item.Y, height) : Top(TReportY{0, true}, height);
            first = false;
            FPainter.drawText(QRectF(Px(item.X), Px(top), Px(item.W), Px(height)), flags, line);
            FLast = top + height;
        }
    }

    void Bars(const TReportBars& item, const QList<TBarLine>& bars);

private:
    double Px(double mm) const { return mm * FMm; }

    // The top of an item `height` high; a flowing item that does not fit goes to a new page.
    double Top(const TReportY& y, double height) {
        // A flowing item counts from the bottom of the one before, a fixed one from the top
        // margin. With the last item ending at 250, "+5" and a height of 10 give 265, past a
        // bottom of 254, so the item moves to 0 on a new page and its distance is dropped. The
        // 0.01 absorbs rounding, and FFresh keeps an item taller than the page from asking for yet
        // another one.
        double top = y.Below ? FLast + y.Mm : y.Mm;
        if (y.Below && top + height > FBottom + 0.01 && !FFresh) {
            NewPage();
            top = 0;
        }
        FFresh = false;
        return top;
    }

    // The callback runs after the feed and before any drawing, so a status text names the page
    // about to be filled. Continuation pages are counted too.
    void StartPage(bool feed) {
        if (feed) FDevice.newPage();
        ++FPages;
        if (FOnPage) FOnPage(FPages);
        FLast = 0;
        FFresh = true;
    }

    void Tablets(const QRectF& box, double tablets, const QColor& colour);

    QPagedPaintDevice& FDevice;
    const TReport& FReport;
    const std::function<void(int)>& FOnPage;
    QPainter FPainter;
    QList<QFont> FFonts;
    double FMm = 1;
    double FBottom = 0;
    double FLast = 0;
    bool FFresh = true;
    int FPages = 0;
};

// Whole tablets as discs and the part of one as a sector, in the strength's colour.
void TPageWriter::Tablets(const QRectF& box, double tablets, const QColor& colour) {
    const double d = std::min(box.height(), Px(4.5));
    // The small addition keeps a count such as 1.9999999 from losing a whole tablet. 2.5 tablets
    // give two whole discs and a part of 0.5, three discs in all.
    const int whole = int(tablets + 1e-6);
    const double part = tablets - whole;
    const int discs = whole + (part > 0.01 ? 1 : 0);
    // Nothing is drawn when the row would not fit: three discs of 4.5 mm with 1 mm after each need
    // 16.5 mm.
    if (discs == 0 || discs * (d + Px(1)) > box.width()) return;
    double x = box.center().x() - (discs * (d + Px(1)) - Px(1)) / 2;
    FPainter.save();
    FPainter.setRenderHint(QPainter::Antialiasing);
    FPainter.setPen(QPen(Qt::black, Px(0.2)));
    for (int i = 0; i < discs; ++i, x += d + Px(1)) {
        const QRectF disc(x, box.top(), d, d);
        if (i < whole) {
            FPainter.setBrush(colour);
            FPainter.drawEllipse(disc);
            continue;
        }
        FPainter.setBrush(Qt::white);
        FPainter.drawEllipse(disc);
        FPainter.setBrush(colour);
        // Qt counts angles in sixteenths of a degree, and a negative span runs clockwise: a half
        // starts at twelve o'clock and spans -2880, which is 180 degrees.
        FPainter.drawPie(disc, 90 * 16, -int(part * 360 * 16));
    }
    FPainter.restore();
}

// Draws whole weeks from Sunday to Saturday around the given days. The days must be in ascending
// order: the first and last set the range, and the search below only moves forward.
void TPageWriter::Calendar(const TReportCalendar& item, const QList<TCalendarLine>& days) {
    if (days.isEmpty()) return;
    // The cells' pens and fills stay inside the calendar.
    FPainter.save();
    struct TRestore {
        QPainter& P;
        ~TRestore() { P.restore(); }
    } restore{FPainter};
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    const double cell = item.W / 7;
    const double head = 7;
    const QFont& font = FFonts[item.Font];
    QFont bold = font;
    bold.setBold(true);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, and the remainder turns Sunday into 0: a
    // Wednesday goes back 3 days, a Sunday stays.
    const QDate first = days.first().Day.addDays(-(days.first().Day.dayOfWeek() % 7));
    const QDate last = days.last().Day;
    double top = Top(item.Y, head + item.CellHeight);
    const auto header = [&] {
        FPainter.setFont(bold);
        FPainter.setPen(Qt::black);
        for (int c = 0; c < 7; ++c)
            FPainter.drawText(QRectF(Px(item.X + c * cell), Px(top), Px(cell), Px(head)),
                              Qt::AlignCenter, QString::fromLatin1(names[c]));
        top += head;
    };
    header();
    qsizetype next = 0;
    // A first day on Wednesday the 4th and a last on Tuesday the 17th give three rows, starting on
    // the 1st, 8th and 15th.
    for (QDate week = first; week <= last; week = week.addDays(7)) {
        if (top + item.CellHeight > FBottom + 0.01) {
            NewPage();
            top = 0;
            header();
        }
        for (int c = 0; c < 7; ++c) {
            const QDate day = week.addDays(c);
            const QRectF box(Px(item.X + c * cell), Px(top), Px(cell), Px(item.CellHeight));
            const TCalendarLine* line = nullptr;
            // Moves on past days before this cell. Of two lines for one day the first is drawn and
            // the other skipped.
            while (next < days.size() && days[next].Day < day)
                ++next;
            if (next < days.size() && days[next].Day == day) line = &days[next];
            if (!line) {
                FPainter.fillRect(box, QColor(235, 235, 235));
                FPainter.setPen(QPen(Qt::gray, Px(0.2)));
                FPainter.drawRect(box);
                continue;
            }
            const bool draw = line->Mark == u"draw";
            const bool hold = line->Mark == u"hold";
            if (hold) FPainter.fillRect(box, QColor(255, 228, 228));
            FPainter.setPen(QPen(Qt::black, Px(draw ? 0.8 : 0.2)));
            FPainter.drawRect(box);
            const double pad = Px(1.2);
            const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
            FPainter.setFont(bold);
            FPainter.drawText(inner, Qt::AlignLeft | Qt::AlignTop,
                              day.toString(QStringLiteral("MMM d")));
            const double lineHeight = QFontMetricsF(font, &FDevice).height();
            // From here the texts step down by line heights: First starts 1.15 below the date's
            // top, Second at 2.25 and Tag at 3.35.
            QRectF text = inner.adjusted(0, lineHeight * 1.15, 0, 0);
            FPainter.setFont(hold || draw ? bold : font);
            FPainter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                              line->First);
            text.adjust(0, lineHeight * 1.1, 0, 0);
            FPainter.setFont(font);
            FPainter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                              line->Second);
            if (!line->Tag.isEmpty()) {
                text.adjust(0, lineHeight * 1.1, 0, 0);
                FPainter.setFont(bold);
                FPainter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, line->Tag);
            }
            const QRectF picture(inner.left(), inner.bottom() - Px(4.5), inner.width(), Px(4.5));
            if (!hold) Tablets(picture, line->Tablets, line->Colour);
        }
        top += item.CellHeight;
        FLast = top;
    }
}

// The labels take the left third, the bars the rest with room for the value after the longest.
void TPageWriter::Bars(const TReportBars& item, const QList<TBarLine>& bars) {
    if (bars.isEmpty()) return;
    double most = 0;
    for (const TBarLine& bar : bars)
        most = std::max(most, bar.Value);
    const QFont& font = FFonts[item.Font];
    const QFontMetricsF metrics(font, &FDevice);
    const double labelW = item.W / 3;
    const double valueW = metrics.horizontalAdvance(QStringLiteral("00000")) / FMm;
    // The 2 mm are the gaps before the bar and before its value. With a width of 180 and 12 for
    // the value the bars get 180 - 60 - 12 - 2 = 106 mm, and half the largest value draws 53.
    const double barRoom = std::max(1.0, item.W - labelW - valueW - 2);
    FPainter.save();
    FPainter.setFont(font);
    double top = Top(item.Y, item.RowHeight);
    for (const TBarLine& bar : bars) {
        if (top + item.RowHeight > FBottom + 0.01 && !FFresh) {
            NewPage();
            top = 0;
        }
        FFresh = false;
        FPainter.setPen(Qt::black);
        FPainter.drawText(QRectF(Px(item.X), Px(top), Px(labelW - 1), Px(item.RowHeight)),
                          Qt::AlignRight | Qt::AlignVCenter, bar.Label);
        // When no value is above 0 the bars have no length, which also avoids dividing by zero.
        const double length = most > 0 ? barRoom * bar.Value / most : 0;
        const double pad = item.RowHeight * 0.15;
        const QRectF box(Px(item.X + labelW + 1), Px(top + pad), Px(length),
                         Px(item.RowHeight - 2 * pad));
        FPainter.fillRect(box, QColor(70, 110, 170));
        FPainter.drawText(QRectF(box.right() + Px(1), Px(top), Px(valueW), Px(item.RowHeight)),
                          Qt::AlignLeft | Qt::AlignVCenter, QLocale().toString(bar.Value));
        top += item.RowHeight;
        FLast = top;
    }
    FPainter.restore();
}

} // namespace

TReportRenderer::TReportRenderer(const TReportTemplate& file, const TReport& report,
                                 const TReportParams& params)
    : FFile(file)
    , FReport(report)
    , FParams(params) {}

QList<const TReportPage*> TReportRenderer::PrintedPages() const {
    QList<const TReportPage*> pages;
    // A page without items is skipped, so a report whose first item follows a "newpage" does not
    // print the empty page before it. The pointers refer into the report.
    for (const TReportPage& page : FReport.Pages)
        if (!page.Items.isEmpty() &&
            (page.When.isEmpty() || !FParams.value(ReportFields::Key(page.When)).isEmpty()))
            pages << &page;
    return pages;
}

int TReportRenderer::Render(QPagedPaintDevice& device,
                            const std::function<void(int)>& onPage) const {
    const QList<const TReportPage*> pages = PrintedPages();
    // Calendar and bar lines are read before anything is drawn, so a bad one leaves no half
    // document.
    QList<QList<TCalendarLine>> calendars;
    // Filled in page and item order; the drawing loop takes the entries back by counter, so both
    // loops must walk the same pages in the same order.
    QList<QList<TBarLine>> charts;
    // The error names the template line where the item's page starts.
    const auto check = [&](const TReportPage* page, const char* what, const QString& parameter,
                           const QString& fault) {
        if (!fault.isEmpty())
            throw EReportError(FFile.File, page->Line,
                               QStringLiteral("the %1's parameter \"").arg(QLatin1String(what)) +
                                   parameter + QStringLiteral("\" ") + fault);
    };
    for (const TReportPage* page : pages)
        for (const TReportItem& item : page->Items) {
            QString fault;
            if (const auto* c = std::get_if<TReportCalendar>(&item)) {
                calendars << ReadCalendarLines(FParams.value(ReportFields::Key(c->Parameter)),
                                               &fault);
                check(page, "calendar", c->Parameter, fault);
            } else if (const auto* b = std::get_if<TReportBars>(&item)) {
                charts << ReadBarLines(FParams.value(ReportFields::Key(b->Parameter)), &fault);
                check(page, "bar chart", b->Parameter, fault);
            }
        }
    // Must precede Begin(), which opens the first page with the layout then in force.
    device.setPageLayout(FReport.Layout());
    TPageWriter writer(device, FReport, onPage);
    if (!writer.Begin())
        throw EReportError(FFile.File, 0, QStringLiteral("the output device cannot be drawn on"));
    qsizetype calendar = 0, chart = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0) writer.NewPage();
        for (const TReportItem& item : pages[p]->Items) {
            if (const auto* t = std::get_if<TReportText>(&item)) {
                // A text whose condition has no value takes no space, and the cursor stays where
                // it was.
                if (t->When.isEmpty() || !FParams.value(ReportFields::Key(t->When)).isEmpty())
                    writer.Text(*t, PlainBreaks(ReportFields::Fill(t->Content, FParams)));
            } else if (const auto* r = std::get_if<TReportRule>(&item))
                writer.Rule(*r);
            else if (const auto* tb = std::get_if<TReportTable>(&item))
                writer.Table(*tb, FParams);
            else if (const auto* c = std::get_if<TReportCalendar>(&item))
                writer.Calendar(*c, calendars[calendar++]);
            else if (const auto* l = std::get_if<TReportLines>(&item))
                writer.Lines(*l, PlainBreaks(FParams.value(ReportFields::Key(l->Parameter))));
            else if (const auto* b = std::get_if<TReportBars>(&item))
                writer.Bars(*b, charts[chart++]);
        }
    }
    writer.End();
    return writer.Pages();
}
