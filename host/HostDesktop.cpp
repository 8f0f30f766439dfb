// Graphics, windows and databases as far as plug-ins reach them: a Graphics object's origin
// (properties "OriginX", "OriginY"), a Window's native handle (property "Handle", set by tests),
// and the host database that wraps an engine's database ("TULEdbDatabaseFromDBDatabase").
// Services given an object of another class do nothing and give 0 or null.
#include "HostInternal.h"

namespace tarnhost::detail {
namespace {

struct GraphicsData {
    int32_t originX;
    int32_t originY;
};

struct DatabaseData {
    void* engineDatabase;
    void* engineRecord;
};

HostClass* sGraphics = nullptr;
HostClass* sWindow = nullptr;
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

template <typename Data, HostClass** Cls, int32_t Data::*Field>
bool GetIntField(TULEobject self, Value& out)
{
    out.type = Value::Type::Integer;
    out.integer = DataIfA<Data>(self, *Cls)->*Field;
    return true;
}

template <typename Data, HostClass** Cls, int32_t Data::*Field>
bool SetIntField(TULEobject self, const Value& in)
{
    if (in.type != Value::Type::Integer)
        return false;
    DataIfA<Data>(self, *Cls)->*Field = in.integer;
    return true;
}

struct WindowData {
    int32_t handle;
};

void ServiceGetGraphicsOrigin(TULEobject graphics, int32_t* x, int32_t* y)
{
    auto* data = DataIfA<GraphicsData>(graphics, sGraphics);
    if (!data)
        return;
    if (x)
        *x = data->originX;
    if (y)
        *y = data->originY;
}

void ServiceSetGraphicsOrigin(TULEobject graphics, int32_t x, int32_t y)
{
    if (auto* data = DataIfA<GraphicsData>(graphics, sGraphics))
        *data = {x, y};
}

void* ServiceGetWindowHandle(TULEobject window)
{
    auto* data = DataIfA<WindowData>(window, sWindow);
    return data ? reinterpret_cast<void*>(static_cast<uintptr_t>(data->handle)) : nullptr;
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

void InstallDesktop()
{
    sGraphics = DefineClass("Graphics", "", sizeof(GraphicsData), nullptr, nullptr);
    AddNativeProperty(sGraphics, "OriginX", "Integer",
                      GetIntField<GraphicsData, &sGraphics, &GraphicsData::originX>,
                      SetIntField<GraphicsData, &sGraphics, &GraphicsData::originX>);
    AddNativeProperty(sGraphics, "OriginY", "Integer",
                      GetIntField<GraphicsData, &sGraphics, &GraphicsData::originY>,
                      SetIntField<GraphicsData, &sGraphics, &GraphicsData::originY>);
    sWindow = DefineClass("Window", "", sizeof(WindowData), nullptr, nullptr);
    AddNativeProperty(sWindow, "Handle", "Integer", GetIntField<WindowData, &sWindow, &WindowData::handle>,
                      SetIntField<WindowData, &sWindow, &WindowData::handle>);
    sDatabase = DefineClass("Database", "", sizeof(DatabaseData), nullptr, nullptr);
}

void AddDesktopServices(ServiceTable& table)
{
    table["TULEGetGraphicsOrigin"] = reinterpret_cast<void*>(ServiceGetGraphicsOrigin);
    table["TULESetGraphicsOrigin"] = reinterpret_cast<void*>(ServiceSetGraphicsOrigin);
    table["TULEGetWindowHandle"] = reinterpret_cast<void*>(ServiceGetWindowHandle);
    table["TULEdbDatabaseFromDBDatabase"] = reinterpret_cast<void*>(ServiceDatabaseFromEngineDatabase);
    table["TULEGetDBFromTULEdbDatabase"] = reinterpret_cast<void*>(ServiceEngineDatabaseOf);
}

}  // namespace tarnhost::detail
