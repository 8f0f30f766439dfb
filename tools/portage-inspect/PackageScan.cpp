/*
 * Turns a folder into a sorted list of packages, cuts it to one shard on request, and inspects the
 * packages through a cache and a pool of workers. ScanPackages keeps a slot for each location:
 * cached findings go straight into theirs, the others are queued by index and filled in as the
 * pool reports them, so the results keep the order of the locations whatever order the workers
 * finish in. ScanSummary formats those findings and makes each verdict from strict as it goes.
 */
#include "PackageScan.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "FolderItemImp/FolderItemImpWin32.h"
#include "FolderWalk.h"
#include "PluginPackage.h"
#include "Sha256.h"
#include "Utf8Text.h"
#include "Verdict.h"
#include "WorkerPool.h"

namespace {

int JobsFor(const ScanOptions& scan)
{
    int jobs = scan.jobs;
    // Zero or less asks for one worker per processor; the clamp holds for both sources, so 16
    // processors give 16 workers or kMostWorkers, whichever is less.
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
    // Adds up the definitions' own lists alone: two definitions with 3 and 4 classes give 7, and
    // classes inside their modules are not added.
    int64_t count = 0;
    for (const report::Definition& definition : report.definitions)
        count += static_cast<int64_t>((definition.*list).size());
    return count;
}

}  // namespace

std::wstring DefaultScanCacheFile()
{
    // The create flag makes the local application data folder when it is missing, not the
    // portage-inspect folder below it.
    wchar_t folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         folder) != S_OK)
        return {};
    return std::wstring(folder) + L"\\portage-inspect\\scan-cache.json";
}

std::vector<std::wstring> FindPackages(const std::wstring& folder)
{
    std::vector<std::wstring> packages;
    WalkFolder(folder, SIZE_MAX, [&](const WIN32_FIND_DATAW&, const std::wstring& path) {
        // The kind goes by the entry's name and what it is, whatever the form of the folders
        // above it: the item is made without asking Windows about each of them.
        const ItemPointer item(FolderItemImpWin32::ForLongPath(
            EncodedString::CreateUTF16(path.c_str(), static_cast<uint32_t>(path.size()))));
        if (PackageKindOf(item.get()) == PackageKind::kNotPackage)
            return true;
        packages.push_back(path);
        // Keeps the walk out of a folder package, so the DLLs inside it are not listed again as
        // bare libraries.
        return false;
    });
    // Ignores case: "alpha.dll" comes before "Beta.dll", where a plain comparison would put the
    // capital first.
    std::sort(packages.begin(), packages.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    });
    return packages;
}

std::vector<std::wstring> InShard(const std::vector<std::wstring>& locations, const std::wstring& folder,
                                  const Shard& shard)
{
    std::vector<std::wstring> mine;
    for (const std::wstring& location : locations) {
        // Passes over the folder and the separator after it, if it does not end in one already.
        // For "D:\plug" this is 8, which leaves "a\b.dll" of "D:\plug\a\b.dll"; the min keeps
        // substr from throwing on a shorter location.
        const size_t inside = folder.size() + (folder.empty() || folder.back() != L'\\');
        std::string relative = Utf8Of(location.substr(std::min(location.size(), inside)));
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::string digest = Sha256Hex(relative);
        // Fifteen hex digits are 60 bits, so the number fits. With a count of 4, a digest part
        // ending in 6 leaves 2 and belongs to shard 3. The count is the divisor and must not be 0.
        const uint64_t number = std::stoull(digest.substr(0, 15), nullptr, 16);
        if (static_cast<int>(number % static_cast<uint64_t>(shard.count)) == shard.index - 1)
            mine.push_back(location);
    }
    return mine;
}

std::vector<ScannedPackage> ScanPackages(const std::vector<std::wstring>& locations,
                                         const InspectOptions& options, const ScanOptions& scan,
                                         const std::function<void(size_t done)>& progress,
                                         std::string* cacheError)
{
    ScanCache cache(scan.cacheFile.empty() ? DefaultScanCacheFile() : scan.cacheFile);
    if (!cache.Warning().empty())
        std::fprintf(stderr, "portage-inspect: warning: %s\n", cache.Warning().c_str());
    const std::string optionsKey = OptionsKey(options);
    // Both lists run parallel to locations; finished tells a filled slot from one that a stopped
    // scan left empty.
    std::vector<ScannedPackage> packages(locations.size());
    std::vector<bool> finished(locations.size());
    std::vector<size_t> toInspect;
    size_t done = 0;
    WorkerPool pool(options, JobsFor(scan), scan.timeoutSeconds);
    for (size_t index = 0; index < locations.size(); ++index) {
        // A rescan passes over the lookup alone; the Store below still runs.
        std::optional<ScannedPackage> cached =
            scan.rescan ? std::nullopt : cache.Find(locations[index], optionsKey, scan.timeoutSeconds);
        if (cached) {
            packages[index] = std::move(*cached);
            finished[index] = true;
            progress(++done);
        } else {
            // A worker for each package to inspect, up to the pool's size, comes up while the
            // cache is asked about the others.
            pool.StartAhead();
            toInspect.push_back(index);
        }
    }
    std::vector<std::wstring> inspected;
    for (size_t index : toInspect)
        inspected.push_back(locations[index]);
    // Here at counts within inspected, and toInspect leads back to the location: with 0 and 2 of
    // four locations cached, at 1 means index 3. The callback changes packages, finished and done
    // without a lock, so it needs the pool to make these calls one at a time.
    pool.Run(inspected, scan.stop, [&](size_t at, PackageResult result) {
        const size_t index = toInspect[at];
        ScannedPackage& package = packages[index];
        package.result = std::move(result);
        const std::optional<report::Isolation>& isolation = package.result.report.isolation;
        package.milliseconds = isolation ? isolation->milliseconds : 0;
        cache.Store(locations[index], optionsKey, package);
        finished[index] = true;
        progress(++done);
    });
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
    // Counted before quiet can pass over a package, so the totals cover the packages that get no
    // line.
    size_t passed = 0, cached = 0, blocklisted = 0;
    std::map<std::string, size_t> failures;
    for (const ScannedPackage& package : packages) {
        const PackageResult& result = package.result;
        const bool pass = result.Passed(strict);
        passed += pass;
        cached += package.cached;
        blocklisted += package.blocklisted;
        const std::string outcome = RunOutcome(result);
        if (IsBlocklisting(outcome))
            ++failures[outcome];
        if (pass && style.quiet)
            continue;
        // Three counts of at most 20 characters, a time of at most 15 and the gaps come to 85, so
        // the line fits. The location has no such bound and is appended outside the buffer.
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
                    // The first failed check that counts under strict stands for the package; the
                    // break leaves the others out.
                    out += "\n         " + std::string(check.check->id) + ": " + check.message;
                    break;
                }
        out += "\n";
    }
    out += std::to_string(packages.size()) + " packages: " + std::to_string(passed) + " passed, " +
           std::to_string(packages.size() - passed) + " failed";
    // The map holds the outcomes in name order, so the totals do not depend on the order of the
    // packages.
    for (const auto& failure : failures)
        out += ", " + std::to_string(failure.second) + " " + failure.first;
    out +=
        "; " + std::to_string(cached) + " from the cache (" + std::to_string(blocklisted) + " blocklisted)\n";
    return out;
}
