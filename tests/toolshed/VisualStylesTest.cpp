/*
 * Checks that renderers share one counted binding to uxtheme.dll, loaded with the first of them
 * and freed with the last. The tests create and destroy renderers through the class record's
 * callbacks, with no host, and put their own load and free functions in place of the usual ones.
 * Those functions log to a shared list, which the fixture clears before a test and which is
 * compared as a whole at its end.
 */
#include "VisualStyles.h"
#include "WindowRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A WindowRenderer's instance data, constructed and destroyed through its class record's
// callbacks as the host does it (the record's data offset is 0 until a host registers it).
class Renderer {
public:
    Renderer() { WindowRendererClassRecord()->constructor(Instance()); }
    ~Renderer() { WindowRendererClassRecord()->destructor(Instance()); }

private:
    // Steps back by the data offset, so that the object's address plus the offset is mData again.
    TULEobject Instance()
    {
        return reinterpret_cast<TULEobject>(mData - WindowRendererClassRecord()->dataOffset);
    }
    // Zeroed before the constructor callback runs, because member initializers come before the
    // constructor's body.
    alignas(4) char mData[28] = {};
};

// Global, since the loader functions are plain function pointers and cannot carry state of their
// own.
std::vector<std::string> gLibraryCalls;

HMODULE WINAPI RecordingLoad(LPCSTR name)
{
    gLibraryCalls.push_back(std::string("load ") + name);
    return LoadLibraryA(name);
}

// Logs the attempt and then acts as if the library were not installed.
HMODULE WINAPI WithholdingLoad(LPCSTR name)
{
    gLibraryCalls.push_back(std::string("load ") + name);
    return nullptr;
}

BOOL WINAPI RecordingFree(HMODULE library)
{
    gLibraryCalls.push_back("free");
    return FreeLibrary(library);
}

// The entry points the renderer calls; the other 16 are bound when the library has them.
bool RendererEntryPointsBound()
{
    const VisualStylesApi& api = VisualStyles();
    return api.IsThemeActive && api.OpenThemeData && api.CloseThemeData && api.GetThemePartSize &&
           api.DrawThemeBackground;
}

bool NoEntryPointBound()
{
    const VisualStylesApi& api = VisualStyles();
// Expands to one check for each name in the entry point list, so a name added there is covered
// here too.
#define TOOLSHED_TEST_UNBOUND(name)                                                                          \
    if (api.name)                                                                                            \
        return false;
    TOOLSHED_VISUAL_STYLES_ENTRY_POINTS(TOOLSHED_TEST_UNBOUND)
#undef TOOLSHED_TEST_UNBOUND
    return true;
}

class VisualStylesBinding : public testing::Test {
protected:
    void SetUp() override { gLibraryCalls.clear(); }
    void TearDown() override { SetVisualStylesLoader(nullptr, nullptr); }
};

TEST_F(VisualStylesBinding, LastRendererFreesTheLibraryAndTheNextOneLoadsItAgain)
{
    SetVisualStylesLoader(RecordingLoad, RecordingFree);

    auto first = std::make_unique<Renderer>();
    auto second = std::make_unique<Renderer>();
    EXPECT_EQ(VisualStylesUseCount(), 2);
    // GetModuleHandleA adds no reference, so asking does not itself keep the library loaded.
    EXPECT_EQ(VisualStylesLibrary(), GetModuleHandleA("uxtheme.dll"));
    EXPECT_TRUE(RendererEntryPointsBound());
    EXPECT_EQ(reinterpret_cast<FARPROC>(VisualStyles().OpenThemeData),
              GetProcAddress(GetModuleHandleA("uxtheme.dll"), "OpenThemeData"));

    first.reset();
    EXPECT_EQ(VisualStylesUseCount(), 1);
    EXPECT_NE(VisualStylesLibrary(), nullptr);
    EXPECT_TRUE(RendererEntryPointsBound());

    second.reset();
    EXPECT_EQ(VisualStylesUseCount(), 0);
    EXPECT_EQ(VisualStylesLibrary(), nullptr);
    EXPECT_TRUE(NoEntryPointBound());

    auto third = std::make_unique<Renderer>();
    EXPECT_TRUE(RendererEntryPointsBound());
    third.reset();

    // One load and one free per round: making the second renderer and destroying the first add
    // nothing to the log.
    EXPECT_EQ(gLibraryCalls,
              (std::vector<std::string>{"load uxtheme.dll", "free", "load uxtheme.dll", "free"}));
}

TEST_F(VisualStylesBinding, RenderersAreMadeWithoutTheLibraryAndEachTriesToLoadIt)
{
    SetVisualStylesLoader(WithholdingLoad, RecordingFree);
    {
        // The inner scope destroys both renderers before the count is checked again.
        Renderer first;
        Renderer second;
        EXPECT_EQ(VisualStylesUseCount(), 2);
        EXPECT_EQ(VisualStylesLibrary(), nullptr);
        EXPECT_TRUE(NoEntryPointBound());
    }
    EXPECT_EQ(VisualStylesUseCount(), 0);
    // Two loads, because a failed one is tried again by the next renderer, and no "free", because
    // there was nothing to free.
    EXPECT_EQ(gLibraryCalls, (std::vector<std::string>{"load uxtheme.dll", "load uxtheme.dll"}));
}

}  // namespace
