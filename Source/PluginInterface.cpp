// PluginInterface: a view over one interface record of a loaded plug-in, with its attribute
// dictionary.
#include "PluginInterface.h"

#include <iterator>

#include "DeclarationTexts.h"
#include "PortageCatalogue.h"
#include "PluginMethod.h"
#include "RecordEntries.h"
#include "RecordViews.h"
#include "ViewEntries.h"

namespace {

struct PluginInterfaceData {
    // Points at the plug-in's own static record, which is not copied. It is valid only while the
    // library stays loaded, which is why the view holds the definition until it is destroyed.
    const InterfaceRecord* record;
    TULEobject attributes;
};
static_assert(sizeof(PluginInterfaceData) == 8);

constexpr auto Record = ViewedRecord<PluginInterfaceData, sPluginInterfaceClass>;

// The unnamed parameter receives the number from the property row, which is 0 here and has no use.
int32_t GetMethodCount(TULEobject self, int32_t) { return EntryCount(Record(self).methodCount); }

// Interface methods are declarations only: their function words are not taken over.
TULEobject GetMethod(TULEobject self, int32_t index)
{
    const InterfaceRecord& r = Record(self);
    // The distance between entries depends on the record's version, so the array must not be
    // indexed as a plain MethodEntry array. For a version 10 record the parts are 7, and masking
    // out kMethodFunctions (4) leaves 3, flags and attributes.
    return NewPluginMethod(EntryAt(r.methods, r.methodCount, index, TarnMethodEntryStride(r.version)),
                           MethodPartsOfRecord(r.version) & ~kMethodFunctions, false);
}

}  // namespace

TULEobject NewPluginInterface(const InterfaceRecord* record, PluginDefinition* owner)
{
    static HostLookupOnce sClass(HostLookupOnce::Kind::ClassReference, "PluginInterface");
    // The owner is handed on so that the view can hold the definition whose library contains the
    // record.
    return NewRecordView<PluginInterfaceData, sPluginInterfaceClass>(sClass, record, owner, true);
}

namespace {
using ViewData = PluginInterfaceData;

// MethodCount and Name are read from the record itself; AttributeList is the one row with a field
// in the instance data.
const PropertyEntry kProperties[] = {
    TARN_COMPUTED_PROPERTY("MethodCount", "Integer", GetMethodCount, 0),
    TARN_COMPUTED_PROPERTY("Name", "String", RecordNameProperty<Record>, 0),
    DIRECT("AttributeList", "Dictionary", attributes),
};

const MethodEntry kMethods[] = {
    TARN_METHOD("GetMethod( index as integer ) as PluginMethod", GetMethod),
};

void DestroyPluginInterface(TULEobject self)
{
    ReleaseInstanceFields<PluginInterfaceData, sPluginInterfaceClass, &PluginInterfaceData::attributes>(self);
    // Comes last because it may give up the last handle, which frees the library and the record
    // with it.
    DropDefinition(self);
}

}  // namespace

ClassRecord sPluginInterfaceClass = {.version = kPortageRecordVersion,
                                     .name = "PluginInterface",
                                     .dataSize = sizeof(PluginInterfaceData),
                                     .destructor = HostEntry<DestroyPluginInterface>,
                                     .properties = kProperties,
                                     .propertyCount = std::size(kProperties),
                                     .methods = kMethods,
                                     .methodCount = std::size(kMethods)};
