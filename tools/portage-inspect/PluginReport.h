// The inspector's PATH mode: loads Portage.dll into the stand-in host, gives a Portage object the
// plug-in at a path through "LoadPlugin" and reports everything it then shows, using only the
// members the host sees (properties by name, methods by declaration), as the report model
// (ReportModel.h). Every object and string obtained is released before the report is returned.
#pragma once

#include <string>

#include "ReportModel.h"
#include "TarnHost.h"

struct PluginReportOptions {
    // When not empty: every control's palette icon and mask are written into this folder as
    // "<control>.png" and "<control>-mask.png".
    std::wstring iconFolder;
    // Report "helpFolder": where the Portage object's ExtractHelp put the help (null for none).
    bool helpFolder = false;
    // Run every data source's Action and report what it opens (DatabaseReport.h).
    bool databases = false;
    // Make a design-time instance of every class and control and report it (InstanceReport.h).
    bool instances = false;
    // When not empty (implies instances): every control is also drawn into DIR/<control>.png.
    std::wstring renderFolder;
    // Keep every control's palette icon and mask, and with instances its drawing, in the report
    // (report::Picture) for a page that shows them.
    bool pictures = false;
};

struct PluginReportResult {
    bool portageLoaded = false;  // false: Portage.dll could not be loaded (error says why)
    bool pluginLoaded = false;   // what LoadPlugin returned
    std::string error;
    report::Package report;
};

// Calls the Portage object's LoadPlugin with a FolderItem for location (UTF-8, Windows form);
// what it returned.
bool LoadPackage(TULEobject portage, const std::string& location);

// portageLibrary is the path of Portage.dll, location the plug-in's path in Windows form
// (reported as given, in UTF-8). The host must be installed; it is left with everything the run
// registered, for the caller to check its ledger.
PluginReportResult ReportPlugin(const std::wstring& portageLibrary, const std::wstring& location,
                                const PluginReportOptions& options = {});
