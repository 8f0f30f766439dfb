// Database plug-ins through the real Portage.dll: the data source objects of a loaded plug-in, the
// engine a data source opens, the engine's schema methods and the connection-dialog services,
// on the DatabaseProbe fixture, which records what each of its functions receives.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "DatabaseProbe.h"
#include "LoaderFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// A dialog delegate as the IDE implements one: a class registered with the host whose methods
// record their calls. The dialog it makes is a Dictionary, so that releasing it shows in the ledger.
struct DelegateCalls {
    // The host calls the delegate methods as plain functions, so they share one static log. It
    // outlives each test and is cleared in SetUp.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    // A null string is written as nil, which is how the log shows a Password field without a
    // default text.
    static std::string Text(TULEstring s) { return s ? tarnhost::Utf8(s) : "nil"; }

    // The unnamed parameter is the delegate object itself. The declaration text in
    // kDelegateMethods leaves it out, although every one of these functions receives it first.
    static TULEobject MakeDialog(TULEobject)
    {
        Log().push_back("CreateDialog");
        return tarnhost::NewObject("Dictionary");
    }
    static void AddField(TULEobject, TULEobject dialog, TULEstring label, TULEstring defaultText,
                         bool isMasked)
    {
        Log().push_back("AddField " + std::string(dialog ? "dialog" : "nil") + " " + Text(label) + " " +
                        Text(defaultText) + (isMasked ? " masked" : " plain"));
    }
    static TULEstring ShowDialog(TULEobject, TULEobject dialog, TULEstring title)
    {
        Log().push_back("ShowDialog " + std::string(dialog ? "dialog" : "nil") + " " + Text(title));
        // A fixed answer that the plug-in should get back unchanged: the probe logs it as
        // shown=host=db1.
        return tarnhost::NewString("host=db1");
    }
    static void AddDatasource(TULEobject, TULEstring displayName, TULEstring sourceName, TULEobject data)
    {
        // Starts at -1, which counts as no bytes below, so a data object without a Size property
        // gives an empty text instead of a read of unknown length.
        int32_t size = -1;
        tarnhost::GetInt(data, "Size", &size);
        auto pointer = tarnhost::FindMethod(data, "Operator_Convert As Ptr");
        const char* bytes = pointer ? tarnhost::Call<const char*>(pointer, data) : nullptr;
        // A memory block need not end in a zero byte, so exactly Size bytes are copied. A null
        // pointer or a size of 0 or less copies none.
        Log().push_back("AddDatasource " + Text(displayName) + " " + Text(sourceName) + " " +
                        std::string(bytes ? bytes : "", bytes && size > 0 ? size : 0));
    }
};

// The order matters: sCreateOnlyDelegateClass uses the same table with a methodCount of 1 and so
// gets the first entry only, which has to remain CreateDialog.
const MethodEntry kDelegateMethods[] = {
    {reinterpret_cast<TarnFunction>(DelegateCalls::MakeDialog), nullptr, "CreateDialog() as Window"},
    {reinterpret_cast<TarnFunction>(DelegateCalls::AddField), nullptr,
     "AddField( dialog as Window, label as String, defaultText as String, isMasked as Boolean )"},
    {reinterpret_cast<TarnFunction>(DelegateCalls::ShowDialog), nullptr,
     "ShowDialog( dialog as Window, title as String ) as String"},
    {reinterpret_cast<TarnFunction>(DelegateCalls::AddDatasource), nullptr,
     "AddDatasource( displayName as String, sourceName as String, data as MemoryBlock )"},
};

ClassRecord sDelegateClass = {.version = 11,
                              .name = "ProbeDialogDelegate",
                              .methods = kDelegateMethods,
                              .methodCount = 4,
                              .interfaces = "PluginDBDialogDelegate"};
// A delegate that can only make dialogs.
ClassRecord sCreateOnlyDelegateClass = {.version = 11,
                                        .name = "CreateOnlyDelegate",
                                        .methods = kDelegateMethods,
                                        .methodCount = 1,
                                        .interfaces = "PluginDBDialogDelegate"};
// Classes standing in for a host whose Collection has no Add and whose MemoryBlock no constructor.
ClassRecord sBareCollectionClass = {.version = 11, .name = "Collection"};
ClassRecord sBareMemoryBlockClass = {.version = 11, .name = "MemoryBlock"};

