// Databases as far as plug-ins reach them: the host database that wraps an engine's database
// ("TULEdbDatabaseFromDBDatabase") and the way back. Given an object of another class the service
// gives null.
#include "HostInternal.h"

namespace tarnhost::detail {
namespace {

struct DatabaseData {
    void* engineDatabase;
    void* engineRecord;
};

HostClass* sDatabase = nullptr;

// The data cls adds to object, when object is of cls or a subclass; null otherwise.
template <typename Data>
Data* DataIfA(TULEobject object, const HostClass* cls)
{
    ObjectHeader* header = Header(object);
    for (HostClass* c = header ? header->cls : nullptr; c; c = c->superclass)
        if (c == cls)
            return reinterpret_cast<Data*>(DataOf(object, cls));
    return nullptr;
}

TULEobject ServiceDatabaseFromEngineDatabase(void* engineDatabase, void* engineRecord)
{
    if (!engineDatabase)
        return nullptr;
    TULEobject database = CreateObject(sDatabase);
    if (auto* data = DataIfA<DatabaseData>(database, sDatabase))
        *data = {engineDatabase, engineRecord};
    return database;
}

void* ServiceEngineDatabaseOf(TULEobject database)
{
    auto* data = DataIfA<DatabaseData>(database, sDatabase);
    return data ? data->engineDatabase : nullptr;
}

}  // namespace

void InstallDesktop() { sDatabase = DefineClass("Database", "", sizeof(DatabaseData), nullptr, nullptr); }

void AddDesktopServices(ServiceTable& table)
{
    table["TULEdbDatabaseFromDBDatabase"] = reinterpret_cast<void*>(ServiceDatabaseFromEngineDatabase);
    table["TULEGetDBFromTULEdbDatabase"] = reinterpret_cast<void*>(ServiceEngineDatabaseOf);
}

}  // namespace tarnhost::detail
