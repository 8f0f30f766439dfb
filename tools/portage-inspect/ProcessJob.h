// ProcessJob: child processes started inside the job object that holds every child the inspector
// starts. The job is made to kill whatever is in it when its last handle closes, and only this
// process holds a handle, so children (and what they start in turn) end with the inspector however
// it ends: returning, ExitProcess, TerminateProcess, or its Unix process killed under Wine.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Starts arguments.front() with these arguments, standard input and output on the null device,
// standard error shared with this process, environment (a UTF-16 block, or null for this
// process's own), and of this process's handles only those in inherited (each must be
// inheritable), so that children started at once from several threads get none of each other's.
// It is put into the job before it runs any code, and never left running outside it. The process
// handle, or null with error saying why. Safe to call from several threads at once.
HANDLE StartChildProcess(const std::vector<std::wstring>& arguments, wchar_t* environment,
                         const std::vector<HANDLE>& inherited, std::string* error);

// Ends a child and waits, a few seconds at most, until it has gone.
void StopChild(HANDLE process);

// Ends this process at once with status, from any thread, and its children with it: never while
// a child is being started and not yet in the job.
[[noreturn]] void EndWithChildren(UINT status);
