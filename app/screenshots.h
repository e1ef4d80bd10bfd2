#pragma once
// The program's hidden "--screenshots DIR" mode: once the window for the patient is built, every
// page is brought to the front in turn and the whole window is rendered, first at its natural
// size to DIR/NN-page.png, then at its minimum size to DIR/NN-page-min.png (with "@SCALE" before
// the extension when QT_SCALE_FACTOR is set), with the new-patient or outside-lab pages as they
// open; a page with pages of its own is rendered again with each of the others in front
// (NN-page-subpage.png). Used by scripts/screenshots under the offscreen platform; the codes for
// the sign-on come from HALDEN_ACCESS and HALDEN_VERIFY.

#include <QString>
#include <QStringList>

class TfrmPellinor;

struct TScreenshotRequest {
    bool Requested = false;
    QString Folder;
    QStringList Arguments; // the command line without the switch and its folder
};

TScreenshotRequest ScreenshotRequest(const QStringList& arguments);
// The access and verify codes from the environment, "ACCESS;VERIFY", or empty.
QString ScreenshotCodes();
// The file for page `index` (from 0) named `page`; `minimum` for the window at its minimum size,
// `scale` the QT_SCALE_FACTOR in force (empty or "1" for none).
QString ScreenshotFile(const QString& folder, int index, const QString& page, bool minimum,
                       const QString& scale);
// Shows the window and renders the pages at both sizes; false (after a line on standard error)
// when a file cannot be written.
bool RenderScreenshots(TfrmPellinor& window, const QString& folder);
