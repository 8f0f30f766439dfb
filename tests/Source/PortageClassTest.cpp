// The Portage class as the IDE uses it: the real Portage.dll loaded into the host, driven through
// its registered members only.
#include <windows.h>

#include "LoaderFixture.h"
#include "WideText.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// These tests drive the loaded Portage object through member names and declaration strings, and
// judge it by what a caller can observe: counts, returned objects, raised exceptions, reference
// counts and whether Windows still has a module mapped. The helpers turn host calls into plain
// values and report a failed property read under the property's name. mPortage is the shared
// state. Two tests release it early and set it to null, because library lifetime can be checked
// only after that release. Definitions handed out belong to the test, which releases them.
class PortageClassTest : public PortageObjectTest {
protected:
    int32_t IntProperty(const char* name)
    {
        // Starts at -1 so that a getter that reports success without writing a value can't pass
        // for a real count of 0.
        int32_t value = -1;
        EXPECT_TRUE(tarnhost::GetInt(mPortage, name, &value)) << name;
        return value;
    }
    // A property read through the host's own service, as plug-ins read it.
    template <typename Value>
    Value Property(const char* service, const char* name, Value initial)
    {
        using Get = bool (*)(TULEobject, const char*, Value*);
        Value value = initial;
        // The resolver's result is cast to a getter for Value, so the compiler can't check the
        // pairing: the service name and the type of initial must agree.
        EXPECT_TRUE(reinterpret_cast<Get>(tarnhost::HostResolver()(service))(mPortage, name, &value)) << name;
        return value;
    }
    // Starts from true, so the tests that expect false pass only if the getter really wrote false.
    bool BoolProperty(const char* name) { return Property("TULEGetPropValueBool", name, true); }
    TULEstring StringProperty(const char* name)
    {
        return Property("TULEGetPropValueString", name, static_cast<TULEstring>(nullptr));
    }
    TULEobject GetPluginDefinition(int32_t index)
    {
        auto get =
            tarnhost::FindMethod(mPortage, "GetPluginDefinition( index as integer ) as PluginDefinition");
        return tarnhost::Call<TULEobject>(get, mPortage, index);
    }
    std::vector<std::string> Dependencies()
    {
        auto get = tarnhost::FindMethod(mPortage, "GetDependency( index as Integer ) as String");
        std::vector<std::string> names;
        for (int32_t i = 0, n = IntProperty("DependencyCount"); i < n; ++i) {
            TULEstring name = tarnhost::Call<TULEstring>(get, mPortage, i);
            names.push_back(tarnhost::Utf8(name));
            // The text is already copied into names, so the reference that the call returned can
            // be dropped here.
            tarnhost::ReleaseString(name);
        }
        return names;
    }
};

TEST_F(PortageClassTest, StartsEmpty)
{
    EXPECT_EQ(IntProperty("Count"), 0);
    EXPECT_EQ(IntProperty("DependencyCount"), 0);
    EXPECT_FALSE(BoolProperty("HasHelp"));
    EXPECT_EQ(StringProperty("PluginName"), nullptr);
    EXPECT_EQ(GetPluginDefinition(0), nullptr);
}

TEST_F(PortageClassTest, LoadsABareLibraryWhateverTheLetterCaseOfItsExtension)
{
    // Windows file names ignore case, so these three spellings reach the same library, yet each
    // load counts and Count becomes 3.
    for (const wchar_t* name : {L"EmptyPlugin.dll", L"EmptyPlugin.DLL", L"emptyplugin.Dll"})
        EXPECT_TRUE(LoadPlugin(BinPath(name))) << Utf8Of(name);
    EXPECT_EQ(IntProperty("Count"), 3);
    EXPECT_EQ(StringProperty("PluginName"), nullptr);
    EXPECT_FALSE(BoolProperty("HasHelp"));

    // With three entries the valid indexes are 0 to 2; -1 and 3 sit just outside each end.
    for (int32_t index : {-1, 3, 1000}) {
        EXPECT_EQ(GetPluginDefinition(index), nullptr) << index;
    }
    for (int32_t index = 0; index < 3; ++index) {
        TULEobject definition = GetPluginDefinition(index);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(tarnhost::ClassNameOf(definition), "PluginDefinition");
        tarnhost::Release(definition);
    }
}

TEST_F(PortageClassTest, LoadsALibraryWhosePathIsNotASCII)
{
    // The name mixes a German umlaut with Japanese characters, which a conversion to a typical
    // ANSI code page would damage.
    const std::wstring path = mTempRoot + L"Pr\u00FCfung \u65E5\u672C.dll";
    ASSERT_TRUE(CopyFileW(BinPath(L"EmptyPlugin.dll").c_str(), path.c_str(), TRUE));
    EXPECT_TRUE(LoadPlugin(path));
    EXPECT_EQ(IntProperty("Count"), 1);
    // Looking up the full path shows that the copy itself was loaded, not the library it was
    // copied from.
    EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);
}

