#pragma once
// TReportRenderer draws one report of a template with its parameters onto a paged device (a
// printer, the preview's printer, a PDF writer): it sets the device's page layout from the
// report, places each item in millimetres inside the margins, grows text blocks to fit their
// text, and starts a continuation page when flowing items, table rows or calendar weeks pass
// the bottom margin. A page whose "when" parameter is empty is left out.
// A calendar parameter is one line per day: ISO date ^ tablets as a number ^ first text ^ second
// text ^ colour (#rrggbb) ^ mark ("hold", "draw" or empty) ^ a tag printed beside the date. A line
// that does not read raises EReportError naming the template's file. User-interface thread
// (QPainter on paged devices).

#include "reportfields.h"
#include "reporttemplate.h"

#include <functional>

class QPagedPaintDevice;

class TReportRenderer {
public:
    TReportRenderer(const TReportTemplate& file, const TReport& report,
                    const TReportParams& params);

    // Draws every page; `onPage(n)` runs before page n (from 1) is drawn. Returns the page count.
    int Render(QPagedPaintDevice& device, const std::function<void(int)>& onPage = {}) const;

    // The pages that print (their "when" parameter is set), for the preview's page count.
    QList<const TReportPage*> PrintedPages() const;

private:
    const TReportTemplate& FFile;
    const TReport& FReport;
    const TReportParams& FParams;
};
