#include "DefinitionHolds.h"

#include <cstdint>

#include "PluginDefinitionRecord.h"
#include "intmap.h"

namespace {

intmap<PluginDefinition*>& Holds()
{
    static intmap<PluginDefinition*>* holds = new intmap<PluginDefinition*>;
    return *holds;
}

uint32_t KeyOf(TULEobject object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

void HoldDefinition(TULEobject object, PluginDefinition* definition)
{
    if (!object || !definition)
        return;
    definition->Retain();
    DropDefinition(object);
    Holds().Insert(KeyOf(object), definition);
}

PluginDefinition* HeldDefinition(TULEobject object)
{
    PluginDefinition* definition = nullptr;
    return object && Holds().Find(KeyOf(object), definition) ? definition : nullptr;
}

void DropDefinition(TULEobject object)
{
    PluginDefinition* definition = HeldDefinition(object);
    if (!definition)
        return;
    Holds().Remove(KeyOf(object));
    definition->Release();
}
