// portage-inspect: loads the real Portage.dll (found beside this program) into the stand-in host
// and prints what it shows, as a report a person reads or, with --json, as one JSON object, and
// validates plug-ins with the checks of its registry (Validator.h, Checks.def).
//
//   portage-inspect --list-checks [--json]
//   portage-inspect --self [--json] [--check-leaks]
//   portage-inspect PATH [--json] [--check-leaks] [--icons DIR] [--help-folder] [--databases] [--strict]
//                   [--instances] [--render DIR] [--junit FILE]
//   portage-inspect PATH --diff OLD.json [--json]
//   portage-inspect --check PATH... [--json] [--strict] [--junit FILE] [--instances] [--databases]
//   portage-inspect --scan FOLDER [--jobs N] [--rescan] [--cache FILE] [--timeout SECONDS]
//                   [--json] [--strict] [--junit FILE] [--instances]
//
// --list-checks prints every check, one line each (ID, severity, description), or with --json an
// array of {"id", "severity", "title", "description"}.
// PATH (in Windows form) is handed to a Portage object's LoadPlugin as a host FolderItem, and
// everything the object then shows is reported, the check results and the verdict included.
// --icons writes every control's palette icon and mask into DIR (made, with its parents, when
// missing) as "<control>.png" and "<control>-mask.png"; --help-folder adds "helpFolder", the
// folder where ExtractHelp put the plug-in's help; --databases runs every data source's Action with
// an empty MemoryBlock and adds "databases", what each opened and the engine it then gives.
// --instances creates a design-time instance of every class and control and adds "instance" to
// each (InstanceReport.h); --render DIR also draws every control into DIR/<control>.png.
// --check prints, per package, every check's outcome, severity, ID and message, and last one
// verdict line for all packages; with --json it prints one report per package, one per line.
// --strict makes failed warnings fail the verdict; --junit writes the check results as JUnit XML
// to FILE. --diff compares the plug-in's API with
// a report saved (--json) from an earlier version and lists what breaks and what was added.
// --html FILE (with PATH, --check, --diff or --scan) also writes the report as one
// self-contained HTML page (HtmlReport.h): one package's page, or for several an index page.
//
// --isolate (with PATH or --check) inspects each package in a child process of its own, which is
// stopped after --timeout SECONDS (30 by default): a plug-in that crashes, hangs or ends the
// process fails the check "run.completes" instead of taking the inspector down (IsolatedRun.h).
// --scan inspects every package and library below FOLDER, isolated and --jobs N at once (one per
// processor by default), and prints a summary table, or with --json one report per line; a
// cache (--cache FILE, by default under the user's local application data) spares unchanged
// packages another load and remembers those that crashed or hung, until --rescan
// (PackageScan.h). Its children are a pool of workers, each inspecting package after package
// (WorkerPool.h). On a terminal a progress line on standard error shows how far it got.
//
// Exit status: for PATH, 0 when LoadPlugin returned true, 1 when it returned false, 3 with
// --check-leaks when the host's ledger is not empty at the end; for --check and --scan, 0 when
// the verdict is PASS and 1 when it is not; for --diff, 1 when anything breaks and 0 otherwise; 2 for a usage
// error, when the saved report cannot be read, when Portage.dll cannot be loaded or the
// JUnit file cannot be written (message on standard error); 130 when Ctrl-C stopped it, for --scan
// once what finished is printed and cached (Interrupt.h).
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HtmlReport.h"
#include "Interrupt.h"
#include "IsolatedRun.h"
#include "JUnit.h"
#include "PackageScan.h"
#include "ReadableReport.h"
#include "ReportDiff.h"
#include "RunFolders.h"
#include "SelfReport.h"
#include "TarnHost.h"
#include "TextFiles.h"
#include "ToolStreams.h"
#include "Utf8Text.h"
#include "Verdict.h"
#include "WorkerPool.h"

