/*
 * Turns the cache file's text into a map of entries and tells a damaged file from one of another
 * version, so that the caller can treat the two differently.
 */
#include "ScanCacheFile.h"

// A Windows path cannot hold a line feed, so the first one in a key ends the location.
std::string CacheKeyOf(const std::string& location, const std::string& options)
{
    return location + '\n' + options;
}

CacheContents ReadCacheText(const std::string& text, std::map<std::string, Json>* entries,
                            std::string* reason)
{
    entries->clear();
    Json root;
    if (!ParseJson(text, &root, reason)) {
        *reason = "it is not JSON: " + *reason;
        return CacheContents::Damaged;
    }
    // A root that is not an object gives null here and so ends as Damaged.
    const Json version = root.is_object() ? root.value("cacheVersion", Json()) : Json();
    if (!version.is_number_integer()) {
        *reason = "it holds no cacheVersion";
        return CacheContents::Damaged;
    }
    if (version != kCacheVersion)
        return CacheContents::OtherVersion;
    if (!root.contains("entries") || !root["entries"].is_array()) {
        *reason = "it holds no list of entries";
        return CacheContents::Damaged;
    }
    for (const Json& entry : root["entries"]) {
        if (!entry.is_object() || !entry.value("location", Json()).is_string() ||
            !entry.value("options", Json()).is_string() || !entry.contains("result")) {
            *reason = "an entry has no location, options or result";
            // All or nothing: the entries read before the bad one are dropped too.
            entries->clear();
            return CacheContents::Damaged;
        }
        // Of two entries with the same key, the later one in the file wins.
        const std::string key =
            CacheKeyOf(entry["location"].get<std::string>(), entry["options"].get<std::string>());
        (*entries)[key] = entry;
    }
    return CacheContents::Entries;
}
