// own-temp FOLDER PROGRAM [ARGS...]: runs PROGRAM with TEMP and TMP pointing at FOLDER, a folder
// of this run's own that the caller makes (if it is missing it is made here), looks into
// afterwards and removes.
//
// Portage empties "%TEMP%\TarnIDEPlugins" once per process before its first library copy, so two
// programs sharing one temporary folder can delete each other's copies mid-load. Under Wine the
// temporary folder comes from the prefix's registry, not from the Unix environment, so the tests
// cannot hand each run a folder of its own from outside; this program does it from inside.
//
// Ctrl-C is left to PROGRAM: own-temp goes on until PROGRAM ends, as a shell does.
//
// After PROGRAM ends, every file still in the run's "TarnIDEPlugins" folder is reported on
// standard error as "leak: ..." (a library copy outlived its definition). The exit status is
// PROGRAM's own, or 2 when it cannot be started.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

// Handled, so not the end of own-temp; unlike ignoring Ctrl-C, which PROGRAM would inherit.
BOOL WINAPI LeaveInterruptToProgram(DWORD) { return TRUE; }

void ReportLeftFiles(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            fwprintf(stderr, L"leak: %ls%ls left behind\n", folder.c_str(), found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int program = 2;
    if (argc <= program) {
        fwprintf(stderr, L"usage: own-temp FOLDER PROGRAM [ARGS...]\n");
        return 2;
    }
    std::wstring folder = argv[1];
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    const std::wstring withSlash = folder + L"\\";
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        fwprintf(stderr, L"own-temp: cannot create %ls\n", folder.c_str());
        return 2;
    }
    SetEnvironmentVariableW(L"TEMP", withSlash.c_str());
    SetEnvironmentVariableW(L"TMP", withSlash.c_str());

    SetConsoleCtrlHandler(LeaveInterruptToProgram, TRUE);
    std::wstring commandLine = CommandLineOf(std::vector<std::wstring>(argv + program, argv + argc));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    DWORD status = 2;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        ReportLeftFiles(withSlash + L"TarnIDEPlugins\\");
    } else {
        fwprintf(stderr, L"own-temp: cannot start %ls (error %lu)\n", argv[program], GetLastError());
    }
    return static_cast<int>(status);
}
