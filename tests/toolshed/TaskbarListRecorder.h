// A stand-in for the shell's taskbar list object: a class object registered in this process for
// CLSID_TaskbarList (CoRegisterClassObject) whose objects record the progress calls they get, as
// "#<object serial> SetProgressValue <window> <done>/<total>" and
// "#<object serial> SetProgressState <window> <state>".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class TaskbarListRecorder {
public:
    // Registers the class object (COM initialised on this thread first) and clears the records.
    TaskbarListRecorder();
    ~TaskbarListRecorder();
    // From now on every creation of a taskbar list object fails.
    static void RefuseCreation();

    static const std::vector<std::string>& Calls();
    static int ObjectsMade();
    static int ObjectsAlive();

private:
    DWORD mCookie = 0;
};
