/*
 * Looks up bridge services by name through BridgeResolver and calls them through cast function
 * pointers, as a loaded plug-in would. Registration services append to the definition in
 * sCurrentPluginDefinition, so the tests of recording set it with BeginLoad, clear it with EndLoad
 * and then read the definition's lists. Other tests cover what is passed on to the host, what is
 * withheld or neutral, and how class lookups, sizes and instances depend on the definitions still
 * alive. Recorded entries are found again by address, so a record has to outlive the definition
 * that holds it.
 */
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <cstring>

#include "BridgeProbe.h"
#include "BridgeResolver.h"
#include "FolderItemImp/FolderItemImp.h"
#include "HostServices.h"
#include "LibraryLoading.h"
#include "LoaderFixture.h"
#include "PluginClasses.h"
#include "PluginControlInstance.h"
#include "PluginDataSources.h"
#include "PluginDefinitionRecord.h"
#include "PortageLoader.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using RegisterClass = void (*)(ClassRecord*);

// The loader lives for the whole test but is current only between BeginLoad and EndLoad. A test
// that never calls BeginLoad therefore exercises the services as if no plug-in entry were running.
class BridgeResolverTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // The version tests expect raised exceptions of class PortageException, so that class is
        // registered here, after the base setup and before any test body runs.
        RegisterPortageException();
    }
    // Makes definition the one being loaded, as a plug-in's entry would see it.
    void BeginLoad(PluginDefinition* definition)
    {
        // Both pointers are borrowed. The caller keeps the definition alive at least until
        // EndLoad, which clears them again.
        sCurrentPluginDefinition = definition;
        sCurrentPortage = &mLoader;
    }
    void EndLoad()
    {
        sCurrentPluginDefinition = nullptr;
        sCurrentPortage = nullptr;
    }
    void TearDown() override
    {
        // Clearing twice does no harm, and it makes certain that sCurrentPortage no longer points
        // at the loader when the next line destroys it, however the test body ended.
        EndLoad();
        // The loader is destroyed while the base fixture is still set up. mLoader refers to the
        // same object and must not be used after this.
        mLoaderHolder.reset();
        LoaderTest::TearDown();
    }
    size_t RaisedCount() { return tarnhost::RaisedExceptions().size(); }
    // A service as a loaded plug-in sees it: through the bridge resolver rather than the host's.
    template <typename Function>
    static Function Service(const char* name)
    {
        // Nothing checks the name against the type: the caller has to give the service's exact
        // signature. A name the resolver does not answer becomes a null function pointer, which
        // must not be called.
        return reinterpret_cast<Function>(BridgeResolver(name));
    }

    // Held by pointer so that TearDown can end the loader's life before the base teardown; a plain
    // member would last until the fixture itself is destroyed.
    std::unique_ptr<PortageLoader> mLoaderHolder = std::make_unique<PortageLoader>();
    // Members are initialised in declaration order, so this line has to stay below mLoaderHolder,
    // which it dereferences.
    PortageLoader& mLoader = *mLoaderHolder;
};

TEST_F(BridgeResolverTest, AnswersItsOwnEntriesInAnyLetterCaseAndPassesOthersOn)
{
    EXPECT_EQ(BridgeResolver("ResolverPPC"), reinterpret_cast<void*>(BridgeResolver));
    EXPECT_EQ(BridgeResolver("resolverppc"), reinterpret_cast<void*>(BridgeResolver));
    EXPECT_EQ(BridgeResolver("PLUGINOBJECTTYPE"), BridgeResolver("pluginObjectType"));
    // The equality above would also hold if both spellings were simply passed to the host. The
    // difference from the host's address shows that the bridge answers with its own function.
    EXPECT_NE(BridgeResolver("pluginObjectType"), tarnhost::HostResolver()("pluginObjectType"));

    for (const char* name : {"TULEGetControlGraphics", "tulegetcontrolgraphics", "TuleInvalidateCONTROL"})
        EXPECT_EQ(BridgeResolver(name), nullptr) << name;
    // A null answer alone could mean that the host was asked and had nothing. Zero lookups show
    // that the bridge itself ends the search for these names.
    EXPECT_EQ(tarnhost::Lookups("TULEGetControlGraphics"), 0);
    EXPECT_EQ(tarnhost::Lookups("TULEInvalidateControl"), 0);

    // A name outside the bridge's table gets exactly the address the host gives, and null when the
    // host has none either, as with NoSuchService.
    EXPECT_EQ(BridgeResolver("TULELockObject"), tarnhost::HostResolver()("TULELockObject"));
    EXPECT_EQ(BridgeResolver("NoSuchService"), nullptr);
}