// Loads the probe plug-in for each test and keeps its definition object and its log at hand.
// Helpers pass new objects and strings through Owned and Text, and TearDown releases them, so a
// test that stops at a failed ASSERT still gives back what it made.
class DataSourcesTest : public PortageObjectTest {
protected:
    void SetUp() override
    {
        PortageObjectTest::SetUp();
        DelegateCalls::Log().clear();
        ASSERT_TRUE(LoadPlugin(BinPath(L"DatabaseProbe.dll")));
        auto get =
            tarnhost::FindMethod(mPortage, "GetPluginDefinition( index as integer ) as PluginDefinition");
        // The probe is the plug-in SetUp has just loaded, so its definition is the one at index 0.
        mDefinition = tarnhost::Call<TULEobject>(get, mPortage, int32_t{0});
        ASSERT_NE(mDefinition, nullptr);
        // The library is already loaded, so its handle is only looked up. GetModuleHandleW adds no
        // reference, and there is none to give back.
        auto probeLog = reinterpret_cast<ProbeLogFunction>(
            GetProcAddress(GetModuleHandleW(L"DatabaseProbe.dll"), "ProbeLog"));
        ASSERT_NE(probeLog, nullptr);
        mProbe = probeLog();
    }
    void TearDown() override
    {
        // The delegate is uninstalled before the loop below releases the object behind it, so the
        // installed one never refers to a released delegate.
        InstallDelegate(nullptr);
        for (TULEobject object : mOwned)
            tarnhost::Release(object);
        for (TULEstring s : mStrings)
            tarnhost::ReleaseString(s);
        tarnhost::Release(mDefinition);
        PortageObjectTest::TearDown();
    }

    // The probe's calls since the last look.
    std::string ProbeCalls()
    {
        // The text is copied before the log is emptied, so each check sees only the calls made
        // since the previous one. Forgetting a look leaves old lines to turn up in the next.
        std::string calls(mProbe->text, static_cast<size_t>(mProbe->length));
        mProbe->length = 0;
        mProbe->text[0] = 0;
        return calls;
    }

    TULEobject Owned(TULEobject object)
    {
        // Null is passed through and not kept, so calls that may give no object can be wrapped
        // directly.
        if (object)
            mOwned.push_back(object);
        return object;
    }
    // emplace_back gives a reference into the vector, but the function returns the string by
    // value, so later growth of mStrings does not affect strings already handed out.
    TULEstring Text(const std::string& utf8) { return mStrings.emplace_back(tarnhost::NewString(utf8)); }

