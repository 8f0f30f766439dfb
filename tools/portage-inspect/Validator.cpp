/*
 * Inspects one package in two stages and gathers a finding and a time for each registered check.
 * InspectPackage surveys the files and runs the Files checks, then loads the plug-in in the host,
 * loads its libraries directly if any started, and runs the Loaded checks on what both loads
 * showed. Run picks the checks of a stage, asks Met about their needs and skips those that cannot
 * run. The findings and seconds arrays are shared by both stages and become the report's checks at
 * the end.
 */
#include "Validator.h"

#include <algorithm>
#include <chrono>

#include "CheckContext.h"
#include "DirectLoad.h"
#include "TarnHost.h"
#include "Utf8Text.h"
#include "Verdict.h"

namespace {

using CheckFunction = void (*)(const Inspection&, Finding&);

// Run uses one index for this table, CheckTable() and findings, and CheckId values index findings
// too, so all of them must keep the same order.
constexpr CheckFunction kCheckFunctions[kCheckCount] = {
#define CHECK(name, id, severity, stage, needs, title, description) &Check##name,
#include "Checks.def"
#undef CHECK
};

// Whether the package and what loaded meet a check's need; loaded is false before the load.
bool Met(Needs needs, const Survey& survey, bool loaded)
{
    switch (needs) {
    case Needs::Nothing:
        return true;
    case Needs::Package:
        return survey.Recognised();
    case Needs::Library:
        return !survey.libraries.empty();
    case Needs::Dll:
        return std::any_of(survey.libraries.begin(), survey.libraries.end(),
                           [](const LibraryFile& library) { return library.IsX86Dll(); });
    case Needs::Loadable:
        return survey.LoadableLibraries() > 0;
    case Needs::Loaded:
        return loaded;
    case Needs::Volume:
        return survey.kind == PackageKind::kVolume;
    }
    // Reached only by a value that has no case above, which counts as not met.
    return false;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    // A steady clock, so that a change of the system time during a run cannot distort the result.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the checks of a stage whose needs are met, adding the time each took to seconds; the
// others are skipped with the reason.
void Run(Stage stage, const Inspection& inspection, bool loaded, std::vector<Finding>& findings,
         std::vector<double>& seconds)
{
    for (size_t i = 0; i < kCheckCount; ++i) {
        const CheckInfo& check = CheckTable()[i];
        if (check.stage != stage)
            continue;
        // The second function reads the findings as they stand now, so a check can build only on
        // the outcome of one that has already run: from the earlier stage, or higher up in the
        // table.
        const std::string reason = SkipReason(
            check.needs, [&](Needs needs) { return Met(needs, inspection.survey, loaded); },
            [&](CheckId id) { return findings[static_cast<size_t>(id)].Failed(); });
        if (reason.empty()) {
            const auto start = std::chrono::steady_clock::now();
            kCheckFunctions[i](inspection, findings[i]);
            // Added rather than assigned, because the slot of CheckId::Loads may already hold the
            // time of the load: 0.4 s of loading and 0.1 s of checking show as 0.5 s.
            seconds[i] += SecondsSince(start);
        } else
            findings[i].Skip(reason);
    }
}

}  // namespace

int PackageResult::Errors() const { return FailedErrors(report.checks); }

int PackageResult::Warnings() const { return FailedWarnings(report.checks); }

bool PackageResult::Passed(bool strict) const
{
    // portageLoaded is tested because a result without Portage has no checks, hence no errors, and
    // would otherwise pass.
    return portageLoaded && Errors() == 0 && (!strict || Warnings() == 0);
}

PackageResult InspectPackage(const std::wstring& portageLibrary, const std::wstring& location,
                             const InspectOptions& options)
{
    const auto started = std::chrono::steady_clock::now();
    PackageResult result;
    result.location = Utf8Of(location);
    const Survey survey = SurveyFiles(result.location);
    std::vector<Finding> findings(kCheckCount);
    std::vector<double> seconds(kCheckCount);
    const report::Package nothingLoaded;
    Run(Stage::Files, Inspection{survey, nothingLoaded}, false, findings, seconds);

    // Taken before the host is installed and read after the direct load, so that the time covers
    // both loads.
    const auto loading = std::chrono::steady_clock::now();

    tarnhost::Install();
    PluginReportResult run = ReportPlugin(portageLibrary, location, options.report);
    result.portageLoaded = run.portageLoaded;
    result.pluginLoaded = run.pluginLoaded;
    result.error = run.error;
    // Misuses and leaks are copied out here because Reset() follows.
    std::vector<std::string> misuses = tarnhost::Misuses();
    tarnhost::ReleaseRaisedExceptions();
    result.leaks = tarnhost::Leaks();
    tarnhost::Reset();
    // The findings of the Files stage are dropped here: the report stays empty and unchecked, and
    // only the error, the location and the leaks go back.
    if (!run.portageLoaded)
        return result;

    // A library started when its definition names it, or, for a bare library, when LoadPlugin
    // took it.
    const bool anyStarted =
        survey.Recognised() && (!run.report.Win32Libraries().empty() ||
                                (survey.kind == PackageKind::kBareLibrary && run.pluginLoaded));
    // When nothing started there is no second load, and the checks that need Needs::Loaded are
    // skipped below.
    if (anyStarted) {
        const std::vector<std::string> direct = LoadDirectly(survey);
        misuses.insert(misuses.end(), direct.begin(), direct.end());
    }
    // The load is library.loads' time, when that check runs.
    if (survey.LoadableLibraries() > 0)
        seconds[static_cast<size_t>(CheckId::Loads)] += SecondsSince(loading);
    // Must run before run.report is moved into the result, since the checks read it.
    Run(Stage::Loaded,
        Inspection{survey, run.report, run.pluginLoaded, result.leaks, misuses, options.instances},
        anyStarted, findings, seconds);

    result.report = std::move(run.report);
    report::Package& report = result.report;
    // Both stages have run, so each check has its finding by now, whether it ran or was skipped.
    for (size_t i = 0; i < kCheckCount; ++i) {
        report.checks.push_back(findings[i].Result(CheckTable()[i]));
        report.checks.back().seconds = seconds[i];
    }
    report.checked = true;
    // A package that did not open is still of the kind its name gives.
    const PackageKind kind = survey.Recognised() ? survey.kind : survey.named;
    if (kind != PackageKind::kNotPackage)
        report.kind = PackageKindName(kind);
    // Errors() and Warnings() count result.report.checks, so the verdict has to wait until the
    // loop above has filled them.
    report.verdict = MakeVerdict(result.Errors(), result.Warnings(), options.strict);
    result.seconds = SecondsSince(started);
    return result;
}
