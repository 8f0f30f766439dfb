// Prints, measured in this run over copies of one package (by default the example zip package the
// build makes), per package and as the best of several rounds:
//   - LoadPlugin: the Portage object's LoadPlugin of the package, in a host with Portage.dll
//     already loaded, as the IDE loads a package;
//   - --check in process: the inspector's whole inspection of the package (InspectPackage), as
//     `portage-inspect --check --no-isolate` runs it for each path;
// and their ratio, then the parts of the check measured alone: the file survey, loading
// Portage.dll into a fresh host, and the direct load of the package's libraries.
//
//   CheckSpeedBench [<package>]
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "DirectLoad.h"
#include "PackageSurvey.h"
#include "PluginReport.h"
#include "TarnHost.h"
#include "Validator.h"
#include "WideText.h"

namespace {

constexpr int kRounds = 7;
constexpr int kCopies = 20;

// The best round's seconds per package of timed(location), which returns the seconds it counts.
template <typename Timed>
double BestPerPackage(const std::vector<std::wstring>& copies, Timed timed)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        double total = 0;
        for (const std::wstring& copy : copies)
            total += timed(copy);
        best = std::min(best, total);
    }
    return best / static_cast<double>(copies.size());
}

double Milliseconds(double seconds) { return seconds * 1000; }

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: CheckSpeedBench [<package>]\n");
        return 2;
    }
    const std::wstring package = argc == 2 ? argv[1] : WideOf(TARN_EXAMPLE_PACKAGE);
    const std::wstring portage = tarnhost::BesideProgram(L"Portage.dll");
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"CheckSpeedBench-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring suffix = package.substr(package.find_last_of(L'.'));
    CreateDirectoryW(folder.c_str(), nullptr);
    // The temporary folder of this run alone: Portage empties its copy folder there once per
    // process, which would pull the libraries from under a run beside this one.
    const std::wstring ownTemp = folder + L"\\temp";
    CreateDirectoryW(ownTemp.c_str(), nullptr);
    SetEnvironmentVariableW(L"TEMP", ownTemp.c_str());
    SetEnvironmentVariableW(L"TMP", ownTemp.c_str());
    std::vector<std::wstring> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(folder + L"\\Copy" + std::to_wstring(i) + suffix);
        if (!CopyFileW(package.c_str(), copies.back().c_str(), FALSE)) {
            std::fprintf(stderr, "CheckSpeedBench: cannot copy %s (a file package is needed)\n",
                         Utf8Of(package).c_str());
            return 2;
        }
    }

    // LoadPlugin and the check take turns on each copy, so that both meet the same load of the
    // machine; the round with the least time of both together is shown.
    bool allLoaded = true, allPassed = true;
    double load = 1e30, check = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        double loading = 0, checking = 0;
        for (const std::wstring& copy : copies) {
            tarnhost::Install();
            tarnhost::LoadPlugin(portage, nullptr);
            TULEobject object = tarnhost::NewObject("Portage");
            double start = Now();
            allLoaded = object && LoadPackage(object, Utf8Of(copy)) && allLoaded;
            loading += Now() - start;
            if (object)
                tarnhost::Release(object);
            tarnhost::ReleaseRaisedExceptions();
            tarnhost::Reset();

            start = Now();
            allPassed = InspectPackage(portage, copy, {}).Passed(false) && allPassed;
            checking += Now() - start;
        }
        if (loading + checking < load + check) {
            load = loading;
            check = checking;
        }
    }
    load /= kCopies;
    check /= kCopies;
    const double survey = BestPerPackage(copies, [&](const std::wstring& copy) {
        const double start = Now();
        SurveyFiles(Utf8Of(copy));
        return Now() - start;
    });
    const double host = BestPerPackage(copies, [&](const std::wstring&) {
        const double start = Now();
        tarnhost::Install();
        tarnhost::LoadPlugin(portage, nullptr);
        tarnhost::Reset();
        return Now() - start;
    });
    const double direct = BestPerPackage(copies, [&](const std::wstring& copy) {
        const Survey surveyed = SurveyFiles(Utf8Of(copy));
        const double start = Now();
        LoadDirectly(surveyed);
        return Now() - start;
    });
    // The copies, and what Portage left in the temporary folder (the help it copied out).
    std::wstring remove = folder + L'\0';
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = remove.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationW(&operation);
    if (!allLoaded || !allPassed) {
        std::fprintf(stderr, "CheckSpeedBench: the package did not %s\n", allLoaded ? "pass" : "load");
        return 1;
    }

    std::printf("%s, %d copies, best of %d rounds, per package:\n", Utf8Of(package).c_str(), kCopies,
                kRounds);
    std::printf("  LoadPlugin (Portage.dll loaded)  %7.2f ms\n", Milliseconds(load));
    std::printf("  --check in process               %7.2f ms\n", Milliseconds(check));
    std::printf("  ratio --check / LoadPlugin       %7.2f (goal: at most 3)\n", check / load);
    std::printf("  parts of the check measured alone: file survey %.2f ms, Portage.dll into a fresh host "
                "%.2f ms, direct load %.2f ms\n",
                Milliseconds(survey), Milliseconds(host), Milliseconds(direct));
    return 0;
}
