// The short forms in which the member tables of Portage's view classes are written, defined once
// for every view. A file that writes a table names, in its own anonymous namespace, what the
// entries refer to:
//
//     using ViewData = PluginMethodData;                   // DIRECT, COMPUTED: the instance data
//     constexpr ClassRecord& kViewClass = sPluginMethodClass;  // COMPUTED: the class's record
//     constexpr auto ViewCount = GetCount;                 // COUNT: the one count getter
//     using ViewRecord = ClassRecord;                      // MEMBER: the kind of record viewed,
//                                                          // read through the file's Record
//
// Include it last: the names are short because they are meant for member tables only.
#pragma once

#include <cstddef>

#include "HostObjectFields.h"

// A read-only property the host serves straight from a field of the instance data.
#define DIRECT(name, type, field) TARN_DIRECT_PROPERTY(ViewData, name, type, field)
// A property computed by getter<kViewClass> from the field at its offset.
#define COMPUTED(name, type, getter, field)                                                                  \
    TARN_COMPUTED_PROPERTY(name, type, getter<kViewClass>, offsetof(ViewData, field))
// An Integer count property: ViewCount(self, which).
#define COUNT(name, which) TARN_COMPUTED_PROPERTY(name, "Integer", ViewCount, which)
// A method giving the member at an index of the viewed record (RecordMembers.h).
#define MEMBER(declaration, member) TARN_METHOD(declaration, (RecordMemberMethod<Record, member<ViewRecord>>))
