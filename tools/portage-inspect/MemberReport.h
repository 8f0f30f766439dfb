// MemberReport: reading a host object's properties as report values, and the members of classes,
// controls and modules (methods, properties, constants, structures, enumerations, delegates) as
// the report model holds them. Strings and objects obtained are released.
#pragma once

#include <vector>

#include "ReportModel.h"
#include "TarnHost.h"

// A host string as a report text, released; nil stays empty. Text tagged UTF-8 keeps its bytes,
// so the checks can tell a name that is not UTF-8; the report's writers show such bytes as U+FFFD.
report::Text TakeString(TULEstring s);
// Properties by name; empty when the object has none of that name and type.
report::Text StringProperty(TULEobject object, const char* name);
report::Int IntegerProperty(TULEobject object, const char* name);
report::Flag BooleanProperty(TULEobject object, const char* name);
int32_t Count(TULEobject object, const char* name);  // an Integer property, 0 when missing
report::Attributes AttributeList(TULEobject object);

// Calls an object's method of one Integer argument that returns an object or a string owned by
// the caller; null when the method is missing.
template <typename Result>
Result CallIndexed(TULEobject object, const char* declaration, int32_t index)
{
    tarnhost::AnyFunction method = tarnhost::FindMethod(object, declaration);
    return method ? tarnhost::Call<Result>(method, object, index) : nullptr;
}

// TakeString(GetX(i)) for every i below the count.
std::vector<report::Text> Texts(TULEobject owner, const char* countName, const char* declaration);

// The fields of item whose report keys (ReportKeys.h) name properties of the host object, read
// from it; lists and what else the host holds no property for are left as they are. For classes,
// controls, interfaces and modules.
template <typename Item>
void ReadProperties(TULEobject object, Item& item);

report::Method DescribeMethod(TULEobject method);
report::Property DescribeProperty(TULEobject property);
report::Constant DescribeConstant(TULEobject constant);
report::Structure DescribeStructure(TULEobject structure);
report::Enumeration DescribeEnum(TULEobject enumeration);
report::Delegate DescribeDelegate(TULEobject delegate);
