/*
 * Answers a plug-in's request for a host service by name, first from a fixed table of replacements
 * and then from the IDE's resolver. The registering replacements append to the lists of
 * sCurrentPluginDefinition, while the instance-making ones look among the plug-in classes before
 * they turn to the host. Both globals are shared state that the functions here test for null
 * before use, so a registration arriving outside a load leaves no trace in a definition.
 * BridgeResolver is the way in, and ResolveBridgeService makes the choice.
 */
#include "BridgeResolver.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "DesignTimeServices.h"
#include "HostEntry.h"
#include "HostServices.h"
#include "HostText.h"
#include "PluginClassInstance.h"
#include "PluginClasses.h"
#include "PluginDataSources.h"
#include "PluginDefinitionRecord.h"
#include "PortageException.h"
#include "PortageLoader.h"
#include "TULEstring.h"
#include "stringmap.h"

PluginDefinition* sCurrentPluginDefinition = nullptr;
PortageLoader* sCurrentPortage = nullptr;

namespace {

// Raises a PortageException and gives true for a version above kHighestRecordVersion; the highest
// version itself passes. The raising call may come back, so a caller must act on the result and
// return instead of relying on control being lost.
bool Refused(int32_t version)
{
    if (version <= kHighestRecordVersion)
        return false;
    RaisePortageException();
    return true;
}

// Keeps the version as given, and a later call during the same load replaces it.
void RecordVersion(int32_t version)
{
    if (sCurrentPluginDefinition)
        sCurrentPluginDefinition->sdkVersion = version;
}

// Does not go through RecordInto because a class needs a second step: RememberPluginClass ties it
// to its definition, which is what lets the lookups by name further down find it. The order of the
// tests matters: null comes first because Refused is passed record->version, and the definition
// comes last, so a record that is too new raises even when no load is running.
void RecordClass(ClassRecord* record)
{
    if (!record || Refused(record->version) || !sCurrentPluginDefinition)
        return;
    RememberPluginClass(record, sCurrentPluginDefinition);
    sCurrentPluginDefinition->classes.Append(record);
}

// What a plug-in registers, appended to the current definition's list. A record that carries an
// interface version is ignored when null and refused (a PortageException) above the highest
// version read; entries and pointers without a version are kept as they come.
template <auto List, typename Item>
void RecordInto(Item* item)
{
    // Decided at compile time for each Item type: where item->version does not compile, as with
    // void, the null and version tests are left out altogether and a null pointer is appended like
    // any other.
    if constexpr (requires { item->version; }) {
        if (!item || Refused(item->version))
            return;
    }
    if (sCurrentPluginDefinition)
        (sCurrentPluginDefinition->*List).Append(item);
}

// These are constant expressions so that the table below can take them as template arguments. Each
// fixes both the list and the record type, and so has the plain function type that Replace
// compares with the service's.
constexpr auto RecordClassExtension = RecordInto<&PluginDefinition::classExtensions, ClassRecord>;
constexpr auto RecordControl = RecordInto<&PluginDefinition::controls, ControlRecord>;
constexpr auto RecordInterface = RecordInto<&PluginDefinition::interfaces, InterfaceRecord>;
constexpr auto RecordModule = RecordInto<&PluginDefinition::modules, ModuleRecord>;
constexpr auto RecordMethod = RecordInto<&PluginDefinition::methods, MethodEntry>;
constexpr auto RecordStructure = RecordInto<&PluginDefinition::structures, StructureEntry>;
constexpr auto RecordEnum = RecordInto<&PluginDefinition::enums, EnumEntry>;
constexpr auto RecordDatabaseEngine = RecordInto<&PluginDefinition::databaseEngines, void>;
constexpr auto RecordDatabaseConnection = RecordInto<&PluginDefinition::databaseConnections, void>;

// The pair is allocated only when there is a definition to take it, so a call outside a load
// allocates nothing. The list receives the raw pointer, and name and action are stored untested.
void RecordPair(SimpleVector<DataSourcePair*> PluginDefinition::*list, void* name, void* action)
{
    if (sCurrentPluginDefinition)
        (sCurrentPluginDefinition->*list).Append(new DataSourcePair{name, action});
}

void RecordDataSourceInterface(void* name, void* action)
{
    RecordPair(&PluginDefinition::dataSourceInterfaces, name, action);
}

void RecordDataSource(void* name, void* action) { RecordPair(&PluginDefinition::dataSources, name, action); }

// The engine is noted before the host is asked, so it is noted even when the host lacks the
// service and the result is null.
TULEobject DatabaseFromEngineDatabase(void* database, void* engine)
{
    NoteDatabaseEngine(engine);
    auto forward = HostService::TULEdbDatabaseFromDBDatabase();
    return forward ? forward(database, engine) : nullptr;
}

// Plug-in classes come first, so a remembered class wins over a host class of the same name; the
// host is asked only when no record is found.
TULEobject NewInstanceByName(const char* name)
{
    if (ClassRecord* record = FindPluginClass(name))
        return NewPluginClassInstance(record, PluginClassOwner(name));
    auto create = HostService::PluginNewInstance();
    return create ? create(name) : nullptr;
}

// Uses only the record's name, so the instance comes from whatever FindPluginClass has for that
// name, or from the host when it has nothing. A null record goes on as a null name.
TULEobject NewInstanceOfClass(ClassRecord* record)
{
    return NewInstanceByName(record ? record->name : nullptr);
}

// The reference may be a fake one handed out by ObjectType. Such a reference is turned back into
// its class name and made by name; it must not reach the host's CreateInstance, which is meant for
// the host's own references.
TULEobject NewInstanceOfReference(void* reference)
{
    if (!reference)
        return nullptr;
    if (const char* name = FauxReferenceClassName(reference))
        return NewInstanceByName(name);
    auto create = HostService::CreateInstance();
    return create ? create(reference) : nullptr;
}

// While a loader is active, the name is noted as a dependency before it is resolved, so it is
// noted even if it turns out to be a plug-in class or is not found at all. Repeated requests
// append the name again.
void* ObjectType(const char* name)
{
    if (sCurrentPortage) {
        // A null name is given length 0 here because strlen must not be called on null.
        HostStringReference dependency(
            HostStringFromBytes(name, name ? static_cast<uint32_t>(strlen(name)) : 0, kEncodingUTF8));
        if (dependency)
            sCurrentPortage->dependencies.Append(std::move(dependency));
    }
    // The fake reference has to be tried before the host, since NewInstanceOfReference relies on
    // it to recognise a plug-in class later.
    if (void* faux = FauxClassReference(name))
        return faux;
    auto hostObjectType = HostService::pluginObjectType();
    return hostObjectType ? hostObjectType(name) : nullptr;
}

using Id = HostServiceId;

// The bridge's answer for the service Which: Function handed out as a host entry. Function must
// have the service's own type, so an answer whose signature differs from the service's does not
// compile.
template <HostServiceId Which, auto Function>
BridgeReplacement Replace()
{
    using Service = HostServiceTraits<Which>;
    static_assert(std::is_same_v<decltype(Function), typename Service::Function>,
                  "a replacement has the type of the service it answers");
    // The typed variable makes the compiler check that the host entry, too, has the service's
    // signature; the cast to void* below would accept any function.
    const typename Service::Function entry = HostEntry<Function>;
    return {Service::kName, reinterpret_cast<void*>(entry)};
}

// A service the bridge withholds: asking for it gives null, not the IDE's function.
template <HostServiceId Which>
BridgeReplacement Withhold()
{
    return {HostServiceTraits<Which>::kName, nullptr};
}

// The bridge resolver itself answers ResolverPPC, so a resolver a plug-in hands on keeps the
// replacements.
BridgeReplacement Itself()
{
    // Replace is not used because BridgeResolver already passes through HostEntry and would be
    // wrapped a second time.
    const HostServiceTraits<Id::ResolverPPC>::Function itself = BridgeResolver;
    return {HostServiceTraits<Id::ResolverPPC>::kName, reinterpret_cast<void*>(itself)};
}

// Services the bridge answers itself, in table order; every other name reaches the IDE unchanged.
const BridgeReplacement kReplacements[] = {
    Replace<Id::RegisterPluginVersion, RecordVersion>(),
    Replace<Id::PluginRegisterControl, RecordControl>(),
    Replace<Id::PluginRegisterMethod, RecordMethod>(),
    Replace<Id::PluginRegisterModule, RecordModule>(),
    Replace<Id::PluginRegisterClass, RecordClass>(),
    Replace<Id::PluginRegisterInterface, RecordInterface>(),
    Replace<Id::PluginRegisterClassExtension, RecordClassExtension>(),
    Itself(),
    // Questions about design-time control instances and the IDE's environment.
    Replace<Id::GetControlBounds, DesignGetControlBounds>(),
    Replace<Id::ctlPosGetter, DesignControlPositionGetter>(),
    Replace<Id::ctlPosSetter, DesignControlPositionSetter>(),
    Replace<Id::TULEInDebugMode, DesignInDebugMode>(),
    Replace<Id::TULEinRuntime, DesignInRuntime>(),
    Replace<Id::TULEGetProjectFolder, DesignGetProjectFolder>(),
    Replace<Id::GetControlVisible, DesignGetControlVisible>(),
    Replace<Id::TULEGetControlEnabled, DesignGetControlEnabled>(),
    Replace<Id::TULEGetControlHandle, DesignGetControlHandle>(),
    Replace<Id::GetControlHWND, DesignGetControlHandle>(),
    Replace<Id::getControlWindow, DesignGetControlWindow>(),
    Replace<Id::controlEnabledSetter, DesignControlEnabledSetter>(),
    Replace<Id::SetControlVisible, DesignSetControlVisible>(),
    Replace<Id::RegisterDataSourceInterface, RecordDataSourceInterface>(),
    Replace<Id::PluginRegisterDBEngine, RecordDatabaseEngine>(),
    Replace<Id::RegisterDatabaseConnection, RecordDatabaseConnection>(),
    Replace<Id::TULEDBConnectionDialogAddField, DBConnectionDialogAddField>(),
    Replace<Id::TULEDBConnectionDialogCreate, DBConnectionDialogCreate>(),
    Replace<Id::TULEDBConnectionDialogShow, DBConnectionDialogShow>(),
    Replace<Id::TULEDBConnectionDialogDelete, DBConnectionDialogDelete>(),
    Replace<Id::RegisterDataSource, RecordDataSource>(),
    Replace<Id::DesignAddDataSource, DesignAddDataSource>(),
    Replace<Id::TULEdbDatabaseFromDBDatabase, DatabaseFromEngineDatabase>(),
    Replace<Id::PluginNewInstanceOfClass, NewInstanceOfClass>(),
    Replace<Id::PluginNewInstance, NewInstanceByName>(),
    Replace<Id::CreateInstance, NewInstanceOfReference>(),
    Replace<Id::pluginObjectType, ObjectType>(),
    // Properties and methods of design-time instances.
    Replace<Id::TULEGetPropValueInt, DesignGetPropValueInt>(),
    Replace<Id::TULEGetPropValueDouble, DesignGetPropValueDouble>(),
    Replace<Id::TULEGetPropValueBool, DesignGetPropValueBool>(),
    Replace<Id::TULEGetPropValueString, DesignGetPropValueString>(),
    Replace<Id::TULEGetPropValueObject, DesignGetPropValueObject>(),
    Replace<Id::TULESetPropValueInt, DesignSetPropValueInt>(),
    Replace<Id::TULESetPropValueDouble, DesignSetPropValueDouble>(),
    Replace<Id::TULESetPropValueBoolean, DesignSetPropValueBoolean>(),
    Replace<Id::TULESetPropValueString, DesignSetPropValueString>(),
    Replace<Id::TULESetPropValueObject, DesignSetPropValueObject>(),
    Replace<Id::TULELoadObjectMethod, DesignLoadObjectMethod>(),
    // Not available at design time: plug-ins must cope with their absence.
    Withhold<Id::TULEGetControlGraphics>(),
    Withhold<Id::TULEInvalidateControl>(),
    Replace<Id::PluginDefaultControlFont, DesignDefaultControlFont>(),
    Replace<Id::PluginDefaultControlFontSize, DesignDefaultControlFontSize>(),
    Replace<Id::PluginRegisterStructure, RecordStructure>(),
    Replace<Id::PluginRegisterEnum, RecordEnum>(),
};

// Filled once, on the first lookup, and shared by every later one. Null addresses are entered as
// well, because a withheld service must be found in the table to be withheld.
stringmap<void*>& ReplacementTable()
{
    static stringmap<void*> table = [] {
        stringmap<void*> filled;
        for (const BridgeReplacement& replacement : kReplacements)
            filled.Insert(EncodedString::CreateFromCString(replacement.name), replacement.address);
        return filled;
    }();
    return table;
}

void* ResolveBridgeService(const char* name)
{
    void* address = nullptr;
    // The result of the lookup decides, not the address: a name entered by Withhold is found with
    // a null address, so null is returned at once and the IDE is never asked. Testing the address
    // instead would let the IDE's function through.
    if (ReplacementTable().Lookup(EncodedString::CreateFromCString(name), address))
        return address;
    // The host's resolver is fetched anew for each name that is not in the table; without one, the
    // answer is null.
    HostResolver host = StoredHostResolver();
    return host ? host(name) : nullptr;
}

}  // namespace

void* BridgeResolver(const char* name) { return HostEntry<ResolveBridgeService>(name); }

// The span views the static table and owns nothing, so it stays valid as long as the table does.
std::span<const BridgeReplacement> BridgeReplacements() { return kReplacements; }
