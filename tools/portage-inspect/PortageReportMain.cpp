// portage-inspect: loads the real Portage.dll (found beside this program) into the stand-in host
// and prints what it shows, as an indented text tree or, with --json, as one JSON object.
//
//   portage-inspect --self [--json] [--check-leaks]
//   portage-inspect PATH [--json] [--check-leaks] [--icons DIR] [--help-folder]
//
// PATH (in Windows form) is handed to a Portage object's LoadPlugin as a host FolderItem, and
// everything the object then shows is reported. --icons writes every control's palette icon and
// mask into DIR (made, with its parents, when missing) as "<control>.png" and "<control>-mask.png"; --help-folder
// adds "helpFolder", the folder where ExtractHelp put the plug-in's help.
//
// Exit status: 0 on success (for PATH: LoadPlugin returned true), 1 when LoadPlugin returned
// false, 2 for a usage error or when Portage.dll cannot be loaded (message on standard error), 3
// with --check-leaks when the host's ledger is not empty at the end.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PluginReport.h"
#include "SelfReport.h"
#include "TarnHost.h"

namespace {

struct Options {
    bool self = false;
    bool json = false;
    bool checkLeaks = false;
    PluginReportOptions report;
    std::vector<std::wstring> paths;
};

bool ParseArguments(int argc, wchar_t** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        std::wstring argument = argv[i];
        if (argument == L"--self")
            options->self = true;
        else if (argument == L"--json")
            options->json = true;
        else if (argument == L"--check-leaks")
            options->checkLeaks = true;
        else if (argument == L"--icons" && i + 1 < argc && argv[i + 1][0])
            options->report.iconFolder = argv[++i];
        else if (argument == L"--help-folder")
            options->report.helpFolder = true;
        else if (argument.rfind(L"--", 0) == 0)
            return false;
        else
            options->paths.push_back(argument);
    }
    if (options->self)
        return options->paths.empty() && options->report.iconFolder.empty() && !options->report.helpFolder;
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

// Releases what the host holds for the inspector; with checkLeaks, lists what is still alive.
int FinishHost(bool checkLeaks)
{
    tarnhost::ReleaseRaisedExceptions();
    std::vector<std::string> leaks = tarnhost::Leaks();
    tarnhost::Reset();
    if (!checkLeaks)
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
                             "       portage-inspect PATH [--json] [--check-leaks] [--icons DIR] [--help-folder]\n");
        return 2;
    }
    tarnhost::Install();
    if (!options.self) {
        if (!options.report.iconFolder.empty() && !MakeFolder(options.report.iconFolder)) {
            std::fprintf(stderr, "portage-inspect: cannot make the icon folder\n");
            FinishHost(false);
            return 2;
        }
        PluginReportResult result =
            ReportPlugin(tarnhost::BesideProgram(L"Portage.dll"), options.paths[0], options.report);
        if (!result.portageLoaded) {
            std::fprintf(stderr, "portage-inspect: cannot load Portage.dll: %s\n", result.error.c_str());
            FinishHost(false);
            return 2;
        }
        Print(options.json ? result.report.Json() : result.report.Text());
        int leaks = FinishHost(options.checkLeaks);
        return leaks ? leaks : result.pluginLoaded ? 0 : 1;
    }
    SelfReportResult result = ReportSelf(tarnhost::BesideProgram(L"Portage.dll"));
    if (!result.portageLoaded) {
        std::fprintf(stderr, "portage-inspect: cannot load Portage.dll: %s\n", result.error.c_str());
        FinishHost(false);
        return 2;
    }
    Print(options.json ? result.report.Json() : result.report.Text());
    return FinishHost(options.checkLeaks);
}
