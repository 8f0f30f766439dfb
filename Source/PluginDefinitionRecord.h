// PluginDefinition: the native record of one plug-in library — the library at one position in a
// package's target folders, or a library chosen on its own — and everything it registered while
// its TULEPluginMain ran.
//
// The record lists hold the addresses of the library's static records, in registration order; a
// record registered twice is listed twice. They are neither copied nor owned, so the library
// stays loaded for as long as the definition lives.
//
// Reference-counted, held through Counted<PluginDefinition> (Counted.h): the loader that made a
// definition holds one handle (and hands it on to the Portage object); every PluginDefinition
// host object holds another. The last handle frees the library, deletes the library file when it
// is a temporary copy, releases the package and drops the definition's classes from the
// resolver's class maps.
#pragma once

#include <windows.h>

#include <cstdint>

#include "Counted.h"
#include "PluginPackage.h"
#include "PluginRecords.h"
#include "SimpleVector.h"
#include "intmap.h"


// Target numbers, the values of the PluginDefinition constants.
enum : int32_t {
    kMacClassic = 0,
    kWindows = 1,
    kMacCarbon = 2,
    kMachO = 3,
    kLinuxX86 = 4,
    kMacCocoa = 5,
    kMachOUniversal = 6,
};
constexpr int32_t kTargetCount = 7;

// Records of one kind in registration order, keyed by ordinal: each new record goes under the
// count before its insertion, so the IDE's index is the key.
template <typename Record>
class RecordList {
public:
    void Append(Record* record)
    {
        mRecords.Insert(mCount, record);
        ++mCount;
    }
    uint32_t Count() const { return mCount; }
    // Null when index is not below Count (compared unsigned, so negative indexes too).
    Record* At(uint32_t index) const
    {
        Record* record = nullptr;
        if (index < mCount)
            mRecords.Find(index, record);
        return record;
    }

private:
    intmap<Record*> mRecords;
    uint32_t mCount = 0;
};

// The two values a plug-in passed to "RegisterDataSourceInterface" or "RegisterDataSource", in
// the order given.
struct DataSourcePair {
    void* name;
    void* action;
};

class PluginDefinition : public CountedObject {
public:
    PluginDefinition() = default;

    // The flag of a target number; false for numbers outside 0 to 6.
    bool IsTarget(int32_t target) const;
    // Numbers outside 0 to 6 set nothing.
    void SetTarget(int32_t target, bool present);

    RecordList<ClassRecord> classes;
    RecordList<ControlRecord> controls;
    RecordList<InterfaceRecord> interfaces;
    RecordList<MethodEntry> methods;  // global methods
    RecordList<StructureEntry> structures;
    RecordList<EnumEntry> enums;
    RecordList<ModuleRecord> modules;
    RecordList<ClassRecord> classExtensions;
    SimpleVector<void*> databaseEngines;
    SimpleVector<DataSourcePair*> dataSourceInterfaces;  // owned
    SimpleVector<DataSourcePair*> dataSources;           // owned
    SimpleVector<void*> databaseConnections;
    // Mac Carbon, Mac Classic, Linux X86, Mac Carbon Mach-O, Mac Carbon Mach-O Universal,
    // Windows, Mac Cocoa; read and written through IsTarget and SetTarget.
    bool targetFlags[kTargetCount] = {};
    HMODULE module = nullptr;                // the loaded library; null when not loaded
    ItemPointer mLibraryFile;                // the library file that was loaded
    ItemPointer mPluginFolder;               // the package's plug-in folder
    Counted<PluginPackage> package;          // null for a library on its own
    bool libraryIsTemporary = false;         // mLibraryFile is a copy to delete at the end
    int32_t libraryIndex = 0;                // position of the library in each target folder
    int32_t sdkVersion = 0;                  // from "RegisterPluginVersion"; 0 when never called

private:
    friend struct CountTraits<PluginDefinition>;
    ~PluginDefinition();
};
