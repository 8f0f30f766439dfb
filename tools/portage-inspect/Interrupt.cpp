#include "Interrupt.h"

#include "ProcessJob.h"

namespace {

constexpr DWORD kMostWaitForSaving = 4000;  // below the 5 seconds Windows gives a handler at closing

// Manual-reset events, made before main runs.
HANDLE sInterrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
HANDLE sFinished = CreateEventW(nullptr, TRUE, FALSE, nullptr);

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    SetEvent(sInterrupted);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(sFinished, kMostWaitForSaving);
    return TRUE;
}

// Ends the process from the handler's thread without running anything more in it: ExitProcess
// would detach every library while the main thread may be anywhere. What was printed is flushed.
BOOL WINAPI EndProcess(DWORD) { EndWithChildren(kInterruptedExitStatus); }

}  // namespace

void CatchInterrupts()
{
    // A process started with Ctrl-C ignored (CREATE_NEW_PROCESS_GROUP does that) takes it again.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void EndOnInterrupt()
{
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(EndProcess, TRUE);
}

void LeaveInterruptsToParent() { SetConsoleCtrlHandler(nullptr, TRUE); }

HANDLE InterruptEvent() { return sInterrupted; }

bool Interrupted() { return WaitForSingleObject(sInterrupted, 0) == WAIT_OBJECT_0; }

void FinishedAfterInterrupt() { SetEvent(sFinished); }
