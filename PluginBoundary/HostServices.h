// Host services: every service of the IDE's plug-in host, bound lazily by name.
//
// One table holds {service name, cached address}. At each use the caller asks for the service;
// a null cache entry sends the literal name to the stored HostResolver and keeps the answer. A name
// the host does not know gives null, the entry stays null and the next use asks again; the caller
// then takes its neutral result (null, 0, false) or skips the step. Nothing here ever calls a
// null address.
//
//     if (auto lock = HostService::TULELockString()) lock(s);
//
// Why this folder exists: Portage.dll and Toolshed.dll bind the host in exactly the same way and
// share the host string and failure helpers, so the glue is written once here instead of copied.
// The static library is linked into each DLL separately, so each DLL still has its own resolver,
// its own table and its own process-wide caches; nothing is shared between them at run time.
// Nothing here knows Universal, the host stand-in or either product.
//
// Storing a resolver (SetHostResolver) forgets every cached address and every one-time lookup,
// because they belong to the previous host; the products store it once, in TULEPluginMain.
// Not thread-safe: every call arrives on the host's main thread.
#pragma once

#include "PluginRecords.h"

// Every host service: X(name, result, (parameters)). All cdecl.
#define TARN_HOST_SERVICES(X)                                                                   \
    X(RegisterPluginVersion, void, (int32_t version))                                           \
    X(PluginRegisterClass, void, (ClassRecord * record))                                        \
    X(PluginRegisterClassExtension, void, (ClassRecord * record))                               \
    X(PluginRegisterControl, void, (ControlRecord * record))                                    \
    X(PluginRegisterInterface, void, (InterfaceRecord * record))                                \
    X(PluginRegisterModule, void, (ModuleRecord * record))                                      \
    X(PluginRegisterMethod, void, (MethodEntry * entry))                                        \
    X(PluginRegisterStructure, void, (StructureEntry * entry))                                  \
    X(PluginRegisterEnum, void, (EnumEntry * entry))                                            \
    X(pluginObjectType, void*, (const char* className))                                         \
    X(CreateInstance, TULEobject, (void* classReference))                                       \
    X(PluginNewInstance, TULEobject, (const char* className))                                   \
    X(TULELockObject, void, (TULEobject object))                                                \
    X(TULEUnlockObject, void, (TULEobject object))                                              \
    X(TULELockString, void, (TULEstring string))                                                \
    X(TULEUnlockString, void, (TULEstring string))                                              \
    X(RuntimeObjectIsa, bool, (TULEobject object, void* classReference))                        \
    X(TULELoadObjectMethod, TarnFunction, (TULEobject object, const char* declaration))         \
    X(TULELoadGlobalMethod, TarnFunction, (TULEobject unused, const char* declaration))         \
    X(GetEventInstance, TarnFunction, (TULEobject control, int32_t eventId))                    \
    X(RuntimeRaiseException, void, (TULEobject exception))                                      \
    X(TULEBuildString, TULEstring, (const char* bytes, uint32_t length))                        \
    X(TULEBuildStringWithEncoding, TULEstring,                                                  \
      (const char* bytes, uint32_t length, uint32_t encoding))                                  \
    X(TULEGetStringEncoding, uint32_t, (TULEstring string))                                     \
    X(TULEConvertString, TULEstring, (TULEstring string, uint32_t encoding))                    \
    X(StringGetCString, const char*, (TULEstring string))                                       \
    X(PluginGetStringData, bool, (TULEstring string, uint32_t encoding, PluginStringData * out)) \
    X(PluginDisposeStringData, void, (PluginStringData * data))                                 \
    X(TULEGetPropValueInt, bool, (TULEobject object, const char* name, int32_t* value))         \
    X(TULEGetPropValueDouble, bool, (TULEobject object, const char* name, double* value))       \
    X(TULEGetPropValueBool, bool, (TULEobject object, const char* name, bool* value))           \
    X(TULEGetPropValueString, bool, (TULEobject object, const char* name, TULEstring * value))  \
    X(TULEGetPropValueObject, bool, (TULEobject object, const char* name, TULEobject * value))  \
    X(TULEGetPropValueSingle, bool, (TULEobject object, const char* name, float* value))        \
    X(TULESetPropValueInt, bool, (TULEobject object, const char* name, int32_t value))          \
    X(TULESetPropValueDouble, bool, (TULEobject object, const char* name, double value))        \
    X(TULESetPropValueBoolean, bool, (TULEobject object, const char* name, bool value))         \
    X(TULESetPropValueString, bool, (TULEobject object, const char* name, TULEstring value))    \
    X(TULESetPropValueObject, bool, (TULEobject object, const char* name, TULEobject value))    \
    X(Int32ToVariant, TULEobject, (int32_t value))                                              \
    X(DoubleToVariant, TULEobject, (double value))                                              \
    X(BooleanToVariant, TULEobject, (bool value))                                               \
    X(StringToVariant, TULEobject, (TULEstring value))                                          \
    X(ColorToVariant, TULEobject, (uint32_t value))                                             \
    X(SingleToVariant, TULEobject, (float value))                                               \
    X(RuntimeArrayCreateSingleDimBoundedArray, TULEobject, (int32_t elementKind, int32_t upper)) \
    X(RuntimeUBound, int32_t, (TULEobject array))                                               \
    X(RuntimeArrayDirectGetGetProc, TarnFunction, (TULEobject array))                           \
    X(RuntimeArrayDirectGetSetProc, TarnFunction, (TULEobject array))                           \
    X(TULEGetGraphicsOrigin, void, (TULEobject graphics, int32_t * x, int32_t * y))             \
    X(TULESetGraphicsOrigin, void, (TULEobject graphics, int32_t x, int32_t y))                 \
    X(TULEBuildPictureFromBuffer, TULEobject,                                                   \
      (int32_t width, int32_t height, int32_t one, const void* rows, int32_t bytesPerRow))      \
    X(TULEGetWindowHandle, void*, (TULEobject window))                                          \
    X(GetControlBounds, void, (TULEobject control, ControlBounds * bounds))                     \
    X(TULEdbDatabaseFromDBDatabase, TULEobject, (void* engineDatabase, void* engineRecord))     \
    X(TULEGetDBFromTULEdbDatabase, void*, (TULEobject database))                                \
    X(TarnAssert, void,                                                                         \
      (const char* source, int32_t line, const char* condition, const char* unused1,           \
       const char* unused2))

