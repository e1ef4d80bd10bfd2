#pragma once
// TReportProject: the report project a letter runs through: set the project file (a template
// file name), open it, clear the parameters, set named text parameters, execute a named report,
// close. Parameters belong to the project, not to the open file: they stay across closing and
// opening until cleared. Opening a missing or malformed template and executing a report the
// template lacks raise EReportError naming the file (and the line). The report system decides
// where the report goes. User-interface thread only.

#include "reportfields.h"
#include "reporttemplate.h"

#include <QString>
#include <optional>

class TReportSystem;

class TReportProject {
public:
    explicit TReportProject(TReportSystem& system)
        : FSystem(system) {}

    void SetProjectFile(const QString& path) { FProjectFile = path; }
    const QString& ProjectFile() const { return FProjectFile; }
    void Open();
    bool IsOpen() const { return FTemplate.has_value(); }
    void Close() { FTemplate.reset(); }

    void ClearParams() { FParams.clear(); }
    void SetParam(const QString& name, const QString& value);
    // `name` is no longer set (a value an earlier letter left must not print).
    void RemoveParam(const QString& name);
    // The value set for `name`; nullopt when it was never set since the last clearing.
    std::optional<QString> Param(const QString& name) const;
    const TReportParams& Params() const { return FParams; }

    // Runs the report of that name; returns the pages written (0 when the user cancelled).
    int ExecuteReport(const QString& name);
    // The open template's report of that name, or EReportError.
    const TReport& Report(const QString& name) const;
    const TReportTemplate& Template() const;

private:
    TReportSystem& FSystem;
    QString FProjectFile;
    std::optional<TReportTemplate> FTemplate;
    TReportParams FParams;
};
