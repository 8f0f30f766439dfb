#include "ScanCache.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "FolderWalk.h"
#include "IsolatedRun.h"
#include "ScanCacheFile.h"
#include "Sha256.h"
#include "TextFiles.h"
#include "Utf8Text.h"

namespace {

// Bounds of one folder package's walk, so that a huge tree cannot stall the scan.
constexpr size_t kLongestWalk = 100000;
// How long saving waits for another scan to finish saving into the same file.
constexpr DWORD kLockWaitMilliseconds = 30000;

uint64_t Ticks(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

int64_t SizeOf(DWORD high, DWORD low) { return static_cast<int64_t>((uint64_t(high) << 32) | low); }

// Adds the file's bytes to hash; false when it could not be read whole.
bool AddFile(const std::wstring& path, Sha256& hash)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string buffer(1 << 20, '\0');
    DWORD read = 0;
    bool good = true;
    while ((good = ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) != 0) &&
           read > 0)
        hash.Add(buffer.data(), read);
    CloseHandle(file);
    return good;
}

// The digest of a file's bytes, or of a folder's files: each file's name relative to the folder,
// its size and its bytes, in the order of the names. Empty when something could not be read.
std::string DigestOf(const std::wstring& location, bool folder)
{
    Sha256 hash;
    if (!folder)
        return AddFile(location, hash) ? hash.Hex() : std::string();
    std::vector<std::pair<std::wstring, int64_t>> files;  // relative name, size
    WalkFolder(location, kLongestWalk, [&](const WIN32_FIND_DATAW& found, const std::wstring& path) {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back({path.substr(location.size()), SizeOf(found.nFileSizeHigh, found.nFileSizeLow)});
        return true;
    });
    std::sort(files.begin(), files.end());
    for (const auto& [name, size] : files) {
        const std::string utf8 = Utf8Of(name);
        hash.Add(utf8.c_str(), utf8.size() + 1);
        hash.Add(&size, sizeof size);
        if (!AddFile(location + name, hash))
            return "";
    }
    return hash.Hex();
}

// What the file holds: its entries by key, when it is a cache of this version.
CacheContents ReadCache(const std::wstring& path, std::map<std::string, Json>* entries, std::string* reason)
{
    entries->clear();
    std::string text;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return CacheContents::Missing;
    if (!ReadFileText(path, &text, 1LL << 30)) {
        *reason = "it cannot be read";
        return CacheContents::Damaged;
    }
    return ReadCacheText(text, entries, reason);
}

// The lock file beside the cache, held open without sharing while saving; Windows deletes it
// when the holder closes it or ends.
class CacheLock {
public:
    explicit CacheLock(const std::wstring& cache)
    {
        const std::wstring path = cache + L".lock";
        const ULONGLONG until = GetTickCount64() + kLockWaitMilliseconds;
        do {
            mFile = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (mFile != INVALID_HANDLE_VALUE)
                return;
            // Another holder's file refuses sharing, or, closed but not yet deleted, access; a
            // folder that takes no file refuses access with no lock file there.
            const DWORD error = GetLastError();
            if (error != ERROR_SHARING_VIOLATION &&
                (error != ERROR_ACCESS_DENIED || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES))
                return;
            Sleep(20);
        } while (GetTickCount64() < until);
    }
    ~CacheLock()
    {
        if (Held())
            CloseHandle(mFile);
    }
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;
    bool Held() const { return mFile != INVALID_HANDLE_VALUE; }

private:
    HANDLE mFile = INVALID_HANDLE_VALUE;
};

bool MakeFolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return true;
    const int made = SHCreateDirectoryExW(nullptr, path.substr(0, slash).c_str(), nullptr);
    return made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS || made == ERROR_FILE_EXISTS;
}

// Whether location is forgotten, or lies below it.
bool IsAtOrBelow(const std::string& location, const std::string& forgotten)
{
    const std::wstring inside = WideOf(location), top = WideOf(forgotten);
    return inside.size() >= top.size() && _wcsnicmp(inside.c_str(), top.c_str(), top.size()) == 0 &&
           (inside.size() == top.size() || inside[top.size()] == L'\\');
}

