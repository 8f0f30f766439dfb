#include "WorkerPool.h"

#include <psapi.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cwchar>
#include <deque>
#include <thread>

#include "CommandLine.h"
#include "Interrupt.h"
#include "IsolatedRun.h"
#include "ProcessJob.h"
#include "RunFolders.h"

namespace {

// A request: the lengths of the run folder and of the location in UTF-16 units, as two 32-bit
// numbers, then both texts. Paths are at most this long.
constexpr uint32_t kLongestPath = 32767;
constexpr char kGoingOn = '+';  // the answer of a worker that takes another package
constexpr char kEnding = '-';   // the answer of a worker that ends after this one
constexpr char kReady = '=';    // said once, before the first request is read
constexpr char kTaken = '>';    // said as each request is read, before its package starts
constexpr DWORD kEndingMilliseconds = 5000;
// A request waits in a worker's pipe behind the package it runs only when it fits into the pipe's
// buffer (Windows gives a pipe at least this much), so that writing it never waits for the worker.
constexpr size_t kAheadBytes = 4096;
constexpr unsigned kFloatControls = _MCW_EM | _MCW_RC | _MCW_PC | _MCW_IC | _MCW_DN;

bool ReadExactly(HANDLE pipe, void* bytes, DWORD size)
{
    auto* at = static_cast<char*>(bytes);
    while (size > 0) {
        DWORD read = 0;
        if (!ReadFile(pipe, at, size, &read, nullptr) || read == 0)
            return false;
        at += read;
        size -= read;
    }
    return true;
}

bool WriteExactly(HANDLE pipe, const void* bytes, DWORD size)
{
    DWORD written = 0;
    return WriteFile(pipe, bytes, size, &written, nullptr) && written == size;
}

// The next request; false when the pipe closed or what came is no request.
bool ReadRequest(HANDLE pipe, std::wstring* folder, std::wstring* location)
{
    uint32_t lengths[2];
    if (!ReadExactly(pipe, lengths, sizeof lengths) || lengths[0] == 0 || lengths[0] > kLongestPath ||
        lengths[1] == 0 || lengths[1] > kLongestPath)
        return false;
    // Both texts in one read: each read of a pipe is a few calls to the server.
    std::wstring texts(lengths[0] + lengths[1], L'\0');
    if (!ReadExactly(pipe, texts.data(), static_cast<DWORD>(texts.size() * sizeof(wchar_t))))
        return false;
    folder->assign(texts, 0, lengths[0]);
    location->assign(texts, lengths[0]);
    return true;
}

size_t RequestBytes(const std::wstring& folder, const std::wstring& location)
{
    return 2 * sizeof(uint32_t) + (folder.size() + location.size()) * sizeof(wchar_t);
}

bool WriteRequest(HANDLE pipe, const std::wstring& folder, const std::wstring& location)
{
    if (folder.empty() || folder.size() > kLongestPath || location.empty() || location.size() > kLongestPath)
        return false;
    std::string bytes(RequestBytes(folder, location), '\0');
    const uint32_t lengths[2] = {static_cast<uint32_t>(folder.size()),
                                 static_cast<uint32_t>(location.size())};
    char* at = bytes.data();
    at = std::copy_n(reinterpret_cast<const char*>(lengths), sizeof lengths, at);
    at = std::copy_n(reinterpret_cast<const char*>(folder.data()), folder.size() * sizeof(wchar_t), at);
    std::copy_n(reinterpret_cast<const char*>(location.data()), location.size() * sizeof(wchar_t), at);
    return WriteExactly(pipe, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// A handle value as the command line gives it; null for anything but a decimal number.
HANDLE HandleOf(const std::wstring& text)
{
    wchar_t* end = nullptr;
    const unsigned long value = wcstoul(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && value != 0 ? reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value))
                                                    : nullptr;
}

std::wstring DecimalOf(HANDLE handle) { return std::to_wstring(reinterpret_cast<uintptr_t>(handle)); }

std::vector<HMODULE> LoadedModules()
{
    std::vector<HMODULE> modules(256);
    for (;;) {
        DWORD needed = 0;
        const DWORD room = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
        if (!EnumProcessModules(GetCurrentProcess(), modules.data(), room, &needed))
            return {};
        if (needed <= room) {
            modules.resize(needed / sizeof(HMODULE));
            std::sort(modules.begin(), modules.end());
            return modules;
        }
        modules.resize(needed / sizeof(HMODULE) + 16);
    }
}

std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

std::wstring CurrentFolder()
{
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    folder.resize(GetCurrentDirectoryW(length, folder.data()));
    return folder;
}

// What a worker puts back before each package, and the modules it compares after each.
class ProcessBaseline {
public:
    ProcessBaseline() : mModules(LoadedModules()), mFloatControl(_controlfp(0, 0))
    {
        if (wchar_t* strings = GetEnvironmentStringsW()) {
            wchar_t* end = strings;
            while (*end)
                end += wcslen(end) + 1;
            mEnvironment.assign(strings, end + 1);
            FreeEnvironmentStringsW(strings);
        }
        mFolder = CurrentFolder();
        wchar_t windows[MAX_PATH] = {};
        const UINT windowsLength = GetWindowsDirectoryW(windows, MAX_PATH);
        if (windowsLength > 0 && windowsLength < MAX_PATH)
            mWindowsFolder = std::wstring(windows, windowsLength) + L"\\";
    }

    // The environment, the current folder and the floating-point control word as they were.
    void Restore()
    {
        if (!mEnvironment.empty())
            SetEnvironmentStringsW(mEnvironment.data());
        // Setting the folder opens it (under Wine a call to the server): only when it changed.
        if (!mFolder.empty() && CurrentFolder() != mFolder)
            SetCurrentDirectoryW(mFolder.c_str());
        _controlfp(mFloatControl, kFloatControls);
    }

    // Whether a module is loaded now that was not at the start, other than those of Windows
    // itself (which Windows keeps once a program needed them, holding no plug-in's state).
    bool ModuleLeft()
    {
        for (HMODULE module : LoadedModules()) {
            if (std::binary_search(mModules.begin(), mModules.end(), module))
                continue;
            const std::wstring path = ModulePath(module);
            if (mWindowsFolder.empty() || path.size() <= mWindowsFolder.size() ||
                _wcsnicmp(path.c_str(), mWindowsFolder.c_str(), mWindowsFolder.size()) != 0)
                return true;
            mModules.insert(std::upper_bound(mModules.begin(), mModules.end(), module), module);
        }
        return false;
    }

private:
    std::vector<HMODULE> mModules;
    unsigned mFloatControl;
    std::wstring mEnvironment;
    std::wstring mFolder;
    std::wstring mWindowsFolder;
};

}  // namespace

int RunPoolWorker(const std::vector<std::wstring>& handles, const InspectOptions& options)
{
    if (handles.size() != 3)
        return 2;
    HANDLE requests = HandleOf(handles[0]), answers = HandleOf(handles[1]), done = HandleOf(handles[2]);
    if (!requests || !answers || !done)
        return 2;
    LeaveInterruptsToParent();
    // What a plug-in starts inherits none of them.
    for (HANDLE handle : {requests, answers, done})
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    // The time limit of the first package counts from here: coming up can take long on a loaded
    // machine.
    if (!WriteExactly(answers, &kReady, 1) || !SetEvent(done))
        return 2;
    ProcessBaseline baseline;
    std::wstring folder, location;
    while (ReadRequest(requests, &folder, &location)) {
        if (!WriteExactly(answers, &kTaken, 1))
            return 2;
        baseline.Restore();
        const std::wstring temp = folder + L"\\";
        SetEnvironmentVariableW(L"TEMP", temp.c_str());
        SetEnvironmentVariableW(L"TMP", temp.c_str());
        if (RunIsolatedChild(folder, location, options) != 0)
            return 2;
        const bool goOn = !baseline.ModuleLeft();
        const char answer = goOn ? kGoingOn : kEnding;
        if (!WriteExactly(answers, &answer, 1) || !SetEvent(done))
            return 2;
        if (!goOn)
            return 0;
    }
    return 0;
}

struct WorkerPool::Worker {
    HANDLE process = nullptr;
    HANDLE requests = nullptr;  // the write end of its request pipe
    HANDLE answers = nullptr;   // the read end of its answer pipe
    HANDLE done = nullptr;      // set by the worker after each answer, reset here (manual reset, since
                                // the wait for many handles would take an automatic one's signal)
    // The packages handed to it, in the order it takes them: the first runs, the one behind it
    // waits in the request pipe (its time is counted from when the first ends).
    std::deque<Ending> handed;
    bool ready = false;  // it said it is up
    bool taken = false;  // it read the request of the first of handed

