// PluginControlInstance: a design-time instance of a plug-in control on a parent window.
//
// Portage fakes the memory the host gives an ordinary control: one zero-filled control block per
// instance, holding the ControlRecord, the bounds (top, left, bottom, right as signed 16-bit
// values), the enabled and visible bytes, the parent window (not locked), a base area standing for
// the host control's own data and then the plug-in's control data. The instance pointer the
// plug-in's callbacks receive is the base area, 20 bytes into the block, so the header lies at
// fixed negative distances from it (ControlInstanceHeader). The record's dataOffset is set before
// each creation so that the instance pointer plus dataOffset is the control data.
//
// Every live instance is in a process-wide registry (creation order, and instance pointer to its
// PluginControlInstance object) from its creation until its destructor, which calls the close and
// destructor callbacks, leaves the registry and frees the block. An instance keeps the definition
// that loaded its control alive (DefinitionHolds.h), so its callbacks never outlive the library.
#pragma once

#include <cstdint>

#include "PluginRecords.h"

class PluginDefinition;

// The control block's header, just before the instance pointer.
struct ControlInstanceHeader {
    ControlRecord* record;
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
    uint8_t enabled;
    uint8_t visible;
    uint16_t reserved;
    TULEobject parent;
};
static_assert(sizeof(ControlInstanceHeader) == 20);
static_assert(offsetof(ControlInstanceHeader, top) == 4);
static_assert(offsetof(ControlInstanceHeader, enabled) == 12);
static_assert(offsetof(ControlInstanceHeader, visible) == 13);
static_assert(offsetof(ControlInstanceHeader, parent) == 16);

// The header of the block whose instance pointer is given; the pointer is not checked.
inline ControlInstanceHeader* HeaderOfInstance(void* instance)
{
    return reinterpret_cast<ControlInstanceHeader*>(static_cast<char*>(instance) -
                                                    sizeof(ControlInstanceHeader));
}

// A new instance of the control record (whose library owner holds) on parent, owned by the
// caller; nil when the host makes no object or there is no memory for the block.
TULEobject NewPluginControlInstance(ControlRecord* record, PluginDefinition* owner, TULEobject parent);

// Whether instance is the instance pointer of a live design-time control instance.
bool IsControlInstance(void* instance);
// The Variant of the named property (nil when it cannot be read), with *found set to whether
// instance is live; a null found is reported as the failed check "result" and gives nil.
TULEobject GetControlInstanceProperty(void* instance, const char* name, bool* found);
// Stores value into the named property; false when instance is not live.
bool SetControlInstanceProperty(void* instance, const char* name, TULEobject value);