namespace {

struct Options {
    bool listChecks = false;
    bool self = false;
    bool check = false;
    bool json = false;
    bool checkLeaks = false;
    InspectOptions inspect;
    std::wstring junit;
    std::wstring diff;
    std::wstring html;
    bool isolate = false;
    std::wstring scanFolder;
    std::wstring childFolder;                 // set in an isolated child: where its result goes
    std::vector<std::wstring> workerHandles;  // set in a pool worker: its pipes and event
    ScanOptions scan;
    std::vector<std::wstring> paths;
};

// A whole number from minimum to maximum, or 0.
int Count(const wchar_t* text, int minimum, int maximum)
{
    wchar_t* end = nullptr;
    const long value = wcstol(text, &end, 10);
    return *text && !*end && value >= minimum && value <= maximum ? static_cast<int>(value) : 0;
}

bool ParseArguments(int argc, wchar_t** argv, Options* options)
{
    bool timeLimited = false, scanOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::wstring argument = argv[i];
        const bool hasValue = i + 1 < argc && argv[i + 1][0];
        if (argument == L"--list-checks")
            options->listChecks = true;
        else if (argument == L"--self")
            options->self = true;
        else if (argument == L"--check")
            options->check = true;
        else if (argument == L"--json")
            options->json = true;
        else if (argument == L"--check-leaks")
            options->checkLeaks = true;
        else if (argument == L"--strict")
            options->inspect.strict = true;
        else if (argument == L"--icons" && hasValue)
            options->inspect.report.iconFolder = argv[++i];
        else if (argument == L"--junit" && hasValue)
            options->junit = argv[++i];
        else if (argument == L"--diff" && hasValue)
            options->diff = argv[++i];
        else if (argument == L"--html" && hasValue) {
            options->html = argv[++i];
            options->inspect.report.pictures = true;
        } else if (argument == L"--help-folder")
            options->inspect.report.helpFolder = true;
        else if (argument == L"--databases")
            options->inspect.report.databases = true;
        else if (argument == L"--instances")
            options->inspect.instances = options->inspect.report.instances = true;
        else if (argument == L"--render" && hasValue) {
            options->inspect.report.renderFolder = argv[++i];
            options->inspect.instances = options->inspect.report.instances = true;
        } else if (argument == L"--isolate")
            options->isolate = true;
        else if (argument == L"--timeout" && hasValue) {
            if (!(options->scan.timeoutSeconds = Count(argv[++i], 1, 86400)))
                return false;
            timeLimited = true;
        } else if (argument == L"--scan" && hasValue)
            options->scanFolder = argv[++i];
        else if (argument == L"--jobs" && hasValue) {
            if (!(options->scan.jobs = Count(argv[++i], 1, kMostWorkers)))
                return false;
            scanOnly = true;
        } else if (argument == L"--rescan")
            scanOnly = options->scan.rescan = true;
        else if (argument == L"--cache" && hasValue) {
            options->scan.cacheFile = argv[++i];
            scanOnly = true;
        } else if (argument == kChildOption && hasValue)
            options->childFolder = argv[++i];
        else if (argument == kWorkerOption && i + 3 < argc) {
            options->workerHandles.assign(argv + i + 1, argv + i + 4);
            i += 3;
        } else if (argument.rfind(L"--", 0) == 0)
            return false;
        else
            options->paths.push_back(argument);
    }
    const bool reportOptions = !options->inspect.report.iconFolder.empty() ||
                               options->inspect.report.helpFolder || options->inspect.report.databases ||
                               options->inspect.report.instances ||
                               !options->inspect.report.renderFolder.empty();
    const bool scan = !options->scanFolder.empty();
    if (options->listChecks)
        return argc == 2 || (argc == 3 && options->json);
    if (scanOnly && !scan)
        return false;
    if (!options->childFolder.empty())
        return options->html.empty() && !options->self && !options->check && !scan &&
               options->paths.size() == 1;
    if (!options->workerHandles.empty())
        return options->html.empty() && !options->self && !options->check && !scan &&
               options->paths.empty();
    // A scan may make instances; what else a report can be asked for concerns one package.
    if (scan)
        return !options->self && !options->check && !options->isolate && options->paths.empty() &&
               options->inspect.report.iconFolder.empty() && !options->inspect.report.helpFolder &&
               !options->inspect.report.databases && options->inspect.report.renderFolder.empty() &&
               !options->checkLeaks && options->diff.empty();
    // The help is copied into the child's temporary folder, which goes when the child ends.
    if (options->isolate && options->inspect.report.helpFolder)
        return false;
    if (timeLimited && !options->isolate)
        return false;
    if (options->self)
        return !options->check && options->paths.empty() && !reportOptions && !options->inspect.strict &&
               options->junit.empty() && options->diff.empty() && options->html.empty();
    if (options->check)
        return !options->paths.empty() && options->inspect.report.iconFolder.empty() &&
               !options->inspect.report.helpFolder && options->inspect.report.renderFolder.empty() &&
               !options->checkLeaks && options->diff.empty();
    return options->paths.size() == 1;
}

