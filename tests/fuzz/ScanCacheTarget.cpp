// The scan cache's reader on any bytes as the file's text: a cache is refused with a reason,
// taken as one of another version (no entries) or read into entries, each with its location and
// options as its key; what a scan takes of an entry, the report of its result, then reads too.
#include <map>
#include <string>

#include "FuzzTarget.h"
#include "ReportJson.h"
#include "ScanCacheFile.h"

TARN_FUZZ_TARGET(scan_cache)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, Json> entries;
    std::string reason;
    const CacheContents contents = ReadCacheText(text, &entries, &reason);
    FuzzCheck(contents != CacheContents::Missing);
    FuzzCheck(contents == CacheContents::Entries || entries.empty());
    FuzzCheck(contents != CacheContents::Damaged || !reason.empty());
    for (const auto& [key, entry] : entries) {
        FuzzCheck(key ==
                  CacheKeyOf(entry.at("location").get<std::string>(), entry.at("options").get<std::string>()));
        const Json& result = entry.at("result");
        if (result.is_object() && result.contains("report"))
            JsonLine(PackageJson(PackageFromJson(result.at("report"))));
    }
}
