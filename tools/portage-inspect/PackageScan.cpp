#include "PackageScan.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "FolderItemImp/FolderItemImpWin32.h"
#include "PluginPackage.h"
#include "TextFiles.h"
#include "Utf8Text.h"
#include "Verdict.h"
#include "WorkerPool.h"

namespace {

constexpr int kCacheVersion = 1;
// Bounds of one folder package's walk, so that a huge tree cannot stall the scan.
constexpr size_t kLongestWalk = 100000;

bool IsLinkedFolder(const WIN32_FIND_DATAW& found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsDotEntry(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

uint64_t Ticks(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// Calls visit(found, path) for every entry of folder but "." and "..".
template <typename Visit>
void ListFolder(const std::wstring& folder, Visit visit)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!IsDotEntry(found.cFileName))
            visit(found, folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// What says whether a package changed: its size and last change, of the whole tree for a folder.
struct Stamp {
    int64_t size = -1;  // -1: the package cannot be found
    int64_t modified = 0;
};

Stamp StampOf(const std::wstring& location)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(location.c_str(), GetFileExInfoStandard, &data))
        return {};
    Stamp stamp;
    stamp.modified = static_cast<int64_t>(Ticks(data.ftLastWriteTime));
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        stamp.size = static_cast<int64_t>((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        return stamp;
    }
    stamp.size = 0;
    std::vector<std::wstring> folders = {location};
    size_t visited = 0;
    while (!folders.empty() && visited < kLongestWalk) {
        const std::wstring folder = std::move(folders.back());
        folders.pop_back();
        ListFolder(folder, [&](const WIN32_FIND_DATAW& found, const std::wstring& path) {
            ++visited;
            stamp.modified = std::max(stamp.modified, static_cast<int64_t>(Ticks(found.ftLastWriteTime)));
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (!IsLinkedFolder(found))
                    folders.push_back(path);
            } else {
                stamp.size +=
                    static_cast<int64_t>((uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
            }
        });
    }
    return stamp;
}

std::string OptionsKey(const InspectOptions& options)
{
    return std::string(options.strict ? "strict" : "lenient") + (options.instances ? ",instances" : "");
}

std::string OutcomeOf(const PackageResult& result)
{
    return result.report.isolation ? result.report.isolation->outcome : std::string();
}

bool IsBlocklisting(const std::string& outcome)
{
    return outcome == "crashed" || outcome == "hung" || outcome == "exited";
}

// The cache file: one entry per location, with the stamp and options it was made under.
class ScanCache {
public:
    explicit ScanCache(std::wstring path) : mPath(std::move(path))
    {
        std::string text;
        if (!ReadFileText(mPath, &text, 1LL << 30))
            return;
        // A damaged or foreign file is an empty cache; the next save replaces it.
        Json root;
        std::string error;
        if (!ParseJson(text, &root, &error) || !root.is_object() ||
            root.value("cacheVersion", Json()) != kCacheVersion || !root.contains("entries") ||
            !root["entries"].is_array())
            return;
        for (const Json& entry : root["entries"])
            if (entry.is_object() && entry.value("location", Json()).is_string())
                mEntries[entry["location"].get<std::string>()] = entry;
    }

    // The stored entry for location when it was made for the same stamp and options.
    const Json* Find(const std::string& location, const Stamp& stamp, const std::string& options) const
    {
        const auto found = mEntries.find(location);
        if (found == mEntries.end())
            return nullptr;
        const Json& entry = found->second;
        if (entry.value("size", Json()) != stamp.size || entry.value("modified", Json()) != stamp.modified ||
            entry.value("options", Json()) != options)
            return nullptr;
        return &entry;
    }

    void Store(const std::string& location, const Stamp& stamp, const std::string& options,
               const ScannedPackage& package)
    {
        mEntries[location] = {{"location", location},
                              {"size", stamp.size},
                              {"modified", stamp.modified},
                              {"options", options},
                              {"milliseconds", package.milliseconds},
                              {"result", ResultJson(package.result)}};
    }

    // Written to a file beside it first and moved into place, so that a scan never reads half a
    // cache; false with a reason when that fails.
    bool Save(std::string* error) const
    {
        const size_t slash = mPath.find_last_of(L'\\');
        if (slash != std::wstring::npos) {
            const int made = SHCreateDirectoryExW(nullptr, mPath.substr(0, slash).c_str(), nullptr);
            if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
                *error = "cannot make the folder of " + Utf8Of(mPath);
                return false;
            }
        }
        Json root = {{"cacheVersion", kCacheVersion}, {"entries", Json::array()}};
        for (const auto& entry : mEntries)
            root["entries"].push_back(entry.second);
        const std::string text = JsonLine(root);
        const std::wstring partial = mPath + L"." + std::to_wstring(GetCurrentProcessId()) + L".partial";
        bool good = WriteFileText(partial, text);
        good = good && MoveFileExW(partial.c_str(), mPath.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!good) {
            DeleteFileW(partial.c_str());
            *error = "cannot write " + Utf8Of(mPath);
        }
        return good;
    }

private:
    std::wstring mPath;
    std::map<std::string, Json> mEntries;
};

// A package taken from its cache entry; false when the entry cannot be used.
bool FromCache(const Json& entry, const ScanOptions& scan, ScannedPackage* package)
{
    if (!entry.contains("result") || !ResultFromJson(entry["result"], &package->result))
        return false;
    const std::string outcome = OutcomeOf(package->result);
    const std::optional<report::Isolation>& isolation = package->result.report.isolation;
    // A hang is tried again when the time limit is now longer than the one it did not meet.
    if (outcome == "hung" && isolation->timeLimit && *isolation->timeLimit < scan.timeoutSeconds)
        return false;
    const Json milliseconds = entry.value("milliseconds", Json());
    package->milliseconds = milliseconds.is_number_integer() ? milliseconds.get<int64_t>() : 0;
    package->cached = true;
    package->blocklisted = IsBlocklisting(outcome);
    report::Package& report = package->result.report;
    report.cached = true;
    if (package->blocklisted) {
        for (CheckResult& check : report.checks)
            if (check.outcome == Outcome::Fail)
                check.message = "skipped, blocklisted since it " + outcome +
                                " when last inspected and has not "
                                "changed (--rescan tries it again): " +
                                check.message;
        report.blocklisted = outcome;
    }
    return true;
}

int JobsFor(const ScanOptions& scan)
{
    int jobs = scan.jobs;
    if (jobs <= 0) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        jobs = static_cast<int>(system.dwNumberOfProcessors);
    }
    return std::clamp(jobs, 1, kMostWorkers);
}

// The number of elements in a list of every definition.
template <typename List>
int64_t CountOf(const report::Package& report, List report::Definition::*list)
{
    int64_t count = 0;
    for (const report::Definition& definition : report.definitions)
        count += static_cast<int64_t>((definition.*list).size());
    return count;
}

}  // namespace

std::wstring DefaultScanCacheFile()
{
    wchar_t folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         folder) != S_OK)
        return {};
    return std::wstring(folder) + L"\\portage-inspect\\scan-cache.json";
}

