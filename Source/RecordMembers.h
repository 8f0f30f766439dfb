// The members of a class or control record as fresh member objects, shared by the PluginClass
// and PluginControl views: the two records name their member fields alike but place them at
// other offsets, and controls have shared members only from a later version. Every getter reads
// only what the record's version has and gives null for an index out of range.
#pragma once

#include <iterator>

#include "HostObjectFields.h"
#include "PluginConstant.h"
#include "PluginDelegate.h"
#include "PluginEnum.h"
#include "PluginMethod.h"
#include "PluginProperty.h"
#include "RecordEntries.h"

// The version from which a record kind has shared properties and methods.
template <typename Record>
constexpr int32_t kSharedMembersVersion = kVersionSharedMembers;
template <>
inline constexpr int32_t kSharedMembersVersion<ControlRecord> = kVersionDelegates;

template <typename Record>
int32_t SharedMethodCount(const Record& r)
{
    return r.version >= kSharedMembersVersion<Record> ? EntryCount(r.sharedMethodCount) : 0;
}

template <typename Record>
int32_t SharedPropertyCount(const Record& r)
{
    return r.version >= kSharedMembersVersion<Record> ? EntryCount(r.sharedPropertyCount) : 0;
}

enum class MemberKind { Events, NewEvents, Methods, Properties, Constants, Delegates, Enums };

// A member count as the IDE sees it.
template <typename Record>
int32_t MemberCount(const Record& r, MemberKind kind)
{
    switch (kind) {
    case MemberKind::Events:
        return EntryCount(r.eventHandlerCount);
    case MemberKind::NewEvents:
        return EntryCount(r.eventCount);
    case MemberKind::Methods:
        return EntryCount(r.methodCount) + SharedMethodCount(r);
    case MemberKind::Properties:
        return EntryCount(r.propertyCount) + SharedPropertyCount(r);
    case MemberKind::Constants:
        return r.version >= kVersionConstants ? EntryCount(r.constantCount) : 0;
    case MemberKind::Delegates:
        return r.version >= kVersionDelegates ? EntryCount(r.delegateCount) : 0;
    case MemberKind::Enums:
        return r.version >= kVersionDelegates ? EntryCount(r.enumCount) : 0;
    }
    return 0;
}

// The one count property of a view: its param indexes Kinds, a table of the view's own order;
// a param outside the table gives 0.
template <auto RecordOf, const auto& Kinds>
int32_t MemberCountProperty(TULEobject self, int32_t which)
{
    if (static_cast<uint32_t>(which) >= std::size(Kinds))
        return 0;
    return MemberCount(RecordOf(self), Kinds[which]);
}

// The compatibility text of the record's flags word, which exists from the flags version on.
template <auto RecordOf>
TULEstring RecordCompatibilityProperty(TULEobject self, int32_t)
{
    const auto& r = RecordOf(self);
    return r.version >= kVersionFlags ? CompatibilityStringOf(r.flags) : nullptr;
}

// An event handler entry, as a PluginMethod made from its name alone.
template <typename Record>
TULEobject RecordEvent(const Record& r, int32_t index)
{
    return NewPluginMethodFromHandler(
        EntryAt(r.eventHandlers, r.eventHandlerCount, index, TarnEventHandlerEntryStride(r.version)));
}

// An event the record declares, as a PluginMethod from its declaration.
template <typename Record>
TULEobject RecordNewEvent(const Record& r, int32_t index)
{
    return NewPluginMethodFromEvent(EntryAt(r.events, r.eventCount, index, TarnEventEntryStride(r.version)),
                                    r.version >= kVersionAttributes);
}

// Own methods and properties first; shared ones are numbered after them and marked shared.
template <typename Record>
TULEobject RecordMethod(const Record& r, int32_t index)
{
    bool shared = false;
    const MethodEntry* entry =
        OwnOrSharedEntryAt(r.methods, r.methodCount, r.sharedMethods, SharedMethodCount(r), index,
                           TarnMethodEntryStride(r.version), shared);
    return NewPluginMethod(entry, MethodPartsOfRecord(r.version), shared);
}

template <typename Record>
TULEobject RecordProperty(const Record& r, int32_t index)
{
    bool shared = false;
    const PropertyEntry* entry =
        OwnOrSharedEntryAt(r.properties, r.propertyCount, r.sharedProperties, SharedPropertyCount(r), index,
                           TarnPropertyEntryStride(r.version), shared);
    return NewPluginProperty(entry, r.version >= kVersionAttributes, shared);
}

template <typename Record>
TULEobject RecordConstant(const Record& r, int32_t index)
{
    if (r.version < kVersionConstants)
        return nullptr;
    return NewPluginConstant(EntryAt(r.constants, r.constantCount, index, TarnConstantEntryStride(r.version)),
                             r.version >= kVersionAttributes);
}

template <typename Record>
TULEobject RecordEnum(const Record& r, int32_t index)
{
    if (r.version < kVersionDelegates)
        return nullptr;
    return NewPluginEnum(EntryAt(r.enums, r.enumCount, index, TarnEnumEntryStride(r.version)), true);
}

template <typename Record>
TULEobject RecordDelegate(const Record& r, int32_t index)
{
    if (r.version < kVersionDelegates)
        return nullptr;
    return NewPluginDelegate(
        EntryAt(r.delegates, r.delegateCount, index, TarnDelegateEntryStride(r.version)));
}

// A host method of a view class: the member at index of the record the object views, where
// RecordOf gives the record of an object and Member is one of the getters above.
template <auto RecordOf, auto Member>
TULEobject RecordMemberMethod(TULEobject self, int32_t index)
{
    return Member(RecordOf(self), index);
}
