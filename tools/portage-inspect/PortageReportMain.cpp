// portage-inspect: loads the real Portage.dll (found beside this program) into the stand-in host
// and prints what it shows, as a report a person reads or, with --json, as one JSON object, and
// validates plug-ins with the checks of its registry (Validator.h, Checks.def).
//
//   portage-inspect --list-checks [--json]
//   portage-inspect --self [--json] [--check-leaks]
//   portage-inspect PATH [--json] [--check-leaks] [--icons DIR] [--help-folder] [--databases] [--strict]
//                   [--instances] [--render DIR] [--junit FILE] [--isolate [--timeout SECONDS]]
//   portage-inspect PATH --diff OLD.json [--json] [--isolate [--timeout SECONDS]]
//   portage-inspect --check PATH... [--json] [--strict] [--junit FILE] [--instances] [--databases]
//                   [--timeout SECONDS | --no-isolate]
//   portage-inspect --scan FOLDER [--jobs N] [--rescan] [--cache FILE] [--timeout SECONDS]
//                   [--shard K/N] [--json] [--strict] [--junit FILE] [--instances]
//   portage-inspect [--cache-info] [--forget PATH]... [--clear-cache] [--cache FILE]
//   portage-inspect --merge-junit OUT IN...
//   PATH, --check and --scan also take --only ID,... or --skip ID,..., and --quiet; every way --color.
//
// The command line goes through CLI11 (ToolCommandLine.h): options and paths in any order, -h and
// --help, --version. Each way of running takes the options it lists (InspectorOptions.h); any
// other option, a second way, or paths where the way takes none are refused with a message naming
// them.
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
// to FILE. --only and --skip leave checks out (CheckSelection.h); --quiet prints only failed checks
// and verdicts; --color colours outcomes and verdicts (TextStyle.h). --diff compares the plug-in's
// API with a report saved (--json) from an earlier version and lists what breaks and what was added.
// --html FILE (with PATH, --check, --diff or --scan) also writes the report as one
// self-contained HTML page (HtmlReport.h): one package's page, or for several an index page.
//
// --check inspects each package in a child process of its own, as --isolate does for PATH; the
// child is stopped after --timeout SECONDS (30 by default): a plug-in that crashes, hangs or ends
// the process fails the check "run.completes" instead of taking the inspector down (IsolatedRun.h).
// In process (PATH alone, --check --no-isolate, --self) a crash, or an end through abort or
// std::terminate (a C++ exception nothing caught), ends the run with its description on standard
// error and exit status 4.
// --scan inspects every package and library below FOLDER, isolated and --jobs N at once (one per
// processor by default), and prints a summary table, or with --json one report per line; a
// cache (--cache FILE, by default under the user's local application data) spares unchanged
// packages another load and remembers those that crashed or hung, until --rescan
// (PackageScan.h, ScanCache.h). Its children are a pool of workers, each inspecting package after
// package (WorkerPool.h). On a terminal a progress line on standard error shows how far it got.
// A folder with no package is an error. --shard K/N takes the K-th of N shares of the packages,
// chosen by a hash of their paths relative to FOLDER, so that N machines together inspect each
// package once; --merge-junit OUT IN... joins their JUnit files into OUT. --cache-info prints
// the cache's path, number of entries and blocklist; --forget PATH drops the entries of PATH and
// of everything below it, --clear-cache every entry.
//
// Exit status: for PATH, 0 when LoadPlugin returned true, 1 when it returned false, 3 with
// --check-leaks when the host's ledger is not empty at the end; for --check and --scan, 0 when
// the verdict is PASS and 1 when it is not (or the folder holds no package); for the cache
// commands and --merge-junit, 0 when done; for --diff, 1 when anything breaks and 0 otherwise; 2
// for a usage error, when the saved report cannot be read, when Portage.dll cannot be loaded, the
// JUnit file cannot be written or read, or the cache cannot be saved (message on standard error);
// 4 when a crash ended an inspection in process; 130 when Ctrl-C stopped it, for --scan once what
// finished is printed and cached (Interrupt.h).
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CheckSelection.h"
#include "HtmlReport.h"
#include "Interrupt.h"
#include "IsolatedRun.h"
#include "JUnit.h"
#include "JUnitMerge.h"
#include "PackageScan.h"
#include "ReadableReport.h"
#include "ReportDiff.h"
#include "RunFolders.h"
#include "SelfReport.h"
#include "TarnHost.h"
#include "TextFiles.h"
#include "TextStyle.h"
#include "InspectorOptions.h"
#include "ToolStreams.h"
#include "Utf8Text.h"
#include "Verdict.h"
#include "WindowsMessage.h"
#include "WorkerPool.h"

