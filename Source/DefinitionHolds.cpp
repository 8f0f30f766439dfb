/*
 * Keeps counted references to plug-in definitions in one map keyed by object address, which
 * holding, looking up and dropping all share.
 */
#include "DefinitionHolds.h"

#include <cstdint>
#include <utility>

#include "PluginDefinitionRecord.h"
#include "intmap.h"

namespace {

// Allocated once and never deleted, so no hold is released by static destruction at exit.
intmap<Counted<PluginDefinition>>& Holds()
{
    static intmap<Counted<PluginDefinition>>* holds = new intmap<Counted<PluginDefinition>>;
    return *holds;
}

uint32_t KeyOf(TULEobject object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

void HoldDefinition(TULEobject object, PluginDefinition* definition)
{
    if (!object || !definition)
        return;
    // The new reference is taken before the old hold is dropped; if both are the same definition,
    // dropping first could release its last reference.
    Counted<PluginDefinition> hold = Counted<PluginDefinition>::Share(definition);
    DropDefinition(object);
    Holds().Insert(KeyOf(object), std::move(hold));
}

PluginDefinition* HeldDefinition(TULEobject object)
{
    Counted<PluginDefinition> definition;
    return object && Holds().Find(KeyOf(object), definition) ? definition.Get() : nullptr;
}

void DropDefinition(TULEobject object)
{
    Counted<PluginDefinition> definition;
    if (!object || !Holds().Find(KeyOf(object), definition))
        return;
    // The map's handle goes first; the last reference, which may unload the library, with ours.
    Holds().Remove(KeyOf(object));
}