TEST_F(PortageClassTest, ADefinitionObjectThatCannotBeMadeTakesNoReference)
{
    const std::wstring path = BinPath(L"EmptyPlugin.dll");
    ASSERT_TRUE(LoadPlugin(path));
    tarnhost::Withhold("CreateInstance");
    EXPECT_EQ(GetPluginDefinition(0), nullptr);
    tarnhost::WithholdNothing();
    // This release should drop the last hold on the library. Had the failed definition kept a
    // reference, the module would still be mapped at the check below.
    tarnhost::Release(mPortage);
    mPortage = nullptr;
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

TEST_F(PortageClassTest, RefusesWhatItCannotLoad)
{
    EXPECT_FALSE(LoadPlugin(nullptr));
    EXPECT_FALSE(LoadPlugin(BinPath(L"NoEntry.dll")));
    EXPECT_FALSE(LoadPlugin(BinPath(L"NotALibrary.dll")));
    EXPECT_THAT(tarnhost::DebugOutput(), ::testing::SizeIs(1));
    EXPECT_EQ(IntProperty("Count"), 0);
}

TEST_F(PortageClassTest, RecordsTheClassNamesAPluginAsksForWhileStarting)
{
    ASSERT_TRUE(LoadPlugin(BinPath(L"BridgeProbe.dll")));
    // Order and spelling are kept: "ProbeDerived" and "probederived" are two entries, not one
    // merged without regard to case.
    EXPECT_THAT(Dependencies(), ElementsAre("ProbeDerived", "Dictionary", "probederived"));
    ASSERT_TRUE(LoadPlugin(BinPath(L"EmptyPlugin.dll")));
    EXPECT_EQ(IntProperty("Count"), 2);
    // The second plugin adds nothing to the list, so its length stays 3 and index 3 is the first
    // one past the end.
    EXPECT_EQ(IntProperty("DependencyCount"), 3);

    auto get = tarnhost::FindMethod(mPortage, "GetDependency( index as Integer ) as String");
    EXPECT_EQ(tarnhost::Call<TULEstring>(get, mPortage, int32_t{3}), nullptr);
    EXPECT_EQ(tarnhost::Call<TULEstring>(get, mPortage, int32_t{-1}), nullptr);
}

TEST_F(PortageClassTest, RefusedRecordsRaisePortageExceptionsIntoTheEntryAndTheRestIsLoaded)
{
    // Loading still succeeds although five exceptions are raised on the way; the counts below show
    // which records were kept.
    ASSERT_TRUE(LoadPlugin(BinPath(L"Refused14.dll")));
    std::vector<std::string> raised;
    for (TULEobject exception : tarnhost::RaisedExceptions())
        raised.push_back(tarnhost::ClassNameOf(exception));
    EXPECT_THAT(raised, ElementsAre("PortageException", "PortageException", "PortageException",
                                    "PortageException", "PortageException"));
    TULEobject definition = GetPluginDefinition(0);
    int32_t count = -1;
    // The first pair spells out its type so that the list's element type can be deduced; the
    // braces after it convert to that type.
    for (auto [name, expected] : {std::pair{"ClassCount", 1},
                                  {"ClassExtensionCount", 0},
                                  {"ControlCount", 0},
                                  {"InterfaceCount", 1},
                                  {"ModuleCount", 1}}) {
        EXPECT_TRUE(tarnhost::GetInt(definition, name, &count)) << name;
        EXPECT_EQ(count, expected) << name;
    }
    tarnhost::Release(definition);
}

TEST_F(PortageClassTest, HandedOutDefinitionsOutliveThePortageObject)
{
    const std::wstring path = BinPath(L"BridgeProbe.dll");
    ASSERT_TRUE(LoadPlugin(path));
    TULEobject definition = GetPluginDefinition(0);
    ASSERT_NE(definition, nullptr);
    tarnhost::Release(mPortage);
    mPortage = nullptr;
    // The definition alone now keeps the library mapped, so reading ClassCount from it still
    // works; releasing it unloads the module.
    EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);
    int32_t classes = 0;
    EXPECT_TRUE(tarnhost::GetInt(definition, "ClassCount", &classes));
    EXPECT_EQ(classes, 2);
    tarnhost::Release(definition);
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

TEST_F(PortageClassTest, GlobalMethodsKeepOneReferenceOnWhatTheyStore)
{
    auto setFolder = tarnhost::FindGlobalMethod("PortageSetProjFolder( file as FolderItem )");
    auto setFont =
        tarnhost::FindGlobalMethod("PortageSetDefaultFontAndSize( fontName as String, size as Integer )");
    ASSERT_NE(setFolder, nullptr);
    ASSERT_NE(setFont, nullptr);

    TULEobject first = FolderItem(mTempRoot);
    TULEobject second = FolderItem(mTempRoot);
    tarnhost::Call<void>(setFolder, first);
    // One reference is the test's own and one belongs to the stored folder.
    EXPECT_EQ(tarnhost::ReferenceCount(first), 2);
    // Storing another folder must give back the reference on the first, taking it from 2 to 1
    // while the second rises to 2.
    tarnhost::Call<void>(setFolder, second);
    EXPECT_EQ(tarnhost::ReferenceCount(first), 1);
    EXPECT_EQ(tarnhost::ReferenceCount(second), 2);
    // Null clears the stored folder, leaving the test as sole owner before it releases both
    // objects at the end.
    tarnhost::Call<void>(setFolder, static_cast<TULEobject>(nullptr));
    EXPECT_EQ(tarnhost::ReferenceCount(second), 1);

    TULEstring font = tarnhost::NewString("Segoe UI");
    tarnhost::Call<void>(setFont, font, int32_t{11});
    EXPECT_EQ(tarnhost::StringReferenceCount(font), 2);
    // A null name likewise gives up the stored font string, so its count returns from 2 to 1.
    tarnhost::Call<void>(setFont, static_cast<TULEstring>(nullptr), int32_t{0});
    EXPECT_EQ(tarnhost::StringReferenceCount(font), 1);

    tarnhost::Release(first);
    tarnhost::Release(second);
    tarnhost::ReleaseString(font);
}

}  // namespace