namespace {

using Options = InspectorOptions;

void Print(const std::string& utf8)
{
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

// Writes text into file; false, with a message, when it cannot be written.
bool WriteOrSay(const std::wstring& file, const std::string& text)
{
    if (WriteFileText(file, text))
        return true;
    std::fprintf(stderr, "portage-inspect: cannot write %s\n", Utf8Of(file).c_str());
    return false;
}

// The full path of path; empty when Windows gives none (GetLastError says why).
std::wstring FullPathOf(const std::wstring& path)
{
    wchar_t full[32768];
    const DWORD length = GetFullPathNameW(path.c_str(), 32768, full, nullptr);
    return length && length < 32768 ? std::wstring(full, length) : std::wstring();
}

// Makes folder and the folders above it that are missing, replaces folder by its full path and
// writes a file in it to see that it takes files. Empty when it does; otherwise why not.
std::string PrepareOutputFolder(std::wstring& folder)
{
    const std::wstring full = FullPathOf(folder);
    if (full.empty())
        return "no folder can be made at " + Utf8Of(folder) + ": " + WindowsReason(GetLastError(), folder);
    folder = full;
    const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Utf8Of(folder) + " is a file, not a folder";
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS)
        return "no folder can be made at " + Utf8Of(folder) + ": " + WindowsReason(made, folder);
    const std::wstring probe =
        folder + L"\\portage-inspect-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "nothing can be written in " + Utf8Of(folder) + ": " + WindowsReason(GetLastError(), folder);
    CloseHandle(file);
    return std::string();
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
    Print(options.json ? JsonLine(result.report) : ReadableSelfReport(result));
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
    std::wstring folder = FullPathOf(options.scanFolder);
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "portage-inspect: %s is no folder\n", Utf8Of(options.scanFolder).c_str());
        return 2;
    }
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    // From here Ctrl-C stops the scan in order: what finished is reported and cached.
    CatchInterrupts();
    RemoveDeadRunFolders();
    ScanOptions scan = options.scan;
    scan.stop = InterruptEvent();
    const std::vector<std::wstring> all = Interrupted() ? std::vector<std::wstring>() : FindPackages(folder);
    if (all.empty() && !Interrupted()) {
        std::fprintf(stderr, "portage-inspect: no packages found under %s\n", Utf8Of(folder).c_str());
        return 1;
    }
    const std::vector<std::wstring> locations = InShard(all, folder, options.shard);
    if (options.shard.count > 1 && !options.json)
        Print("shard " + std::to_string(options.shard.index) + "/" + std::to_string(options.shard.count) +
              ": " + std::to_string(locations.size()) + " of " + std::to_string(all.size()) + " packages\n");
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
        ApplySelection(options.selection, options.inspect.strict, package.result.report);
        errors += package.result.Errors();
        warnings += package.result.Warnings();
        if (options.json)
            Print(JsonLine(PackageJson(package.result.report)));
        results.push_back(package.result);
        if (!options.html.empty())
            reports.push_back(package.result.report);
    }
    if (!options.html.empty() && !WriteOrSay(options.html, HtmlIndexPage(reports, options.inspect.strict)))
        return 2;
    const report::Verdict verdict = MakeVerdict(errors, warnings, options.inspect.strict);
    const std::string stopped = "INTERRUPTED: the scan was stopped after " + std::to_string(packages.size()) +
                                " of " + std::to_string(locations.size()) +
                                " packages; those that had not finished were not inspected\n";
    if (!options.json)
        Print(ScanSummary(packages, options.inspect.strict, options.style) +
              options.style.Verdict(verdict.text) + "\n" + (interrupted ? stopped : ""));
    else if (interrupted)
        std::fprintf(stderr, "portage-inspect: %s", stopped.c_str());
    int status = verdict.passed ? 0 : 1;
    if (!options.junit.empty() && !WriteOrSay(options.junit, JUnitXml(results, options.inspect.strict)))
        status = 2;
    if (interrupted) {
        FinishedAfterInterrupt();
        return kInterruptedExitStatus;
    }
    return status;
}

// --cache-info, --forget and --clear-cache: edits the scan cache, then shows what it holds.
int RunCacheCommand(const Options& options)
{
    const std::wstring path =
        options.scan.cacheFile.empty() ? DefaultScanCacheFile() : options.scan.cacheFile;
    if (path.empty()) {
        std::fprintf(stderr,
                     "portage-inspect: Windows names no local application data folder; give --cache FILE\n");
        return 2;
    }
    ScanCache cache(path);
    if (!cache.Warning().empty())
        std::fprintf(stderr, "portage-inspect: warning: %s\n", cache.Warning().c_str());
    if (options.clearCache) {
        cache.Clear();
        Print("cleared " + Utf8Of(path) + "\n");
    }
    for (const std::wstring& forget : options.forget) {
        const std::wstring full = FullPathOf(forget);
        const size_t dropped = cache.Forget(full.empty() ? forget : full);
        Print("forgot " + std::to_string(dropped) + (dropped == 1 ? " entry" : " entries") + " for " +
              Utf8Of(forget) + "\n");
    }
    std::string error;
    if (!cache.Save(&error)) {
        std::fprintf(stderr, "portage-inspect: the scan cache was not saved: %s\n", error.c_str());
        return 2;
    }
    if (!options.cacheInfo)
        return 0;
    const std::vector<ScanCache::Entry> entries = cache.Entries();
    std::string blocklist;
    size_t blocklisted = 0;
    for (const ScanCache::Entry& entry : entries) {
        if (!IsBlocklisting(entry.outcome))
            continue;
        ++blocklisted;
        blocklist += "  " + entry.outcome + "  " + entry.location +
                     (entry.options.empty() ? "" : "  (" + entry.options + ")") + "\n";
    }
    Print("cache: " + Utf8Of(path) + "\nentries: " + std::to_string(entries.size()) +
          "\nblocklisted: " + std::to_string(blocklisted) + "\n" + blocklist);
    return 0;
}

