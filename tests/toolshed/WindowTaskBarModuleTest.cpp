// The WindowTaskBar module of Toolshed.dll, called through the host with a recording taskbar list
// object standing in for the shell's.
#include "TaskbarListRecorder.h"
#include "ToolshedDll.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

class WindowTaskBarModule : public ToolshedDll {
protected:
    // Releases the module's taskbar list object before the base teardown, while the recorder that
    // made it still exists. The lookup is checked because a failed setup may leave no module to
    // call.
    void TearDown() override
    {
        if (tarnhost::AnyFunction release = tarnhost::FindModuleMethod("WindowTaskBar", "Release()"))
            tarnhost::Call<void>(release);
        ToolshedDll::TearDown();
    }

    // Finds a method by its full declaration, which has to match the module's text.
    static tarnhost::AnyFunction Method(const char* declaration)
    {
        return tarnhost::FindModuleMethod("WindowTaskBar", declaration);
    }

    TaskbarListRecorder mRecorder;
};

TEST_F(WindowTaskBarModule, ProgressAndStateReachTheWindowsTaskbarButton)
{
    TULEobject window = tarnhost::NewObject("Control");
    // The recorder logs the handle in decimal: 0x4321 is 17185.
    ASSERT_TRUE(tarnhost::SetInt(window, "Handle", 0x4321));
    tarnhost::Call<void>(Method("SetProgress( w As Window, percent As Double )"), window, 42.9);
    tarnhost::Call<void>(Method("SetState( w As Window, state As Integer )"), window, 1);
    tarnhost::Call<void>(Method("Release()"));
    // The second release finds nothing to release and must do no harm; the setter after it makes
    // object #2.
    tarnhost::Call<void>(Method("Release()"));
    tarnhost::Call<void>(Method("SetState( w As Window, state As Integer )"), window, 0);
    EXPECT_THAT(TaskbarListRecorder::Calls(),
                ElementsAre("#1 SetProgressValue 17185 42/100", "#1 SetProgressState 17185 1",
                            "#2 SetProgressState 17185 0"));
    EXPECT_TRUE(tarnhost::AssertReports().empty());
    tarnhost::Release(window);
}

TEST_F(WindowTaskBarModule, AWindowWithoutAHandleIsReportedAndGetsNoCall)
{
    // A Dictionary has no Handle to read, so the call ends in an assertion report before the
    // taskbar is reached.
    TULEobject notAWindow = tarnhost::NewObject("Dictionary");
    tarnhost::Call<void>(Method("SetProgress( w As Window, percent As Double )"), notAWindow, 10.0);
    EXPECT_TRUE(TaskbarListRecorder::Calls().empty());
    ASSERT_EQ(tarnhost::AssertReports().size(), 1u);
    EXPECT_EQ(tarnhost::AssertReports()[0].source, "WindowTaskBar");
    // The report carries the checked expression as source text, so rewording that expression in
    // the module means changing this string too.
    EXPECT_EQ(tarnhost::AssertReports()[0].condition,
              "TULEGetPropValue(reinterpret_cast<TULEobject>(win), \"Handle\", &handle)");
    tarnhost::Release(notAWindow);
}

}  // namespace
