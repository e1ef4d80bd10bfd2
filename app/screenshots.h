#pragma once
// The program's hidden "--screenshots DIR" mode: once the window for the patient is built, every
// page is brought to the front in turn and the whole window is rendered to DIR/NN-page.png, with
// the new-patient or outside-lab pages as they open. Used by scripts/screenshots under the
// offscreen platform; the codes for the sign-on come from HALDEN_ACCESS and HALDEN_VERIFY.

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
// Renders the pages; false (after a line on standard error) when a file cannot be written.
bool RenderScreenshots(TfrmPellinor& window, const QString& folder);
