/*
 * Tests the taskbar functions directly, with a recorder that supplies the taskbar list object and
 * logs what reaches it. A setter creates the object when there is none, later setters reuse it,
 * and releasing it makes the next setter create another. The number at the start of a logged call
 * tells which object received it, so the logs show reuse and renewal as well as the values.
 */
#include "WindowTaskBar.h"

#include "TaskbarListRecorder.h"
#include "ToolshedSystemCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class WindowTaskBar : public testing::Test {
protected:
    // The object is held outside the fixture, so it is released here, before mRecorder is
    // destroyed.
    void TearDown() override { ReleaseTaskBarList(); }

    TaskbarListRecorder mRecorder;
};

// Only passed through, so no real window is needed; it is logged as 4660, its decimal value.
const HWND kWindow = reinterpret_cast<HWND>(0x1234);

TEST_F(WindowTaskBar, ProgressArrivesAsWholePercentOfOneHundred)
{
    // The fraction is dropped, not rounded: 42.9 arrives as 42. Negative values and NaN both
    // arrive as 0.
    SetTaskBarProgress(kWindow, 42.9);
    SetTaskBarProgress(kWindow, 100.0);
    SetTaskBarProgress(kWindow, -3.0);
    SetTaskBarProgress(kWindow, NAN);
    EXPECT_EQ(TaskbarListRecorder::Calls(), (std::vector<std::string>{
                                                "#1 SetProgressValue 4660 42/100",
                                                "#1 SetProgressValue 4660 100/100",
                                                "#1 SetProgressValue 4660 0/100",
                                                "#1 SetProgressValue 4660 0/100",
                                            }));
}

TEST_F(WindowTaskBar, StatesPassUncheckedAndReleaseMakesTheNextSetterCreateANewObject)
{
    SetTaskBarState(kWindow, 1);
    SetTaskBarState(kWindow, 0);
    ReleaseTaskBarList();
    EXPECT_EQ(TaskbarListRecorder::ObjectsAlive(), 0);
    // Releasing again with no object is allowed.
    ReleaseTaskBarList();
    // 99 reaches the object unchanged, because the setter does not check the state.
    SetTaskBarState(kWindow, 99);
    EXPECT_EQ(TaskbarListRecorder::Calls(), (std::vector<std::string>{
                                                "#1 SetProgressState 4660 1",
                                                "#1 SetProgressState 4660 0",
                                                "#2 SetProgressState 4660 99",
                                            }));
    EXPECT_EQ(TaskbarListRecorder::ObjectsMade(), 2);
}

TEST_F(WindowTaskBar, SettersDoNothingWhenTheObjectCannotBeMade)
{
    TaskbarListRecorder::RefuseCreation();
    SetTaskBarProgress(kWindow, 50.0);
    SetTaskBarState(kWindow, 2);
    EXPECT_FALSE(TaskBarListAvailable());
    EXPECT_EQ(TaskbarListRecorder::ObjectsMade(), 0);
}

// Creation refused through Toolshed's system-call table: the class is not registered, or the
// object cannot be had, and the call's result is left as it was.
HRESULT WINAPI NotRegistered(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object)
{
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}

// Unlike NotRegistered it does not clear the result, so the caller may not rely on the pointer
// having been written.
HRESULT WINAPI OutOfMemoryUntouched(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*) { return E_OUTOFMEMORY; }

TEST_F(WindowTaskBar, ARefusedCreationMakesEverySetterANoOpAndTheNextOneTriesAgain)
{
    for (auto refusal : {NotRegistered, OutOfMemoryUntouched}) {
        ToolshedSystemCalls().CoCreateInstance = refusal;
        EXPECT_FALSE(TaskBarListAvailable());
        SetTaskBarProgress(kWindow, 50.0);
        SetTaskBarState(kWindow, 2);
        // Releasing must also work when no object was ever made.
        ReleaseTaskBarList();
        // Puts the whole table back before the next refusal is tried.
        ToolshedSystemCalls() = ToolshedSystemCallTable();
    }
    EXPECT_EQ(TaskbarListRecorder::ObjectsMade(), 0);
    EXPECT_TRUE(TaskbarListRecorder::Calls().empty());

    // A refusal is not remembered: the first setter after it creates object #1 and its call
    // arrives.
    SetTaskBarState(kWindow, 1);
    EXPECT_EQ(TaskbarListRecorder::Calls(), std::vector<std::string>{"#1 SetProgressState 4660 1"});
}

}  // namespace
