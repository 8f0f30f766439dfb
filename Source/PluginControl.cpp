// PluginControl: a view over one control record of a loaded plug-in, with its palette icon, icon
// mask and attribute dictionary.
#include "PluginControl.h"

#include <cstddef>
#include <iterator>

#include "DeclarationTexts.h"
#include "PluginClasses.h"
#include "PluginControlInstance.h"
#include "PortageCatalogue.h"
#include "RecordMembers.h"
#include "RecordViews.h"
#include "ViewEntries.h"

namespace {

struct PluginControlData {
    ControlRecord* record;
    TULEobject icon;
    TULEobject iconMask;
    TULEobject attributes;
};
static_assert(sizeof(PluginControlData) == 16);

// The one count getter takes a count number: the index into this table.
constexpr MemberKind kCountKinds[] = {
    MemberKind::Events,    MemberKind::NewEvents, MemberKind::Methods, MemberKind::Properties,
    MemberKind::Constants, MemberKind::Delegates, MemberKind::Enums,
};

PluginControlData* Data(TULEobject self) { return ObjectData<PluginControlData>(self, sPluginControlClass); }
constexpr auto Record = ViewedRecord<PluginControlData, sPluginControlClass>;

int32_t GetDefaultHeight(TULEobject self, int32_t) { return Record(self).defaultHeight; }
int32_t GetDefaultWidth(TULEobject self, int32_t) { return Record(self).defaultWidth; }
// A design-time control instance keeps 4 bytes of its own before the plug-in's data.
int32_t GetDataSize(TULEobject self, int32_t) { return Record(self).dataSize + 4; }
int32_t GetDataOffset(TULEobject self, int32_t) { return ClassDataSize("Control") + 28; }
int32_t GetFlags(TULEobject self, int32_t) { return static_cast<int32_t>(Record(self).flags); }

TULEobject GetToolbarIcon(TULEobject self) { return LockedObject(Data(self)->icon); }
TULEobject GetToolbarIconMask(TULEobject self) { return LockedObject(Data(self)->iconMask); }

TULEobject Create(TULEobject self, TULEobject parent)
{
    return NewPluginControlInstance(Data(self)->record, HeldDefinition(self), parent);
}

}  // namespace

TULEobject NewPluginControl(ControlRecord* record, PluginDefinition* owner, TULEobject icon,
                            TULEobject iconMask)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginControl");
    TULEobject object = NewRecordView<PluginControlData, sPluginControlClass>(sClass, record, owner, true);
    if (!object) {
        ReleaseObjectField(icon);
        ReleaseObjectField(iconMask);
        return nullptr;
    }
    PluginControlData* data = Data(object);
    SetObjectField(data->icon, icon);
    SetObjectField(data->iconMask, iconMask);
    return object;
}

namespace {

using ViewData = PluginControlData;
constexpr auto ViewCount = MemberCountProperty<Record, kCountKinds>;
using ViewRecord = ControlRecord;

const PropertyEntry kProperties[] = {
    COUNT("EventCount", 0),
    COUNT("NewEventCount", 1),
    COUNT("MethodCount", 2),
    COUNT("PropertyCount", 3),
    COUNT("ConstantCount", 4),
    COUNT("DelegateCount", 5),
    COUNT("EnumCount", 6),
    TARN_COMPUTED_PROPERTY("Name", "String", RecordNameProperty<Record>, 0),
    TARN_COMPUTED_PROPERTY("DefaultHeight", "Integer", GetDefaultHeight, 0),
    TARN_COMPUTED_PROPERTY("DefaultWidth", "Integer", GetDefaultWidth, 0),
    TARN_COMPUTED_PROPERTY("DataSize", "Integer", GetDataSize, 0),
    TARN_COMPUTED_PROPERTY("DataOffset", "Integer", GetDataOffset, 0),
    TARN_COMPUTED_PROPERTY("CompatibilityFlags", "String", RecordCompatibilityProperty<Record>, 0),
    TARN_COMPUTED_PROPERTY("Flags", "Integer", GetFlags, 0),
    DIRECT("AttributeList", "Dictionary", attributes),
};

const MethodEntry kMethods[] = {
    MEMBER("GetEvent( index as integer ) as PluginMethod", RecordEvent),
    MEMBER("GetNewEvent( index as integer ) as PluginMethod", RecordNewEvent),
    MEMBER("GetProperty( index as integer ) as PluginProperty", RecordProperty),
    MEMBER("GetMethod( index as integer ) as PluginMethod", RecordMethod),
    MEMBER("GetConstant( index As Integer ) As PluginConstant", RecordConstant),
    TARN_METHOD("Create( parent as window ) as PluginControlInstance", Create),
    TARN_METHOD("GetToolbarIcon() As Picture", GetToolbarIcon),
    TARN_METHOD("GetToolbarIconMask() As Picture", GetToolbarIconMask),
    MEMBER("GetEnum( index as Integer ) As PluginEnum", RecordEnum),
    MEMBER("GetDelegate( index as Integer ) As PluginDelegate", RecordDelegate),
};

void DestroyPluginControl(TULEobject self)
{
    ReleaseInstanceFields<PluginControlData, sPluginControlClass, &PluginControlData::icon,
                          &PluginControlData::iconMask, &PluginControlData::attributes>(self);
    DropDefinition(self);
}

}  // namespace

ClassRecord sPluginControlClass = {.version = kPortageRecordVersion,
                                   .name = "PluginControl",
                                   .dataSize = sizeof(PluginControlData),
                                   .destructor = HostEntry<DestroyPluginControl>,
                                   .properties = kProperties,
                                   .propertyCount = std::size(kProperties),
                                   .methods = kMethods,
                                   .methodCount = std::size(kMethods)};
