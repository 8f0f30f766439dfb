#include "VisualStyles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gLibraryCalls;

HMODULE WINAPI RecordingLoad(LPCSTR name) {
  gLibraryCalls.push_back(std::string("load ") + name);
  return LoadLibraryA(name);
}

HMODULE WINAPI WithholdingLoad(LPCSTR name) {
  gLibraryCalls.push_back(std::string("load ") + name);
  return nullptr;
}

BOOL WINAPI RecordingFree(HMODULE library) {
  gLibraryCalls.push_back("free");
  return FreeLibrary(library);
}

// The entry points the renderer calls; the other 16 are bound when the library has them.
bool RendererEntryPointsBound() {
  const VisualStylesApi& api = VisualStyles();
  return api.IsThemeActive && api.OpenThemeData && api.CloseThemeData && api.GetThemePartSize &&
         api.DrawThemeBackground;
}

bool NoEntryPointBound() {
  const VisualStylesApi& api = VisualStyles();
#define TOOLSHED_TEST_UNBOUND(name) if (api.name) return false;
  TOOLSHED_VISUAL_STYLES_ENTRY_POINTS(TOOLSHED_TEST_UNBOUND)
#undef TOOLSHED_TEST_UNBOUND
  return true;
}

class VisualStylesBinding : public testing::Test {
 protected:
  void SetUp() override { gLibraryCalls.clear(); }
  void TearDown() override { SetVisualStylesLoader(nullptr, nullptr); }
};

TEST_F(VisualStylesBinding, LastReleaseFreesTheLibraryAndTheNextUseLoadsItAgain) {
  SetVisualStylesLoader(RecordingLoad, RecordingFree);

  AcquireVisualStyles();
  AcquireVisualStyles();
  EXPECT_EQ(VisualStylesUseCount(), 2);
  EXPECT_EQ(VisualStylesLibrary(), GetModuleHandleA("uxtheme.dll"));
  EXPECT_TRUE(RendererEntryPointsBound());
  EXPECT_EQ(reinterpret_cast<FARPROC>(VisualStyles().OpenThemeData),
            GetProcAddress(GetModuleHandleA("uxtheme.dll"), "OpenThemeData"));

  ReleaseVisualStyles();
  EXPECT_EQ(VisualStylesUseCount(), 1);
  EXPECT_NE(VisualStylesLibrary(), nullptr);
  EXPECT_TRUE(RendererEntryPointsBound());

  ReleaseVisualStyles();
  EXPECT_EQ(VisualStylesUseCount(), 0);
  EXPECT_EQ(VisualStylesLibrary(), nullptr);
  EXPECT_TRUE(NoEntryPointBound());

  AcquireVisualStyles();
  EXPECT_TRUE(RendererEntryPointsBound());
  ReleaseVisualStyles();

  EXPECT_EQ(gLibraryCalls,
            (std::vector<std::string>{"load uxtheme.dll", "free", "load uxtheme.dll", "free"}));
}

TEST_F(VisualStylesBinding, WithoutTheLibraryUsesStillCountAndEachUseTriesAgain) {
  SetVisualStylesLoader(WithholdingLoad, RecordingFree);
  AcquireVisualStyles();
  AcquireVisualStyles();
  EXPECT_EQ(VisualStylesUseCount(), 2);
  EXPECT_EQ(VisualStylesLibrary(), nullptr);
  EXPECT_TRUE(NoEntryPointBound());
  ReleaseVisualStyles();
  ReleaseVisualStyles();
  EXPECT_EQ(VisualStylesUseCount(), 0);
  EXPECT_EQ(gLibraryCalls, (std::vector<std::string>{"load uxtheme.dll", "load uxtheme.dll"}));
}

}  // namespace
