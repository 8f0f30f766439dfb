// Validator: the inspector as a validator. Every check of the registry (CheckRegistry.h) runs on
// one package or library: first on its files (recognition, libraries, their headers, help and
// palette bitmaps) before anything is loaded, then on what Portage.dll made of it in the stand-in
// host, and last on a second, direct load of each library into a fresh host, which notes misuse
// the way the IDE would meet it (DirectLoad.h). Every check gives one outcome and one line saying
// what is wrong and what to do.
#pragma once

#include <string>
#include <vector>

#include "PluginReport.h"
#include "ReportModel.h"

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
    std::string location;            // as given, UTF-8
    std::vector<std::string> leaks;  // what the host still held after the run
    double seconds = 0;              // how long the inspection took in this process
    // The plug-in report with its kind, checks (one per registered check, in registry order) and
    // verdict; empty when Portage.dll could not be loaded.
    report::Package report;

    int Errors() const;    // failed checks of severity error
    int Warnings() const;  // failed checks of severity warning
    bool Passed(bool strict) const;
};

// Installs a fresh host, inspects location (Windows form) with the Portage.dll at portageLibrary
// and resets the host again before returning; temporary copies it made are deleted.
PackageResult InspectPackage(const std::wstring& portageLibrary, const std::wstring& location,
                             const InspectOptions& options);
