// portage-inspect: loads the real Portage.dll (found beside this program) into the stand-in host
// and prints what it shows, as a report a person reads or, with --json, as one JSON object, and
// validates plug-ins with a fixed table of named checks (PluginChecks.h).
//
//   portage-inspect --self [--json] [--check-leaks]
//   portage-inspect PATH [--json] [--check-leaks] [--icons DIR] [--help-folder] [--strict] [--junit FILE]
//   portage-inspect --check PATH... [--json] [--strict] [--junit FILE]
//
// PATH (in Windows form) is handed to a Portage object's LoadPlugin as a host FolderItem, and
// everything the object then shows is reported, the check results and the verdict included.
// --icons writes every control's palette icon and mask into DIR (made, with its parents, when
// missing) as "<control>.png" and "<control>-mask.png"; --help-folder adds "helpFolder", the
// folder where ExtractHelp put the plug-in's help. --check prints, per package, every check's
// outcome, severity, ID and message, and last one verdict line for all packages; with --json it
// prints one report per package, one per line. --strict makes failed warnings fail the verdict;
// --junit writes the check results as JUnit XML to FILE.
//
// Exit status: for PATH, 0 when LoadPlugin returned true, 1 when it returned false, 3 with
// --check-leaks when the host's ledger is not empty at the end; for --check, 0 when the verdict
// is PASS and 1 when it is not; 2 for a usage error, when Portage.dll cannot be loaded or the
// JUnit file cannot be written (message on standard error).
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PluginChecks.h"
#include "SelfReport.h"
#include "TarnHost.h"
#include "Utf8Text.h"

namespace {

struct Options {
    bool self = false;
    bool check = false;
    bool json = false;
    bool checkLeaks = false;
    InspectOptions inspect;
    std::wstring junit;
    std::vector<std::wstring> paths;
};

bool ParseArguments(int argc, wchar_t** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        std::wstring argument = argv[i];
        const bool hasValue = i + 1 < argc && argv[i + 1][0];
        if (argument == L"--self")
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
        else if (argument == L"--help-folder")
            options->inspect.report.helpFolder = true;
        else if (argument.rfind(L"--", 0) == 0)
            return false;
        else
            options->paths.push_back(argument);
    }
    const bool reportOptions = !options->inspect.report.iconFolder.empty() || options->inspect.report.helpFolder;
    if (options->self)
        return !options->check && options->paths.empty() && !reportOptions && !options->inspect.strict &&
               options->junit.empty();
    if (options->check)
        return !options->paths.empty() && !reportOptions && !options->checkLeaks;
    return options->paths.size() == 1;
}

void Print(const std::string& utf8)
{
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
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

bool WriteFileText(const std::wstring& path, const std::string& text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool good = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                      written == text.size();
    return CloseHandle(file) && good;
}

std::string CheckLines(const PackageResult& result)
{
    const std::string kind = result.report.StringOf("kind");
    std::string out = result.location + ": " + (kind.empty() ? "not recognised" : kind == "library" ? "library"
                                                                                                  : kind + " package") + "\n";
    for (const CheckResult& check : result.checks) {
        char line[96];
        std::snprintf(line, sizeof line, "  %-4s  %-7s  %-22s  ", check.outcome == Outcome::Fail ? "FAIL" : OutcomeName(check.outcome),
                      SeverityName(check.check->severity), check.check->id);
        out += line + check.message + "\n";
    }
    return out;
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
    Print(options.json ? result.report.Json() : result.report.Text());
    tarnhost::ReleaseRaisedExceptions();
    std::vector<std::string> leaks = tarnhost::Leaks();
    tarnhost::Reset();
    if (!options.checkLeaks)
        return 0;
    for (const std::string& leak : leaks)
        std::fprintf(stderr, "leak: %s\n", leak.c_str());
    return leaks.empty() ? 0 : 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, &options)) {
        std::fprintf(stderr, "usage: portage-inspect --self [--json] [--check-leaks]\n"
                             "       portage-inspect PATH [--json] [--check-leaks] [--icons DIR] [--help-folder] "
                             "[--strict] [--junit FILE]\n"
                             "       portage-inspect --check PATH... [--json] [--strict] [--junit FILE]\n");
        return 2;
    }
    if (options.self)
        return RunSelf(options);
    if (!options.inspect.report.iconFolder.empty() && !MakeFolder(options.inspect.report.iconFolder)) {
        std::fprintf(stderr, "portage-inspect: cannot make the icon folder\n");
        return 2;
    }
    std::vector<PackageResult> results;
    int errors = 0, warnings = 0;
    for (const std::wstring& path : options.paths) {
        PackageResult result = InspectPackage(tarnhost::BesideProgram(L"Portage.dll"), path, options.inspect);
        if (!result.portageLoaded) {
            std::fprintf(stderr, "portage-inspect: cannot load Portage.dll: %s\n", result.error.c_str());
            return 2;
        }
        errors += result.Errors();
        warnings += result.Warnings();
        if (options.json)
            Print(result.report.Json());
        else
            Print(options.check ? CheckLines(result) : result.report.Text());
        results.push_back(std::move(result));
    }
    if (!options.junit.empty() && !WriteFileText(options.junit, JUnitXml(results, options.inspect.strict))) {
        std::fprintf(stderr, "portage-inspect: cannot write %s\n", Utf8Of(options.junit).c_str());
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