// A package from its cache entry; nothing when the entry cannot be used.
std::optional<ScannedPackage> FromEntry(const Json& entry, int timeoutSeconds)
{
    ScannedPackage package;
    if (!ResultFromJson(entry["result"], &package.result))
        return std::nullopt;
    const std::string outcome = RunOutcome(package.result);
    const std::optional<report::Isolation>& isolation = package.result.report.isolation;
    if (outcome == "hung" && isolation->timeLimit && *isolation->timeLimit < timeoutSeconds)
        return std::nullopt;
    const Json milliseconds = entry.value("milliseconds", Json());
    package.milliseconds = milliseconds.is_number_integer() ? milliseconds.get<int64_t>() : 0;
    package.cached = true;
    package.blocklisted = IsBlocklisting(outcome);
    report::Package& report = package.result.report;
    report.cached = true;
    if (package.blocklisted) {
        for (CheckResult& check : report.checks)
            if (check.outcome == Outcome::Fail)
                check.message =
                    "skipped, blocklisted since it " + outcome +
                    " when last inspected and has not changed (--rescan tries it again): " + check.message;
        report.blocklisted = outcome;
    }
    return package;
}

}  // namespace

std::string OptionsKey(const InspectOptions& options) { return options.instances ? "instances" : ""; }

std::string RunOutcome(const PackageResult& result)
{
    return result.report.isolation ? result.report.isolation->outcome : std::string();
}

bool IsBlocklisting(const std::string& outcome)
{
    return outcome == "crashed" || outcome == "hung" || outcome == "exited";
}

ScanCache::ScanCache(std::wstring path) : mPath(std::move(path))
{
    if (mPath.empty())
        return;
    // Read under the lock: a file open for reading cannot be replaced by another scan's save.
    CacheLock lock(mPath);
    std::string reason;
    if (ReadCache(mPath, &mEntries, &reason) != CacheContents::Damaged)
        return;
    const std::wstring aside = mPath + L".bad";
    mWarning = "the scan cache " + Utf8Of(mPath) + " could not be read (" + reason + ")";
    if (MoveFileExW(mPath.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING))
        mWarning += "; it was set aside as " + Utf8Of(aside) + " and is made anew";
    else
        mWarning += " nor set aside; it is made anew";
}

const ScanCache::Seen& ScanCache::SeenOf(const std::wstring& location, bool withDigest)
{
    auto [at, added] = mSeen.try_emplace(location);
    Seen& seen = at->second;
    WIN32_FILE_ATTRIBUTE_DATA data;
    const bool found = GetFileAttributesExW(location.c_str(), GetFileExInfoStandard, &data) != 0;
    const bool folder = found && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (added && found) {
        seen.modified = static_cast<int64_t>(Ticks(data.ftLastWriteTime));
        seen.size = folder ? 0 : SizeOf(data.nFileSizeHigh, data.nFileSizeLow);
        if (folder)
            WalkFolder(location, kLongestWalk, [&](const WIN32_FIND_DATAW& entry, const std::wstring&) {
                seen.modified = std::max(seen.modified, static_cast<int64_t>(Ticks(entry.ftLastWriteTime)));
                if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    seen.size += SizeOf(entry.nFileSizeHigh, entry.nFileSizeLow);
                return true;
            });
    }
    if (withDigest && found && seen.sha256.empty())
        seen.sha256 = DigestOf(location, folder);
    return seen;
}

std::optional<ScannedPackage> ScanCache::Find(const std::wstring& location, const std::string& optionsKey,
                                              int timeoutSeconds)
{
    const std::string utf8 = Utf8Of(location);
    const Seen& stamp = SeenOf(location, false);
    if (stamp.size < 0)
        return std::nullopt;
    const auto byPath = mEntries.find(CacheKeyOf(utf8, optionsKey));
    if (byPath != mEntries.end() && byPath->second.value("size", Json()) == stamp.size &&
        byPath->second.value("modified", Json()) == stamp.modified) {
        std::optional<ScannedPackage> package = FromEntry(byPath->second, timeoutSeconds);
        if (package)
            package->result.location = package->result.report.location = utf8;
        return package;
    }
    // Only an entry of the same size can hold the same bytes: without one the digest is left for
    // Store, which a scan reaches while its workers run.
    if (std::none_of(mEntries.begin(), mEntries.end(), [&](const auto& keyed) {
            return keyed.second.value("options", Json()) == optionsKey &&
                   keyed.second.value("size", Json()) == stamp.size;
        }))
        return std::nullopt;
    const Seen& seen = SeenOf(location, true);
    if (seen.sha256.empty())
        return std::nullopt;
    for (const auto& [key, entry] : mEntries) {
        if (entry.value("options", Json()) != optionsKey || entry.value("size", Json()) != seen.size ||
            entry.value("sha256", Json()) != seen.sha256)
            continue;
        std::optional<ScannedPackage> package = FromEntry(entry, timeoutSeconds);
        if (!package)
            continue;
        // Found under another name or time: remembered under this one too, so that the next
        // scan finds it by its path.
        Json copy = entry;
        copy["location"] = utf8;
        copy["modified"] = seen.modified;
        mStored[CacheKeyOf(utf8, optionsKey)] = copy;
        mEntries[CacheKeyOf(utf8, optionsKey)] = std::move(copy);
        package->result.location = package->result.report.location = utf8;
        return package;
    }
    return std::nullopt;
}