TEST_F(BridgeResolverTest, ReplacementTableAnswersExactlyItsFiftyTwoServicesInOrder)
{
    // The list fixes spelling and order as well as content, so adding, renaming or moving an entry
    // in BridgeReplacements() means changing it here too.
    const std::vector<std::string> expected = {"RegisterPluginVersion",
                                               "PluginRegisterControl",
                                               "PluginRegisterMethod",
                                               "PluginRegisterModule",
                                               "PluginRegisterClass",
                                               "PluginRegisterInterface",
                                               "PluginRegisterClassExtension",
                                               "ResolverPPC",
                                               "GetControlBounds",
                                               "ctlPosGetter",
                                               "ctlPosSetter",
                                               "TULEInDebugMode",
                                               "TULEinRuntime",
                                               "TULEGetProjectFolder",
                                               "GetControlVisible",
                                               "TULEGetControlEnabled",
                                               "TULEGetControlHandle",
                                               "GetControlHWND",
                                               "getControlWindow",
                                               "controlEnabledSetter",
                                               "SetControlVisible",
                                               "RegisterDataSourceInterface",
                                               "PluginRegisterDBEngine",
                                               "RegisterDatabaseConnection",
                                               "TULEDBConnectionDialogAddField",
                                               "TULEDBConnectionDialogCreate",
                                               "TULEDBConnectionDialogShow",
                                               "TULEDBConnectionDialogDelete",
                                               "RegisterDataSource",
                                               "DesignAddDataSource",
                                               "TULEdbDatabaseFromDBDatabase",
                                               "PluginNewInstanceOfClass",
                                               "PluginNewInstance",
                                               "CreateInstance",
                                               "pluginObjectType",
                                               "TULEGetPropValueInt",
                                               "TULEGetPropValueDouble",
                                               "TULEGetPropValueBool",
                                               "TULEGetPropValueString",
                                               "TULEGetPropValueObject",
                                               "TULESetPropValueInt",
                                               "TULESetPropValueDouble",
                                               "TULESetPropValueBoolean",
                                               "TULESetPropValueString",
                                               "TULESetPropValueObject",
                                               "TULELoadObjectMethod",
                                               "TULEGetControlGraphics",
                                               "TULEInvalidateControl",
                                               "PluginDefaultControlFont",
                                               "PluginDefaultControlFontSize",
                                               "PluginRegisterStructure",
                                               "PluginRegisterEnum"};
    std::vector<std::string> names;
    std::vector<std::string> withheld;
    // One pass gathers the names for the order check below, collects those with a null address,
    // and compares each entry with the resolver's answer.
    for (const BridgeReplacement& replacement : BridgeReplacements()) {
        names.push_back(replacement.name);
        if (!replacement.address)
            withheld.push_back(replacement.name);
        // The resolver hands out exactly the table's address, and never the IDE's own function.
        EXPECT_EQ(BridgeResolver(replacement.name), replacement.address) << replacement.name;
        // The host is asked directly. When it has no such service there is nothing to compare, and
        // a withheld null entry would wrongly fail against the host's null, hence the test of ide
        // first.
        void* ide = tarnhost::HostResolver()(replacement.name);
        if (ide)
            EXPECT_NE(replacement.address, ide) << replacement.name;
    }
    EXPECT_EQ(names, expected);
    EXPECT_THAT(withheld, ElementsAre("TULEGetControlGraphics", "TULEInvalidateControl"));
    // The two handle services are one function under two names.
    EXPECT_EQ(BridgeResolver("GetControlHWND"), BridgeResolver("TULEGetControlHandle"));
}