std::vector<std::wstring> FindPackages(const std::wstring& folder)
{
    std::vector<std::wstring> packages;
    std::vector<std::wstring> folders = {folder};
    while (!folders.empty()) {
        const std::wstring current = std::move(folders.back());
        folders.pop_back();
        ListFolder(current, [&](const WIN32_FIND_DATAW& found, const std::wstring& path) {
            const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            FolderItemImpWin32 item(
                EncodedString::CreateUTF16(path.c_str(), static_cast<uint32_t>(path.size())));
            if (PackageKindOf(&item) != PackageKind::kNotPackage)
                packages.push_back(path);
            else if (isFolder && !IsLinkedFolder(found))
                folders.push_back(path);
        });
    }
    std::sort(packages.begin(), packages.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    });
    return packages;
}

std::vector<ScannedPackage> ScanPackages(const std::vector<std::wstring>& locations,
                                         const InspectOptions& options, const ScanOptions& scan,
                                         const std::function<void(size_t done)>& progress,
                                         std::string* cacheError)
{
    const std::wstring cachePath = scan.cacheFile.empty() ? DefaultScanCacheFile() : scan.cacheFile;
    ScanCache cache(cachePath);
    const std::string optionsKey = OptionsKey(options);
    std::vector<ScannedPackage> packages(locations.size());
    std::vector<bool> finished(locations.size());
    std::vector<Stamp> stamps(locations.size());
    std::vector<size_t> toInspect;
    size_t done = 0;
    for (size_t index = 0; index < locations.size(); ++index) {
        stamps[index] = StampOf(locations[index]);
        const Json* entry =
            scan.rescan ? nullptr : cache.Find(Utf8Of(locations[index]), stamps[index], optionsKey);
        if (entry && FromCache(*entry, scan, &packages[index])) {
            packages[index].result.location = Utf8Of(locations[index]);
            finished[index] = true;
            progress(++done);
        } else {
            toInspect.push_back(index);
        }
    }
    std::vector<std::wstring> inspected;
    for (size_t index : toInspect)
        inspected.push_back(locations[index]);
    WorkerPool pool(options, JobsFor(scan), scan.timeoutSeconds);
    pool.Run(inspected, scan.stop, [&](size_t at, PackageResult result) {
        const size_t index = toInspect[at];
        ScannedPackage& package = packages[index];
        package.result = std::move(result);
        const std::optional<report::Isolation>& isolation = package.result.report.isolation;
        package.milliseconds = isolation ? isolation->milliseconds : 0;
        if (stamps[index].size >= 0)
            cache.Store(package.result.location, stamps[index], optionsKey, package);
        finished[index] = true;
        progress(++done);
    });
    if (!cachePath.empty())
        cache.Save(cacheError);
    std::vector<ScannedPackage> kept;
    for (size_t index = 0; index < locations.size(); ++index)
        if (finished[index])
            kept.push_back(std::move(packages[index]));
    return kept;
}