void Print(const std::string& utf8)
{
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

// Writes the page when one was asked for; false, with a message, when it cannot be written.
bool WriteHtml(const Options& options, const std::string& page)
{
    if (options.html.empty() || WriteFileText(options.html, page))
        return true;
    std::fprintf(stderr, "portage-inspect: cannot write %s\n", Utf8Of(options.html).c_str());
    return false;
}

// Makes folder and the folders above it that are missing; replaces folder by its full path.
bool MakeFolder(std::wstring& folder)
{
    wchar_t full[32768];
    DWORD length = GetFullPathNameW(folder.c_str(), 32768, full, nullptr);
    if (length == 0 || length >= 32768)
        return false;
    folder.assign(full, length);
    int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS;
}

// The saved report to compare with: a file holding one report, or the first of one per line.
bool ReadSavedReport(const std::wstring& path, report::Package* report, std::string* error)
{
    std::string text;
    if (!ReadFileText(path, &text)) {
        *error = "cannot be read";
        return false;
    }
    Json json;
    const size_t end = text.find('\n');
    if (!ParseJson(text, &json, error) &&
        (end == std::string::npos || !ParseJson(text.substr(0, end), &json, error)))
        return false;
    if (!json.is_object()) {
        *error = "holds no report";
        return false;
    }
    *report = PackageFromJson(json);
    return true;
}

int RunSelf(const Options& options)
{
    tarnhost::Install();
    SelfReportResult result = ReportSelf(tarnhost::BesideProgram(L"Portage.dll"));
    if (!result.portageLoaded) {
        std::fprintf(stderr, "portage-inspect: cannot load Portage.dll: %s\n", result.error.c_str());
        tarnhost::Reset();
        return 2;
    }
    Print(options.json ? JsonLine(result.report) : IndentedText(result.report));
    tarnhost::ReleaseRaisedExceptions();
    std::vector<std::string> leaks = tarnhost::Leaks();
    tarnhost::Reset();
    if (!options.checkLeaks)
        return 0;
    for (const std::string& leak : leaks)
        std::fprintf(stderr, "leak: %s\n", leak.c_str());
    return leaks.empty() ? 0 : 3;
}

// The progress of a scan on one line of standard error, rewritten in place; nothing when
// standard error is no terminal.
class ProgressLine {
public:
    explicit ProgressLine(size_t total)
        : mTotal(total), mShown(GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR)
    {}
    void Show(size_t done)
    {
        if (mShown)
            std::fprintf(stderr, "\rscanning: %zu of %zu packages inspected", done, mTotal);
    }
    ~ProgressLine()
    {
        if (mShown)
            std::fprintf(stderr, "\r%60s\r", "");
    }

private:
    size_t mTotal;
    bool mShown;
};

int RunScan(const Options& options)
{
    wchar_t full[32768];
    const DWORD length = GetFullPathNameW(options.scanFolder.c_str(), 32768, full, nullptr);
    const DWORD attributes = length && length < 32768 ? GetFileAttributesW(full) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "portage-inspect: %s is no folder\n", Utf8Of(options.scanFolder).c_str());
        return 2;
    }
    std::wstring folder(full, length);
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    // From here Ctrl-C stops the scan in order: what finished is reported and cached.
    CatchInterrupts();
    RemoveDeadRunFolders();
    ScanOptions scan = options.scan;
    scan.stop = InterruptEvent();
    const std::vector<std::wstring> locations =
        Interrupted() ? std::vector<std::wstring>() : FindPackages(folder);
    std::vector<ScannedPackage> packages;
    std::string cacheError;
    {
        ProgressLine progress(locations.size());
        progress.Show(0);
        packages = ScanPackages(
            locations, options.inspect, scan, [&](size_t done) { progress.Show(done); }, &cacheError);
    }
    const bool interrupted = Interrupted();
    if (!cacheError.empty())
        std::fprintf(stderr, "portage-inspect: the scan cache was not saved: %s\n", cacheError.c_str());
    std::vector<PackageResult> results;
    std::vector<report::Package> reports;
    int errors = 0, warnings = 0;
    for (ScannedPackage& package : packages) {
        if (!package.result.portageLoaded) {
            std::fprintf(stderr, "portage-inspect: cannot load Portage.dll: %s\n",
                         package.result.error.c_str());
            return 2;
        }
        errors += package.result.Errors();
        warnings += package.result.Warnings();
        if (options.json)
            Print(JsonLine(PackageJson(package.result.report)));
        results.push_back(package.result);
        if (!options.html.empty())
            reports.push_back(package.result.report);
    }
    if (!options.html.empty() && !WriteHtml(options, HtmlIndexPage(reports, options.inspect.strict)))
        return 2;
    const std::string verdict = VerdictText(errors, warnings, options.inspect.strict);
    const std::string stopped = "INTERRUPTED: the scan was stopped after " + std::to_string(packages.size()) +
                                " of " + std::to_string(locations.size()) +
                                " packages; those that had not finished were not inspected\n";
    if (!options.json)
        Print(ScanSummary(packages, options.inspect.strict) + verdict + "\n" + (interrupted ? stopped : ""));
    else if (interrupted)
        std::fprintf(stderr, "portage-inspect: %s", stopped.c_str());
    int status = verdict == "PASS" ? 0 : 1;
    if (!options.junit.empty() && !WriteFileText(options.junit, JUnitXml(results, options.inspect.strict))) {
        std::fprintf(stderr, "portage-inspect: cannot write %s\n", Utf8Of(options.junit).c_str());
        status = 2;
    }
    if (interrupted) {
        FinishedAfterInterrupt();
        return kInterruptedExitStatus;
    }
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    UseLfLineEndings();
    Options options;
    if (!ParseArguments(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: portage-inspect --list-checks [--json]\n"
                     "       portage-inspect --self [--json] [--check-leaks]\n"
                     "       portage-inspect PATH [--json] [--check-leaks] [--icons DIR] [--help-folder] "
                     "[--databases] [--instances] [--render DIR] [--strict] [--junit FILE]\n"
                     "       portage-inspect PATH --diff OLD.json [--json]\n"
                     "       (PATH, --check, --diff and --scan also take --html FILE)\n"
                     "       portage-inspect --check PATH... [--json] [--strict] [--junit FILE] "
                     "[--instances] [--databases]\n"
                     "       portage-inspect --scan FOLDER [--jobs N] [--rescan] [--cache FILE] "
                     "[--timeout SECONDS] [--json] [--strict] [--junit FILE] [--instances]\n"
                     "       (PATH and --check also take --isolate [--timeout SECONDS], but not "
                     "with --help-folder)\n");
        return 2;
    }
    if (options.listChecks) {
        Print(CheckList(options.json));
        return 0;
    }
    if (!options.childFolder.empty()) {
        LeaveInterruptsToParent();
        return RunIsolatedChild(options.childFolder, options.paths.front(), options.inspect);
    }
    if (!options.workerHandles.empty())
        return RunPoolWorker(options.workerHandles, options.inspect);
    if (!options.scanFolder.empty())
        return RunScan(options);
    EndOnInterrupt();
    if (options.self)
        return RunSelf(options);
    if (!options.inspect.report.iconFolder.empty() && !MakeFolder(options.inspect.report.iconFolder)) {
        std::fprintf(stderr, "portage-inspect: cannot make the icon folder\n");
        return 2;
    }
    if (!options.inspect.report.renderFolder.empty() && !MakeFolder(options.inspect.report.renderFolder)) {
        std::fprintf(stderr, "portage-inspect: cannot make the render folder\n");
        return 2;
    }
    report::Package saved;
    std::string savedError;
    if (!options.diff.empty() && !ReadSavedReport(options.diff, &saved, &savedError)) {
        std::fprintf(stderr, "portage-inspect: %s: %s\n", Utf8Of(options.diff).c_str(), savedError.c_str());
        return 2;
    }
    if (options.isolate)
        RemoveDeadRunFolders();
    std::vector<PackageResult> results;
    int errors = 0, warnings = 0;
    for (const std::wstring& path : options.paths) {
        PackageResult result =
            options.isolate ? InspectIsolated(path, options.inspect, options.scan.timeoutSeconds)
                            : InspectPackage(tarnhost::BesideProgram(L"Portage.dll"), path, options.inspect);
        if (!result.portageLoaded) {
            std::fprintf(stderr, "portage-inspect: cannot load Portage.dll: %s\n", result.error.c_str());
            return 2;
        }
        errors += result.Errors();
        warnings += result.Warnings();
        if (!options.diff.empty()) {
            const std::vector<ApiChange> changes = CompareReports(saved, result.report);
            Print(options.json ? JsonLine(ChangeReport(changes)) : ChangeLines(changes));
            if (!WriteHtml(options, HtmlPage(result.report, &changes)))
                return 2;
            const bool breaks =
                std::any_of(changes.begin(), changes.end(), [](const ApiChange& c) { return c.breaking; });
            return breaks ? 1 : 0;
        }
        if (options.json)
            Print(JsonLine(PackageJson(result.report)));
        else
            Print(options.check ? CheckLines(result) : ReadableReport(result.report));
        results.push_back(std::move(result));
    }
    if (!options.junit.empty() && !WriteFileText(options.junit, JUnitXml(results, options.inspect.strict))) {
        std::fprintf(stderr, "portage-inspect: cannot write %s\n", Utf8Of(options.junit).c_str());
        return 2;
    }
    if (!options.html.empty()) {
        std::vector<report::Package> reports;
        for (const PackageResult& result : results)
            reports.push_back(result.report);
        const std::string page =
            reports.size() == 1 ? HtmlPage(reports.front()) : HtmlIndexPage(reports, options.inspect.strict);
        if (!WriteHtml(options, page))
            return 2;
    }
    if (options.check) {
        const std::string verdict = VerdictText(errors, warnings, options.inspect.strict);
        if (!options.json)
            Print(verdict + "\n");
        return verdict == "PASS" ? 0 : 1;
    }
    const PackageResult& result = results.front();
    if (options.checkLeaks) {
        for (const std::string& leak : result.leaks)
            std::fprintf(stderr, "leak: %s\n", leak.c_str());
        if (!result.leaks.empty())
            return 3;
    }
    return result.pluginLoaded ? 0 : 1;
}
