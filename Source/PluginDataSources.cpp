// Database engines and data sources registered by plug-ins, as host objects, and the interface and
// module through which the IDE's database dialogs talk to Portage.
#include "PluginDataSources.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "EncodedHostString.h"
#include "HostObjectFields.h"
#include "PluginDefinitionRecord.h"
#include "PluginRuntimeError.h"
#include "PortageCatalogue.h"
#include "ReportSources.h"
#include "StringOps.h"

namespace {

// Passed with the line number to each PluginRuntimeError call below, so a report names this
// source.
constexpr const char* kSource = kPluginDataSourcesSource;
// Looked up on the object itself; it is how a MemoryBlock yields the address of its bytes.
constexpr char kMemoryBlockPointer[] = "Operator_Convert As Ptr";

// Holds one reference while a delegate is installed. While it is null, ObjectMethod finds no
// method and the dialog services below do nothing.
TULEobject sDialogDelegate = nullptr;
// A borrowed pointer that the next noted engine overwrites. DataSourceRun reads it right after a
// plug-in's action returns.
void* sLastDatabaseEngine = nullptr;

// Lives inside the host object's own data. Both pointers come straight from the recorded pair: the
// text is not copied, so it has to stay valid as long as the object may be asked for its name.
struct DataSourceInterfaceData {
    const char* name;
    TarnFunction action;
};
// Two 4-byte pointers. The figure holds only in a 32-bit build, as do the other size checks here.
static_assert(sizeof(DataSourceInterfaceData) == 8);

// As above, name and action are borrowed from the pair. The engine is filled in later, so
// GetDatabaseEngine depends on an earlier successful Action.
struct DataSourceData {
    const char* name;
    const DatabaseEngineRecord* engine;  // null until Action gives a database
    TarnFunction action;
};
static_assert(sizeof(DataSourceData) == 12);

// A snapshot taken when the object is made: options is copied and the type list is built once,
// while engine still points at the plug-in's own record. Only supportedTypes is released with the
// object.
struct DatabaseEngineData {
    int32_t options;
    TULEobject supportedTypes;  // a Collection, or null
    const DatabaseEngineRecord* engine;
};
static_assert(sizeof(DatabaseEngineData) == 12);

using DataSourceInterfaceAction = void (*)(TULEobject sourceInterface);
using DataSourceAction = TULEobject (*)(void* data, int32_t size);

// Finds a method by its declaration text and casts the result to the caller's function type. The
// cast is unchecked, so Function has to agree with the declaration, with the object itself as
// first argument. A null object gives null, which lets callers pass the delegate without testing
// it first.
template <typename Function>
Function ObjectMethod(TULEobject object, const char* declaration)
{
    auto load = HostService::TULELoadObjectMethod();
    return object && load ? reinterpret_cast<Function>(load(object, declaration)) : nullptr;
}

// The address of a MemoryBlock's bytes; null, reported, when it has no pointer conversion.
bool MemoryBlockAddress(TULEobject block, void*& address)
{
    // A null block also ends up here without a conversion, and so is reported in the same way.
    auto pointer = ObjectMethod<void* (*)(TULEobject)>(block, kMemoryBlockPointer);
    if (!pointer) {
        PluginRuntimeError(kSource, __LINE__, "MemoryBlockGetPtr");
        return false;
    }
    // The address can itself be null although the result is true; true means only that the
    // conversion was found and called.
    address = pointer(block);
    return true;
}

// Makes a new host string on each call, so nothing in the instance data has to own one.
TULEstring NameOf(const char* name) { return NewUTF8String(name); }

// ---- PluginDataSourceInterface ----

DataSourceInterfaceData* InterfaceData(TULEobject self)
{
    return ObjectData<DataSourceInterfaceData>(self, sPluginDataSourceInterfaceClass);
}

TULEstring DataSourceInterfaceName(TULEobject self) { return NameOf(InterfaceData(self)->name); }

// Hands the object itself to the plug-in's function, which can then be told apart by its name.
// Without a function, nothing happens.
void DataSourceInterfaceRun(TULEobject self)
{
    // The record stores a general function type; it has to be cast back to the true signature
    // before the call.
    if (auto action = reinterpret_cast<DataSourceInterfaceAction>(InterfaceData(self)->action))
        action(self);
}

// The declaration text and the C++ signature must agree. The host passes the object as a first
// argument that the text does not mention.
const MethodEntry kDataSourceInterfaceMethods[] = {
    TARN_METHOD("Name() as String", DataSourceInterfaceName),
    TARN_METHOD("Action()", DataSourceInterfaceRun),
};

// ---- PluginDataSource ----

DataSourceData* SourceData(TULEobject self)
{
    return ObjectData<DataSourceData>(self, sPluginDataSourceClass);
}

TULEstring DataSourceName(TULEobject self) { return NameOf(SourceData(self)->name); }

// Runs the plug-in's function on the bytes of data and gives back the database it makes. On
// success the engine behind that database is remembered, which is what lets DataSourceEngine
// answer later.
TULEobject DataSourceRun(TULEobject self, TULEobject data)
{
    DataSourceData* source = SourceData(self);
    auto action = reinterpret_cast<DataSourceAction>(source->action);
    void* address = nullptr;
    // The action is tested first, so a source without one gives nil quietly, while a block without
    // a pointer conversion is reported.
    if (!action || !MemoryBlockAddress(data, address))
        return nullptr;
    // Stays 0 when the host has no integer property reader, and the action then sees an empty
    // block.
    int32_t size = 0;
    if (auto getInt = HostService::TULEGetPropValueInt())
        getInt(data, "Size", &size);
    // While this runs, the plug-in is expected to turn its own database into a host one through
    // the bridge, which notes the engine record.
    TULEobject database = action(address, size);
    // Read at once, because the next database made by any plug-in replaces the noted engine. When
    // no database comes back, the engine from an earlier success is kept.
    if (database)
        source->engine = static_cast<const DatabaseEngineRecord*>(LastDatabaseEngine());
    return database;
}

// The engine's supported types as a Collection: each type name (a Variant) keyed by its type id
// in decimal, for as many as there are both names and ids. Null when the engine lists none.
TULEobject SupportedTypesOf(const DatabaseEngineRecord& engine)
{
    // A missing function gives nil, whereas a function that lists no types gives an empty
    // Collection.
    if (!engine.getSupportedTypes)
        return nullptr;
    // The starting values matter: an engine that leaves the outputs untouched yields no entries.
    const int32_t* ids = nullptr;
    const char* names = nullptr;
    int32_t count = 0;
    engine.getSupportedTypes(&ids, &names, &count);
    static HostLookupOnce sCollection(HostLookupOnce::Kind::ClassReference, "Collection");
    // Holds the Collection during the work and releases it on an early exit. Take hands the
    // reference to the caller.
    HostObjectReference collection(NewHostObject(sCollection));
    if (!collection)
        return nullptr;
    auto add = ObjectMethod<void (*)(TULEobject, TULEobject, TULEstring)>(
        collection.Get(), "Add(value as variant, key as string)");
    // The Collection already exists at this point, so after the report the caller gets it empty
    // instead of nil.
    if (!add) {
        PluginRuntimeError(kSource, __LINE__, "CollectionAdd");
        return collection.Take();
    }
    // The engine gives its names as one comma-separated text. A null text is passed with length 0,
    // so its length is not sought.
    SimpleVector<EncodedString> pieces;
    SplitToVector(EncodedString::Create(names, kEncodingUTF8, names ? -1 : 0), ',', pieces);
    auto toVariant = HostService::StringToVariant();
    // The shorter list decides. With names "text,integer,date", ids 5 and 3 and a count of 2,
    // "text" is stored under key "5" and "integer" under "3"; "date" has no id and is left out.
    // Null ids add nothing.
    for (uint32_t i = 0;
         ids && toVariant && i < pieces.Count() && i < static_cast<uint32_t>(EntryCount(count)); ++i) {
        // The three references end with each pass, so the temporaries do not pile up over a long
        // list.
        HostStringReference name(ToHostString(pieces[i]));
        HostObjectReference value(toVariant(name.Get()));
        HostStringReference key(ToHostString(EncodedString::FromInteger(ids[i])));
        add(collection.Get(), value.Get(), key.Get());
    }
    return collection.Take();
}

// Makes a new object on each call and asks the engine for its types again. The result is nil until
// an Action has produced a database.
TULEobject DataSourceEngine(TULEobject self)
{
    const DatabaseEngineRecord* record = SourceData(self)->engine;
    static HostLookupOnce sEngineClass(HostLookupOnce::Kind::ClassReference, "PluginDatabaseEngine");
    TULEobject object = record ? NewHostObject(sEngineClass) : nullptr;
    if (!object)
        return nullptr;
    // The new object knows nothing of its record until these writes; the engine methods below all
    // reach the plug-in through data->engine.
    auto* data = ObjectData<DatabaseEngineData>(object, sPluginDatabaseEngineClass);
    data->options = record->options;
    data->engine = record;
    SetObjectField(data->supportedTypes, SupportedTypesOf(*record));
    return object;
}

const MethodEntry kDataSourceMethods[] = {
    TARN_METHOD("Name() as String", DataSourceName),
    TARN_METHOD("Action( data as MemoryBlock ) as Database", DataSourceRun),
    TARN_METHOD("GetDatabaseEngine() as PluginDatabaseEngine", DataSourceEngine),
};

// ---- PluginDatabaseEngine ----

DatabaseEngineData* EngineData(TULEobject self)
{
    return ObjectData<DatabaseEngineData>(self, sPluginDatabaseEngineClass);
}

// The engine's schema functions, by their field in the record.
template <auto Field>
auto EngineFunction(TULEobject self)
{
    // Field is a member pointer fixed at compile time, so the result has that field's exact
    // function type. An object without a record behaves like an engine that implements nothing.
    const DatabaseEngineRecord* engine = EngineData(self)->engine;
    return engine ? engine->*Field : nullptr;
}

// Tests the same pointer that the matching call uses. True therefore means the call will reach the
// plug-in, provided the database also has a handle.
template <auto Field>
bool HasImplemented(TULEobject self)
{
    return EngineFunction<Field>(self) != nullptr;
}

// The engine's handle behind a host Database; null when the host gives none.
void* EngineHandle(TULEobject database)
{
    auto handleOf = HostService::TULEGetDBFromTULEdbDatabase();
    return handleOf && database ? handleOf(database) : nullptr;
}

// Calls the engine function with the database's handle and the other arguments as given; nothing
// when either is missing.
template <auto Field, typename... Texts>
void CallEngine(TULEobject self, TULEobject database, Texts... texts)
{
    // The function is looked up first, so the host is not asked for a handle that would go unused.
    auto function = EngineFunction<Field>(self);
    void* handle = function ? EngineHandle(database) : nullptr;
    if (handle)
        function(handle, texts...);
}

// Adds a reference for the caller; the object keeps its own until it is destroyed.
TULEobject GetSupportTypes(TULEobject self) { return LockedObject(EngineData(self)->supportedTypes); }

// The copy made in DataSourceEngine, so a later change in the plug-in's record does not show here.
int32_t GetOptions(TULEobject self) { return EngineData(self)->options; }

// Element index of an array, through the host's direct reader; 0 past the array's upper bound.
struct ArrayReader {
    using Read = uint32_t (*)(TULEobject array, int32_t index);
    // Borrowed: the array has to outlive the reader, which holds here because readers last only
    // for one CreateTable call.
    TULEobject array = nullptr;
    Read read = nullptr;
    // The value for an empty or unreadable array. Adding 1 then gives a length of 0.
    int32_t upperBound = -1;

