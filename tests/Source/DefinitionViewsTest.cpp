// The definition and member objects as the IDE reaches them: the real Portage.dll in the host,
// loading the record fixtures, driven through registered members only. What every member shows
// for each record version is checked end to end by the inspector tests (tests/tools); these
// cover the index checks, lifetimes and objects the IDE makes on its own.
#include "LoaderFixture.h"

#include "PluginDefinitionRecord.h"
#include "PortageCatalogue.h"

namespace {

// Drives definition objects through their registered methods by declaration text. Definition loads
// a fixture and returns its object, Call fetches members from it, and Hold takes over the
// reference each returned object carries, so that tests can nest these calls without releasing
// anything themselves.
class DefinitionViewsTest : public PortageObjectTest {
protected:
    void TearDown() override
    {
        // Held objects are released before the base fixture is torn down. An object held twice
        // would be released twice, so Hold must be called once for each reference received.
        for (TULEobject object : mHeld)
            tarnhost::Release(object);
        PortageObjectTest::TearDown();
    }

    // The first definition of a fixture plug-in, kept until the test ends.
    TULEobject Definition(const wchar_t* fixture)
    {
        bool loaded = LoadPlugin(BinPath(fixture));
        EXPECT_TRUE(loaded);
        int32_t count = 0;
        tarnhost::GetInt(mPortage, "Count", &count);
        // The index is taken from Count after the load, so it picks the entry at the end of the
        // list. If the load failed and Count stayed 0, this would ask for index -1.
        return Hold(Call(mPortage, "GetPluginDefinition( index as integer ) as PluginDefinition", count - 1));
    }
    TULEobject Hold(TULEobject object)
    {
        // Null is passed through without being recorded, so a getter that found nothing can be
        // wrapped in Hold as well.
        if (object)
            mHeld.push_back(object);
        return object;
    }
    // Result defaults to an object; callers name TULEstring or a pointer type where the
    // declaration returns one. The caller owns a returned object or string. A method that isn't
    // found fails the test but yields an empty Result, so the test carries on instead of calling
    // through null.
    template <typename Result = TULEobject>
    static Result Call(TULEobject object, const char* declaration, int32_t index)
    {
        tarnhost::AnyFunction method = tarnhost::FindMethod(object, declaration);
        EXPECT_NE(method, nullptr) << declaration;
        return method ? tarnhost::Call<Result>(method, object, index) : Result{};
    }
    static int32_t Int(TULEobject object, const char* name)
    {
        // Starting at -1 keeps a failed read from looking like a genuine count of 0.
        int32_t value = -1;
        EXPECT_TRUE(tarnhost::GetInt(object, name, &value)) << name;
        return value;
    }
    static std::string Name(TULEobject object)
    {
        // Left in place when the name can't be read, so the mismatch in the failure message tells
        // that apart from an empty name.
        std::string name = "(unreadable)";
        tarnhost::GetString(object, "Name", &name);
        return name;
    }