enum class HostServiceId : unsigned {
#define TARN_SERVICE_ID(name, result, parameters) name,
    TARN_HOST_SERVICES(TARN_SERVICE_ID)
#undef TARN_SERVICE_ID
        Count
};

// Stores the resolver the host handed to TULEPluginMain and forgets everything cached before.
void SetHostResolver(HostResolver resolver);
HostResolver StoredHostResolver();

// The cached address of a service, asking the resolver when it is still null. Null when the
// resolver is missing or does not know the name.
void* BindHostService(HostServiceId id);

// Typed access: HostService::Name() returns the service's function pointer or null.
namespace HostService {
#define TARN_SERVICE_ACCESSOR(name, result, parameters)                         \
    using name##Function = result(*) parameters;                                \
    inline name##Function name()                                                \
    {                                                                           \
        return reinterpret_cast<name##Function>(BindHostService(HostServiceId::name)); \
    }
TARN_HOST_SERVICES(TARN_SERVICE_ACCESSOR)
#undef TARN_SERVICE_ACCESSOR
}  // namespace HostService

// A value asked of the host once and then kept, even when it is null: the class reference of a
// named class (pluginObjectType) or a global method found by its declaration
// (TULELoadGlobalMethod). Declare one as a static object per value; storing a new resolver makes
// every such value be asked again.
class HostLookupOnce {
public:
    enum class Kind { ClassReference, GlobalMethod };
    HostLookupOnce(Kind kind, const char* text);
    ~HostLookupOnce();
    HostLookupOnce(const HostLookupOnce&) = delete;
    HostLookupOnce& operator=(const HostLookupOnce&) = delete;

    void* Get();
    const char* Text() const { return mText; }

    static void ForgetAll();

private:
    Kind mKind;
    const char* mText;
    bool mLookedUp = false;
    void* mValue = nullptr;
    HostLookupOnce* mNext;
};
