/*
 * Walks through the start-up calls to the host: the version, two object types by name, then the
 * class, interface, module and global method records. Each service is looked up just before its
 * use and tested for null, so one gap does not stop the rest of the sequence.
 */
#include "PortageCatalogue.h"

#include <initializer_list>

#include "HostObjectFields.h"
#include "HostServices.h"

void RegisterPortageCatalogue()
{
    if (auto announce = HostService::RegisterPluginVersion())
        announce(kPortageRecordVersion);

    for (const char* name : {"Collection", "Dictionary"})
        if (auto objectType = HostService::pluginObjectType())
            objectType(name);

    // Passes the address of the static record, not a copy, because the host writes the
    // instance-data offset back into it and later data access reads it there.
    auto registerClass = [](ClassRecord& record) {
        if (auto registerService = HostService::PluginRegisterClass())
            registerService(&record);
    };
    for (ClassRecord* record :
         {&sPortageExceptionClass, &sPluginMethodClass, &sPluginModuleClass, &sPluginPropertyClass,
          &sPluginClassInstanceClass, &sPluginClassClass, &sPluginInterfaceClass,
          &sPluginControlInstanceClass, &sPluginControlClass, &sPortageClass, &sPluginDefinitionClass,
          &sPluginConstantClass, &sPluginDataSourceInterfaceClass, &sPluginDataSourceClass,
          &sPluginDatabaseEngineClass})
        registerClass(*record);

    if (auto registerInterface = HostService::PluginRegisterInterface())
        registerInterface(&sPluginDBDialogDelegateInterface);
    if (auto registerModule = HostService::PluginRegisterModule())
        registerModule(&sPluginDatabaseDelegateModule);
    for (MethodEntry* method : {&sPortageSetProjFolderMethod, &sPortageSetDefaultFontAndSizeMethod})
        if (auto registerMethod = HostService::PluginRegisterMethod())
            registerMethod(method);

    // These three classes come last, after the global methods, but go through the same
    // registration step as the others.
    for (ClassRecord* record : {&sPluginStructureClass, &sPluginEnumClass, &sPluginDelegateClass})
        registerClass(*record);
}
