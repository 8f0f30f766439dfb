// ScanCacheFile: the text of the scan cache's file (ScanCache.h), read into its entries.
#pragma once

#include <map>
#include <string>

#include "JsonText.h"

constexpr int kCacheVersion = 2;

// The key of an entry: its location and its options.
std::string CacheKeyOf(const std::string& location, const std::string& options);

// What a cache file holds: its entries by key, when it is a cache of this version.
enum class CacheContents { Missing, Damaged, OtherVersion, Entries };

// Reads the text of a cache file into entries; Damaged, with the reason, when it is not a cache.
CacheContents ReadCacheText(const std::string& text, std::map<std::string, Json>* entries,
                            std::string* reason);
