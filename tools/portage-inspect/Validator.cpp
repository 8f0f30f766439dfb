#include "Validator.h"

#include "CheckContext.h"
#include "DirectLoad.h"
#include "TarnHost.h"
#include "Utf8Text.h"
#include "Verdict.h"

namespace {

using CheckFunction = void (*)(const Inspection&, Finding&);

constexpr CheckFunction kCheckFunctions[kCheckCount] = {
#define CHECK(name, id, severity, stage, title, description) &Check##name,
#include "Checks.def"
#undef CHECK
};

void Run(Stage stage, const Inspection& inspection, std::vector<Finding>& findings)
{
    for (size_t i = 0; i < kCheckCount; ++i)
        if (CheckTable()[i].stage == stage)
            kCheckFunctions[i](inspection, findings[i]);
}

}  // namespace

CheckResult Finding::Result(const CheckInfo& check) const
{
    if (mProblems.empty())
        return mSkipped.empty() ? CheckResult{&check, Outcome::Pass, mNote.empty() ? check.title : mNote}
                                : CheckResult{&check, Outcome::Skip, mSkipped};
    std::string message;
    for (size_t k = 0; k < mProblems.size() && k < kListedProblems; ++k)
        message += (k ? "; " : "") + mProblems[k];
    if (mProblems.size() > kListedProblems)
        message += "; and " + std::to_string(mProblems.size() - kListedProblems) + " more";
    return {&check, Outcome::Fail, message};
}

std::string Quoted(const std::string& text) { return "\"" + WithReplacements(text) + "\""; }

int PackageResult::Errors() const { return FailedErrors(report.checks); }

int PackageResult::Warnings() const { return FailedWarnings(report.checks); }

bool PackageResult::Passed(bool strict) const
{
    return portageLoaded && Errors() == 0 && (!strict || Warnings() == 0);
}

PackageResult InspectPackage(const std::wstring& portageLibrary, const std::wstring& location,
                             const InspectOptions& options)
{
    PackageResult result;
    result.location = Utf8Of(location);
    const Survey survey = SurveyFiles(result.location);
    std::vector<Finding> findings(kCheckCount);
    const report::Package nothingLoaded;
    Run(Stage::Files, Inspection{survey, nothingLoaded}, findings);

    tarnhost::Install();
    PluginReportResult run = ReportPlugin(portageLibrary, location, options.report);
    result.portageLoaded = run.portageLoaded;
    result.pluginLoaded = run.pluginLoaded;
    result.error = run.error;
    std::vector<std::string> misuses = tarnhost::Misuses();
    tarnhost::ReleaseRaisedExceptions();
    result.leaks = tarnhost::Leaks();
    tarnhost::Reset();
    if (!run.portageLoaded)
        return result;

    if (!survey.Recognised()) {
        for (size_t i = 0; i < kCheckCount; ++i)
            if (CheckTable()[i].check != CheckId::Recognised)
                findings[i].Skip("the path is no package");
    } else {
        const bool anyStarted = !run.report.Win32Libraries().empty() ||
                                (survey.kind == PackageKind::kBareLibrary && run.pluginLoaded);
        if (anyStarted) {
            const std::vector<std::string> direct = LoadDirectly(survey);
            misuses.insert(misuses.end(), direct.begin(), direct.end());
        }
        Run(Stage::Loaded,
            Inspection{survey, run.report, run.pluginLoaded, result.leaks, misuses, options.instances},
            findings);
    }

    result.report = std::move(run.report);
    report::Package& report = result.report;
    for (size_t i = 0; i < kCheckCount; ++i)
        report.checks.push_back(findings[i].Result(CheckTable()[i]));
    report.checked = true;
    if (survey.Recognised())
        report.kind = PackageKindName(survey.kind);
    report.verdict = MakeVerdict(result.Errors(), result.Warnings(), options.strict);
    return result;
}
