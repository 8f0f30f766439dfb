/*
 * Registers a module whose functions are stubs: the record points at a method table, and each
 * entry pairs a stub with the declaration IDE code is written against.
 */
#include "CrashReporter.h"

#include "ToolshedCatalogue.h"

namespace {

void EnableCrashReports() {}

bool HasReport() { return false; }

TULEobject GetReportData() { return nullptr; }

TULEobject CreateLiveReport() { return nullptr; }

bool ExtractInformation(TULEobject report, TULEstring* frameName, bool* isTarnThread, bool* isAssertion)
{
    return false;
}

// Parameter lists here must agree with the C++ signatures above; ByRef parameters arrive as
// pointers, such as TULEstring* for frameName.
MethodEntry sMethods[] = {
    Method(HostEntryAddress<EnableCrashReports>(), "EnableCrashReports()"),
    Method(HostEntryAddress<HasReport>(), "HasReport() As Boolean", kScopeProtected),
    Method(HostEntryAddress<GetReportData>(), "GetReportData() As MemoryBlock", kScopeProtected),
    Method(HostEntryAddress<CreateLiveReport>(), "CreateLiveReport() As MemoryBlock", kScopeProtected),
    Method(HostEntryAddress<ExtractInformation>(),
           "ExtractInformation( report As MemoryBlock, ByRef frameName As String, ByRef "
           "isTarnThread As Boolean, ByRef isAssertion As Boolean ) As Boolean",
           kScopeProtected),
};

ModuleRecord sCrashReporterModule = {
    .version = kToolshedRecordVersion,
    .name = "CrashReporter",
    .methods = sMethods,
    .methodCount = std::size(sMethods),
};

}  // namespace

// Hands out the static record itself, which lasts as long as the module is loaded.
ModuleRecord* CrashReporterModuleRecord() { return &sCrashReporterModule; }
