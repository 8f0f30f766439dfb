/*
 * Asks a plug-in definition for its data sources and their interfaces by index, and describes what
 * each source gives when it is run. Methods are looked up by their declaration text, and a missing
 * one yields an empty value in place of an error. Objects and strings obtained from these calls
 * are released here once the report has its own copy of what they said.
 */
#include "DatabaseReport.h"

#include <string>

namespace {

constexpr char kDataSourceInterface[] =
    "GetDataSourceInterface( index As Integer) as PluginDataSourceInterface";
constexpr char kDataSource[] = "GetDataSource( index As Integer) as PluginDataSource";

// The schema functions of an engine, in the order of its table.
constexpr const char* kSchemaFunctions[] = {"CreateTable",           "DropTable",       "DropColumn",
                                            "AlterTableName",        "AlterColumnName", "AlterColumnType",
                                            "AlterColumnConstraint", "AddColumn"};

// A count that cannot be read becomes 0, so the loops over it do nothing.
int32_t CountOf(TULEobject object, const char* name)
{
    int32_t count = 0;
    return tarnhost::GetInt(object, name, &count) ? count : 0;
}

// The object GetX( index ) gives, owned by the caller; null when the method or the object is missing.
TULEobject Indexed(TULEobject owner, const char* declaration, int32_t index)
{
    tarnhost::AnyFunction get = tarnhost::FindMethod(owner, declaration);
    return get ? tarnhost::Call<TULEobject>(get, owner, index) : nullptr;
}

// Result is chosen to go with the return type in the declaration, such as int32_t for Integer; a
// missing method gives its zero value: 0, false or null.
template <typename Result>
Result CallWithoutArguments(TULEobject object, const char* declaration)
{
    tarnhost::AnyFunction method = tarnhost::FindMethod(object, declaration);
    return method ? tarnhost::Call<Result>(method, object) : Result{};
}

// Gives no value when the object, the method or the string is missing, which differs from a name
// that is empty text. The string is copied to UTF-8 before it is released.
report::Text NameOf(TULEobject object)
{
    TULEstring name = object ? CallWithoutArguments<TULEstring>(object, "Name() as String") : nullptr;
    if (!name)
        return std::nullopt;
    std::string text = tarnhost::Utf8(name);
    tarnhost::ReleaseString(name);
    return text;
}

std::vector<report::Text> Names(TULEobject definition, const char* countName, const char* declaration)
{
    std::vector<report::Text> names;
    for (int32_t i = 0, count = CountOf(definition, countName); i < count; ++i) {
        TULEobject member = Indexed(definition, declaration, i);
        // A missing member still adds an entry without a value, so positions in the list remain
        // the plug-in's indexes.
        names.push_back(NameOf(member));
        tarnhost::Release(member);
    }
    return names;
}

report::Engine DescribeEngine(TULEobject engine)
{
    report::Engine described;
    described.options = CallWithoutArguments<int32_t>(engine, "GetOptions() As Integer");
    TULEobject collection = CallWithoutArguments<TULEobject>(engine, "GetSupportTypes() As Collection");
    // The items come as value and key, but the report stores the key first and the value as text.
    // They are read before the collection is released.
    for (auto& [value, key] : tarnhost::CollectionItems(collection))
        described.supportedTypes.emplace_back(key, tarnhost::VariantText(value));
    tarnhost::Release(collection);
    for (const char* function : kSchemaFunctions) {
        // For "CreateTable" this makes "HasCreateTableImplemented() As Boolean". A function whose
        // Has method is missing counts as not implemented, the same as one that answers false.
        const std::string has = std::string("Has") + function + "Implemented() As Boolean";
        if (CallWithoutArguments<bool>(engine, has.c_str()))
            described.implemented.push_back(function);
    }
    return described;
}

// Runs the source's Action once and then describes its engine. The engine is asked for whether or
// not Action gave a database, so a run can report one without the other.
report::DataSourceRun RunDataSource(TULEobject source)
{
    report::DataSourceRun run;
    run.dataSource = NameOf(source);
    // Action takes a MemoryBlock, so it is handed one constructed with 0 bytes. The block is
    // released after the call that uses it.
    TULEobject data = tarnhost::NewObject("MemoryBlock");
    if (tarnhost::AnyFunction construct = tarnhost::FindMethod(data, "Constructor(bytes As Integer)"))
        tarnhost::Call<void>(construct, data, int32_t{0});
    tarnhost::AnyFunction action = tarnhost::FindMethod(source, "Action( data as MemoryBlock ) as Database");
    TULEobject database = action ? tarnhost::Call<TULEobject>(action, source, data) : nullptr;
    // Only whether a database came back is recorded; the object itself is released straight away.
    run.database = database != nullptr;
    tarnhost::Release(database);
    tarnhost::Release(data);
    TULEobject engine =
        CallWithoutArguments<TULEobject>(source, "GetDatabaseEngine() as PluginDatabaseEngine");
    if (engine)
        run.engine = DescribeEngine(engine);
    tarnhost::Release(engine);
    return run;
}

}  // namespace

std::vector<report::Text> DataSourceInterfaceNames(TULEobject definition)
{
    return Names(definition, "DataSourceInterfaceCount", kDataSourceInterface);
}

std::vector<report::Text> DataSourceNames(TULEobject definition)
{
    return Names(definition, "DataSourceCount", kDataSource);
}

// Runs the sources one after another, in index order, with one entry for each index.
std::vector<report::DataSourceRun> DataSourceDatabases(TULEobject definition)
{
    std::vector<report::DataSourceRun> runs;
    for (int32_t i = 0, count = CountOf(definition, "DataSourceCount"); i < count; ++i) {
        TULEobject source = Indexed(definition, kDataSource, i);
        if (source) {
            runs.push_back(RunDataSource(source));
        } else {
            // A source that could not be had is marked nil and not left out, so later runs keep
            // their index.
            runs.emplace_back();
            runs.back().nil = true;
        }
        tarnhost::Release(source);
    }
    return runs;
}
