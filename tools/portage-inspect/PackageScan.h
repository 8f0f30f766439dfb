// PackageScan: inspects every package and bare library below a folder, isolated in a pool of
// child processes (WorkerPool.h), several at once, and remembers the findings in a cache file
// (ScanCache.h) so that a package that has not changed is not loaded again, and one that crashed,
// hung or ended its child is skipped as blocklisted until it changes. Rescanning ignores what the
// cache holds (and refills it). A scan can take one shard of the packages, so that several
// machines share a folder's packages between them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "IsolatedRun.h"
#include "ScanCache.h"
#include "TextStyle.h"
#include "Validator.h"

struct ScanOptions {
    int jobs = 0;  // children at once; 0: one per processor (at most kMostWorkers)
    int timeoutSeconds = kDefaultTimeoutSeconds;
    bool rescan = false;
    std::wstring cacheFile;  // empty: DefaultScanCacheFile()
    HANDLE stop = nullptr;   // once signalled, the scan takes no more packages (may be null)
};

// "<user's local application data>\portage-inspect\scan-cache.json"; empty when Windows names
// no such folder.
std::wstring DefaultScanCacheFile();

// Every location below folder that PackageKindOf takes for a package or a bare library (a folder
// or file ending in ".tarn_plugin", a file ending in ".qzx" or ".dll"), as full paths, sorted.
// Folders inside a folder package are not searched; neither are links to folders.
std::vector<std::wstring> FindPackages(const std::wstring& folder);

// One of count shares of a folder's packages; index from 1 to count.
struct Shard {
    int index = 1;
    int count = 1;
};

// The locations (below folder, a full path without a trailing separator) in shard: those whose
// path relative to folder, with "/" between its names, has a SHA-256 whose first 60 bits taken
// as a number leave index - 1 when divided by count. The shards 1/N to N/N of a folder hold each
// of its packages exactly once, wherever the folder is and whatever other packages it holds.
std::vector<std::wstring> InShard(const std::vector<std::wstring>& locations, const std::wstring& folder,
                                  const Shard& shard);

// Inspects every location in a pool of at most jobs workers (WorkerPool.h), taking unchanged ones
// from the cache and storing the new findings back into it (the caller makes each verdict, with
// the run's --strict and selection: ApplySelection); a cache file that cannot be read gets a
// warning line on standard error. progress is called after each package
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
