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
    Method(AsTarnFunction(EnableCrashReports), "EnableCrashReports()"),
    Method(AsTarnFunction(HasReport), "HasReport() As Boolean", kProtectedMethod),
    Method(AsTarnFunction(GetReportData), "GetReportData() As MemoryBlock", kProtectedMethod),
    Method(AsTarnFunction(CreateLiveReport), "CreateLiveReport() As MemoryBlock",
           kProtectedMethod),
    Method(AsTarnFunction(ExtractInformation),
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