TEST_F(BridgeResolverTest, ControlServicesOnOtherObjectsAreTheIDEsOwnOrNeutral)
{
    // The object comes straight from the host and belongs to no registered ControlRecord, so the
    // bridge cannot answer for it from a plug-in's control instance.
    TULEobject control = tarnhost::NewObject("Control");
    for (auto [name, value] : {std::pair{"Left", 10}, {"Top", 20}, {"Width", 30}, {"Height", 40}})
        ASSERT_TRUE(tarnhost::SetInt(control, name, value));

    // None of the expected edges is -1, so a field that the service leaves unwritten stands out.
    ControlBounds bounds = {-1, -1, -1, -1};
    Service<void (*)(TULEobject, ControlBounds*)>("GetControlBounds")(control, &bounds);
    // The edges follow from the four properties: right is Left 10 + Width 30 = 40 and bottom is
    // Top 20 + Height 40 = 60. The vectors list top, left, bottom, right, which gives 20, 10, 60,
    // 40.
    EXPECT_EQ(std::vector<int16_t>({bounds.top, bounds.left, bounds.bottom, bounds.right}),
              std::vector<int16_t>({20, 10, 60, 40}));
    // Withholding acts on lookups still to come. The first call has already bound the host's
    // address, so the resolver is set anew before the service is called again.
    tarnhost::Withhold("GetControlBounds");
    SetHostResolver(tarnhost::HostResolver());  // forgets the address bound above
    bounds = {-1, -1, -1, -1};
    Service<void (*)(TULEobject, ControlBounds*)>("GetControlBounds")(control, &bounds);
    EXPECT_EQ(bounds.top, -1) << "no service, nothing written";

    // The host has none of these: each gives its neutral result and changes nothing.
    EXPECT_EQ(Service<int32_t (*)(TULEobject, int32_t)>("ctlPosGetter")(control, 0), 0);
    // 99 differs from every value set above, so a write that did reach the control would show when
    // Left is read back at the end.
    Service<void (*)(TULEobject, int32_t, int32_t)>("ctlPosSetter")(control, 0, 99);
    EXPECT_EQ(Service<uint8_t (*)(TULEobject)>("GetControlVisible")(control), 0);
    Service<void (*)(TULEobject, int32_t)>("SetControlVisible")(control, 1);
    EXPECT_EQ(Service<uint8_t (*)(TULEobject)>("TULEGetControlEnabled")(control), 0);
    Service<void (*)(TULEobject, int32_t, int32_t)>("controlEnabledSetter")(control, 0, 1);
    EXPECT_EQ(Service<TULEobject (*)(TULEobject)>("getControlWindow")(control), nullptr);
    EXPECT_EQ(Service<uint32_t (*)(TULEobject)>("GetControlHWND")(control), 0u);
    int32_t left = 0;
    // Left is read from the host object itself rather than through ctlPosGetter, whose neutral 0
    // would say nothing about the stored value.
    EXPECT_TRUE(tarnhost::GetInt(control, "Left", &left));
    EXPECT_EQ(left, 10);
    tarnhost::Release(control);
}

// Pairs a record version with whether the bridge is expected to accept it. Acceptance has an upper
// limit only: 13 passes and 14 does not, while 0 and -1 pass as well.
struct VersionCase {
    int32_t version;
    bool recorded;
};

// Without this the test list shows the case's raw bytes, padding included, which differ by run.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << "version " << c.version << (c.recorded ? ", recorded" : ", refused");
}