    // Leaves the reader empty when the array or either host service is missing, so the caller
    // needs no separate test.
    explicit ArrayReader(TULEobject of) : array(of)
    {
        auto ubound = HostService::RuntimeUBound();
        auto getter = HostService::RuntimeArrayDirectGetGetProc();
        if (!of || !ubound || !getter)
            return;
        upperBound = ubound(of);
        // The host supplies a reader for this particular array, fetched once and used for each
        // element.
        read = reinterpret_cast<Read>(getter(of));
    }
    // Only the upper end is tested; callers count up from 0. With three elements upperBound is 2,
    // so index 2 is read and index 3 gives 0.
    uint32_t operator()(int32_t index) const { return read && index <= upperBound ? read(array, index) : 0; }
};

// Turns the four parallel host arrays into a linked list of columns and a byte array of key flags,
// then makes one call to the engine. Both are local, so they are valid only during that call.
void CreateTable(TULEobject self, TULEobject database, TULEstring tableName, TULEobject columnNames,
                 TULEobject columnTypes, TULEobject allowNull, TULEobject primaryKeys)
{
    DBCreateTableFunction createTable = EngineFunction<&DatabaseEngineRecord::createTable>(self);
    void* handle = createTable ? EngineHandle(database) : nullptr;
    if (!handle)
        return;
    const ArrayReader names(columnNames), types(columnTypes), nullable(allowNull), keys(primaryKeys);
    // The names alone decide how many columns there are. The vector gets its full size at once
    // because the entries point at each other; growing it later would move them and leave those
    // links dangling.
    std::vector<ColumnEntry> columns(static_cast<size_t>(names.upperBound + 1));
    // Each entry points to the next and the last to null, which is how the engine finds the end,
    // since no column count is passed. If there are three names but two types, the third column
    // gets type 0.
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        // The reader returns a string as a 32-bit number, turned back into a pointer here; this
        // relies on 4-byte pointers. The final null is the type text, which AddColumn supplies but
        // a table's columns give only by id.
        columns[i] = {i + 1 < columns.size() ? &columns[i + 1] : nullptr,
                      reinterpret_cast<TULEstring>(static_cast<uintptr_t>(names(index))),
                      static_cast<int32_t>(types(index)), static_cast<int32_t>(nullable(index)), nullptr};
    }
    // Sized by primaryKeys, not by the columns, and its own length is passed along with it. Each
    // integer is cut to its low byte.
    std::vector<uint8_t> keyFlags(static_cast<size_t>(keys.upperBound + 1));
    for (size_t j = 0; j < keyFlags.size(); ++j)
        keyFlags[j] = static_cast<uint8_t>(keys(static_cast<int32_t>(j)));
    // Empty lists go to the engine as null instead of a pointer to no elements.
    createTable(handle, tableName, columns.empty() ? nullptr : columns.data(),
                keyFlags.empty() ? nullptr : keyFlags.data(), static_cast<int32_t>(keyFlags.size()));
}

