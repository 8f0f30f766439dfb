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

// Every host service, X(name, result, (parameters)), all cdecl, each with what its result means and
// who owns what comes back. A missing service gives null from its accessor and the caller takes
// the neutral result.
#define TARN_HOST_SERVICES(X)                                                                                \
    /* Registration. The record is kept for the process's life and the host writes a class's */              \
    /* instance-data offset into its dataOffset word; nothing is returned. */                                \
    X(RegisterPluginVersion, void, (int32_t version))                                                        \
    X(PluginRegisterClass, void, (ClassRecord * record))                                                     \
    X(PluginRegisterClassExtension, void, (ClassRecord * record))                                            \
    X(PluginRegisterControl, void, (ControlRecord * record))                                                 \
    X(PluginRegisterInterface, void, (InterfaceRecord * record))                                             \
    X(PluginRegisterModule, void, (ModuleRecord * record))                                                   \
    X(PluginRegisterMethod, void, (MethodEntry * entry))                                                     \
    X(PluginRegisterStructure, void, (StructureEntry * entry))                                               \
    X(PluginRegisterEnum, void, (EnumEntry * entry))                                                         \
    /* The class reference of a class, valid for the process; null when the host knows no such class. */     \
    X(pluginObjectType, void*, (const char* className))                                                      \
    /* A new constructed object; the caller owns its one reference. Null when nothing was made. */           \
    X(CreateInstance, TULEobject, (void* classReference))                                                    \
    X(PluginNewInstance, TULEobject, (const char* className))                                                \
    /* One reference more or less; null is allowed and ignored. */                                           \
    X(TULELockObject, void, (TULEobject object))                                                             \
    X(TULEUnlockObject, void, (TULEobject object))                                                           \
    X(TULELockString, void, (TULEstring string))                                                             \
    X(TULEUnlockString, void, (TULEstring string))                                                           \
    /* True when the object is of that class; nothing changes hands. */                                      \
    X(RuntimeObjectIsa, bool, (TULEobject object, void* classReference))                                     \
    /* The function of a method found by its declaration, or null; valid while the object lives */           \
    /* (for a global method, for the process). */                                                            \
    X(TULELoadObjectMethod, TarnFunction, (TULEobject object, const char* declaration))                      \
    X(TULELoadGlobalMethod, TarnFunction, (TULEobject unused, const char* declaration))                      \
    /* The handler the IDE installed for an event of a control, or null for none. */                         \
    X(GetEventInstance, TarnFunction, (TULEobject control, int32_t eventId))                                 \
    /* Raises the exception in the calling host code; the host takes a reference of its own, the */          \
    /* caller keeps and releases its own. */                                                                 \
    X(RuntimeRaiseException, void, (TULEobject exception))                                                   \
    /* A new string; the caller owns its one reference. Null for the empty string or when nothing */         \
    /* could be made. */                                                                                     \
    X(TULEBuildString, TULEstring, (const char* bytes, uint32_t length))                                     \
    X(TULEBuildStringWithEncoding, TULEstring, (const char* bytes, uint32_t length, uint32_t encoding))      \
    /* The encoding tag of a string; nothing changes hands. */                                               \
    X(TULEGetStringEncoding, uint32_t, (TULEstring string))                                                  \
    /* A new string in another encoding, owned by the caller; null when it cannot be converted. */           \
    X(TULEConvertString, TULEstring, (TULEstring string, uint32_t encoding))                                 \
    /* The string's own bytes, owned by the string and valid while it lives and is not changed. */           \
    X(StringGetCString, const char*, (TULEstring string))                                                    \
    /* True and *out filled with a heap copy of the bytes in that encoding, which the caller hands */        \
    /* back with PluginDisposeStringData; false when the bytes cannot be had. */                             \
    X(PluginGetStringData, bool, (TULEstring string, uint32_t encoding, PluginStringData * out))             \
    X(PluginDisposeStringData, void, (PluginStringData * data))                                              \
    /* Property reads: true when the property was found and *value set; a string or object read */           \
    /* carries one reference for the caller. */                                                              \
    X(TULEGetPropValueInt, bool, (TULEobject object, const char* name, int32_t* value))                      \
    X(TULEGetPropValueDouble, bool, (TULEobject object, const char* name, double* value))                    \
    X(TULEGetPropValueBool, bool, (TULEobject object, const char* name, bool* value))                        \
    X(TULEGetPropValueString, bool, (TULEobject object, const char* name, TULEstring* value))                \
    X(TULEGetPropValueObject, bool, (TULEobject object, const char* name, TULEobject* value))                \
    X(TULEGetPropValueSingle, bool, (TULEobject object, const char* name, float* value))                     \
    /* Property writes: true when set; the object takes its own reference on a string or object, */          \
    /* the caller keeps its own. */                                                                          \
    X(TULESetPropValueInt, bool, (TULEobject object, const char* name, int32_t value))                       \
    X(TULESetPropValueDouble, bool, (TULEobject object, const char* name, double value))                     \
    X(TULESetPropValueBoolean, bool, (TULEobject object, const char* name, bool value))                      \
    X(TULESetPropValueString, bool, (TULEobject object, const char* name, TULEstring value))                 \
    X(TULESetPropValueObject, bool, (TULEobject object, const char* name, TULEobject value))                 \
    /* A new variant holding the value, owned by the caller; a string is referenced by the variant. */       \
    X(Int32ToVariant, TULEobject, (int32_t value))                                                           \
    X(DoubleToVariant, TULEobject, (double value))                                                           \
    X(BooleanToVariant, TULEobject, (bool value))                                                            \
    X(StringToVariant, TULEobject, (TULEstring value))                                                       \
    X(ColorToVariant, TULEobject, (uint32_t value))                                                          \
    X(SingleToVariant, TULEobject, (float value))                                                            \
    /* A new array of that element kind and upper bound (-1: empty), owned by the caller; null when */       \
    /* it cannot be made. */                                                                                 \
    X(RuntimeArrayCreateSingleDimBoundedArray, TULEobject, (int32_t elementKind, int32_t upper))             \
    /* The upper bound of an array, -1 when empty; nothing changes hands. */                                 \
    X(RuntimeUBound, int32_t, (TULEobject array))                                                            \
    /* The element reader (array, index) or writer (array, value, index) of an array, valid while */         \
    /* the array lives; a string or object read carries a reference for the caller. */                       \
    X(RuntimeArrayDirectGetGetProc, TarnFunction, (TULEobject array))                                        \
    X(RuntimeArrayDirectGetSetProc, TarnFunction, (TULEobject array))                                        \
    /* The origin of a graphics object, read into *x and *y or set; nothing changes hands. */                \
    X(TULEGetGraphicsOrigin, void, (TULEobject graphics, int32_t * x, int32_t * y))                          \
    X(TULESetGraphicsOrigin, void, (TULEobject graphics, int32_t x, int32_t y))                              \
    /* A new picture copied from 24-bit rows, owned by the caller; null when none was made. */               \
    X(TULEBuildPictureFromBuffer, TULEobject,                                                                \
      (int32_t width, int32_t height, int32_t one, const void* rows, int32_t bytesPerRow))                   \
    /* The native handle of a window, owned by the window; null for none. */                                 \
    X(TULEGetWindowHandle, void*, (TULEobject window))                                                       \
    /* The bounds of a control into *bounds; nothing changes hands. */                                       \
    X(GetControlBounds, void, (TULEobject control, ControlBounds * bounds))                                  \
    /* A new host database over an engine's database, owned by the caller; and the engine's */               \
    /* database inside a host database, owned by the host database. Null for none. */                        \
    X(TULEdbDatabaseFromDBDatabase, TULEobject, (void* engineDatabase, void* engineRecord))                  \
    X(TULEGetDBFromTULEdbDatabase, void*, (TULEobject database))                                             \
    /* Reports a failed check (source, line, condition, "", "") and returns; the texts stay the caller's. */ \
    X(TarnAssert, void,                                                                                      \
      (const char* source, int32_t line, const char* condition, const char* unused1, const char* unused2))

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
#define TARN_SERVICE_ACCESSOR(name, result, parameters)                                                      \
    using name##Function = result(*) parameters;                                                             \
    inline name##Function name()                                                                             \
    {                                                                                                        \
        return reinterpret_cast<name##Function>(BindHostService(HostServiceId::name));                       \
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
