// InspectorOptions: the inspector's command line, read into what each way of running needs. Each
// way (one package's report, --check, --scan, --diff, --self, --list-checks, the cache commands,
// --merge-junit, and the isolated child and pool worker this program starts) takes the options it
// lists; a second way, an option of another way, paths where the way takes none, or a value that
// names nothing is refused with a message naming them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CheckSelection.h"
#include "PackageScan.h"
#include "TextStyle.h"
#include "ToolCommandLine.h"
#include "Validator.h"

struct InspectorOptions {
    bool listChecks = false;
    bool self = false;
    bool check = false;
    bool json = false;
    bool checkLeaks = false;
    InspectOptions inspect;
    std::wstring junit;
    std::wstring diff;
    std::wstring html;
    bool isolate = false;
    bool noIsolate = false;
    std::wstring scanFolder;
    std::wstring childFolder;                 // set in an isolated child: where its result goes
    std::vector<std::wstring> workerHandles;  // set in a pool worker: its pipes and event
    ScanOptions scan;
    CheckSelection selection;
    TextStyle style;
    std::string colour = "auto";
    Shard shard;
    bool cacheInfo = false;
    bool clearCache = false;
    std::vector<std::wstring> forget;
    std::wstring mergeJUnit;  // the file to write; the paths are the files to join
    std::vector<std::wstring> paths;
};

// Reads the inspector's arguments into options. No value when the inspector goes on with them
// (one way of running, with only the options it takes); otherwise the help, the version or the
// error, with the status to exit with.
std::optional<CommandLineAnswer> ParseInspectorCommandLine(int argc, const wchar_t* const* argv,
                                                           InspectorOptions& options);