// The unnamed bool keeps isPrimaryKey's place in the argument list, so that mandatory receives the
// right value.
void AddColumn(TULEobject self, TULEobject database, TULEstring tableName, TULEstring columnName,
               TULEstring columnType, int32_t columnTypeId, bool, bool mandatory)
{
    DBAddColumnFunction addColumn = EngineFunction<&DatabaseEngineRecord::addColumn>(self);
    void* handle = addColumn ? EngineHandle(database) : nullptr;
    if (!handle)
        return;
    // A list of one: the null link ends it. The entry lives on the stack and is valid only during
    // the call.
    ColumnEntry column = {nullptr, columnName, columnTypeId, mandatory ? 1 : 0, columnType};
    addColumn(handle, tableName, &column);
}

// This and the similar functions below give the host a plain function with a fixed signature. The
// real work, with its tests for a missing function or handle, is in CallEngine.
void DropTable(TULEobject self, TULEobject database, TULEstring tableName)
{
    CallEngine<&DatabaseEngineRecord::dropTable>(self, database, tableName);
}

void DropColumn(TULEobject self, TULEobject database, TULEstring tableName, TULEstring columnName)
{
    CallEngine<&DatabaseEngineRecord::dropColumn>(self, database, tableName, columnName);
}

void AlterTableName(TULEobject self, TULEobject database, TULEstring oldName, TULEstring newName)
{
    CallEngine<&DatabaseEngineRecord::alterTableName>(self, database, oldName, newName);
}

