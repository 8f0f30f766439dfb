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
#include <initializer_list>

#include "HostEntry.h"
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

// For class destructors: releases the string fields and object fields at the given byte offsets
// of the instance data the class adds, and leaves them null.
void ReleaseInstanceFields(TULEobject object, const ClassRecord& record,
                           std::initializer_list<int32_t> stringOffsets,
                           std::initializer_list<int32_t> objectOffsets);

// A class constructor that zeroes the instance data the class adds.
template <ClassRecord& Record>
void ZeroInstanceData(TULEobject object)
{
    std::memset(reinterpret_cast<char*>(object) + Record.dataOffset, 0, static_cast<size_t>(Record.dataSize));
}
