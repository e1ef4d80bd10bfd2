/*
 * Puts every step of a report run in one try block, so the first EReportError skips the steps
 * left.
 */
#include "reportrun.h"

#include "messagebox.h"
#include "reporterror.h"
#include "reportproject.h"

#include <QApplication>

bool RunReport(TReportProject& project, const QString& path, const QString& report,
               const TLetterParams& params, bool clearFirst) {
    try {
        // Without clearing, a parameter set by an earlier run stays unless params names it.
        if (clearFirst) project.ClearParams();
        project.SetProjectFile(path);
        project.Open();
        for (const auto& [name, value] : params.Set)
            project.SetParam(name, value);
        for (const QString& name : params.Unset)
            project.RemoveParam(name);
        project.ExecuteReport(report);
        project.Close();
        return true;
    } catch (const EReportError& e) {
        // A fault skips the Close above, so this one closes the project before the box opens.
        project.Close();
        ShowReportError(e.Message());
        return false;
    }
}

void ShowReportError(const QString& message) {
    TopMessageBox(message, QApplication::applicationDisplayName(), MsgBox::IconError | MsgBox::Ok);
}