void AlterColumnName(TULEobject self, TULEobject database, TULEstring tableName, TULEstring oldName,
                     TULEstring newName)
{
    CallEngine<&DatabaseEngineRecord::alterColumnName>(self, database, tableName, oldName, newName);
}

void AlterColumnType(TULEobject self, TULEobject database, TULEstring tableName, TULEstring columnName,
                     TULEstring oldType, TULEstring newType)
{
    CallEngine<&DatabaseEngineRecord::alterColumnType>(self, database, tableName, columnName, oldType,
                                                       newType);
}

// The texts are passed on in this order without a check, so the order must be that of the record's
// function type.
void AlterColumnConstraint(TULEobject self, TULEobject database, TULEstring tableName, TULEstring columnName,
                           TULEstring which, TULEstring oldConstraint, TULEstring newConstraint)
{
    CallEngine<&DatabaseEngineRecord::alterColumnConstraint>(self, database, tableName, columnName, which,
                                                             oldConstraint, newConstraint);
}

// Ties a Has method to a record field by name, so both the test and the call depend on the same
// field.
#define HAS(declaration, field) TARN_METHOD(declaration, HasImplemented<&DatabaseEngineRecord::field>)

// Arrays in a declaration arrive as host objects and strings as TULEstring. A change to a
// declaration needs the same change in its function, since nothing here compares the two.
const MethodEntry kDatabaseEngineMethods[] = {
    TARN_METHOD("GetSupportTypes() As Collection", GetSupportTypes),
    TARN_METHOD("GetOptions() As Integer", GetOptions),
    HAS("HasCreateTableImplemented() As Boolean", createTable),
    TARN_METHOD("CreateTable( db As Database, tableName As String, columnNames() As String, columnTypes() As "
                "Integer, allowNull() As Integer, primaryKeys() As Integer)",
                CreateTable),
    HAS("HasDropTableImplemented() As Boolean", dropTable),
    TARN_METHOD("DropTable( db As Database, tableName As String)", DropTable),
    HAS("HasDropColumnImplemented() As Boolean", dropColumn),
    TARN_METHOD("DropColumn( db As Database, tableName As String, columnName As String)", DropColumn),
    HAS("HasAlterTableNameImplemented() As Boolean", alterTableName),
    TARN_METHOD("AlterTableName( db As Database, oldTableName As String, newTableName As String)",
                AlterTableName),
    HAS("HasAlterColumnNameImplemented() As Boolean", alterColumnName),
    TARN_METHOD(
        "AlterColumnName( db As Database, tableName As String, oldColumnName As String, newColumnName As "
        "String)",
        AlterColumnName),
    HAS("HasAlterColumnTypeImplemented() As Boolean", alterColumnType),
    TARN_METHOD(
        "AlterColumnType( db As Database, tableName As String, columnName As String, oldType As String, "
        "newType As String)",
        AlterColumnType),
    HAS("HasAlterColumnConstraintImplemented() As Boolean", alterColumnConstraint),
    TARN_METHOD(
        "AlterColumnConstraint( db As Database, tableName As String, columnName As String, whichConstraint "
        "As String, oldConstraint As String, newConstraint As String)",
        AlterColumnConstraint),
    HAS("HasAddColumnImplemented() As Boolean", addColumn),
    TARN_METHOD("AddColumn( db As Database, tableName As String, columnName As String, columnType As String, "
                "columnTypeID As Integer, isPrimaryKey As Boolean, mandatory As Boolean)",
                AddColumn),
};