void ScanCache::Store(const std::wstring& location, const std::string& optionsKey,
                      const ScannedPackage& package)
{
    const Seen& seen = SeenOf(location, true);
    if (seen.size < 0)
        return;
    const std::string utf8 = Utf8Of(location);
    Json entry = {{"location", utf8},
                  {"options", optionsKey},
                  {"size", seen.size},
                  {"modified", seen.modified},
                  {"sha256", seen.sha256},
                  {"milliseconds", package.milliseconds},
                  {"result", ResultJson(package.result)}};
    mStored[CacheKeyOf(utf8, optionsKey)] = entry;
    mEntries[CacheKeyOf(utf8, optionsKey)] = std::move(entry);
}

size_t ScanCache::Forget(const std::wstring& location)
{
    std::string top = Utf8Of(location);
    while (top.size() > 3 && top.back() == '\\')
        top.pop_back();
    mForgotten.push_back(top);
    size_t dropped = 0;
    for (auto* entries : {&mEntries, &mStored})
        for (auto at = entries->begin(); at != entries->end();) {
            if (IsAtOrBelow(at->second["location"].get<std::string>(), top)) {
                dropped += entries == &mEntries;
                at = entries->erase(at);
            } else {
                ++at;
            }
        }
    return dropped;
}

void ScanCache::Clear()
{
    mEntries.clear();
    mStored.clear();
    mForgotten.clear();
    mCleared = true;
}

bool ScanCache::Save(std::string* error)
{
    if (mPath.empty() || (mStored.empty() && mForgotten.empty() && !mCleared))
        return true;
    if (!MakeFolderOf(mPath)) {
        *error = "cannot make the folder of " + Utf8Of(mPath);
        return false;
    }
    CacheLock lock(mPath);
    if (!lock.Held()) {
        *error = "another scan kept " + Utf8Of(mPath) + ".lock for " +
                 std::to_string(kLockWaitMilliseconds / 1000) + " seconds";
        return false;
    }
    // What other scans saved since this one read the file, less what this one dropped, with what
    // this one found on top.
    std::map<std::string, Json> merged;
    std::string reason;
    ReadCache(mPath, &merged, &reason);
    if (mCleared)
        merged.clear();
    for (auto at = merged.begin(); at != merged.end();) {
        const std::string location = at->second["location"].get<std::string>();
        if (std::any_of(mForgotten.begin(), mForgotten.end(),
                        [&](const std::string& top) { return IsAtOrBelow(location, top); }))
            at = merged.erase(at);
        else
            ++at;
    }
    for (const auto& [key, entry] : mStored)
        merged[key] = entry;

    Json root = {{"cacheVersion", kCacheVersion}, {"entries", Json::array()}};
    for (const auto& entry : merged)
        root["entries"].push_back(entry.second);
    const std::wstring partial = mPath + L"." + std::to_wstring(GetCurrentProcessId()) + L".partial";
    if (!WriteFileText(partial, JsonLine(root)) ||
        !MoveFileExW(partial.c_str(), mPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(partial.c_str());
        *error = "cannot write " + Utf8Of(mPath);
        return false;
    }
    mEntries = std::move(merged);
    mStored.clear();
    mForgotten.clear();
    mCleared = false;
    return true;
}

std::vector<ScanCache::Entry> ScanCache::Entries() const
{
    std::vector<Entry> entries;
    for (const auto& [key, json] : mEntries) {
        Entry entry{json["location"].get<std::string>(), json["options"].get<std::string>()};
        PackageResult result;
        if (ResultFromJson(json["result"], &result))
            entry.outcome = RunOutcome(result);
        entries.push_back(std::move(entry));
    }
    return entries;
}