class RecordVersionTest : public BridgeResolverTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(RecordVersionTest, VersionedRecordsAboveThirteenAreRefusedWithAnException)
{
    const int32_t version = GetParam().version;
    // The five records differ in type but share one version, so each registration service is held
    // to the same limit on its own.
    ClassRecord classRecord = {.version = version, .name = "VersionedClass"};
    ClassRecord extension = {.version = version, .name = "VersionedExtension"};
    ControlRecord control = {.version = version, .name = "VersionedControl"};
    InterfaceRecord interfaceRecord = {.version = version, .name = "VersionedInterface"};
    ModuleRecord module = {.version = version, .name = "VersionedModule"};

    // Declared after the records whose addresses it will hold, so that it is destroyed before them
    // even if the body is left early.
    Counted<PluginDefinition> definition(new PluginDefinition);
    BeginLoad(definition.Get());
    Service<RegisterClass>("PluginRegisterClass")(&classRecord);
    Service<RegisterClass>("PluginRegisterClassExtension")(&extension);
    Service<void (*)(ControlRecord*)>("PluginRegisterControl")(&control);
    Service<void (*)(InterfaceRecord*)>("PluginRegisterInterface")(&interfaceRecord);
    Service<void (*)(ModuleRecord*)>("PluginRegisterModule")(&module);
    EndLoad();

    const uint32_t expected = GetParam().recorded ? 1 : 0;
    EXPECT_EQ(definition->classes.Count(), expected);
    EXPECT_EQ(definition->classExtensions.Count(), expected);
    EXPECT_EQ(definition->controls.Count(), expected);
    EXPECT_EQ(definition->interfaces.Count(), expected);
    EXPECT_EQ(definition->modules.Count(), expected);
    // Each of the five services raises one exception for a record it refuses. Version 14 thus
    // leaves every list at 0 with 5 exceptions, and version 13 leaves every list at 1 with none.
    EXPECT_EQ(RaisedCount(), GetParam().recorded ? 0u : 5u);
    for (TULEobject exception : tarnhost::RaisedExceptions())
        EXPECT_EQ(tarnhost::ClassNameOf(exception), "PortageException");
    // This has to come before the Reset below, because destroying a definition takes its classes
    // out of the map and an accepted class would no longer be found.
    EXPECT_EQ(FindPluginClass("VersionedClass") != nullptr, GetParam().recorded);
    definition.Reset();
}

// The values lie on both sides of the limit, 13 and 14, with 0 and -1 showing that low versions
// are not refused and 1000 standing for versions far above it.
INSTANTIATE_TEST_SUITE_P(Versions, RecordVersionTest,
                         ::testing::Values(VersionCase{-1, true}, VersionCase{0, true}, VersionCase{6, true},
                                           VersionCase{13, true}, VersionCase{14, false},
                                           VersionCase{1000, false}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             // Test names may hold only letters, digits and underscores, so a
                             // minus sign is spelled out: -1 gives Minus1, while 14 gives 14.
                             const int32_t version = info.param.version;
                             return (version < 0 ? "Minus" : "") +
                                    std::to_string(version < 0 ? -version : version);
                         });

// The version check does not depend on a current definition: a refused record raises its exception
// even here, where BeginLoad is never called. An acceptable registration in the same state is
// dropped without a report.
TEST_F(BridgeResolverTest, RefusesEvenWhenNothingIsBeingLoadedAndIgnoresRegistrationsOutsideAnEntry)
{
    ClassRecord refused = {.version = 14, .name = "Refused"};
    ClassRecord accepted = {.version = 13, .name = "Accepted"};
    MethodEntry method = {.declaration = "Loose()"};
    Service<RegisterClass>("PluginRegisterClass")(&refused);
    Service<RegisterClass>("PluginRegisterClass")(&accepted);
    Service<void (*)(MethodEntry*)>("PluginRegisterMethod")(&method);
    Service<void (*)(void*, void*)>("RegisterDataSource")(&method, &method);
    // Only the version 14 record raises. The version 13 class, the method and the data source have
    // no definition to go to and leave no trace.
    EXPECT_EQ(RaisedCount(), 1u);
    EXPECT_EQ(FindPluginClass("Accepted"), nullptr);
}