#undef HAS

// Releases the type list only; the engine record belongs to the plug-in.
constexpr auto DestroyPluginDatabaseEngine =
    ReleaseInstanceFields<DatabaseEngineData, sPluginDatabaseEngineClass,
                          &DatabaseEngineData::supportedTypes>;

// ---- The dialog delegate ----

void InstallDialogDelegate(TULEobject newDelegate)
{
    // The new delegate is locked before the old one is released. If the same object is installed
    // again, its count goes up and then down; in the other order it could reach zero and be
    // destroyed while still in use.
    TULEobject previous = sDialogDelegate;
    sDialogDelegate = LockedObject(newDelegate);
    ReleaseHostObject(previous);
}

// The assigns parameter lets IDE code install a delegate with an assignment. The name is matched
// as text, so its spelling is part of the contract.
const MethodEntry kDelegateModuleMethods[] = {
    TARN_METHOD("DatabaseDialogDelgate( assigns newDelegate as PluginDBDialogDelegate )",
                InstallDialogDelegate),
};

// An interface has no code of its own, hence the null functions. The dialog services below look
// these methods up on the delegate by declaration, so the two sets of texts have to stay in step.
const MethodEntry kDialogDelegateMethods[] = {
    {nullptr, nullptr, "CreateDialog() as Window"},
    {nullptr, nullptr,
     "AddField( dialog as Window, label as String, defaultText as String, isMasked as Boolean )"},
    {nullptr, nullptr, "ShowDialog( dialog as Window, title as String ) as String"},
    {nullptr, nullptr, "AddDatasource( displayName as String, sourceName as String, data as MemoryBlock )"},
};

}  // namespace

