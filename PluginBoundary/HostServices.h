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
    X(PluginNewInstanceOfClass, TULEobject, (ClassRecord * record))                                          \
    /* The resolver itself, for code that hands it on; the same answers as the resolver given. */            \
    X(ResolverPPC, void*, (const char* serviceName))                                                         \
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
    /* One bound of a control (which 0: left, 1: top, 2: width, 3: height; other: 0), or sets one */         \
    /* (0 and 1 move the control, 2 and 3 size it). */                                                       \
    X(ctlPosGetter, int32_t, (TULEobject control, int32_t which))                                            \
    X(ctlPosSetter, void, (TULEobject control, int32_t which, int32_t value))                                \
    /* The visible and enabled flags of a control (0 or 1), or sets them: visible from a non-zero */         \
    /* value, enabled from a non-zero low byte; the middle argument of the enabled setter is unused. */      \
    X(GetControlVisible, uint8_t, (TULEobject control))                                                      \
    X(SetControlVisible, void, (TULEobject control, int32_t value))                                          \
    X(TULEGetControlEnabled, uint8_t, (TULEobject control))                                                  \
    X(controlEnabledSetter, void, (TULEobject control, int32_t unused, int32_t value))                       \
    /* The window a control sits on, no reference added; null for none. */                                   \
    X(getControlWindow, TULEobject, (TULEobject control))                                                    \
    /* The native window handle of a control (two names, one service); 0 for none. */                        \
    X(TULEGetControlHandle, uint32_t, (TULEobject control))                                                  \
    X(GetControlHWND, uint32_t, (TULEobject control))                                                        \
    /* The graphics a control draws into, owned by the caller; and a request to redraw it. */                \
    X(TULEGetControlGraphics, TULEobject, (TULEobject control))                                              \
    X(TULEInvalidateControl, void, (TULEobject control))                                                     \
    /* The IDE's environment: 1 while debugging and 1 in a built program (else 0); the project */            \
    /* folder and the default control font name, each with one reference for the caller (null for */         \
    /* none); the default control font size (0 for none). */                                                 \
    X(TULEInDebugMode, uint8_t, ())                                                                          \
    X(TULEinRuntime, uint8_t, ())                                                                            \
    X(TULEGetProjectFolder, TULEobject, ())                                                                  \
    X(PluginDefaultControlFont, TULEstring, ())                                                              \
    X(PluginDefaultControlFontSize, int32_t, ())                                                             \
    /* Data sources and database engines. The pair of values, the engine record and the connection */        \
    /* are kept as given, for the process's life; nothing is returned. */                                    \
    X(RegisterDataSourceInterface, void, (void* name, void* action))                                         \
    X(RegisterDataSource, void, (void* name, void* action))                                                  \
    X(PluginRegisterDBEngine, void, (void* engine))                                                          \
    X(RegisterDatabaseConnection, void, (void* connection))                                                  \
    /* A connection dialog: a new one owned by the caller (null when none was made), a field added */        \
    /* (the texts stay the caller's), shown (the text entered, owned by the caller; null when */             \
    /* cancelled) and deleted. */                                                                            \
    X(TULEDBConnectionDialogCreate, TULEobject, ())                                                          \
    X(TULEDBConnectionDialogAddField, void,                                                                  \
      (TULEobject dialog, TULEstring label, TULEstring defaultText, bool isMasked))                          \
    X(TULEDBConnectionDialogShow, TULEstring, (TULEobject dialog, TULEstring title))                         \
    X(TULEDBConnectionDialogDelete, void, (TULEobject dialog))                                               \
    /* Adds a data source to the project; the texts and the bytes stay the caller's. */                      \
    X(DesignAddDataSource, void,                                                                             \
      (const char* displayName, const char* sourceName, const void* data, int32_t length))                   \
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

// What the table fixes for one service at compile time: its function type and its name. Code that
// answers a service itself (a resolver of its own) declares its answer with this type, so an
// answer whose signature differs from the service's does not compile.
template <HostServiceId Id>
struct HostServiceTraits;

#define TARN_SERVICE_TRAITS(name, result, parameters)                                                        \
    template <>                                                                                              \
    struct HostServiceTraits<HostServiceId::name> {                                                          \
        using Function = result(*) parameters;                                                               \
        static constexpr const char* kName = #name;                                                          \
    };
TARN_HOST_SERVICES(TARN_SERVICE_TRAITS)
#undef TARN_SERVICE_TRAITS

// Typed access: HostService::Name() (or HostService::Bound<HostServiceId::Name>() where the
// service is a template argument) returns the service's function pointer or null.
namespace HostService {
template <HostServiceId Id>
typename HostServiceTraits<Id>::Function Bound()
{
    return reinterpret_cast<typename HostServiceTraits<Id>::Function>(BindHostService(Id));
}
#define TARN_SERVICE_ACCESSOR(name, result, parameters)                                                      \
    using name##Function = HostServiceTraits<HostServiceId::name>::Function;                                 \
    inline name##Function name() { return Bound<HostServiceId::name>(); }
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