TEST_F(BridgeResolverTest, NullRecordsAreIgnored)
{
    Counted<PluginDefinition> definition(new PluginDefinition);
    BeginLoad(definition.Get());
    // Each of these services takes a single pointer, so one function type serves the whole loop. A
    // null must be turned away before its version field is read, and it does not count as a
    // refused version.
    for (const char* service : {"PluginRegisterClass", "PluginRegisterClassExtension",
                                "PluginRegisterControl", "PluginRegisterInterface", "PluginRegisterModule"})
        Service<void (*)(void*)>(service)(nullptr);
    EndLoad();
    EXPECT_EQ(RaisedCount(), 0u);
    for (uint32_t count :
         {definition->classes.Count(), definition->classExtensions.Count(), definition->controls.Count(),
          definition->interfaces.Count(), definition->modules.Count()})
        EXPECT_EQ(count, 0u);
    definition.Reset();
}

TEST_F(BridgeResolverTest, RecordersAppendInRegistrationOrderAndKeepDuplicates)
{
    MethodEntry method = {.declaration = "Twice()"};
    StructureEntry structure = {.name = "Point"};
    EnumEntry enumeration = {.name = "Colour"};
    // The database services take opaque pointers, so the addresses of two locals are enough to
    // tell entries apart; their values do not matter.
    int engine = 0, connection = 0;

    Counted<PluginDefinition> definition(new PluginDefinition);
    BeginLoad(definition.Get());
    Service<void (*)(int32_t)>("RegisterPluginVersion")(9);
    // A second version replaces the first instead of being added to a list, so sdkVersion ends as
    // 12 and not 9.
    Service<void (*)(int32_t)>("RegisterPluginVersion")(12);
    Service<void (*)(MethodEntry*)>("PluginRegisterMethod")(&method);
    // The same record goes in twice on purpose: the list keeps both, so methods ends with a count
    // of 2 and the same address at 0 and 1.
    Service<void (*)(MethodEntry*)>("PluginRegisterMethod")(&method);
    Service<void (*)(StructureEntry*)>("PluginRegisterStructure")(&structure);
    Service<void (*)(EnumEntry*)>("PluginRegisterEnum")(&enumeration);
    Service<void (*)(void*)>("PluginRegisterDBEngine")(&engine);
    Service<void (*)(void*)>("RegisterDatabaseConnection")(&connection);
    Service<void (*)(void*, void*)>("RegisterDataSourceInterface")(&engine, &connection);
    // The arguments are in the opposite order to the call above, so mixing up the two lists, or
    // name and action within an entry, would make a check below fail.
    Service<void (*)(void*, void*)>("RegisterDataSource")(&connection, &engine);
    EndLoad();

    EXPECT_EQ(definition->sdkVersion, 12);
    ASSERT_EQ(definition->methods.Count(), 2u);
    EXPECT_EQ(definition->methods.At(0), &method);
    EXPECT_EQ(definition->methods.At(1), &method);
    // At() checks its range. With two methods, index 2 is the first one past the end, and -1
    // becomes 4294967295, which also gives null instead of wrapping round to an element.
    EXPECT_EQ(definition->methods.At(2), nullptr);
    EXPECT_EQ(definition->methods.At(static_cast<uint32_t>(-1)), nullptr);
    EXPECT_EQ(definition->structures.At(0), &structure);
    EXPECT_EQ(definition->enums.At(0), &enumeration);
    // ASSERT rather than EXPECT, so that a list of the wrong length ends the test before ElementAt
    // is asked for an element it may not have.
    ASSERT_EQ(definition->databaseEngines.Count(), 1u);
    EXPECT_EQ(definition->databaseEngines.ElementAt(0), &engine);
    ASSERT_EQ(definition->databaseConnections.Count(), 1u);
    EXPECT_EQ(definition->databaseConnections.ElementAt(0), &connection);
    ASSERT_EQ(definition->dataSourceInterfaces.Count(), 1u);
    EXPECT_EQ(definition->dataSourceInterfaces.ElementAt(0)->name, &engine);
    EXPECT_EQ(definition->dataSourceInterfaces.ElementAt(0)->action, &connection);
    ASSERT_EQ(definition->dataSources.Count(), 1u);
    EXPECT_EQ(definition->dataSources.ElementAt(0)->name, &connection);
    EXPECT_EQ(definition->dataSources.ElementAt(0)->action, &engine);
    definition.Reset();
}

