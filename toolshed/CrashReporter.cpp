#include "CrashReporter.h"

#include "RecordEntries.h"

namespace {

void EnableCrashReports() {}

bool HasReport() { return false; }

TULEobject GetReportData() { return nullptr; }

TULEobject CreateLiveReport() { return nullptr; }

bool ExtractInformation(TULEobject report, TULEstring* frameName, bool* isTarnThread,
                        bool* isAssertion) {
  return false;
}

MethodEntry sMethods[] = {
    Method(HostEntryAddress<EnableCrashReports>(), "EnableCrashReports()"),
    Method(HostEntryAddress<HasReport>(), "HasReport() As Boolean", kProtectedMethod),
    Method(HostEntryAddress<GetReportData>(), "GetReportData() As MemoryBlock", kProtectedMethod),
    Method(HostEntryAddress<CreateLiveReport>(), "CreateLiveReport() As MemoryBlock",
           kProtectedMethod),
    Method(HostEntryAddress<ExtractInformation>(),
           "ExtractInformation( report As MemoryBlock, ByRef frameName As String, ByRef "
           "isTarnThread As Boolean, ByRef isAssertion As Boolean ) As Boolean",
           kProtectedMethod),
};

ModuleRecord sCrashReporterModule = {
    .version = kToolshedRecordVersion,
    .name = "CrashReporter",
    .methods = sMethods,
    .methodCount = EntryCount(sMethods),
};

}  // namespace

ModuleRecord* CrashReporterModuleRecord() { return &sCrashReporterModule; }
