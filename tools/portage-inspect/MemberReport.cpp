/*
 * Fills report structures from objects of the host application. The report's own key list drives
 * the reading: ReadProperties passes a HostReader to report::keys::Fields, and the type of the
 * field it is handed picks the overload that fetches the host property named by the key. The
 * Describe functions build on this and add the string lists, which take a count property and an
 * indexed call. A property that cannot be read becomes an empty optional, not an error, so a
 * description is still returned.
 */
#include "MemberReport.h"

#include "ReportKeys.h"

using report::Text;

namespace {

// "Getter" and "Setter": 0 for none, -1 for storage in the instance data, else a function.
report::Access AccessProperty(TULEobject object, const char* name)
{
    // A property that cannot be read counts as 0 and so gives None.
    const int64_t value = IntegerProperty(object, name).value_or(0);
    return value == 0    ? report::Access::None
           : value == -1 ? report::Access::Direct
                         : report::Access::Function;
}

constexpr char kGetField[] = "GetField( index as Integer ) as String";

}  // namespace

// Takes over the caller's reference to s and releases it, so s must not be used afterwards. A null
// string gives no value, which stays distinct from an empty text.
Text TakeString(TULEstring s)
{
    if (!s)
        return std::nullopt;
    // The text must be copied out before the release below. Bytes already marked as UTF-8 are
    // taken as they are; other strings go through Utf8.
    std::string text =
        tarnhost::Encoding(s) == tarnhost::kEncodingUTF8 ? tarnhost::Bytes(s) : tarnhost::Utf8(s);
    tarnhost::ReleaseString(s);
    return text;
}

Text StringProperty(TULEobject object, const char* name)
{
    TULEstring s = nullptr;
    return tarnhost::GetOwnedString(object, name, &s) ? TakeString(s) : std::nullopt;
}

report::Int IntegerProperty(TULEobject object, const char* name)
{
    int32_t value = 0;
    return tarnhost::GetInt(object, name, &value) ? report::Int(value) : std::nullopt;
}

// A missing count becomes 0, so loops over it do not run.
int32_t Count(TULEobject object, const char* name)
{
    return static_cast<int32_t>(IntegerProperty(object, name).value_or(0));
}

report::Flag BooleanProperty(TULEobject object, const char* name)
{
    bool value = false;
    return tarnhost::GetBool(object, name, &value) ? report::Flag(value) : std::nullopt;
}

// A Dictionary's pairs in insertion order, keys and values read as their "StringValue".
report::Attributes AttributeList(TULEobject object)
{
    TULEobject dictionary = nullptr;
    if (!tarnhost::GetOwnedObject(object, "AttributeList", &dictionary) || !dictionary)
        return std::nullopt;
    std::vector<report::Attribute> pairs;
    for (auto& [key, value] : tarnhost::DictionaryPairs(dictionary))
        pairs.push_back({tarnhost::VariantText(key), StringProperty(value, "StringValue")});
    // The dictionary is an owned reference, so it is released here, once its pairs have been read
    // into report values.
    tarnhost::Release(dictionary);
    return pairs;
}

std::vector<Text> Texts(TULEobject owner, const char* countName, const char* declaration)
{
    std::vector<Text> list;
    // The count is read once, and indexes run from 0 to count - 1. A null string still adds an
    // element without a value, so positions in the list match the host's indexes.
    for (int32_t i = 0, count = Count(owner, countName); i < count; ++i)
        list.push_back(TakeString(CallIndexed<TULEstring>(owner, declaration, i)));
    return list;
}

namespace {

// Reads the fields whose report keys name properties of the host object; lists, and what else
// the host holds no property for, are left to the describers.
struct HostReader {
    static constexpr bool kWriting = false;
    TULEobject object;

    void operator()(const char* key, Text& field) { field = StringProperty(object, key); }
    void operator()(const char* key, report::Int& field) { field = IntegerProperty(object, key); }
    void operator()(const char* key, report::Flag& field) { field = BooleanProperty(object, key); }
    void operator()(const char* key, report::Access& field) { field = AccessProperty(object, key); }
    // The key is ignored because AttributeList always reads the property of that name.
    void operator()(const char*, report::Attributes& field) { field = AttributeList(object); }
    // Catches field types without an overload of their own and leaves them at their defaults. A
    // new field type lands here silently until it gets an overload.
    template <typename T>
    void operator()(const char*, T&)
    {}
    template <typename T>
    void Omitted(const char*, T&)
    {}
    template <typename T>
    void Inline(const char*, T&)
    {}
};

template <typename Item>
Item Read(TULEobject object)
{
    Item item;
    ReadProperties(object, item);
    return item;
}

}  // namespace

template <typename Item>
void ReadProperties(TULEobject object, Item& item)
{
    HostReader reader{object};
    report::keys::Fields(reader, item);
}

// The template's body is in this source file, so code elsewhere can link only to instantiations
// made here. Using it there with a further type needs another line.
template void ReadProperties(TULEobject, report::Class&);
template void ReadProperties(TULEobject, report::Control&);
template void ReadProperties(TULEobject, report::Interface&);
template void ReadProperties(TULEobject, report::Module&);

report::Method DescribeMethod(TULEobject method) { return Read<report::Method>(method); }

report::Property DescribeProperty(TULEobject property)
{
    report::Property p = Read<report::Property>(property);
    // Read leaves this list alone, because HostReader does nothing for lists, so it is fetched
    // separately.
    p.enums = Texts(property, "EnumCount", "GetEnum( index As Integer ) As String");
    return p;
}

report::Constant DescribeConstant(TULEobject constant) { return Read<report::Constant>(constant); }

report::Structure DescribeStructure(TULEobject structure)
{
    report::Structure s = Read<report::Structure>(structure);
    s.fields = Texts(structure, "FieldCount", kGetField);
    return s;
}

report::Enumeration DescribeEnum(TULEobject enumeration)
{
    report::Enumeration e = Read<report::Enumeration>(enumeration);
    // Structures and enumerations both offer their fields through FieldCount and the same GetField
    // declaration.
    e.fields = Texts(enumeration, "FieldCount", kGetField);
    return e;
}

report::Delegate DescribeDelegate(TULEobject delegate) { return Read<report::Delegate>(delegate); }
