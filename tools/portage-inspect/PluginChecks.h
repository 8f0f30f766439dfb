// PluginChecks: the inspector as a validator. A fixed table of named checks runs on one package or
// library: first on its files (recognition, libraries, their headers, help and palette bitmaps)
// before anything is loaded, then on what Portage.dll made of it in the stand-in host, and last on
// a second, direct load of each library into a fresh host, which notes misuse the way the IDE
// would meet it. Every check gives one outcome and one line saying what is wrong and what to do.
//
// Check IDs and severities are stable: reports, dashboards and scripts key on them. Only failed
// checks count: an error fails the verdict, a warning fails it only when strict, an info never.
#pragma once

#include <string>
#include <vector>

#include "CheckRegistry.h"
#include "PluginReport.h"
#include "ReportTree.h"

struct InspectOptions {
    PluginReportOptions report;
    bool instances = false;  // create, read and destroy an instance of every class and control
    bool strict = false;     // failed warnings fail the verdict
};

// One package's results, as a caller running many packages gathers them.
struct PackageResult {
    bool portageLoaded = false;  // false: Portage.dll could not be loaded (error says why)
    bool pluginLoaded = false;   // what LoadPlugin returned
    std::string error;
    std::string location;             // as given, UTF-8
    std::vector<CheckResult> checks;  // one per entry of CheckTable, in its order
    std::vector<std::string> leaks;   // what the host still held after the run
    ReportNode report;                // the plug-in report with "checks" and "verdict" added

    int Errors() const;    // failed checks of severity error
    int Warnings() const;  // failed checks of severity warning
    bool Passed(bool strict) const;
};

// Installs a fresh host, inspects location (Windows form) with the Portage.dll at portageLibrary
// and resets the host again before returning; temporary copies it made are deleted.
PackageResult InspectPackage(const std::wstring& portageLibrary, const std::wstring& location,
                             const InspectOptions& options);

// "PASS", or "FAIL: N errors, M warnings" (warnings count only when strict).
std::string VerdictText(int errors, int warnings, bool strict);
// The "checks" member of a report: one {"id", "severity", "outcome", "message"} per result.
ReportNode ChecksNode(const std::vector<CheckResult>& results);
// The "verdict" member of a report: {"passed", "errors", "warnings", "strict", "text"}.
ReportNode VerdictNode(int errors, int warnings, bool strict);

// JUnit XML: one test suite per package, one test case per check; a failed check is a failure
// with its message, a skipped one is skipped. UTF-8.
std::string JUnitXml(const std::vector<PackageResult>& results, bool strict);
