// Database plug-ins at design time: the host objects that present what a plug-in registered
// through "RegisterDataSourceInterface", "RegisterDataSource" and a data source's engine
// (PluginDataSourceInterface, PluginDataSource, PluginDatabaseEngine), and the connection-dialog
// services the bridge answers for plug-ins, which forward to the dialog delegate the IDE installs
// through the module PluginDatabaseDelegate.
//
// The delegate is process-wide and holds one reference while installed. A missing delegate, a
// delegate method, a host service or a database handle makes a call do nothing and give 0 or
// nil; a missing MemoryBlock or Collection method is reported (source "Source\PluginDataSources")
// and the operation stops there. Main thread only.
#pragma once

#include <cstdint>

#include "PluginRecords.h"

struct DataSourcePair;

// The engine record of the latest TULEdbDatabaseFromDBDatabase call a plug-in made through the
// bridge, which notes it; null before the first. A data source's Action keeps the one its call
// produced.
void NoteDatabaseEngine(void* engine);
void* LastDatabaseEngine();

// New objects for the IDE, bound to a recorded pair; null for a null pair.
TULEobject NewPluginDataSourceInterface(const DataSourcePair* pair);
TULEobject NewPluginDataSource(const DataSourcePair* pair);

// The bridge's connection-dialog services. Strings and the dialog pass through as the plug-in
// gave them; the dialog CreateDialog returns and the text ShowDialog returns are the plug-in's.
TULEobject DBConnectionDialogCreate();
void DBConnectionDialogAddField(TULEobject dialog, TULEstring label, TULEstring defaultText, bool isMasked);
TULEstring DBConnectionDialogShow(TULEobject dialog, TULEstring title);
void DBConnectionDialogDelete(TULEobject dialog);
// Hands the delegate a new data source: the two texts (UTF-8) and a MemoryBlock with a copy of
// length bytes of data.
void DesignAddDataSource(const char* displayName, const char* sourceName, const void* data, int32_t length);
