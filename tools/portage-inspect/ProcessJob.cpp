#include "ProcessJob.h"

#include "CommandLine.h"

namespace {

// Held from a child's creation until it is in the job, so that EndWithChildren never ends this
// process while a child exists outside the job (it would stay, suspended, for good).
SRWLOCK sStarting = SRWLOCK_INIT;

// Made once; null when it could not be made, and then no child is started.
HANDLE ChildJob()
{
    static HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made &&
            !SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

}  // namespace

HANDLE StartChildProcess(const std::vector<std::wstring>& arguments, wchar_t* environment, std::string* error)
{
    std::wstring commandLine = CommandLineOf(arguments);
    AcquireSRWLockExclusive(&sStarting);
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    const bool started = CreateProcessW(arguments.front().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, environment, nullptr,
                                        &startup, &process);
    const DWORD startError = GetLastError();
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!started) {
        ReleaseSRWLockExclusive(&sStarting);
        *error = "the child process could not be started (Windows error " + std::to_string(startError) + ")";
        return nullptr;
    }
    HANDLE job = ChildJob();
    const DWORD jobError = !job                                              ? ERROR_NOT_SUPPORTED
                           : AssignProcessToJobObject(job, process.hProcess) ? ERROR_SUCCESS
                                                                             : GetLastError();
    if (jobError != ERROR_SUCCESS) {
        TerminateProcess(process.hProcess, 1);
        ReleaseSRWLockExclusive(&sStarting);
        WaitForSingleObject(process.hProcess, 5000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        *error = "the child process could not be put into the inspector's job, which ends it with the "
                 "inspector (Windows error " +
                 std::to_string(jobError) + ")";
        return nullptr;
    }
    ResumeThread(process.hThread);
    ReleaseSRWLockExclusive(&sStarting);
    CloseHandle(process.hThread);
    return process.hProcess;
}

void EndWithChildren(UINT status)
{
    AcquireSRWLockExclusive(&sStarting);
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status);  // not reached: TerminateProcess of this process does not return
}
