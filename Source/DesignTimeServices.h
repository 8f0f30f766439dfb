// Design-time services: the answers the bridge resolver gives a plug-in's code about the
// design-time objects it runs on (control instances, PluginClassInstance objects) and about the
// IDE's environment. Plug-in callbacks ask them long after their entry returned: constructors,
// open and draw callbacks, property accessors and methods.
//
// Control services take the instance pointer the plug-in's callbacks receive. A pointer that is
// not a live design-time control instance is passed on to the IDE's service of the same name
// (neutral result when the IDE has none), so a wrong pointer never makes Portage read or write
// memory around it. Property and method services answer for design-time instances and pass every
// other object on to the IDE.
#pragma once

#include <cstdint>

#include "PluginRecords.h"

// Control services.
void DesignGetControlBounds(TULEobject instance, ControlBounds* bounds);
// which 0: left, 1: top, 2: width, 3: height; any other: 0.
int32_t DesignControlPositionGetter(TULEobject instance, int32_t which);
// which 0: left (right moves with it), 1: top (bottom moves with it), 2: width, 3: height; 16-bit
// arithmetic; any other which changes nothing.
void DesignControlPositionSetter(TULEobject instance, int32_t which, int32_t value);
uint8_t DesignGetControlVisible(TULEobject instance);
void DesignSetControlVisible(TULEobject instance, int32_t value);
uint8_t DesignGetControlEnabled(TULEobject instance);
// Only the low byte of value counts.
void DesignControlEnabledSetter(TULEobject instance, int32_t unused, int32_t value);
// The parent window given at creation, no reference added.
TULEobject DesignGetControlWindow(TULEobject instance);
// The control's own answer (behaviour slot 21) when it gives one, else the parent window's.
uint32_t DesignGetControlHandle(TULEobject instance);

// Environment services.
uint8_t DesignInDebugMode();
uint8_t DesignInRuntime();
TULEobject DesignGetProjectFolder();     // one reference for the caller; null when none was set
TULEstring DesignDefaultControlFont();   // one reference for the caller; null when none was set
int32_t DesignDefaultControlFontSize();  // 0 when none was set

// Property reads and writes: a design-time instance's own properties, anything else the IDE's.
bool DesignGetPropValueInt(TULEobject object, const char* name, int32_t* value);
bool DesignGetPropValueDouble(TULEobject object, const char* name, double* value);
bool DesignGetPropValueBool(TULEobject object, const char* name, bool* value);
bool DesignGetPropValueString(TULEobject object, const char* name, TULEstring* value);
bool DesignGetPropValueObject(TULEobject object, const char* name, TULEobject* value);
bool DesignSetPropValueInt(TULEobject object, const char* name, int32_t value);
bool DesignSetPropValueDouble(TULEobject object, const char* name, double value);
bool DesignSetPropValueBoolean(TULEobject object, const char* name, bool value);
bool DesignSetPropValueString(TULEobject object, const char* name, TULEstring value);
bool DesignSetPropValueObject(TULEobject object, const char* name, TULEobject value);

// A method of a design-time instance's own record whose name, return type and parameter types
// match the declaration's (without regard to ASCII case); null when none does. Other objects:
// the IDE's answer.
TarnFunction DesignLoadObjectMethod(TULEobject object, const char* declaration);
