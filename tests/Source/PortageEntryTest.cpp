// Portage's start-up: the real Portage.dll loaded into the stand-in host, and its failure helpers
// run in-process against the same host.
#include "HostFixture.h"

#include "HostServices.h"
#include "PluginRuntimeError.h"
#include "PortageEntry.h"
#include "PortageException.h"

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The parts of a registration that are compared as one value. Version, data offset and object size
// are left out, so tests that care about them read the host's own record.
struct CatalogueEntry {
    tarnhost::Kind kind;
    std::string name;
    std::string superclass;
    int32_t dataSize;
};

bool operator==(const CatalogueEntry& a, const CatalogueEntry& b)
{
    return a.kind == b.kind && a.name == b.name && a.superclass == b.superclass && a.dataSize == b.dataSize;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CatalogueEntry; with it a mismatch prints as text instead of raw bytes.
void PrintTo(const CatalogueEntry& entry, std::ostream* out)
{
    *out << tarnhost::KindName(entry.kind) << " " << entry.name << " : " << entry.superclass << " ("
         << entry.dataSize << ")";
}

using tarnhost::Kind;
// Order matters here: the tests compare position by position, so an entry moved, added or resized
// in Portage has to change here too. Of the 22 entries 18 are classes, and the test that counts
// lookups relies on that number.
const std::vector<CatalogueEntry> kCatalogue = {
    {Kind::Class, "PortageException", "RuntimeException", 0},
    {Kind::Class, "PluginMethod", "", 36},
    {Kind::Class, "PluginModule", "", 8},
    {Kind::Class, "PluginProperty", "", 44},
    {Kind::Class, "PluginClassInstance", "", 4104},
    {Kind::Class, "PluginClass", "", 8},
    {Kind::Class, "PluginInterface", "", 8},
    {Kind::Class, "PluginControlInstance", "", 20},
    {Kind::Class, "PluginControl", "", 16},
    {Kind::Class, "Portage", "", 4},
    {Kind::Class, "PluginDefinition", "", 4},
    {Kind::Class, "PluginConstant", "", 20},
    {Kind::Class, "PluginDataSourceInterface", "", 8},
    {Kind::Class, "PluginDataSource", "", 12},
    {Kind::Class, "PluginDatabaseEngine", "", 12},
    {Kind::Interface, "PluginDBDialogDelegate", "", 0},
    {Kind::Module, "PluginDatabaseDelegate", "", 0},
    {Kind::GlobalMethod, "PortageSetProjFolder( file as FolderItem )", "", 0},
    {Kind::GlobalMethod, "PortageSetDefaultFontAndSize( fontName as String, size as Integer )", "", 0},
    {Kind::Class, "PluginStructure", "", 32},
    {Kind::Class, "PluginEnum", "", 36},
    {Kind::Class, "PluginDelegate", "", 24},
};

// Reduces the host's records to the compared fields and keeps the order in which they were
// registered.
std::vector<CatalogueEntry> Registered()
{
    std::vector<CatalogueEntry> entries;
    for (const tarnhost::Registered& r : tarnhost::Registrations())
        entries.push_back({r.kind, r.name, r.superclass, r.dataSize});
    return entries;
}

// The expected result when the service for one kind is withheld: the other entries stay in their
// relative order. Removing Kind::GlobalMethod takes out two entries, since both global methods go
// through the same service.
std::vector<CatalogueEntry> CatalogueWithout(Kind kind)
{
    std::vector<CatalogueEntry> entries;
    for (const CatalogueEntry& entry : kCatalogue)
        if (entry.kind != kind)
            entries.push_back(entry);
    return entries;
}

class PortageDllTest : public HostFixture {
protected:
    // A failed ASSERT leaves only this function, not the test that called it, so the test body
    // still runs on after a failed load.
    void Load()
    {
        std::string error;
        ASSERT_TRUE(tarnhost::LoadPlugin(BinPath(L"Portage.dll"), &error)) << error;
    }
};

TEST_F(PortageDllTest, AnnouncesVersion11AndRegistersTheCatalogueInOrder)
{
    Load();
    EXPECT_EQ(tarnhost::AnnouncedVersion(), 11);
    EXPECT_THAT(Registered(), ElementsAreArray(kCatalogue));
    // The version is checked on each record because CatalogueEntry doesn't carry it.
    for (const tarnhost::Registered& r : tarnhost::Registrations())
        EXPECT_EQ(r.version, 11) << r.name;
}

TEST_F(PortageDllTest, ClassDataSitsAfterTheSuperclassData)
{
    Load();
    const tarnhost::Registered* exception = tarnhost::FindRegistered(Kind::Class, "PortageException");
    ASSERT_NE(exception, nullptr);
    // The class reference is read as an array of 32-bit words; the fourth one has to equal the
    // offset at which PortageException's own data begins.
    auto* runtimeException = static_cast<uint32_t*>(tarnhost::ClassReference("RuntimeException"));
    EXPECT_EQ(exception->dataOffset, static_cast<int32_t>(runtimeException[3]));
    const tarnhost::Registered* instance = tarnhost::FindRegistered(Kind::Class, "PluginClassInstance");
    // With no superclass the class data starts at byte 24, and the object ends right after it: 24
    // + 4104 = 4128 bytes.
    EXPECT_EQ(instance->dataOffset, 24);
    EXPECT_EQ(instance->objectSize, 24 + 4104);
}

TEST_F(PortageDllTest, PortageObjectsMakeAndDropTheirLoader)
{
    Load();
    TULEobject portage = tarnhost::NewObject("Portage");
    ASSERT_NE(portage, nullptr);
    // Portage registers 4 bytes of instance data, which in a 32-bit process is exactly the one
    // pointer read here.
    EXPECT_NE(*static_cast<void**>(tarnhost::InstanceData(portage, "Portage")), nullptr);
    tarnhost::Release(portage);
}

// What a Portage object does when its constructor found no memory for the loader.
TEST_F(PortageDllTest, PortageObjectWithoutALoaderActsAsOneWithNothingLoaded)
{
    Load();
    TULEobject portage = tarnhost::NewObject("Portage");
    ASSERT_NE(portage, nullptr);
    auto* slot = static_cast<void**>(tarnhost::InstanceData(portage, "Portage"));
    // The real pointer is kept aside and put back before the release, so that the object is
    // destroyed with the loader it was built with.
    void* loader = *slot;
    *slot = nullptr;

    // Starts at a value the getter must not return, so a call that succeeds without writing its
    // result would show.
    int32_t count = -1;
    EXPECT_TRUE(tarnhost::GetInt(portage, "Count", &count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(tarnhost::GetInt(portage, "DependencyCount", &count));
    EXPECT_EQ(count, 0);
    bool hasHelp = true;
    EXPECT_TRUE(tarnhost::GetBool(portage, "HasHelp", &hasHelp));
    EXPECT_FALSE(hasHelp);
    std::string name = "unset";
    EXPECT_TRUE(tarnhost::GetString(portage, "PluginName", &name));
    EXPECT_EQ(name, "");
    // Methods are looked up by their full declaration text, so the spelling and spacing must match
    // what Portage registered.
    auto method = [&](const char* declaration) { return tarnhost::FindMethod(portage, declaration); };
    EXPECT_EQ(tarnhost::Call<TULEobject>(
                  method("GetPluginDefinition( index as integer ) as PluginDefinition"), portage, 0),
              nullptr);
    EXPECT_EQ(tarnhost::Call<TULEstring>(method("GetDependency( index as Integer ) as String"), portage, 0),
              nullptr);
    EXPECT_EQ(tarnhost::Call<TULEobject>(method("ExtractHelp() as FolderItem"), portage), nullptr);
    TULEobject location = tarnhost::NewObject("FolderItem");
    // Even a real FolderItem gives false, because there is no loader to hand it to.
    EXPECT_FALSE(
        tarnhost::Call<bool>(method("LoadPlugin( location as FolderItem ) as Boolean"), portage, location));
    tarnhost::Release(location);

    *slot = loader;
    tarnhost::Release(portage);
}

TEST_F(PortageDllTest, WithheldClassRegistrationIsSkippedAndAskedForAtEveryUse)
{
    // Withholding has to come before Load, since the registrations happen while the plugin is
    // being loaded.
    tarnhost::Withhold("PluginRegisterClass");
    Load();
    EXPECT_THAT(Registered(), ElementsAreArray(CatalogueWithout(Kind::Class)));
    // One lookup for each of the 18 classes: a failed lookup isn't remembered, so the next class
    // asks again.
    EXPECT_EQ(tarnhost::Lookups("PluginRegisterClass"), 18);
}

// Pairs a host service with the kind of entry that disappears from the catalogue when the service
// can't be found.
struct WithheldCase {
    const char* service;
    Kind skipped;
};

class WithheldRegistrationTest : public PortageDllTest, public ::testing::WithParamInterface<WithheldCase> {};

TEST_P(WithheldRegistrationTest, OnlyThatRegistrationIsSkipped)
{
    tarnhost::Withhold(GetParam().service);
    Load();
    EXPECT_THAT(Registered(), ElementsAreArray(CatalogueWithout(GetParam().skipped)));
}

INSTANTIATE_TEST_SUITE_P(Services, WithheldRegistrationTest,
                         ::testing::Values(WithheldCase{"PluginRegisterInterface", Kind::Interface},
                                           WithheldCase{"PluginRegisterModule", Kind::Module},
                                           WithheldCase{"PluginRegisterMethod", Kind::GlobalMethod}),
                         [](const ::testing::TestParamInfo<WithheldCase>& info) {
                             // The service name becomes the test's suffix, so it may hold only
                             // characters that GoogleTest accepts in a test name.
                             return std::string(info.param.service);
                         });

TEST_F(PortageDllTest, WithoutRegisterPluginVersionTheVersionIsNotAnnounced)
{
    tarnhost::Withhold("RegisterPluginVersion");
    Load();
    // The host reads -1 when no version was announced; the registrations don't depend on the
    // announcement and still all arrive.
    EXPECT_EQ(tarnhost::AnnouncedVersion(), -1);
    EXPECT_THAT(Registered(), ElementsAreArray(kCatalogue));
}

// Portage's code in this program, started against the host as the DLL would be.
class PortageInProcessTest : public HostFixture {
protected:
    void SetUp() override
    {
        // The host has to be set up first, because StartPortage is given its resolver.
        HostFixture::SetUp();
        StartPortage(tarnhost::HostResolver());
    }
    void TearDown() override
    {
        // Both settings belong to the program, not to the fixture, so they are cleared while the
        // host still exists and can't carry over into the next test.
        SetAssertionReporter(nullptr);
        SetHostResolver(nullptr);
        HostFixture::TearDown();
    }
};

TEST_F(PortageInProcessTest, RaisePortageExceptionRaisesTheRegisteredClass)
{
    RaisePortageException();
    std::vector<TULEobject> raised = tarnhost::RaisedExceptions();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(tarnhost::ClassNameOf(raised[0]), "PortageException");
    EXPECT_TRUE(tarnhost::IsA(raised[0], "RuntimeException"));
    EXPECT_EQ(tarnhost::ReferenceCount(raised[0]), 1) << "only the raise holds it";
    std::string message = "unset";
    EXPECT_TRUE(tarnhost::GetString(raised[0], "Message", &message));
    EXPECT_EQ(message, "");
}

TEST_F(PortageInProcessTest, RaisePortageExceptionWithoutCreateInstanceRaisesNothing)
{
    tarnhost::Withhold("CreateInstance");
    // SetUp has already started Portage with CreateInstance available, so the resolver is set
    // again to make the withholding count.
    SetHostResolver(tarnhost::HostResolver());
    RaisePortageException();
    EXPECT_THAT(tarnhost::RaisedExceptions(), IsEmpty());
}

TEST_F(PortageInProcessTest, PluginRuntimeErrorReachesTarnAssert)
{
    // Source, line and condition must reach the host unchanged, which is why each of the three is
    // compared.
    PluginRuntimeError("Source\\Portage", 310, "constructor");
    const auto& reports = tarnhost::AssertReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].source, "Source\\Portage");
    EXPECT_EQ(reports[0].line, 310);
    EXPECT_EQ(reports[0].condition, "constructor");
}

TEST_F(PortageInProcessTest, PluginRuntimeErrorWithoutTarnAssertCarriesOn)
{
    tarnhost::Withhold("TarnAssert");
    // As with CreateInstance, the resolver is set again after the withholding; the call must then
    // return normally and leave no report.
    SetHostResolver(tarnhost::HostResolver());
    PluginRuntimeError("Source\\Portage", 1, "ignored");
    EXPECT_THAT(tarnhost::AssertReports(), IsEmpty());
}

}  // namespace
