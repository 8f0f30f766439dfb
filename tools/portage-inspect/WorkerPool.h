// WorkerPool: isolated inspections of many packages by a few long-lived child processes. Each
// worker is this program again, started with kWorkerOption, and inspects package after package:
// once it is up it says so, and the time limit of its first package counts from then; the parent
// hands it requests (the location and a run folder of its own for that package; while there are
// more packages than workers, one more waits behind the one it runs, so that it goes on to the
// next without waiting for the parent), the worker inspects each exactly as a one-package child
// does (RunIsolatedChild: a fresh stand-in host, TEMP and TMP pointing at the run folder, the
// crash handler writing there) and says it is done. A crash, a hang (the parent kills the worker
// at the time limit) or an early end ends only that worker, and the package it ran gets the failed
// result a one-package child would give (ResultOfChild); the one waiting behind it, and the next
// packages, go to other workers or a new one. The worker says as it takes each request, so that a
// package is failed only when it ran: one that waited in the pipe of a worker killed between two
// packages goes to another worker. Every worker is in the inspector's job
// (ProcessJob.h).
//
// Nothing a package leaves in the worker reaches the next one: before each package the worker puts
// back the environment, the current folder and the floating-point control word it started with,
// and after each it compares the modules loaded with those loaded before its first package. When
// a module is left (Portage.dll or a plug-in library kept loaded, and with it their state), the
// worker ends once it has answered, and the parent starts a new one.
//
// Cost: one process start per worker instead of one per package, and per package a request and an
// answer over a pipe, a run folder made and removed, and the result file written and read.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "IsolatedRun.h"
#include "Validator.h"

// kWorkerOption REQUESTS ANSWERS DONE, then the options of ChildOptions: the three are inherited
// handles (decimal values), the read end of the request pipe, the write end of the answer pipe and
// an event set after each answer.
constexpr wchar_t kWorkerOption[] = L"--pool-worker";
// A busy worker waits on two handles, and a scan on one more to stop.
constexpr int kMostWorkers = (MAXIMUM_WAIT_OBJECTS - 1) / 2;

// The worker's side: inspects package after package as the parent asks until its request pipe
// closes. The exit status is 0 when it ended as asked or after leaving a module behind, 2 when a
// result could not be written or the handles are no good.
int RunPoolWorker(const std::vector<std::wstring>& handles, const InspectOptions& options);

class WorkerPool {
public:
    // No worker starts before there is a package for it.
    WorkerPool(const InspectOptions& options, int workers, int timeoutSeconds);
    // Ends every worker; one that is idle ends by itself once told, nothing waiting for it.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Inspects every location, at most `workers` at once, calling finished(index, result) as each
    // ends, in the order they end. Once stop (may be null) is signalled it takes no more packages,
    // ends the workers and the packages they were running (neither reported nor left in a run
    // folder) and returns false; true when every package finished.
    bool Run(const std::vector<std::wstring>& locations, HANDLE stop,
             const std::function<void(size_t index, PackageResult result)>& finished);

    // Starts one more worker (up to `workers`) in the background, for a package the caller knows
    // Run will be given, so that workers come up while the caller is still finding the others.
    // Run starts those it needs beyond them and waits until all have started. The first also asks
    // for the session's desktop, which the first window of a package waits for.
    void StartAhead();

private:
    struct Worker;
    bool Start(Worker& worker, std::string* error);
    // Waits for the workers being started. Each starts from a thread of its own: under Wine,
    // starting a process keeps the caller waiting until the new process has nearly come up (most
    // of a tenth of a second), so workers started one after another come up one after another.
    void JoinStarting();
    // Ends the worker; the packages handed to it are neither reported nor left in a run folder.
    void End(Worker& worker, bool ask);
    // Hands the package to the worker, starting it when it is not running; one that cannot be
    // started reports the package as not started. Behind a running package only: false when the
    // request was not written (too long to wait in the pipe, or the worker is ending), the package
    // to be handed again.
    bool Hand(Worker& worker, size_t index, const std::wstring& location,
              const std::function<void(size_t, PackageResult)>& finished);
    // A package handed to a worker; once it ended, its result not yet read.
    struct Ending {
        size_t index;
        ChildEnding ending;
    };
    // Adds the worker's packages that ended, one way or another, to ended; when the worker ends,
    // those it had not started go to again, to be handed to another. Nothing while it runs.
    void Ended(Worker& worker, std::vector<Ending>* ended, std::deque<size_t>* again);
    // Puts the worker's packages it has not finished into again, their run folders removed.
    void GiveBack(Worker& worker, std::deque<size_t>* again);
    // Reads the results of ended, removes their run folders and reports them; empties ended.
    void Report(std::vector<Ending>* ended, const std::function<void(size_t, PackageResult)>& finished);

    InspectOptions mOptions;
    int mTimeoutSeconds;
    std::vector<Worker> mWorkers;
    size_t mAhead = 0;  // workers started by StartAhead, the first mAhead of mWorkers
    std::vector<std::thread> mStarting;
};
