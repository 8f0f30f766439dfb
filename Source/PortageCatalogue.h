// Portage's catalogue: the static records of the host classes, interface, module and global
// methods Portage registers with the IDE at start-up, all at interface version 11. Each record is
// defined in the file of the abstraction it presents (PluginMethod.cpp holds PluginMethod's), so
// member tables grow there; this header lists them for the registration sequence.
//
// The host writes each class's instance-data offset into its record's dataOffset at registration;
// Portage reaches an object's data at the object's address plus that offset, read at the time of
// the access. Apart from that word the records are read-only after start-up.
#pragma once

#include <cstring>

#include "HostEntry.h"
#include "HostObjectFields.h"
#include "PluginRecords.h"

constexpr int32_t kPortageRecordVersion = 11;

extern ClassRecord sPortageExceptionClass;
extern ClassRecord sPluginMethodClass;
extern ClassRecord sPluginModuleClass;
extern ClassRecord sPluginPropertyClass;
extern ClassRecord sPluginClassInstanceClass;
extern ClassRecord sPluginClassClass;
extern ClassRecord sPluginInterfaceClass;
extern ClassRecord sPluginControlInstanceClass;
extern ClassRecord sPluginControlClass;
extern ClassRecord sPortageClass;
extern ClassRecord sPluginDefinitionClass;
extern ClassRecord sPluginConstantClass;
extern ClassRecord sPluginDataSourceInterfaceClass;
extern ClassRecord sPluginDataSourceClass;
extern ClassRecord sPluginDatabaseEngineClass;
extern InterfaceRecord sPluginDBDialogDelegateInterface;
extern ModuleRecord sPluginDatabaseDelegateModule;
extern MethodEntry sPortageSetProjFolderMethod;
extern MethodEntry sPortageSetDefaultFontAndSizeMethod;
extern ClassRecord sPluginStructureClass;
extern ClassRecord sPluginEnumClass;
extern ClassRecord sPluginDelegateClass;

// Announces version 11 and registers the whole catalogue in its fixed order; a registration
// service the host lacks skips that one registration.
void RegisterPortageCatalogue();

// A class destructor that releases the fields of the instance data Data that hold references,
// named by pointers to members (a string or object field, or a group with a ReleaseField of its
// own), and leaves them null.
inline void ReleaseField(TULEstring& field) { ReleaseStringField(field); }
inline void ReleaseField(TULEobject& field) { ReleaseObjectField(field); }

template <typename Data, ClassRecord& Record, auto... Fields>
void ReleaseInstanceFields(TULEobject object)
{
    Data* data = ObjectData<Data>(object, Record);
    (ReleaseField(data->*Fields), ...);
}

// A class constructor that zeroes the instance data the class adds.
template <ClassRecord& Record>
void ZeroInstanceData(TULEobject object)
{
    std::memset(reinterpret_cast<char*>(object) + Record.dataOffset, 0, static_cast<size_t>(Record.dataSize));
}