    // One entry for each reference the test owns, in the order they were received.
    std::vector<TULEobject> mHeld;
};

// One row of the index test. The owner must be a key of the owners map there, because at() throws
// for an unknown one, and the count property must describe the same list that the getter indexes.
struct IndexedGetter {
    const char* owner;  // which object of the fixtures below
    const char* countName;
    const char* declaration;
};

// Every indexed getter, each on an owner that has at least one such member (so the count is
// not trivially 0), except where a kind exists only through nesting.
const IndexedGetter kIndexedGetters[] = {
    {"definition", "ClassCount", "GetClass( index as integer ) as PluginClass"},
    {"definition", "ControlCount", "GetControl( index as integer ) as PluginControl"},
    {"definition", "InterfaceCount", "GetInterface( index as integer ) as PluginInterface"},
    {"definition", "MethodCount", "GetMethod( index as integer ) as PluginMethod"},
    {"definition", "StructureCount", "GetStructure( index as integer ) as PluginStructure"},
    {"definition", "EnumCount", "GetEnum( index as integer ) as PluginEnum"},
    {"definition", "ModuleCount", "GetModule( index as integer ) as PluginModule"},
    {"definition", "ClassExtensionCount", "GetClassExtension( index As Integer ) As PluginClass"},
    {"class", "EventCount", "GetEvent( index as integer ) as PluginMethod"},
    {"class", "NewEventCount", "GetNewEvent( index as integer ) as PluginMethod"},
    {"class", "MethodCount", "GetMethod( index as integer ) as PluginMethod"},
    {"class", "PropertyCount", "GetProperty( index as integer ) as PluginProperty"},
    {"class", "ConstantCount", "GetConstant( index As Integer ) As PluginConstant"},
    {"class", "EnumCount", "GetEnum( index as Integer ) As PluginEnum"},
    {"class", "DelegateCount", "GetDelegate( index as Integer ) As PluginDelegate"},
    {"control", "EventCount", "GetEvent( index as integer ) as PluginMethod"},
    {"control", "NewEventCount", "GetNewEvent( index as integer ) as PluginMethod"},
    {"control", "MethodCount", "GetMethod( index as integer ) as PluginMethod"},
    {"control", "PropertyCount", "GetProperty( index as integer ) as PluginProperty"},
    {"control", "ConstantCount", "GetConstant( index As Integer ) As PluginConstant"},
    {"control", "EnumCount", "GetEnum( index as Integer ) As PluginEnum"},
    {"control", "DelegateCount", "GetDelegate( index as Integer ) As PluginDelegate"},
    {"module", "MethodCount", "GetMethod( index as integer ) as PluginMethod"},
    {"module", "ConstantCount", "GetConstant( index As Integer ) As PluginConstant"},
    {"module", "StructureCount", "GetStructure( index as Integer ) As PluginStructure"},
    {"module", "EnumCount", "GetEnum( index as Integer ) As PluginEnum"},
    {"module", "PropertyCount", "GetProperty( index as Integer ) As PluginProperty"},
    {"delegating module", "DelegateCount", "GetDelegate( index as Integer ) As PluginDelegate"},
    {"nesting module", "ClassCount", "GetClass( index as Integer ) As PluginClass"},
    {"nesting module", "ModuleCount", "GetModule( index as Integer ) As PluginModule"},
    {"nesting module", "InterfaceCount", "GetInterface( index as Integer ) As PluginInterface"},
    {"nesting module", "ControlCount", "GetControl( index as Integer ) As PluginControl"},
    {"interface", "MethodCount", "GetMethod( index as integer ) as PluginMethod"},
};

// Each getter is asked for the last valid index and then for indexes just outside the range on
// both sides. With a count of 1, index 0 must give an object, while -1 and 1 must give nil.
TEST_F(DefinitionViewsTest, IndexesBelowZeroOrAtTheCountGiveNil)
{
    // ElevenClass and ElevenControl of LateRecords have a member of every kind; TenModule,
    // ElevenModule (delegates) and ThirteenModule (nested records) together have every kind a
    // module holds; TenInterface has one method.
    TULEobject definition = Definition(L"LateRecords.dll");
    // The numbers are positions in the fixture's lists, so adding or reordering records there
    // means changing them here. The nested records are in the module at index 3, and the delegates
    // in the one at index 1.
    std::map<std::string, TULEobject> owners = {
        {"definition", definition},
        {"class", Hold(Call(definition, "GetClass( index as integer ) as PluginClass", 1))},
        {"control", Hold(Call(definition, "GetControl( index as integer ) as PluginControl", 1))},
        {"module", Hold(Call(definition, "GetModule( index as integer ) as PluginModule", 0))},
        {"delegating module", Hold(Call(definition, "GetModule( index as integer ) as PluginModule", 1))},
        {"nesting module", Hold(Call(definition, "GetModule( index as integer ) as PluginModule", 3))},
        {"interface", Hold(Call(definition, "GetInterface( index as integer ) as PluginInterface", 0))},
    };
    for (const IndexedGetter& getter : kIndexedGetters) {
        SCOPED_TRACE(std::string(getter.owner) + " " + getter.declaration);
        TULEobject owner = owners.at(getter.owner);
        ASSERT_NE(owner, nullptr);
        int32_t count = Int(owner, getter.countName);
        // A count of 0 would make count - 1 invalid and leave the getter's success path untried,
        // so the test stops here.
        ASSERT_GT(count, 0);
        TULEobject last = Call(owner, getter.declaration, count - 1);
        EXPECT_NE(last, nullptr);
        // This object isn't held, so its reference is given back at once.
        tarnhost::Release(last);
        // INT32_MIN adds a negative index far from zero, for which a check that subtracts first
        // could wrap around.
        for (int32_t index : {-1, count, INT32_MIN})
            EXPECT_EQ(Call(owner, getter.declaration, index), nullptr) << index;
        // Reading the count again shows that the refused indexes didn't change the list.
        EXPECT_EQ(Int(owner, getter.countName), count);
    }
}

// These getters return texts instead of objects, so the results are fetched as TULEstring and
// given back with ReleaseString. The owners are still held as objects.
TEST_F(DefinitionViewsTest, FieldAndEnumerationTextsStopAtTheirCounts)
{
    TULEobject definition = Definition(L"EarlyRecords.dll");
    TULEobject cls = Hold(Call(definition, "GetClass( index as integer ) as PluginClass", 0));
    TULEobject width = Hold(Call(cls, "GetProperty( index as integer ) as PluginProperty", 0));
    TULEobject structure = Hold(Call(definition, "GetStructure( index as integer ) as PluginStructure", 0));
    TULEobject enumeration = Hold(Call(definition, "GetEnum( index as integer ) as PluginEnum", 0));
    struct TextGetter {
        TULEobject owner;
        const char* countName;
        const char* declaration;
        // The exact count expected from the fixture, stricter than the "more than 0" of the index
        // test. For the property it is 2, so index 1 gives a text while -1 and 2 give nil.
        int32_t count;
    } getters[] = {
        {width, "EnumCount", "GetEnum( index As Integer ) As String", 2},
        {structure, "FieldCount", "GetField( index as Integer ) as String", 1},
        {enumeration, "FieldCount", "GetField( index as Integer ) as String", 2},
    };
    for (const TextGetter& getter : getters) {
        SCOPED_TRACE(getter.declaration);
        EXPECT_EQ(Int(getter.owner, getter.countName), getter.count);
        TULEstring last = Call<TULEstring>(getter.owner, getter.declaration, getter.count - 1);
        EXPECT_NE(last, nullptr);
        tarnhost::ReleaseString(last);
        for (int32_t index : {-1, getter.count})
            EXPECT_EQ(Call<TULEstring>(getter.owner, getter.declaration, index), nullptr) << index;
    }
}

TEST_F(DefinitionViewsTest, LibraryQueriesOutsideTheLoadedTargetGiveNil)
{
    TULEobject definition = Definition(L"EmptyPlugin.dll");
    // The plug-in was loaded for target 1, so its neighbours 0 and 2 are refused along with -1, 6
    // and 7.
    for (int32_t target : {-1, 0, 2, 6, 7}) {
        EXPECT_EQ(Call<TULEstring>(definition, "GetLibrary( whichTarget as integer ) as string", target),
                  nullptr)
            << target;
        EXPECT_EQ(Call<TULEstring>(definition, "GetLibraryName( whichTarget as integer ) as string", target),
                  nullptr)
            << target;
    }
    TULEstring library = Call<TULEstring>(definition, "GetLibrary( whichTarget as integer ) as string", 1);
    // The library comes back as a string holding the file's complete contents, compared byte for
    // byte with the file on disk.
    EXPECT_EQ(tarnhost::Bytes(library), ReadAll(BinPath(L"EmptyPlugin.dll")));
    tarnhost::ReleaseString(library);
    // This plug-in has no connection, so even index 0 is out of range.
    for (int32_t index : {-1, 0})
        EXPECT_EQ(Call<void*>(definition, "GetDatabaseConnection( index As Integer ) as Ptr", index),
                  nullptr);
    // Refused targets and indexes are ordinary answers here: none of the calls above may report an
    // assertion.
    EXPECT_THAT(AssertConditions(), ::testing::IsEmpty());
}

// BridgeProbe registers one connection: the address of an int holding 0x434F4E.
TEST_F(DefinitionViewsTest, DatabaseConnectionsAreTheRegisteredPointers)
{
    TULEobject definition = Definition(L"BridgeProbe.dll");
    EXPECT_EQ(Int(definition, "DatabaseConnectionCount"), 1);
    auto* connection =
        Call<const int32_t*>(definition, "GetDatabaseConnection( index As Integer ) as Ptr", 0);
    // Stops the test before the pointer is read through on the next lines.
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(*connection, 0x434F4E);
    // With one connection registered, index 1 equals the count and is the first one refused.
    EXPECT_EQ(Call<void*>(definition, "GetDatabaseConnection( index As Integer ) as Ptr", 1), nullptr);
}

TEST_F(DefinitionViewsTest, ViewsStayReadableAfterThePortageObjectIsGone)
{
    TULEobject definition = Definition(L"LateRecords.dll");
    // The definition was fetched beforehand and has its own reference, so it must go on working
    // without the object it came from. Clearing mPortage leaves no pointer to the released object.
    tarnhost::Release(mPortage);
    mPortage = nullptr;
    TULEobject first = Hold(Call(definition, "GetClass( index as integer ) as PluginClass", 0));
    TULEobject second = Hold(Call(definition, "GetClass( index as integer ) as PluginClass", 0));
    // Asking twice for index 0 gives two separate objects for the same class, each with a
    // reference to release. Object identity therefore can't be used to tell whether two views show
    // the same record.
    EXPECT_NE(first, second);
    EXPECT_EQ(Name(first), "TenClass");
    // The module in the middle needs a Hold of its own; although it is used just once, its
    // reference would otherwise be lost.
    TULEobject nested = Hold(Call(Hold(Call(definition, "GetModule( index as integer ) as PluginModule", 3)),
                                  "GetClass( index as Integer ) As PluginClass", 0));
    EXPECT_EQ(Name(nested), "ThirteenClass");
    EXPECT_EQ(Int(nested, "MethodCount"), 1);
}

TEST_F(DefinitionViewsTest, ControlsOfALibraryOnItsOwnHaveNoPaletteIcons)
{
    TULEobject definition = Definition(L"LateRecords.dll");
    TULEobject control = Hold(Call(definition, "GetControl( index as integer ) as PluginControl", 0));
    for (const char* declaration : {"GetToolbarIcon() As Picture", "GetToolbarIconMask() As Picture"}) {
        // Looked up directly because these methods take no argument, while the fixture's Call
        // passes an index.
        tarnhost::AnyFunction method = tarnhost::FindMethod(control, declaration);
        // The method must exist, so that nil below means there is no icon and not that the
        // declaration is unknown.
        ASSERT_NE(method, nullptr) << declaration;
        EXPECT_EQ(tarnhost::Call<TULEobject>(method, control), nullptr) << declaration;
    }
}

// Objects of the view and member classes that the IDE makes itself are bound to nothing: they
// read as empty and never touch a record.
TEST_F(DefinitionViewsTest, ObjectsMadeByTheIdeReadAsEmpty)
{
    // One row for each class, with a count and the getter that goes with it. An unbound object
    // must answer both.
    const struct {
        const char* className;
        const char* countName;
        const char* declaration;
    } classes[] = {
        {"PluginDefinition", "ClassCount", "GetClass( index as integer ) as PluginClass"},
        {"PluginClass", "MethodCount", "GetMethod( index as integer ) as PluginMethod"},
        {"PluginControl", "PropertyCount", "GetProperty( index as integer ) as PluginProperty"},
        {"PluginModule", "ClassCount", "GetClass( index as Integer ) As PluginClass"},
        {"PluginInterface", "MethodCount", "GetMethod( index as integer ) as PluginMethod"},
        {"PluginProperty", "EnumCount", "GetEnum( index As Integer ) As String"},
        {"PluginStructure", "FieldCount", "GetField( index as Integer ) as String"},
        {"PluginEnum", "FieldCount", "GetField( index as Integer ) as String"},
    };
    for (const auto& entry : classes) {
        SCOPED_TRACE(entry.className);
        TULEobject object = Hold(tarnhost::NewObject(entry.className));
        ASSERT_NE(object, nullptr);
        // Int starts from -1, so 0 here proves that the property was read and not merely left
        // alone.
        EXPECT_EQ(Int(object, entry.countName), 0);
        // Index 0 would be valid in any list with an entry, so nil shows that the getter treats
        // the unbound object as having none.
        EXPECT_EQ(Call(object, entry.declaration, 0), nullptr);
    }
    std::string id;
    EXPECT_TRUE(tarnhost::GetString(Hold(tarnhost::NewObject("PluginDefinition")), "ID", &id));
    // The ID of an unbound definition isn't empty, so a non-empty ID doesn't prove that there is a
    // record behind the object.
    EXPECT_EQ(id, "plugin:0");
}

// A record the loader never makes (a library on its own with no file, or flagged for another
// target), to reach the checks GetLibraryName reports; Portage's code runs in this program.
class LibraryNameChecksTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // The class is registered through the resolver because no plug-in library is loaded here
        // to do it. It has to happen before NewObject, which looks the class up by name. The cast
        // gives the resolver's untyped result the signature of the service.
        reinterpret_cast<void (*)(ClassRecord*)>(tarnhost::HostResolver()("PluginRegisterClass"))(
            &sPluginDefinitionClass);
        mDefinition = Counted<PluginDefinition>(new PluginDefinition);
        mObject = tarnhost::NewObject("PluginDefinition");
        // The instance data is written through this object next, so a null one must stop the setup
        // first. The assignment then makes the object and mDefinition share one record, and
        // changes a test makes through mDefinition show in the object's methods.
        ASSERT_NE(mObject, nullptr);
        *static_cast<Counted<PluginDefinition>*>(tarnhost::InstanceData(mObject, "PluginDefinition")) =
            mDefinition;
    }
    void TearDown() override
    {
        // The object gives up its share of the record first and the fixture's own reference
        // follows, so both are gone before the base fixture is torn down.
        tarnhost::Release(mObject);
        mDefinition.Reset();
        LoaderTest::TearDown();
    }
    std::string Call(const char* declaration, int32_t target)
    {
        TULEstring text =
            tarnhost::Call<TULEstring>(tarnhost::FindMethod(mObject, declaration), mObject, target);
        // The marker keeps a nil result apart from an empty text. The bytes are copied before the
        // string is released.
        std::string bytes = text ? tarnhost::Bytes(text) : "(nil)";
        tarnhost::ReleaseString(text);
        return bytes;
    }

    Counted<PluginDefinition> mDefinition;
    TULEobject mObject = nullptr;
};