    TULEobject DataSource(int32_t index)
    {
        auto get = tarnhost::FindMethod(mDefinition, "GetDataSource( index As Integer) as PluginDataSource");
        return Owned(tarnhost::Call<TULEobject>(get, mDefinition, index));
    }
    TULEobject DataSourceInterface(int32_t index)
    {
        auto get = tarnhost::FindMethod(
            mDefinition, "GetDataSourceInterface( index As Integer) as PluginDataSourceInterface");
        return Owned(tarnhost::Call<TULEobject>(get, mDefinition, index));
    }
    std::string Name(TULEobject object)
    {
        TULEstring name =
            tarnhost::Call<TULEstring>(tarnhost::FindMethod(object, "Name() as String"), object);
        std::string text = tarnhost::Utf8(name);
        // The returned string belongs to the caller and is released once its text has been copied.
        tarnhost::ReleaseString(name);
        return text;
    }
    TULEobject MemoryBlock(const std::string& bytes)
    {
        TULEobject block = Owned(tarnhost::NewObject("MemoryBlock"));
        // The constructor sets the size, and only then is the address asked for and filled. An
        // empty text makes a block of size 0 and copies nothing.
        tarnhost::Call<void>(tarnhost::FindMethod(block, "Constructor(bytes As Integer)"), block,
                             static_cast<int32_t>(bytes.size()));
        auto* address = tarnhost::Call<char*>(tarnhost::FindMethod(block, "Operator_Convert As Ptr"), block);
        std::memcpy(address, bytes.data(), bytes.size());
        return block;
    }
    // Gives the opened database, or null when the data source opens none. The block must carry a
    // readable pointer, otherwise the plug-in's action is not reached.
    TULEobject Action(TULEobject source, TULEobject data)
    {
        auto action = tarnhost::FindMethod(source, "Action( data as MemoryBlock ) as Database");
        return Owned(tarnhost::Call<TULEobject>(action, source, data));
    }
    // Gives null until an action of this source has opened a database, and a new engine object on
    // each call after that.
    TULEobject EngineOf(TULEobject source)
    {
        auto get = tarnhost::FindMethod(source, "GetDatabaseEngine() as PluginDatabaseEngine");
        return Owned(tarnhost::Call<TULEobject>(get, source));
    }
    // The engine of a data source whose action has opened a database, and that database.
    TULEobject OpenEngine(int32_t source, TULEobject* database)
    {
        TULEobject dataSource = DataSource(source);
        *database = Action(dataSource, MemoryBlock(""));
        // Empties the log of the line the action has just written, so that callers see only what
        // the engine methods add.
        ProbeCalls();
        return EngineOf(dataSource);
    }
    void InstallDelegate(TULEobject delegate)
    {
        auto install = tarnhost::FindModuleMethod(
            "PluginDatabaseDelegate",
            "DatabaseDialogDelgate( assigns newDelegate as PluginDBDialogDelegate )");
        ASSERT_NE(install, nullptr);
        // A module method has no object of its own, so the new delegate is the only argument. Null
        // removes the delegate now installed.
        tarnhost::Call<void>(install, delegate);
    }
    TULEobject NewDelegate(ClassRecord& record)
    {
        // The class has to be registered before the next line can make an object of it by name.
        // The records are static, so they are still there whenever the class is used later.
        Service<void (*)(ClassRecord*)>("PluginRegisterClass")(&record);
        return Owned(tarnhost::NewObject(record.name));
    }
    void RunInterfaceAction()
    {
        TULEobject sourceInterface = DataSourceInterface(0);
        tarnhost::Call<void>(tarnhost::FindMethod(sourceInterface, "Action()"), sourceInterface);
        // The plug-in's function must receive the very object its method was called on, not
        // another object for the same entry.
        EXPECT_EQ(mProbe->interfaceSelf, sourceInterface);
    }
    TULEobject StringArray(const std::vector<std::string>& texts)
    {
        // The second argument is the last index, not the count: three texts give 2, and an empty
        // list gives -1.
        TULEobject array = Owned(tarnhost::NewArray(3, static_cast<int32_t>(texts.size()) - 1));
        auto write = reinterpret_cast<void (*)(TULEobject, uint32_t, int32_t)>(
            Service<tarnhost::AnyFunction (*)(TULEobject)>("RuntimeArrayDirectGetSetProc")(array));
        // The writer takes each element as a 32-bit word, so a string is passed as its address in
        // that width. Text keeps the test's own reference until TearDown.
        for (size_t i = 0; i < texts.size(); ++i)
            write(array, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Text(texts[i]))),
                  static_cast<int32_t>(i));
        return array;
    }
    TULEobject IntegerArray(const std::vector<int32_t>& values)
    {
        TULEobject array = Owned(tarnhost::NewArray(2, static_cast<int32_t>(values.size()) - 1));
        auto write = reinterpret_cast<void (*)(TULEobject, uint32_t, int32_t)>(
            Service<tarnhost::AnyFunction (*)(TULEobject)>("RuntimeArrayDirectGetSetProc")(array));
        for (size_t i = 0; i < values.size(); ++i)
            write(array, static_cast<uint32_t>(values[i]), static_cast<int32_t>(i));
        return array;
    }

    TULEobject mDefinition = nullptr;
    // Points to a log that lives inside the plug-in, so it is valid only while DatabaseProbe.dll
    // stays loaded.
    DatabaseProbeLog* mProbe = nullptr;
    std::vector<TULEobject> mOwned;
    std::vector<TULEstring> mStrings;
};