// --merge-junit OUT IN...: joins the JUnit files into OUT.
int RunMergeJUnit(const Options& options)
{
    std::vector<JUnitInput> inputs;
    for (const std::wstring& path : options.paths) {
        inputs.push_back({Utf8Of(path), {}});
        if (!ReadFileText(path, &inputs.back().text)) {
            std::fprintf(stderr, "portage-inspect: cannot read %s\n", Utf8Of(path).c_str());
            return 2;
        }
    }
    std::string merged, error;
    if (!MergeJUnit(inputs, &merged, &error)) {
        std::fprintf(stderr, "portage-inspect: %s\n", error.c_str());
        return 2;
    }
    return WriteOrSay(options.mergeJUnit, merged) ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    UseLfLineEndings();
    Options options;
    if (const std::optional<CommandLineAnswer> answer = ParseInspectorCommandLine(argc, argv, options))
        return Answer(*answer);
    options.style.colour = !options.json && ColourWanted(options.colour);
    if (options.check && !options.noIsolate)
        options.isolate = true;
    if (options.childFolder.empty() && options.workerHandles.empty() && !options.isolate &&
        options.scanFolder.empty())
        DescribeCrashes();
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
    if (options.cacheInfo || options.clearCache || !options.forget.empty())
        return RunCacheCommand(options);
    if (!options.mergeJUnit.empty())
        return RunMergeJUnit(options);
    if (!options.scanFolder.empty())
        return RunScan(options);
    EndOnInterrupt();
    if (options.self)
        return RunSelf(options);
    for (auto [option, folder] : {std::pair{"--icons", &options.inspect.report.iconFolder},
                                  std::pair{"--render", &options.inspect.report.renderFolder}}) {
        const std::string problem = folder->empty() ? std::string() : PrepareOutputFolder(*folder);
        if (!problem.empty()) {
            std::fprintf(stderr, "portage-inspect: %s: %s\n", option, problem.c_str());
            return 2;
        }
    }
    report::Package saved;
    if (!options.diff.empty()) {
        std::string text, error;
        const bool read = ReadFileText(options.diff, &text);
        if (!read || !ReadSavedReport(text, &saved, &error)) {
            std::fprintf(stderr, "portage-inspect: %s: %s\n", Utf8Of(options.diff).c_str(),
                         read ? error.c_str() : "cannot be read");
            return 2;
        }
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
        ApplySelection(options.selection, options.inspect.strict, result.report);
        errors += result.Errors();
        warnings += result.Warnings();
        if (!options.diff.empty()) {
            const std::vector<ApiChange> changes = CompareReports(saved, result.report);
            Print(options.json ? JsonLine(ChangeReport(changes)) : ChangeLines(changes));
            if (!options.html.empty() && !WriteOrSay(options.html, HtmlPage(result.report, &changes)))
                return 2;
            const bool breaks =
                std::any_of(changes.begin(), changes.end(), [](const ApiChange& c) { return c.breaking; });
            return breaks ? 1 : 0;
        }
        if (options.json)
            Print(JsonLine(PackageJson(result.report)));
        else
            Print(options.check ? CheckLines(result, options.style, options.paths.size() > 1)
                                : ReadableReport(result.report, options.style));
        results.push_back(std::move(result));
    }
    if (!options.junit.empty() && !WriteOrSay(options.junit, JUnitXml(results, options.inspect.strict)))
        return 2;
    if (!options.html.empty()) {
        std::vector<report::Package> reports;
        for (const PackageResult& result : results)
            reports.push_back(result.report);
        const std::string page =
            reports.size() == 1 ? HtmlPage(reports.front()) : HtmlIndexPage(reports, options.inspect.strict);
        if (!WriteOrSay(options.html, page))
            return 2;
    }
    if (options.check) {
        const report::Verdict verdict = MakeVerdict(errors, warnings, options.inspect.strict);
        if (!options.json)
            Print(options.style.Verdict(verdict.text) + "\n");
        return verdict.passed ? 0 : 1;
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