std::string ScanSummary(const std::vector<ScannedPackage>& packages, bool strict, const TextStyle& style)
{
    std::string out = "verdict  classes  controls  modules      time  package\n";
    size_t passed = 0, cached = 0, blocklisted = 0;
    std::map<std::string, size_t> failures;
    for (const ScannedPackage& package : packages) {
        const PackageResult& result = package.result;
        const bool pass = result.Passed(strict);
        passed += pass;
        cached += package.cached;
        blocklisted += package.blocklisted;
        const std::string outcome = OutcomeOf(result);
        if (IsBlocklisting(outcome))
            ++failures[outcome];
        if (pass && style.quiet)
            continue;
        char line[128];
        char time[16];
        if (package.cached)
            std::snprintf(time, sizeof time, "cached");
        else
            std::snprintf(time, sizeof time, "%.2f s", static_cast<double>(package.milliseconds) / 1000);
        std::snprintf(line, sizeof line, "  %7lld  %8lld  %7lld  %8s  ",
                      static_cast<long long>(CountOf(result.report, &report::Definition::classes)),
                      static_cast<long long>(CountOf(result.report, &report::Definition::controls)),
                      static_cast<long long>(CountOf(result.report, &report::Definition::modules)), time);
        out += style.Verdict(pass ? "PASS" : "FAIL") + std::string(3, ' ') + line + result.location;
        if (!pass)
            for (const CheckResult& check : result.report.checks)
                if (check.outcome == Outcome::Fail && Counts(check.check->severity, strict)) {
                    out += "\n         " + std::string(check.check->id) + ": " + check.message;
                    break;
                }
        out += "\n";
    }
    out += std::to_string(packages.size()) + " packages: " + std::to_string(passed) + " passed, " +
           std::to_string(packages.size() - passed) + " failed";
    for (const auto& failure : failures)
        out += ", " + std::to_string(failure.second) + " " + failure.first;
    out +=
        "; " + std::to_string(cached) + " from the cache (" + std::to_string(blocklisted) + " blocklisted)\n";
    return out;
}