TEST_F(BridgeResolverTest, PluginSeesItsOwnClassesThroughFakeReferencesAndItsQuestionsAreDependencies)
{
    // The test owns this object and deletes it at the end, after the definition has been reset.
    FolderItemImp* file = FileItem(BinPath(L"BridgeProbe.dll"));
    Counted<PluginDefinition> definition(new PluginDefinition);
    // By the time StartLibrary returns true the plug-in's registrations are in the definition and
    // its module handle is set, which GetProcAddress needs below.
    ASSERT_TRUE(StartLibrary(&mLoader, file, definition.Get()));
    auto results =
        reinterpret_cast<ProbeResultsFunction>(GetProcAddress(definition->module, "ProbeResults"))();

    EXPECT_EQ(results->resolverPPC, reinterpret_cast<void*>(BridgeResolver));
    ASSERT_NE(results->ownClassReference, nullptr);
    // A reference to a plug-in's class is plain text, the prefix fauxcref followed by the class
    // name, so it can be read as a C string. A host class keeps the host's real reference.
    EXPECT_STREQ(static_cast<const char*>(results->ownClassReference), "fauxcrefProbeDerived");
    EXPECT_EQ(results->hostClassReference, tarnhost::ClassReference("Dictionary"));
    // No design-time instance of its own class here: this host has no PluginClassInstance class.
    EXPECT_EQ(results->ownInstance, nullptr);
    EXPECT_NE(results->hostInstance, nullptr);

    std::vector<std::string> dependencies;
    for (uint32_t i = 0; i < mLoader.dependencies.Count(); ++i)
        dependencies.push_back(tarnhost::Utf8(mLoader.dependencies.ElementAt(i).Get()));
    // Every question adds an entry in the order asked. The third shows that the plug-in's spelling
    // is kept and that names differing only in letter case are not merged.
    EXPECT_THAT(dependencies, ElementsAre("ProbeDerived", "Dictionary", "probederived"));

    EXPECT_EQ(definition->sdkVersion, 12);
    EXPECT_EQ(definition->classes.Count(), 2u);
    ASSERT_EQ(definition->dataSources.Count(), 2u);
    EXPECT_STREQ(static_cast<const char*>(definition->dataSources.ElementAt(1)->name), "ProbeSourceB");
    // The action is stored as the opaque value the plug-in gave. It is compared here and must not
    // be called.
    EXPECT_EQ(definition->dataSources.ElementAt(1)->action, reinterpret_cast<void*>(0x32));
    EXPECT_STREQ(static_cast<const char*>(definition->dataSourceInterfaces.ElementAt(0)->name),
                 "ProbeSourceInterface");

    auto objectType = Service<void* (*)(const char*)>("pluginObjectType");
    // The pointers themselves are compared, not the text: a class has one reference, which stays
    // the same for later questions in any letter case.
    EXPECT_EQ(objectType("PROBEDERIVED"), results->ownClassReference);
    definition.Reset();
    delete file;
}

