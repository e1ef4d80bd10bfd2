/*
 * Keeps one parsed template beside a set of parameters and hands both to the report system;
 * lookups go through Template(), so they raise EReportError until Open() has succeeded.
 */
#include "reportproject.h"

#include "reportsystem.h"

void TReportProject::Open() {
    // Emptied before the read, so a template that fails to load leaves the project closed rather
    // than still holding the previous one.
    FTemplate.reset();
    FTemplate = ReadReportTemplate(FProjectFile);
}

void TReportProject::SetParam(const QString& name, const QString& value) {
    FParams.insert(ReportFields::Key(name), value);
}

void TReportProject::RemoveParam(const QString& name) {
    FParams.remove(ReportFields::Key(name));
}

std::optional<QString> TReportProject::Param(const QString& name) const {
    const auto it = FParams.constFind(ReportFields::Key(name));
    if (it == FParams.constEnd()) return std::nullopt;
    return *it;
}

const TReportTemplate& TReportProject::Template() const {
    if (!FTemplate) throw EReportError(FProjectFile, 0, QStringLiteral("the project is not open"));
    return *FTemplate;
}

const TReport& TReportProject::Report(const QString& name) const {
    const TReport* report = Template().Find(name);
    if (!report)
        throw EReportError(FProjectFile, 0,
                           QStringLiteral("the template has no report \"") + name + u'"');
    return *report;
}

int TReportProject::ExecuteReport(const QString& name) {
    return FSystem.Run(Template(), Report(name), FParams);
}
