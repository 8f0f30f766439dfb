// The `WindowTaskBar` module: progress on a window's taskbar button through the shell's taskbar
// list object (ITaskbarList3), with the shell's progress states as its constants. One
// process-wide object, created by the first setter (COM is initialised on the calling thread
// first) and dropped by ReleaseTaskBarList; the next setter creates a new one. When the object
// cannot be created the setters do nothing. Not locked: calls arrive on the host's main thread.
#pragma once

#include "PluginRecords.h"

#include <windows.h>

ModuleRecord* WindowTaskBarModuleRecord();

// Creates the taskbar list object when there is none; false when it cannot be had.
bool TaskBarListAvailable();

// Shows percent of 100, the percentage truncated toward zero. Negative or non-finite values
// show 0; values too large for the shell's 64-bit count show the largest count.
void SetTaskBarProgress(HWND window, double percent);

// Sets the button's progress state; the value is passed to the shell unchecked.
void SetTaskBarState(HWND window, int state);

// Releases the taskbar list object, if there is one. COM stays initialised.
void ReleaseTaskBarList();