TEST_F(BridgeResolverTest, ClassDataSizeAddsPluginSuperclassesAndTheHostClassInstanceSize)
{
    FolderItemImp* file = FileItem(BinPath(L"BridgeProbe.dll"));
    Counted<PluginDefinition> definition(new PluginDefinition);
    ASSERT_TRUE(StartLibrary(&mLoader, file, definition.Get()));

    // The expected size is read from the host's own class reference, its fourth 32-bit word less
    // 24, so the test follows the host's class instead of fixing a number.
    const int32_t dictionary =
        reinterpret_cast<const int32_t*>(tarnhost::ClassReference("Dictionary"))[3] - 24;
    EXPECT_EQ(ClassDataSize("Dictionary"), dictionary);
    EXPECT_EQ(ClassDataSize("ProbeBase"), 12 + dictionary);
    // The walk adds the data size of each plug-in class and then the host's share: 8 for
    // ProbeDerived, 12 for ProbeBase, and finally Dictionary's, where the chain leaves the
    // plug-in.
    EXPECT_EQ(ClassDataSize("probederived"), 8 + 12 + dictionary);
    // An empty, null or unknown name gives 0 and no error, so callers get a usable number but
    // cannot learn from it that the class is missing.
    EXPECT_EQ(ClassDataSize(""), 0);
    EXPECT_EQ(ClassDataSize(nullptr), 0);
    EXPECT_EQ(ClassDataSize("NobodyKnowsThis"), 0);
    definition.Reset();
    delete file;
}

TEST_F(BridgeResolverTest, DestroyedDefinitionsLeaveTheClassMaps)
{
    // Shared and SHARED are the same key, because class names are compared without regard to case.
    // The data sizes 4 and 8 tell which of the two records answers.
    ClassRecord first = {.version = 11, .name = "Shared", .dataSize = 4};
    ClassRecord second = {.version = 11, .name = "SHARED", .dataSize = 8};
    ClassRecord gone = {.version = 11, .name = "Gone", .dataSize = 16};
    Counted<PluginDefinition> older(new PluginDefinition);
    BeginLoad(older.Get());
    Service<RegisterClass>("PluginRegisterClass")(&first);
    Service<RegisterClass>("PluginRegisterClass")(&gone);
    EndLoad();
    Counted<PluginDefinition> newer(new PluginDefinition);
    BeginLoad(newer.Get());
    // This takes the name over from the older definition, which still lists its own record under
    // it.
    Service<RegisterClass>("PluginRegisterClass")(&second);
    EndLoad();
    auto objectType = Service<void* (*)(const char*)>("pluginObjectType");
    // The reference is taken while its class is alive and kept, so that it can be handed in again
    // after the class has gone.
    void* goneReference = objectType("Gone");
    EXPECT_STREQ(static_cast<const char*>(goneReference), "fauxcrefGone");

    older.Reset();
    EXPECT_EQ(FindPluginClass("Gone"), nullptr);
    EXPECT_EQ(objectType("Gone"), nullptr);
    EXPECT_EQ(ClassDataSize("Gone"), 0);
    // A stale fake reference gives null: neither the class map nor the host knows the name Gone
    // any longer.
    EXPECT_EQ(Service<TULEobject (*)(void*)>("CreateInstance")(goneReference), nullptr);
    // A name registered again by a live definition stays with it.
    EXPECT_EQ(FindPluginClass("shared"), &second);
    EXPECT_EQ(ClassDataSize("Shared"), 8);
    newer.Reset();
    EXPECT_EQ(FindPluginClass("shared"), nullptr);
}

TEST_F(BridgeResolverTest, SuperclassLoopsEndTheSizeWalkWithAReport)
{
    // Each class names the other as its superclass, so following the chain from either never
    // reaches a host class.
    ClassRecord a = {.version = 11, .name = "LoopA", .superclass = "LoopB", .dataSize = 1};
    ClassRecord b = {.version = 11, .name = "LoopB", .superclass = "LoopA", .dataSize = 1};
    Counted<PluginDefinition> definition(new PluginDefinition);
    BeginLoad(definition.Get());
    Service<RegisterClass>("PluginRegisterClass")(&a);
    Service<RegisterClass>("PluginRegisterClass")(&b);
    EndLoad();
    // Only a positive result is required. How many rounds the walk makes before it gives up is
    // deliberately left open; what matters is that it ends and reports once.
    EXPECT_GT(ClassDataSize("LoopA"), 0);
    EXPECT_THAT(AssertConditions(), ElementsAre("superclass chain ends in a host class"));
    definition.Reset();
}

