// ScanCache: what a scan remembers of the packages it inspected, in one JSON file, so that a
// package that has not changed is not loaded again.
//
// It keeps findings, not verdicts: each entry holds a package's check results as they came out,
// and what is shown of them (--strict, which checks are shown) is decided by the reader. An entry
// belongs to a location and the inspection options that change the findings (OptionsKey). A
// location is unchanged when its size and last change (of the whole tree for a folder package:
// the sum of its files' sizes and the latest time any file or folder in it changed) are those of
// the entry; when they are not, or the location has no entry, the package's SHA-256 (of its
// bytes, or for a folder package of its files' relative names and bytes) finds an entry made for
// the same bytes anywhere, so that a package moved, copied or only touched is not loaded again.
// A package that crashed, hung or ended its child is remembered as blocklisted: it is skipped
// with that reason until it changes (a hang is tried again under a longer time limit).
//
// Scans sharing one file at once never corrupt it: reading and saving take a lock file beside
// it; saving reads what other scans saved since this one read it, adds this scan's entries and
// removals, writes a file beside it and renames that into place. A file that is not a cache (not JSON, wrong
// shape) is set aside as FILE.bad, with a warning, and the cache starts empty; a cache of
// another cacheVersion is replaced without one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "JsonText.h"
#include "Validator.h"

struct ScannedPackage {
    PackageResult result;
    bool cached = false;       // taken from the cache, not loaded
    bool blocklisted = false;  // cached as crashed, hung or ended early
    int64_t milliseconds = 0;  // what its inspection took (when cached: what it took then)
};

// The part of the options that changes what the checks find.
std::string OptionsKey(const InspectOptions& options);
// The outcome of the result's isolated run ("completed", "crashed", "hung", ...), or empty.
std::string RunOutcome(const PackageResult& result);
// Whether a child that ended with this isolation outcome blocklists its package.
bool IsBlocklisting(const std::string& outcome);

class ScanCache {
public:
    // Reads the cache file at path; see Warning() for what happened to one that could not be read.
    explicit ScanCache(std::wstring path);

    // One line saying that the file was set aside, or empty.
    const std::string& Warning() const { return mWarning; }

    // The remembered package for location (a full Windows path) inspected with optionsKey, as a
    // cached result with its location set, or nothing. A hang is not taken when timeoutSeconds is
    // longer than the limit it did not meet. Remembers the location's size and time, and its
    // digest when an entry of that size made it needed, for Store.
    std::optional<ScannedPackage> Find(const std::wstring& location, const std::string& optionsKey,
                                       int timeoutSeconds);
    // Remembers package, inspected at location with optionsKey, for the next Save. Nothing is
    // kept for a location that cannot be found.
    void Store(const std::wstring& location, const std::string& optionsKey, const ScannedPackage& package);
    // Drops every entry of location and of the locations below it; the number dropped.
    size_t Forget(const std::wstring& location);
    // Drops every entry.
    void Clear();

    // Writes the file as described above; false with the reason when it could not be written
    // (what was stored is then lost, the file as it was is kept). Saving more than once is fine.
    bool Save(std::string* error);

    struct Entry {
        std::string location;  // UTF-8
        std::string options;
        std::string outcome;  // of the isolated run: "completed", "crashed", "hung", ...
    };
    // What the cache holds now, sorted by location.
    std::vector<Entry> Entries() const;

private:
    struct Seen {
        int64_t size = -1;  // -1: the location cannot be found
        int64_t modified = 0;
        std::string sha256;
    };
    const Seen& SeenOf(const std::wstring& location, bool withDigest);

    std::wstring mPath;
    std::string mWarning;
    std::map<std::string, Json> mEntries;  // by location and options (KeyOf)
    std::map<std::string, Json> mStored;   // entries made since the file was read
    std::vector<std::string> mForgotten;   // locations forgotten since then
    bool mCleared = false;
    std::map<std::wstring, Seen> mSeen;
};