TEST_F(DataSourcesTest, DefinitionHandsOutWhatThePluginRegistered)
{
    // Starts at -1, which no count can be, so a property that is not written would show.
    int32_t count = -1;
    EXPECT_TRUE(tarnhost::GetInt(mDefinition, "DataSourceInterfaceCount", &count));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(tarnhost::GetInt(mDefinition, "DataSourceCount", &count));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(tarnhost::GetInt(mDefinition, "DatabaseEngineCount", &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Name(DataSourceInterface(0)), "ProbeConnection");
    EXPECT_EQ(Name(DataSource(0)), "ProbeSource");
    EXPECT_EQ(Name(DataSource(2)), "NilSource");
    EXPECT_TRUE(tarnhost::IsA(DataSource(1), "PluginDataSource"));
    // With three sources the valid indices are 0 to 2. One past the end and a negative index both
    // give null and no report.
    EXPECT_EQ(DataSource(3), nullptr);
    EXPECT_EQ(DataSource(-1), nullptr);
    EXPECT_EQ(DataSourceInterface(1), nullptr);
    // Counting, fetching and naming the entries works from the registered records alone and calls
    // none of the probe's functions.
    EXPECT_EQ(ProbeCalls(), "");
}

TEST_F(DataSourcesTest, ActionOpensADatabaseAndMakesItsEngineKnown)
{
    TULEobject source = DataSource(0);
    // Registering a data source does not tell which engine it uses; that is learned when its
    // action opens a database.
    EXPECT_EQ(EngineOf(source), nullptr);
    TULEobject database = Action(source, MemoryBlock("user=me"));
    // The block reaches the plug-in as a pointer and a length: user=me has 7 bytes.
    EXPECT_EQ(ProbeCalls(), "ProbeSource data=user=me size=7\n");
    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(tarnhost::IsA(database, "Database"));

    TULEobject engine = EngineOf(source);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(tarnhost::Call<int32_t>(tarnhost::FindMethod(engine, "GetOptions() As Integer"), engine), 0x5A);
    TULEobject types = Owned(
        tarnhost::Call<TULEobject>(tarnhost::FindMethod(engine, "GetSupportTypes() As Collection"), engine));
    std::vector<std::pair<std::string, std::string>> items;
    // The engine's types come as a collection with the type's name as value and its number as key,
    // so the first item is Integer under 1.
    for (auto& [value, key] : tarnhost::CollectionItems(types))
        items.emplace_back(tarnhost::VariantText(value), key);
    EXPECT_THAT(items, ElementsAre(Pair("Integer", "1"), Pair("Text", "2")));
    // The first engine object is still held by Owned, so its address cannot have been reused, and
    // a different address does mean a second object.
    EXPECT_NE(EngineOf(source), engine);

    // A data source whose action opens nothing learns no engine, and another source's engine
    // stays its own.
    TULEobject nothing = DataSource(2);
    EXPECT_EQ(Action(nothing, MemoryBlock("")), nullptr);
    EXPECT_EQ(ProbeCalls(), "NilSource data= size=0\n");
    EXPECT_EQ(EngineOf(nothing), nullptr);
    EXPECT_THAT(AssertConditions(), IsEmpty());
}

TEST_F(DataSourcesTest, EngineMethodsPassWhatTheyReceive)
{
    TULEobject database = nullptr;
    TULEobject engine = OpenEngine(0, &database);
    ASSERT_NE(engine, nullptr);
    TULEstring table = Text("People");
    // Taken before the calls and compared after them, so a reference that any of them keeps or
    // drops too often shows as a different count.
    const int32_t tableReferences = tarnhost::StringReferenceCount(table);
    // Puts the engine and its database in front of the given arguments and returns the probe's
    // line for this one call. Argument types are deduced, so callers have to pass exact ones:
    // int32_t, bool, or a null cast to TULEstring.
    auto call = [&](const char* declaration, auto... arguments) {
        auto method = tarnhost::FindMethod(engine, declaration);
        // ASSERT cannot be used in a lambda that returns a value, so a missing method is reported
        // here and the call is then skipped by hand.
        EXPECT_NE(method, nullptr) << declaration;
        if (method)
            tarnhost::Call<void>(method, engine, database, arguments...);
        return ProbeCalls();
    };
    EXPECT_EQ(call("DropTable( db As Database, tableName As String)", table), "dropTable db=ok People\n");
    EXPECT_EQ(
        call("DropColumn( db As Database, tableName As String, columnName As String)", table, Text("age")),
        "dropColumn db=ok People age\n");
    EXPECT_EQ(call("AlterTableName( db As Database, oldTableName As String, newTableName As String)", table,
                   Text("Persons")),
              "alterTableName db=ok People Persons\n");
    EXPECT_EQ(
        call(
            "AlterColumnName( db As Database, tableName As String, oldColumnName As String, newColumnName As "
            "String)",
            table, Text("age"), Text("years")),
        "alterColumnName db=ok People age years\n");
    EXPECT_EQ(
        call("AlterColumnType( db As Database, tableName As String, columnName As String, oldType As String, "
             "newType As String)",
             table, Text("age"), Text("Text"), Text("Integer")),
        "alterColumnType db=ok People age Text Integer\n");
    // The new constraint is a null string, and it arrives as null: the probe prints nil and not an
    // empty text.
    EXPECT_EQ(call("AlterColumnConstraint( db As Database, tableName As String, columnName As String, "
                   "whichConstraint As String, oldConstraint As String, newConstraint As String)",
                   table, Text("age"), Text("check"), Text("age > 0"), static_cast<TULEstring>(nullptr)),
              "alterColumnConstraint db=ok People age check age > 0 nil\n");

    const char* createTable = "CreateTable( db As Database, tableName As String, columnNames() As String, "
                              "columnTypes() As Integer, allowNull() As Integer, primaryKeys() As Integer)";
    // Each column is logged as name, type number, allowNull and type text, so name:2:1:nil comes
    // from index 1 of the arrays. The last key, 0x101, arrives as 1, so keys are passed as yes or
    // no and not as full integers.
    EXPECT_EQ(call(createTable, table, StringArray({"id", "name", "age"}), IntegerArray({1, 2, 3}),
                   IntegerArray({0, 1, 1}), IntegerArray({1, 0, 0x101})),
              "createTable db=ok table=People columns=id:1:0:nil,name:2:1:nil,age:3:1:nil keys=1,0,1 n=3\n");
    // Arrays shorter than the names give 0 past their end; no keys give none.
    EXPECT_EQ(call(createTable, table, StringArray({"id", "note"}), IntegerArray({4}), IntegerArray({}),
                   IntegerArray({})),
              "createTable db=ok table=People columns=id:4:0:nil,note:0:0:nil keys=nil n=0\n");

    const char* addColumn =
        "AddColumn( db As Database, tableName As String, columnName As String, columnType As "
        "String, columnTypeID As Integer, isPrimaryKey As Boolean, mandatory As Boolean)";
    // Both values give the same line: isPrimaryKey does not change what the engine function
    // receives. The third field follows mandatory, 1 here and 0 in the call below.
    for (bool isPrimaryKey : {true, false}) {
        EXPECT_EQ(call(addColumn, table, Text("email"), Text("Text"), int32_t{2}, isPrimaryKey, true),
                  "addColumn db=ok table=People columns=email:2:1:Text\n");
    }
    EXPECT_EQ(call(addColumn, table, Text("email"), Text("Text"), int32_t{2}, false, false),
              "addColumn db=ok table=People columns=email:2:0:Text\n");
    EXPECT_EQ(tarnhost::StringReferenceCount(table), tableReferences);

    // A database the host has no engine handle for reaches no engine function.
    TULEobject notADatabase = Owned(tarnhost::NewObject("Dictionary"));
    auto drop = tarnhost::FindMethod(engine, "DropTable( db As Database, tableName As String)");
    // Called directly, because the lambda above would pass the valid database along.
    tarnhost::Call<void>(drop, engine, notADatabase, table);
    tarnhost::Call<void>(drop, engine, static_cast<TULEobject>(nullptr), table);
    EXPECT_EQ(ProbeCalls(), "");
}

TEST_F(DataSourcesTest, HasImplementedFollowsTheEngineFunctions)
{
    const char* kHas[] = {
        "HasCreateTableImplemented() As Boolean",
        "HasDropTableImplemented() As Boolean",
        "HasDropColumnImplemented() As Boolean",
        "HasAlterTableNameImplemented() As Boolean",
        "HasAlterColumnNameImplemented() As Boolean",
        "HasAlterColumnTypeImplemented() As Boolean",
        "HasAlterColumnConstraintImplemented() As Boolean",
        "HasAddColumnImplemented() As Boolean",
    };
    TULEobject database = nullptr;
    // Source 0 opens an engine with all eight functions and source 1 one with none of them, so the
    // two must answer every question below differently.
    TULEobject full = OpenEngine(0, &database);
    TULEobject bareDatabase = nullptr;
    TULEobject bare = OpenEngine(1, &bareDatabase);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(bare, nullptr);
    for (const char* has : kHas) {
        // Names the declaration in a failure message, which would otherwise not tell which turn of
        // the loop failed.
        SCOPED_TRACE(has);
        EXPECT_TRUE(tarnhost::Call<bool>(tarnhost::FindMethod(full, has), full));
        EXPECT_FALSE(tarnhost::Call<bool>(tarnhost::FindMethod(bare, has), bare));
    }
    // The other engine gives 0x5A, so the 3 shows that each object answers for its own engine.
    EXPECT_EQ(tarnhost::Call<int32_t>(tarnhost::FindMethod(bare, "GetOptions() As Integer"), bare), 3);
    // An engine without types gives null and not an empty collection, so callers have to check
    // before using the result.
    EXPECT_EQ(tarnhost::Call<TULEobject>(tarnhost::FindMethod(bare, "GetSupportTypes() As Collection"), bare),
              nullptr);
    auto drop = tarnhost::FindMethod(bare, "DropTable( db As Database, tableName As String)");
    // The database is a valid one, so it is the missing engine function alone that makes this call
    // do nothing.
    tarnhost::Call<void>(drop, bare, bareDatabase, Text("People"));
    EXPECT_EQ(ProbeCalls(), "");
}

TEST_F(DataSourcesTest, ConnectionDialogGoesThroughTheInstalledDelegate)
{
    InstallDelegate(NewDelegate(sDelegateClass));
    RunInterfaceAction();
    // The order is the probe's own: make the dialog, add two fields, show it, then add a data
    // source. The last line's host=localhost is the data the probe passes, not the host=db1 that
    // ShowDialog returns.
    EXPECT_THAT(DelegateCalls::Log(),
                ElementsAre("CreateDialog", "AddField dialog Host localhost plain",
                            "AddField dialog Password nil masked", "ShowDialog dialog Connect",
                            "AddDatasource Probe DB ProbeSource host=localhost"));
    EXPECT_EQ(ProbeCalls(), "dialog=made shown=host=db1\n");

    // Uninstalling leaves the plug-in without a dialog.
    DelegateCalls::Log().clear();
    InstallDelegate(nullptr);
    // The plug-in's action still runs to its end; each dialog service gives it null where a
    // delegate would have answered.
    RunInterfaceAction();
    EXPECT_THAT(DelegateCalls::Log(), IsEmpty());
    EXPECT_EQ(ProbeCalls(), "dialog=nil shown=nil\n");
}

TEST_F(DataSourcesTest, WithoutADelegateOrItsMethodsNothingIsShown)
{
    RunInterfaceAction();
    EXPECT_EQ(ProbeCalls(), "dialog=nil shown=nil\n");

    // The delegate makes a dialog but has no method to fill or show it. Those steps are skipped
    // without a report, and the plug-in gets null in place of the connection text.
    InstallDelegate(NewDelegate(sCreateOnlyDelegateClass));
    RunInterfaceAction();
    EXPECT_THAT(DelegateCalls::Log(), ElementsAre("CreateDialog"));
    EXPECT_EQ(ProbeCalls(), "dialog=made shown=nil\n");
    EXPECT_THAT(AssertConditions(), IsEmpty());
}

TEST_F(DataSourcesTest, MissingMemoryBlockAndCollectionMethodsAreReported)
{
    TULEobject source = DataSource(0);
    // A Dictionary has no way to give a pointer, and neither has null. Both stop before the
    // plug-in's action, so the probe logs nothing and each attempt adds one report.
    EXPECT_EQ(Action(source, Owned(tarnhost::NewObject("Dictionary"))), nullptr);
    EXPECT_EQ(Action(source, nullptr), nullptr);
    EXPECT_EQ(ProbeCalls(), "");
    EXPECT_THAT(AssertConditions(), ElementsAre("MemoryBlockGetPtr", "MemoryBlockGetPtr"));

    // A host whose Collection cannot Add gives an engine with an empty list of types.
    EXPECT_NE(Action(source, MemoryBlock("")), nullptr);
    // From here on the name Collection finds this bare class. The action above has already opened
    // a database, so the engine is known and only its list of types is still to be built.
    Service<void (*)(ClassRecord*)>("PluginRegisterClass")(&sBareCollectionClass);
    TULEobject engine = EngineOf(source);
    ASSERT_NE(engine, nullptr);
    // Reports add up over the test, so the earlier two are listed again. The new one appears
    // although GetSupportTypes was not called: the list is filled when the engine object is made.
    EXPECT_THAT(AssertConditions(), ElementsAre("MemoryBlockGetPtr", "MemoryBlockGetPtr", "CollectionAdd"));

    // A host whose MemoryBlock has no constructor adds no data source.
    InstallDelegate(NewDelegate(sDelegateClass));
    // This has to follow every use of the MemoryBlock helper, which needs the constructor that
    // this class lacks.
    Service<void (*)(ClassRecord*)>("PluginRegisterClass")(&sBareMemoryBlockClass);
    RunInterfaceAction();
    // Four entries where the full run has five: the dialog is made, gets its two fields and is
    // shown, but AddDatasource is never reached.
    EXPECT_THAT(DelegateCalls::Log(), ElementsAre("CreateDialog", testing::_, testing::_, testing::_));
    EXPECT_THAT(AssertConditions(),
                ElementsAre("MemoryBlockGetPtr", "MemoryBlockGetPtr", "CollectionAdd", "constructor"));
}

}  // namespace
