/*
 * Stores a range as two 32-bit integers in the host object's instance data and describes it to the
 * host through static tables. Location and Length are reached directly at their offsets, while
 * EndLocation goes through a getter and a setter. These find the data through Data, which needs
 * the class record, and the record points at the tables that name them, so Data is declared first
 * and defined last.
 */
#include "TextRange.h"

#include "InstanceData.h"
#include "ToolshedCatalogue.h"

namespace {

struct TextRangeData {
    int32_t location;
    int32_t length;
};
static_assert(sizeof(TextRangeData) == 8);
static_assert(offsetof(TextRangeData, location) == 0);
static_assert(offsetof(TextRangeData, length) == 4);

TextRangeData* Data(TULEobject instance);

int32_t GetEndLocation(TULEobject instance, int32_t)
{
    const TextRangeData* range = Data(instance);
    // The sum is taken unsigned because signed overflow is undefined: location 2147483647 with
    // length 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(range->location) +
                                static_cast<uint32_t>(range->length));
}

void SetEndLocation(TULEobject instance, int32_t, int32_t value)
{
    TextRangeData* range = Data(instance);
    // With location 10, a new end of 4 stores length -6, and reading the end back gives 4 again.
    range->length =
        static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(range->location));
}

// Writes nothing, so both fields keep what the host put in the instance data.
void ConstructEmpty(TULEobject instance) {}

void ConstructWith(TULEobject instance, int32_t location, int32_t length)
{
    TextRangeData* range = Data(instance);
    range->location = location;
    range->length = length;
}

PropertyEntry sProperties[] = {
    DirectProperty("Location", "Integer", offsetof(TextRangeData, location)),
    DirectProperty("Length", "Integer", offsetof(TextRangeData, length)),
    ComputedProperty("EndLocation", "Integer", HostEntryAddress<GetEndLocation>(),
                     HostEntryAddress<SetEndLocation>()),
};

MethodEntry sMethods[] = {
    Method(HostEntryAddress<ConstructEmpty>(), "Constructor()"),
    Method(HostEntryAddress<ConstructWith>(), "Constructor( location as integer, length as integer )"),
};

ClassRecord sTextRangeClass = {
    .version = kToolshedRecordVersion,
    .name = "TextRange",
    .dataSize = sizeof(TextRangeData),
    .properties = sProperties,
    .propertyCount = std::size(sProperties),
    .methods = sMethods,
    .methodCount = std::size(sMethods),
};

TextRangeData* Data(TULEobject instance) { return ObjectData<TextRangeData>(instance, sTextRangeClass); }

}  // namespace

ClassRecord* TextRangeClassRecord() { return &sTextRangeClass; }

int32_t TextRangeEndLocation(TULEobject range) { return GetEndLocation(range, 0); }
