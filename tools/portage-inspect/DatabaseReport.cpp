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

template <typename Result>
Result CallWithoutArguments(TULEobject object, const char* declaration)
{
    tarnhost::AnyFunction method = tarnhost::FindMethod(object, declaration);
    return method ? tarnhost::Call<Result>(method, object) : Result{};
}

ReportNode NameOf(TULEobject object)
{
    TULEstring name = object ? CallWithoutArguments<TULEstring>(object, "Name() as String") : nullptr;
    if (!name)
        return ReportNode();
    ReportNode node = ReportNode::String(tarnhost::Utf8(name));
    tarnhost::ReleaseString(name);
    return node;
}

ReportNode Names(TULEobject definition, const char* countName, const char* declaration)
{
    ReportNode names = ReportNode::Array();
    for (int32_t i = 0, count = CountOf(definition, countName); i < count; ++i) {
        TULEobject member = Indexed(definition, declaration, i);
        names.Append(NameOf(member));
        tarnhost::Release(member);
    }
    return names;
}

ReportNode DescribeEngine(TULEobject engine)
{
    ReportNode node = ReportNode::Object();
    node.Add("Options",
             ReportNode::Integer(CallWithoutArguments<int32_t>(engine, "GetOptions() As Integer")));
    ReportNode& types = node.Add("SupportedTypes", ReportNode::Object());
    TULEobject collection = CallWithoutArguments<TULEobject>(engine, "GetSupportTypes() As Collection");
    for (auto& [value, key] : tarnhost::CollectionItems(collection))
        types.Add(key, ReportNode::String(tarnhost::VariantText(value)));
    tarnhost::Release(collection);
    ReportNode& implemented = node.Add("Implemented", ReportNode::Array());
    for (const char* function : kSchemaFunctions) {
        const std::string has = std::string("Has") + function + "Implemented() As Boolean";
        if (CallWithoutArguments<bool>(engine, has.c_str()))
            implemented.Append(ReportNode::String(function));
    }
    return node;
}

ReportNode RunDataSource(TULEobject source)
{
    ReportNode node = ReportNode::Object();
    node.Add("dataSource", NameOf(source));
    TULEobject data = tarnhost::NewObject("MemoryBlock");
    if (tarnhost::AnyFunction construct = tarnhost::FindMethod(data, "Constructor(bytes As Integer)"))
        tarnhost::Call<void>(construct, data, int32_t{0});
    tarnhost::AnyFunction action = tarnhost::FindMethod(source, "Action( data as MemoryBlock ) as Database");
    TULEobject database = action ? tarnhost::Call<TULEobject>(action, source, data) : nullptr;
    node.Add("database", ReportNode::Boolean(database != nullptr));
    tarnhost::Release(database);
    tarnhost::Release(data);
    TULEobject engine =
        CallWithoutArguments<TULEobject>(source, "GetDatabaseEngine() as PluginDatabaseEngine");
    node.Add("engine", engine ? DescribeEngine(engine) : ReportNode());
    tarnhost::Release(engine);
    return node;
}

}  // namespace

ReportNode DataSourceInterfaceNames(TULEobject definition)
{
    return Names(definition, "DataSourceInterfaceCount", kDataSourceInterface);
}

ReportNode DataSourceNames(TULEobject definition)
{
    return Names(definition, "DataSourceCount", kDataSource);
}

ReportNode DataSourceDatabases(TULEobject definition)
{
    ReportNode runs = ReportNode::Array();
    for (int32_t i = 0, count = CountOf(definition, "DataSourceCount"); i < count; ++i) {
        TULEobject source = Indexed(definition, kDataSource, i);
        runs.Append(source ? RunDataSource(source) : ReportNode());
        tarnhost::Release(source);
    }
    return runs;
}
