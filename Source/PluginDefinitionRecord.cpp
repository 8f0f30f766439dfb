/*
 * Translates target numbers into flag slots and takes a definition apart when its last handle
 * goes. The teardown has a fixed order: the classes leave the class maps while the library is
 * still loaded, then the library is freed, then its file may be deleted.
 */
#include "PluginDefinitionRecord.h"

#include "FolderItemImp/FolderItemImp.h"
#include "PluginClasses.h"
#include "PluginPackage.h"
#include "PluginRuntimeError.h"
#include "ReportSources.h"

namespace {

constexpr const char* kSource = kPluginDefinitionSource;

// Slot of each target number in targetFlags, whose order differs from the numbering.
constexpr int kTargetSlot[kTargetCount] = {
    1,  // kMacClassic
    5,  // kWindows
    0,  // kMacCarbon
    3,  // kMachO
    2,  // kLinuxX86
    6,  // kMacCocoa
    4,  // kMachOUniversal
};

bool IsTargetNumber(int32_t target) { return target >= 0 && target < kTargetCount; }

void FreePairs(SimpleVector<DataSourcePair*>& pairs)
{
    for (uint32_t i = 0; i < pairs.Count(); ++i)
        delete pairs.ElementAt(i);
}

}  // namespace

bool PluginDefinition::IsTarget(int32_t target) const
{
    // The range test comes first, so kTargetSlot is never indexed from outside. Windows, target 1,
    // reads slot 5.
    return IsTargetNumber(target) && targetFlags[kTargetSlot[target]];
}

void PluginDefinition::SetTarget(int32_t target, bool present)
{
    if (IsTargetNumber(target))
        targetFlags[kTargetSlot[target]] = present;
}

PluginDefinition::~PluginDefinition()
{
    ForgetPluginClasses(this);
    if (module)
        FreeLibrary(module);
    // Windows refuses to delete the file of a loaded module, so this must follow FreeLibrary.
    if (libraryIsTemporary) {
        if (!mLibraryFile)
            PluginRuntimeError(kSource, __LINE__, "mLibraryFile");
        else
            mLibraryFile->Delete();
    }
    package.Reset();
    FreePairs(dataSourceInterfaces);
    FreePairs(dataSources);
}
