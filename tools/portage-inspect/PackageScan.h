// PackageScan: inspects every package and bare library below a folder, isolated in a pool of
// child processes (WorkerPool.h), several at once, and remembers the results in a cache file so that a
// package whose path, size and modification time are unchanged is not loaded again. A package
// that crashed, hung or ended its child is remembered too, as blocklisted: it is skipped with
// that reason until it changes. Rescanning ignores what the cache holds (and refills it).
//
// The size and modification time of a folder package are those of its whole tree: the sum of its
// files' sizes and the latest time any file or folder in it changed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "IsolatedRun.h"
#include "TextStyle.h"
#include "Validator.h"

struct ScanOptions {
    int jobs = 0;  // children at once; 0: one per processor (at most kMostWorkers)
    int timeoutSeconds = kDefaultTimeoutSeconds;
    bool rescan = false;
    std::wstring cacheFile;  // empty: DefaultScanCacheFile()
    HANDLE stop = nullptr;   // once signalled, the scan takes no more packages (may be null)
};

struct ScannedPackage {
    PackageResult result;
    bool cached = false;       // taken from the cache, not loaded
    bool blocklisted = false;  // cached as crashed, hung or ended early
    int64_t milliseconds = 0;  // what its inspection took (when cached: what it took then)
};

// "<user's local application data>\portage-inspect\scan-cache.json"; empty when Windows names
// no such folder.
std::wstring DefaultScanCacheFile();

// Every location below folder that PackageKindOf takes for a package or a bare library (a folder
// or file ending in ".tarn_plugin", a file ending in ".qzx" or ".dll"), as full paths, sorted.
// Folders inside a folder package are not searched; neither are links to folders.
std::vector<std::wstring> FindPackages(const std::wstring& folder);

// Inspects every location in a pool of at most jobs workers (WorkerPool.h), taking unchanged ones
// from the cache and storing the new results back into it. progress is called after each package
// with the number done; results come in the order of locations. When stop is signalled, the
// packages running then are ended and neither reported nor stored: the results (and the cache)
// hold the packages that finished. cacheError says why the cache file could not be written (the
// results are complete all the same).
std::vector<ScannedPackage> ScanPackages(const std::vector<std::wstring>& locations,
                                         const InspectOptions& options, const ScanOptions& scan,
                                         const std::function<void(size_t done)>& progress,
                                         std::string* cacheError);

// The summary: one line per package (verdict, counts of classes, controls and modules, time,
// location, and what went wrong for a failed one), then a line of totals; quiet: the failed
// packages' lines alone above the totals.
std::string ScanSummary(const std::vector<ScannedPackage>& packages, bool strict, const TextStyle& style);
