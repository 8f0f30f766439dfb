/*
 * Starts children suspended, puts each into one kill-on-close job and only then lets it run.
 * Starters hold sStarting shared from before creation until the child is in the job or has been
 * told to end. EndWithChildren takes the same lock exclusively, so it can end this process only
 * between starts, and the closing of the job's last handle then ends the children.
 */
#include "ProcessJob.h"

#include "CommandLine.h"

namespace {

constexpr DWORD kStopMilliseconds = 5000;

// Held from a child's creation until it is in the job, so that EndWithChildren never ends this
// process while a child exists outside the job (it would stay, suspended, for good).
SRWLOCK sStarting = SRWLOCK_INIT;

// Made once; null when it could not be made, and then no child is started.
HANDLE ChildJob()
{
    static HANDLE job = [] {
        // No security attributes, so the handle is not inheritable. A child holding a copy would
        // keep the job open after this process has gone.
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made &&
            !SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            // A job without the kill limit would not end its children, so it counts as not made.
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    // The handle stays open for the life of the process; closing it earlier would kill the running
    // children.
    return job;
}

}  // namespace

HANDLE StartChildProcess(const std::vector<std::wstring>& arguments, wchar_t* environment,
                         const std::vector<HANDLE>& inherited, std::string* error)
{
    std::wstring commandLine = CommandLineOf(arguments);
    // Shared: children may be started from several threads at once; EndWithChildren waits for all.
    AcquireSRWLockShared(&sStarting);
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inheritable, OPEN_EXISTING, 0, nullptr);
    // An inheritable copy of standard error, since only inheritable handles can be listed.
    HANDLE errors = nullptr;
    const HANDLE ownErrors = GetStdHandle(STD_ERROR_HANDLE);
    if (ownErrors && ownErrors != INVALID_HANDLE_VALUE)
        DuplicateHandle(GetCurrentProcess(), ownErrors, GetCurrentProcess(), &errors, 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
    std::vector<HANDLE> handles = inherited;
    for (HANDLE handle : {nul, errors})
        if (handle && handle != INVALID_HANDLE_VALUE)
            handles.push_back(handle);
    SIZE_T size = 0;
    // This first call is expected to fail; it only reports the size needed for one attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributeBytes(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &size);
    // The list keeps a pointer to the array in handles, not a copy, so that vector must stay alive
    // and unchanged until the child is created.
    listed = listed && UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                                 handles.size() * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul;
    startup.StartupInfo.hStdOutput = nul;
    startup.StartupInfo.hStdError = errors;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, hence the local, writable string.
    // Inheritance has to be TRUE for the handle list to apply, and arguments must not be empty
    // because front() names the program.
    const bool started =
        listed && CreateProcessW(arguments.front().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                                 environment, nullptr, &startup.StartupInfo, &process);
    // Read before the cleanup below, whose calls may overwrite it.
    const DWORD startError = GetLastError();
    if (listed)
        DeleteProcThreadAttributeList(attributes);
    for (HANDLE handle : {nul, errors})
        if (handle && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    if (!started) {
        ReleaseSRWLockShared(&sStarting);
        *error = "the child process could not be started (Windows error " + std::to_string(startError) + ")";
        return nullptr;
    }
    HANDLE job = ChildJob();
    const DWORD jobError = !job                                              ? ERROR_NOT_SUPPORTED
                           : AssignProcessToJobObject(job, process.hProcess) ? ERROR_SUCCESS
                                                                             : GetLastError();
    if (jobError != ERROR_SUCCESS) {
        // The child is still suspended and has run nothing. It is told to end before the lock is
        // released, while the wait comes after, so that EndWithChildren is not held up by it.
        TerminateProcess(process.hProcess, 1);
        ReleaseSRWLockShared(&sStarting);
        WaitForSingleObject(process.hProcess, kStopMilliseconds);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        *error = "the child process could not be put into the inspector's job, which ends it with the "
                 "inspector (Windows error " +
                 std::to_string(jobError) + ")";
        return nullptr;
    }
    // Resumed only now, so whatever the child starts begins inside the job as well.
    ResumeThread(process.hThread);
    ReleaseSRWLockShared(&sStarting);
    CloseHandle(process.hThread);
    // The caller owns this handle and has to close it.
    return process.hProcess;
}

// Leaves the handle open for the caller to close, and does not report a wait that timed out.
void StopChild(HANDLE process)
{
    TerminateProcess(process, 1);
    WaitForSingleObject(process, kStopMilliseconds);
}

void EndWithChildren(UINT status)
{
    // Never released: later starts block here until the process is gone. A thread that already
    // holds the lock must not call this, since SRW locks are not recursive.
    AcquireSRWLockExclusive(&sStarting);
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status);  // not reached: TerminateProcess of this process does not return
}