TEST_F(BridgeResolverTest, CreateInstanceAndNewInstanceFallBackToTheIDE)
{
    auto createInstance = Service<TULEobject (*)(void*)>("CreateInstance");
    auto newInstance = Service<TULEobject (*)(const char*)>("PluginNewInstance");
    auto newInstanceOfClass = Service<TULEobject (*)(ClassRecord*)>("PluginNewInstanceOfClass");
    EXPECT_EQ(createInstance(nullptr), nullptr);

    // The record is passed straight to the service and never registered, so the expected object is
    // the host's own Dictionary, the same as from the other two calls.
    ClassRecord dictionaryRecord = {.version = 11, .name = "Dictionary"};
    for (TULEobject made : {createInstance(tarnhost::ClassReference("Dictionary")), newInstance("Dictionary"),
                            newInstanceOfClass(&dictionaryRecord)}) {
        EXPECT_EQ(tarnhost::ClassNameOf(made), "Dictionary");
        // Each service hands over a new object that the test has to release.
        tarnhost::Release(made);
    }
    // A fake reference may also name a class that no plug-in registered. The part after the
    // prefix, Collection, is then made by the host. The array is writable because the service
    // takes a plain void pointer.
    char faux[] = "fauxcrefCollection";
    TULEobject collection = createInstance(faux);
    EXPECT_EQ(tarnhost::ClassNameOf(collection), "Collection");
    tarnhost::Release(collection);
}

TEST_F(BridgeResolverTest, DatabaseBridgeNotesTheEngineAndForwardsToTheIDE)
{
    using FromEngineDatabase = TULEobject (*)(void*, void*);
    int database = 0, engine = 0;
    // With the host's function withheld the result is null, so the test can pass addresses of
    // plain ints that are neither a database nor an engine.
    tarnhost::Withhold("TULEdbDatabaseFromDBDatabase");
    auto fromEngineDatabase = Service<FromEngineDatabase>("TULEdbDatabaseFromDBDatabase");
    EXPECT_EQ(fromEngineDatabase(&database, &engine), nullptr);
    // The engine is noted although no database came back, so the note does not depend on the
    // host's answer.
    EXPECT_EQ(LastDatabaseEngine(), &engine);
    // Passing the other address as the engine shows that the latest call replaces what was noted
    // before.
    EXPECT_EQ(fromEngineDatabase(&database, &database), nullptr);
    EXPECT_EQ(LastDatabaseEngine(), &database);
    // Two calls, two lookups: a missing host service is not remembered as missing but asked for
    // again each time.
    EXPECT_EQ(tarnhost::Lookups("TULEdbDatabaseFromDBDatabase"), 2);
}

}  // namespace

namespace {

TEST_F(BridgeResolverTest, ControlPropertyLookupWithoutAFoundFlagIsReported)
{
    // The address of a plain int belongs to no control instance, so the lookups below have to
    // recognise that without reading it as one.
    int notAnInstance = 0;
    EXPECT_EQ(GetControlInstanceProperty(&notAnInstance, "Level", nullptr), nullptr);
    EXPECT_THAT(AssertConditions(), ElementsAre("result"));
    // Starts as true so that the false checked below proves that the function wrote to it.
    bool found = true;
    EXPECT_EQ(GetControlInstanceProperty(&notAnInstance, "Level", &found), nullptr);
    EXPECT_FALSE(found);
    // The setter reports failure through its return value, so unlike the getter it needs no
    // separate flag.
    EXPECT_FALSE(SetControlInstanceProperty(&notAnInstance, "Level", nullptr));
}

}  // namespace
