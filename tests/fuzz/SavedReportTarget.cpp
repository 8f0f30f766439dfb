// The reader of a report saved with --json, as --diff reads it: any bytes are refused with a
// reason or read into the report model, and a report that reads is written back as JSON that
// reads again to the same report.
#include <string>

#include "FuzzTarget.h"
#include "ReportJson.h"

TARN_FUZZ_TARGET(saved_report)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    report::Package package;
    std::string error;
    if (!ReadSavedReport(text, &package, &error)) {
        FuzzCheck(!error.empty());
        return;
    }
    const std::string written = JsonLine(PackageJson(package));
    report::Package again;
    FuzzCheck(ReadSavedReport(written, &again, &error));
    FuzzCheck(JsonLine(PackageJson(again)) == written);
}
