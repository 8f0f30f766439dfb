// IsolatedRun: inspects one package in a child process of its own, so that a plug-in that
// crashes, hangs or ends the process takes only that child down. The child is this program again,
// started with kChildOption, with a temporary folder of its own (TEMP and TMP point at it), which
// the parent removes with whatever the child left there once the child has ended.
//
// The child writes its result (the report with its checks and verdict, the leaks, what
// LoadPlugin returned) to a file in that folder; a crash handler installed in the child writes
// the exception code, the faulting module and the offset into it to another. The parent turns a
// child that crashed, outlived the time limit (it is then killed) or ended early into a failed
// result of the check "run.completes" naming what happened, every other check skipped.
//
// Cost: one process start per package (under Wine about a fifth of a second); a scan keeps its
// children for package after package instead (WorkerPool.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ReportJson.h"
#include "Validator.h"

// The option that makes this program an isolated child: kChildOption FOLDER, then the usual
// options and the location.
constexpr wchar_t kChildOption[] = L"--isolated-child";
// The option that tells a child or a pool worker to keep pictures and hand them back, for a page.
constexpr wchar_t kKeepPicturesOption[] = L"--keep-pictures";
constexpr int kDefaultTimeoutSeconds = 30;

// The exit status of an inspection in process that a crash ended.
constexpr int kCrashStatus = 4;

// For an inspection in process: a crash in plug-in code (an exception nothing handled) is
// described on standard error (the exception, the module and the offset in it, and that --isolate
// goes on past it) and ends the process with kCrashStatus; so does an end through abort or
// std::terminate (a C++ exception nothing caught), which would otherwise end it with the status
// 3 that --check-leaks gives to leaks.
void DescribeCrashes();

// The child's side: installs the crash handler, inspects location and writes the result into
// folder. The exit status is 0 when the result was written, 2 when it could not be.
int RunIsolatedChild(const std::wstring& folder, const std::wstring& location, const InspectOptions& options);

// How a child's run of one package ended, for ResultOfChild.
struct ChildEnding {
    std::wstring location;
    std::wstring folder;    // the run's folder, where the child writes its result or its crash
    ULONGLONG started = 0;  // GetTickCount64() when the child was given the package
    int timeoutSeconds = kDefaultTimeoutSeconds;
    bool strict = false;
    std::string startError;  // not empty: no child could take the package, and why
    bool hung = false;       // stopped at the time limit
    DWORD exitStatus = 0;    // of a child that ended without a result
};

// Milliseconds left of the child's time limit, counted from its start; 0 once it has passed.
DWORD MillisecondsLeft(const ChildEnding& ending);

// The result of a child's run, from what it left in the run's folder: the result it wrote, or a
// failed one naming the crash, the hang, the early end or why it did not start. The report carries
// "isolation": the outcome ("completed", "crashed", "hung", "exited" or "not started"), the
// milliseconds since the start and what went wrong.
PackageResult ResultOfChild(const ChildEnding& ending);

// The options a child takes to inspect as options says (without the location).
std::vector<std::wstring> ChildOptions(const InspectOptions& options);

// Inspects location in a child process and waits for its result.
PackageResult InspectIsolated(const std::wstring& location, const InspectOptions& options,
                              int timeoutSeconds);

// A result as one JSON value and back: what a child hands its parent and a scan's cache keeps.
// False when the value holds no result, or checks other than this inspector's. With pictures, the
// controls' palette icons, masks and drawn instances (report::Picture, kept for a page) go along
// as "pictures", one entry per control in the order of the report, each PNG in base64; without,
// none do, as for the cache, which keeps no pictures. Pictures that do not fit the report's
// controls are left out.
Json ResultJson(const PackageResult& result, bool pictures = false);
bool ResultFromJson(const Json& json, PackageResult* result);

// A result a caller makes without running a child (a scan's cached entry, for instance): the
// check "run.completes" failed with message, every other check skipped with skipReason.
PackageResult FailedRunResult(const std::string& location, const std::string& message,
                              const std::string& skipReason, bool strict);