// The target is flagged but no file is set, a state in which both getters give nil and just the
// name getter reports the condition that failed.
TEST_F(LibraryNameChecksTest, AMissingLibraryFileIsReportedForTheNameOnly)
{
    mDefinition->SetTarget(kWindows, true);
    EXPECT_EQ(Call("GetLibrary( whichTarget as integer ) as string", kWindows), "(nil)");
    // Checked between the two calls, so the condition found afterwards can only come from
    // GetLibraryName.
    EXPECT_THAT(AssertConditions(), ::testing::IsEmpty());
    EXPECT_EQ(Call("GetLibraryName( whichTarget as integer ) as string", kWindows), "(nil)");
    EXPECT_THAT(AssertConditions(), ::testing::ElementsAre("mLibraryFile"));
}

// With a file set but a target flagged that isn't the native one, the contents are returned
// without a report. The name getter reports the mismatch and returns the name all the same.
TEST_F(LibraryNameChecksTest, AnotherTargetOfALibraryOnItsOwnIsReportedAndStillNamed)
{
    mDefinition->mLibraryFile.reset(FileItem(BinPath(L"EmptyPlugin.dll")));
    mDefinition->SetTarget(kMacClassic, true);
    EXPECT_EQ(Call("GetLibrary( whichTarget as integer ) as string", kMacClassic),
              ReadAll(BinPath(L"EmptyPlugin.dll")));
    EXPECT_THAT(AssertConditions(), ::testing::IsEmpty());
    EXPECT_EQ(Call("GetLibraryName( whichTarget as integer ) as string", kMacClassic), "EmptyPlugin.dll");
    EXPECT_THAT(AssertConditions(), ::testing::ElementsAre("IsNativeTarget( whichTarget )"));
    // Windows isn't flagged in this record, so the name is nil even though a file is set.
    EXPECT_EQ(Call("GetLibraryName( whichTarget as integer ) as string", kWindows), "(nil)");
}

}  // namespace