void NoteDatabaseEngine(void* engine) { sLastDatabaseEngine = engine; }

void* LastDatabaseEngine() { return sLastDatabaseEngine; }

// The object is made first and bound afterwards, because its constructor zeroes the instance data
// and would wipe anything written earlier.
TULEobject NewPluginDataSourceInterface(const DataSourcePair* pair)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginDataSourceInterface");
    TULEobject object = pair ? NewHostObject(sClass) : nullptr;
    if (object)
        *InterfaceData(object) = {static_cast<const char*>(pair->name),
                                  reinterpret_cast<TarnFunction>(pair->action)};
    return object;
}

TULEobject NewPluginDataSource(const DataSourcePair* pair)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginDataSource");
    TULEobject object = pair ? NewHostObject(sClass) : nullptr;
    // The null engine marks a source whose Action has not yet succeeded.
    if (object)
        *SourceData(object) = {static_cast<const char*>(pair->name), nullptr,
                               reinterpret_cast<TarnFunction>(pair->action)};
    return object;
}

// The method is looked up on each call, so a newly installed delegate takes effect at once.
TULEobject DBConnectionDialogCreate()
{
    auto create = ObjectMethod<TULEobject (*)(TULEobject)>(sDialogDelegate, "CreateDialog() As Window");
    return create ? create(sDialogDelegate) : nullptr;
}

void DBConnectionDialogAddField(TULEobject dialog, TULEstring label, TULEstring defaultText, bool isMasked)
{
    auto addField = ObjectMethod<void (*)(TULEobject, TULEobject, TULEstring, TULEstring, bool)>(
        sDialogDelegate,
        "AddField(dialog as Window, label as String, defaultText as String, isMasked as Boolean)");
    if (addField)
        addField(sDialogDelegate, dialog, label, defaultText, isMasked);
}

TULEstring DBConnectionDialogShow(TULEobject dialog, TULEstring title)
{
    auto show = ObjectMethod<TULEstring (*)(TULEobject, TULEobject, TULEstring)>(
        sDialogDelegate, "ShowDialog( dialog as Window, title as String ) as String");
    return show ? show(sDialogDelegate, dialog, title) : nullptr;
}

