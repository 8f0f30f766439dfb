// PluginMethod: the host object describing one method, event, event handler, interface method or
// global method of a loaded plug-in. It copies the entry's texts into host strings, so it stays
// meaningful on its own; the declaration is taken apart into name, parameters and return type.
#pragma once

#include <cstdint>

#include "PluginRecords.h"

// The four texts of a declaration, as PluginMethod and PluginDelegate keep them: the leading
// identifier, the parameter list (null when empty), the return type (null when none) and the
// whole text. Each field holds one host reference.
struct DeclarationFields {
    TULEstring name;
    TULEstring parameters;
    TULEstring returnType;
    TULEstring declaration;
};
static_assert(sizeof(DeclarationFields) == 16);

// Replaces the four fields with the parts of declaration (null: all four null).
void FillDeclarationFields(DeclarationFields& fields, const char* declaration);
void ReleaseDeclarationFields(DeclarationFields& fields);
// The four fields as one reference group of a class's instance data (ReleaseInstanceFields).
inline void ReleaseField(DeclarationFields& fields) { ReleaseDeclarationFields(fields); }

// Which words of a method entry a PluginMethod takes over.
enum MethodEntryParts : uint32_t {
    kMethodFlags = 1,       // the flags word (records from version 7)
    kMethodAttributes = 2,  // the attribute list (from version 10, when not empty)
    kMethodFunctions = 4,   // the function and setter words (not for interface declarations)
};

// The parts a method entry of a record at this version has, with its function words.
uint32_t MethodPartsOfRecord(int32_t version);

// New PluginMethod objects owned by the caller; null for a null entry or when the host cannot
// make the object.
TULEobject NewPluginMethod(const MethodEntry* entry, uint32_t parts, bool isShared);
// From an event entry: its declaration, and its attributes when withAttributes.
TULEobject NewPluginMethodFromEvent(const EventEntry* entry, bool withAttributes);
// From an event handler entry: the handled event's name serves as the declaration.
TULEobject NewPluginMethodFromHandler(const EventHandlerEntry* entry);
