// Interrupt: turns Ctrl-C into an orderly stop instead of the end of the process. Once caught,
// a console control event (Ctrl-C or Ctrl-Break, the console window closing, the user logging off
// or the system shutting down) signals InterruptEvent() and makes Interrupted() true; the process
// goes on so that it can end its children, remove its temporary folders and save what it has.
// Under Wine a SIGINT reaches the process the same way: it runs the console control handlers.
//
// For the closing of the console, logging off and shutting down, Windows ends the process once
// the handler returns, so the handler waits (a few seconds at most) for the main thread to say
// with FinishedAfterInterrupt() that everything is saved.
#pragma once

#include <windows.h>

constexpr int kInterruptedExitStatus =
    130;  // 128 + SIGINT, what shells expect of a program stopped by Ctrl-C

// Installs the console control handler; from then on an interrupt no longer ends the process.
void CatchInterrupts();
// For a run with nothing to save: an interrupt ends the process at once with
// kInterruptedExitStatus (its children go with it, ProcessJob.h), instead of Windows' default,
// an exit status that does not say so (0 under Wine).
void EndOnInterrupt();
// For a child process: an interrupt reaches every process of the console (under Wine, of the Unix
// process group), and the parent decides what stops.
void LeaveInterruptsToParent();
// A manual-reset event, signalled once an interrupt came; wait on it beside other handles.
HANDLE InterruptEvent();
bool Interrupted();
// Lets a handler waiting for the orderly stop return.
void FinishedAfterInterrupt();
