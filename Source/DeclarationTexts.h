// Taking a method declaration text apart, e.g. "GetClass( index as integer ) as PluginClass".
// The texts come from plug-in records and are read only up to their terminating zero; a null
// declaration reads as "". The host-string results are new references in kEncodingUTF8 owned by
// the caller; an absent part is null. Nothing here fails.
#pragma once

#include "PluginRecords.h"
#include "SimpleVector.h"
#include "TULEstring.h"

// The leading name: ASCII letters, "_", "~", bytes from 0x80, and digits after the first
// character. A declaration without one gives the (null) empty host string.
TULEstring DeclarationName(const char* declaration);
// The same name, and the return type below, as Portage's own UTF-8 text (empty when absent).
EncodedString DeclarationNameText(const char* declaration);
EncodedString DeclarationReturnTypeText(const char* declaration);
// The text between the first "(" and the ")" that closes it (or the end of the text); null when
// there is no "(" or nothing between the two.
TULEstring DeclarationParameters(const char* declaration);
// The text after the last " As " (any letter case) outside parentheses; null when there is none.
TULEstring DeclarationReturnType(const char* declaration);
// Replaces *types by the type of each parameter: the last word of each comma-separated item,
// with "(n)" appended for an array parameter whose parentheses hold n commas (n up to 9), so
// "x as Integer, y() as String" gives "Integer" and "String(0)". Empty without a parameter list.
void ParameterTypes(const char* declaration, SimpleVector<EncodedString>* types);