// Gives up the reference that the caller received from DBConnectionDialogCreate.
void DBConnectionDialogDelete(TULEobject dialog) { ReleaseHostObject(dialog); }

// Builds the block step by step and calls the delegate only when all of it worked, so the delegate
// is not shown a half-filled source.
void DesignAddDataSource(const char* displayName, const char* sourceName, const void* data, int32_t length)
{
    // One local copy makes the lookup and the final call use the same delegate.
    TULEobject delegate = sDialogDelegate;
    auto addSource = ObjectMethod<void (*)(TULEobject, TULEstring, TULEstring, TULEobject)>(
        delegate, "AddDatasource( displayName as String, sourceName as String, data as MemoryBlock )");
    if (!addSource)
        return;
    HostStringReference display(NewUTF8String(displayName)), source(NewUTF8String(sourceName));
    static HostLookupOnce sMemoryBlock(HostLookupOnce::Kind::ClassReference, "MemoryBlock");
    HostObjectReference block(NewHostObject(sMemoryBlock));
    if (!block)
        return;
    // Null data or a length below zero gives an empty block: a length of -3 becomes 0, which also
    // keeps it from turning into a huge size_t in the copy.
    const int32_t size = data && length > 0 ? length : 0;
    auto construct =
        ObjectMethod<void (*)(TULEobject, int32_t)>(block.Get(), "Constructor(bytes As Integer)");
    if (!construct) {
        PluginRuntimeError(kSource, __LINE__, "constructor");
        return;
    }
    // The constructor gives the block its size, so this must come before its address is taken.
    construct(block.Get(), size);
    void* address = nullptr;
    if (!MemoryBlockAddress(block.Get(), address))
        return;
    // An empty block may have no address, and is still handed over.
    if (address && size > 0)
        std::memcpy(address, data, static_cast<size_t>(size));
    addSource(delegate, display.Get(), source.Get(), block.Get());
}

// The zeroing constructor means that an object the IDE makes itself has a null action, so running
// it does nothing.
ClassRecord sPluginDataSourceInterfaceClass = {
    .version = kPortageRecordVersion,
    .name = "PluginDataSourceInterface",
    .dataSize = sizeof(DataSourceInterfaceData),
    .constructor = HostEntry<ZeroInstanceData<sPluginDataSourceInterfaceClass>>,
    .methods = kDataSourceInterfaceMethods,
    .methodCount = std::size(kDataSourceInterfaceMethods)};

ClassRecord sPluginDataSourceClass = {.version = kPortageRecordVersion,
                                      .name = "PluginDataSource",
                                      .dataSize = sizeof(DataSourceData),
                                      .constructor = HostEntry<ZeroInstanceData<sPluginDataSourceClass>>,
                                      .methods = kDataSourceMethods,
                                      .methodCount = std::size(kDataSourceMethods)};

// Has a destructor, unlike the two classes above, because its data owns a reference.
ClassRecord sPluginDatabaseEngineClass = {.version = kPortageRecordVersion,
                                          .name = "PluginDatabaseEngine",
                                          .dataSize = sizeof(DatabaseEngineData),
                                          .destructor = HostEntry<DestroyPluginDatabaseEngine>,
                                          .methods = kDatabaseEngineMethods,
                                          .methodCount = std::size(kDatabaseEngineMethods)};

InterfaceRecord sPluginDBDialogDelegateInterface = {.version = kPortageRecordVersion,
                                                    .name = "PluginDBDialogDelegate",
                                                    .methods = kDialogDelegateMethods,
                                                    .methodCount = std::size(kDialogDelegateMethods)};

ModuleRecord sPluginDatabaseDelegateModule = {.version = kPortageRecordVersion,
                                              .name = "PluginDatabaseDelegate",
                                              .methods = kDelegateModuleMethods,
                                              .methodCount = std::size(kDelegateModuleMethods)};