    bool Busy() const { return !handed.empty(); }
    // Of the package it runs.
    DWORD MillisecondsLeft() const { return ::MillisecondsLeft(handed.front().ending); }
};

WorkerPool::WorkerPool(const InspectOptions& options, int workers, int timeoutSeconds)
    : mOptions(options), mTimeoutSeconds(timeoutSeconds),
      mWorkers(static_cast<size_t>(std::clamp(workers, 1, kMostWorkers)))
{}

WorkerPool::~WorkerPool()
{
    JoinStarting();
    // Closing the request pipes first lets every worker end at once.
    for (Worker& worker : mWorkers)
        if (worker.requests) {
            CloseHandle(worker.requests);
            worker.requests = nullptr;
        }
    for (Worker& worker : mWorkers) {
        // An idle worker ends by itself once its request pipe is closed (and is ended with the
        // job when the inspector ends): nothing waits for it, which under Wine takes a few
        // hundredths of a second that the inspector's own end would wait too.
        if (!worker.Busy() && worker.process) {
            CloseHandle(worker.process);
            worker.process = nullptr;
        }
        End(worker, true);
    }
}

bool WorkerPool::Start(Worker& worker, std::string* error)
{
    SECURITY_ATTRIBUTES own = {sizeof own, nullptr, FALSE};
    HANDLE requestRead = nullptr, answerWrite = nullptr;
    if (!CreatePipe(&requestRead, &worker.requests, &own, 0) ||
        !CreatePipe(&worker.answers, &answerWrite, &own, 0) ||
        !(worker.done = CreateEventW(nullptr, TRUE, FALSE, nullptr))) {
        *error = "no pipe or event could be made for the child process (Windows error " +
                 std::to_string(GetLastError()) + ")";
        for (HANDLE handle : {requestRead, answerWrite})
            if (handle)
                CloseHandle(handle);
        End(worker, false);
        return false;
    }
    // The child inherits its own ends and nothing else (StartChildProcess), even when other
    // workers start at the same time, so closing a request pipe always reaches its worker.
    const std::vector<HANDLE> inherited = {requestRead, answerWrite, worker.done};
    for (HANDLE handle : inherited)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    std::vector<std::wstring> arguments = {ProgramPath(), kWorkerOption, DecimalOf(requestRead),
                                           DecimalOf(answerWrite), DecimalOf(worker.done)};
    for (std::wstring& option : ChildOptions(mOptions))
        arguments.push_back(std::move(option));
    worker.process = StartChildProcess(arguments, nullptr, inherited, error);
    SetHandleInformation(worker.done, HANDLE_FLAG_INHERIT, 0);
    CloseHandle(requestRead);
    CloseHandle(answerWrite);
    if (!worker.process) {
        End(worker, false);
        return false;
    }
    return true;
}

void WorkerPool::End(Worker& worker, bool ask)
{
    if (worker.requests) {
        CloseHandle(worker.requests);
        worker.requests = nullptr;
    }
    if (worker.process) {
        if (!ask || WaitForSingleObject(worker.process, kEndingMilliseconds) != WAIT_OBJECT_0)
            StopChild(worker.process);
        CloseHandle(worker.process);
        worker.process = nullptr;
    }
    for (HANDLE* handle : {&worker.answers, &worker.done})
        if (*handle) {
            CloseHandle(*handle);
            *handle = nullptr;
        }
    for (const Ending& one : worker.handed)
        RemoveRunFolder(one.ending.folder);
    worker.handed.clear();
    worker.ready = worker.taken = false;
}

void WorkerPool::GiveBack(Worker& worker, std::deque<size_t>* again)
{
    while (!worker.handed.empty()) {
        RemoveRunFolder(worker.handed.back().ending.folder);
        again->push_front(worker.handed.back().index);
        worker.handed.pop_back();
    }
}

bool WorkerPool::Hand(Worker& worker, size_t index, const std::wstring& location,
                      const std::function<void(size_t, PackageResult)>& finished)
{
    ChildEnding ending;
    ending.location = location;
    ending.timeoutSeconds = mTimeoutSeconds;
    ending.strict = mOptions.strict;
    ending.started = GetTickCount64();
    ending.folder = MakeRunFolder();
    if (worker.Busy()) {
        // Behind the running package: given back when it does not fit or the worker is ending
        // (Ended finds out how).
        if (ending.folder.empty() || RequestBytes(ending.folder, location) > kAheadBytes ||
            !WriteRequest(worker.requests, ending.folder, location)) {
            RemoveRunFolder(ending.folder);
            return false;
        }
        worker.handed.push_back({index, std::move(ending)});
        return true;
    }
    if (ending.folder.empty())
        ending.startError = "no temporary folder could be made for the child process";
    // A worker that ended while it waited (killed from outside) is replaced once.
    for (int attempt = 0; attempt < 2 && ending.startError.empty(); ++attempt) {
        if (!worker.process && !Start(worker, &ending.startError))
            break;
        if (WriteRequest(worker.requests, ending.folder, location)) {
            worker.handed.push_back({index, std::move(ending)});
            return true;
        }
        End(worker, false);
        if (attempt == 1)
            ending.startError = "the child process did not take the package";
    }
    PackageResult result = ResultOfChild(ending);
    RemoveRunFolder(ending.folder);
    finished(index, std::move(result));
    return true;
}

void WorkerPool::Ended(Worker& worker, std::vector<Ending>* ended, std::deque<size_t>* again)
{
    // Every answer in the pipe ends the package running then and starts the one behind it. The
    // event is reset before the pipe is read, so an answer written after that sets it again.
    // Whether the worker has ended is asked first: every answer it gave before it ended is then in
    // the pipe, so that a worker killed from outside just after it answered (while running the
    // package that waited behind) fails the package it was running, not the one it finished.
    ResetEvent(worker.done);
    const bool gone = WaitForSingleObject(worker.process, 0) == WAIT_OBJECT_0;
    // What is in the pipe is read at once: each read of a pipe is a few calls to the server.
    char answers[64];
    DWORD waiting = 0;
    bool more = true;
    while (more && worker.Busy() && PeekNamedPipe(worker.answers, nullptr, 0, nullptr, &waiting, nullptr) &&
           waiting > 0) {
        const DWORD size = std::min<DWORD>(waiting, sizeof answers);
        if (!ReadExactly(worker.answers, answers, size))
            break;
        // An answer written after the peek sets the event again; one that only says a request was
        // taken is read at the next wake, or here when the pipe held more than was read.
        more = size == sizeof answers;
        for (DWORD at = 0; at < size && worker.Busy(); ++at) {
            const char answer = answers[at];
            if (answer == kReady) {
                worker.ready = true;
                worker.handed.front().ending.started = GetTickCount64();
                continue;
            }
            if (answer == kTaken) {
                worker.taken = true;
                continue;
            }
            ended->push_back(std::move(worker.handed.front()));
            worker.handed.pop_front();
            worker.taken = false;
            if (answer != kGoingOn) {
                // It ends after this one: what waited behind it goes to another worker.
                GiveBack(worker, again);
                End(worker, true);
                return;
            }
            if (worker.Busy())
                worker.handed.front().ending.started = GetTickCount64();
        }
    }
    if (!worker.Busy())
        return;
    ChildEnding& running = worker.handed.front().ending;
    if (gone && worker.ready && !worker.taken) {
        // Ended (killed from outside) between two packages: the next never ran and goes to
        // another worker, as does the one behind it. One that ended before it was up fails the
        // package, so that a worker that cannot come up is not started again and again.
        GiveBack(worker, again);
        End(worker, false);
        return;
    }
    if (gone) {
        GetExitCodeProcess(worker.process, &running.exitStatus);
    } else if (worker.MillisecondsLeft() == 0) {
        StopChild(worker.process);
        running.hung = true;
    } else {
        return;
    }
    // The crash, hang or early end takes only the running package.
    ended->push_back(std::move(worker.handed.front()));
    worker.handed.pop_front();
    GiveBack(worker, again);
    End(worker, false);
}

void WorkerPool::Report(std::vector<Ending>* ended, const std::function<void(size_t, PackageResult)>& finished)
{
    for (Ending& one : *ended) {
        PackageResult result = ResultOfChild(one.ending);
        RemoveRunFolder(one.ending.folder);
        finished(one.index, std::move(result));
    }
    ended->clear();
}

void WorkerPool::StartAhead()
{
    if (mAhead >= mWorkers.size())
        return;
    // The first window a package makes waits for the desktop, which Windows makes for the session
    // when a program first needs it (under Wine a process of its own, started by the first call
    // that asks for it, a third of a second and more); asked for here, it comes up while the
    // workers do. Nothing waits for the thread: a worker's first window waits for the desktop
    // anyway, and the rest of its first package need not.
    if (mAhead == 0)
        std::thread([] { GetDesktopWindow(); }).detach();
    const size_t at = mAhead++;
    mStarting.emplace_back([this, at] {
        // A worker that does not start here is tried again, and reported, when it is handed its
        // package.
        std::string error;
        Start(mWorkers[at], &error);
    });
}

void WorkerPool::JoinStarting()
{
    for (std::thread& thread : mStarting)
        thread.join();
    mStarting.clear();
}

bool WorkerPool::Run(const std::vector<std::wstring>& locations, HANDLE stop,
                     const std::function<void(size_t, PackageResult)>& finished)
{
    while (mAhead < locations.size() && mAhead < mWorkers.size())
        StartAhead();
    JoinStarting();
    size_t next = 0;
    std::deque<size_t> again;  // packages given back by workers that ended before taking them
    auto left = [&] { return again.size() + (locations.size() - next); };
    auto take = [&] {
        if (again.empty())
            return next++;
        const size_t index = again.front();
        again.pop_front();
        return index;
    };
    std::vector<Ending> ended;
    for (;;) {
        if (stop && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
            break;
        // Workers get their next packages before the results of their last ones are read, so that
        // they need not wait for that: first every idle worker one, then, while there are more
        // packages than workers, each a second one behind the one it runs, so that it goes on
        // without waiting for this process between the two (with fewer left, each goes to the
        // worker that is free first).
        for (Worker& worker : mWorkers)
            while (!worker.Busy() && left() > 0) {
                const size_t index = take();
                Hand(worker, index, locations[index], finished);
            }
        for (Worker& worker : mWorkers)
            if (worker.handed.size() == 1 && left() > mWorkers.size()) {
                const size_t index = take();
                if (!Hand(worker, index, locations[index], finished))
                    again.push_front(index);
            }
        Report(&ended, finished);
        std::vector<HANDLE> handles;
        if (stop)
            handles.push_back(stop);
        DWORD wait = INFINITE;
        for (const Worker& worker : mWorkers)
            if (worker.Busy()) {
                handles.insert(handles.end(), {worker.done, worker.process});
                wait = std::min(wait, worker.MillisecondsLeft());
            }
        if (handles.size() == (stop ? 1u : 0u))
            return true;
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
        for (Worker& worker : mWorkers)
            if (worker.Busy())
                Ended(worker, &ended, &again);
    }
    for (Worker& worker : mWorkers)
        End(worker, false);
    // What finished before the stop is reported.
    Report(&ended, finished);
    return false;
}
