// `TextRange`: a location and a length in a text, with EndLocation derived from both. Setting
// EndLocation keeps the location and changes the length (which may become negative).
#pragma once

#include "PluginRecords.h"

ClassRecord* TextRangeClassRecord();

// Location + Length of a TextRange object, read from its instance data (wrapping like EndLocation).
int32_t TextRangeEndLocation(TULEobject range);
