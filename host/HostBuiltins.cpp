// The host's own classes (exceptions, Variant, FolderItem, Dictionary, Collection,
// MemoryBlock) and global methods.
#include "HostInternal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarnhost::detail {
namespace {

// These stay null until InstallBuiltins fills them. NativeClass takes the address of such a
// pointer as a template argument, so the aliases below can be declared before the classes exist.
HostClass* sVariant = nullptr;
HostClass* sRuntimeException = nullptr;
HostClass* sFolderItem = nullptr;
HostClass* sDictionary = nullptr;
HostClass* sCollection = nullptr;
HostClass* sMemoryBlock = nullptr;

// Locks both reference members without looking at the type, so Drop must do the same for the
// counts to balance.
void Retain(const Value& value)
{
    LockString(value.string);
    LockObject(value.object);
}

void Drop(const Value& value)
{
    UnlockString(value.string);
    UnlockObject(value.object);
}

// ---- Variant ----

struct VariantState : NativeState {
    // Holds one reference on its string or object, taken in MakeVariant and given back by the
    // destructor.
    Value value;
    TULEstring text = nullptr;  // StringValue of a value that is not a string
    ~VariantState() override
    {
        Drop(value);
        UnlockString(text);
    }
};
using VariantClass = NativeClass<VariantState, &sVariant>;

// Objects and empty values give an empty text. SameKey also relies on this form to compare
// numbers, so a change of format here changes which dictionary keys are equal.
std::string ValueText(const Value& value)
{
    char text[64];
    switch (value.type) {
    case Value::Type::String:
        return tarnhost::Utf8(value.string);
    case Value::Type::Integer:
    case Value::Type::Color:
        // Colours print as decimal numbers, so 0x0000FF gives "255".
        return std::to_string(value.integer);
    case Value::Type::Boolean:
        return value.boolean ? "True" : "False";
    case Value::Type::Double:
    case Value::Type::Single:
        // Fifteen significant digits turn 2.0 into "2" and 0.1 into "0.1". The longest result,
        // with sign, point and a three-digit exponent, has 22 characters and fits the buffer.
        std::snprintf(text, sizeof text, "%.15g", value.real);
        return text;
    default:
        return "";
    }
}

// Only text is converted: atoi reads leading digits, so "12abc" gives 12 and "abc" gives 0. Other
// values go out with their own type, a Double still as Double, so the caller has to look at
// out.type. An object returns false although out is filled.
bool VariantInteger(TULEobject self, Value& out)
{
    const Value& value = VariantClass::Of(self)->value;
    out = value;
    if (value.type == Value::Type::String)
        out = IntegerValue(std::atoi(ValueText(value).c_str()));
    return value.type != Value::Type::Object;
}

// Converts text with atof, so "2.5" gives 2.5. An Integer, Color or Boolean goes out unconverted
// under its own type tag.
bool VariantDouble(TULEobject self, Value& out)
{
    const Value& value = VariantClass::Of(self)->value;
    out = value;
    if (value.type == Value::Type::String) {
        out.type = Value::Type::Double;
        out.real = std::atof(ValueText(value).c_str());
    }
    return value.type != Value::Type::Object;
}

bool VariantBoolean(TULEobject self, Value& out)
{
    const Value& value = VariantClass::Of(self)->value;
    out = value;
    // Only the word "true", in whatever case, counts as true; the texts "1" and "yes" give false.
    if (value.type == Value::Type::String)
        out = BooleanValue(Lower(ValueText(value)) == "true");
    return value.type != Value::Type::Object;
}

// Hands out a borrowed string. Text values give their own string; numbers are formatted once and
// kept in text, so the string lives as long as the variant. The kept text cannot go stale, since
// the value is set once in MakeVariant and the properties have no setters.
bool VariantString(TULEobject self, Value& out)
{
    VariantState* state = VariantClass::Of(self);
    if (state->value.type == Value::Type::String || state->value.type == Value::Type::None) {
        out = StringValue(state->value.string);
        return true;
    }
    if (state->value.type == Value::Type::Object)
        return false;
    if (!state->text) {
        std::string text = ValueText(state->value);
        state->text = MakeString(text.data(), static_cast<uint32_t>(text.size()), kEncodingUTF8);
    }
    out = StringValue(state->text);
    return true;
}

bool VariantObject(TULEobject self, Value& out)
{
    // out is filled even when the answer is false, so the return value must be tested before
    // out.object is used.
    out = VariantClass::Of(self)->value;
    return out.type == Value::Type::Object;
}

// ---- Exceptions ----

struct ExceptionData {
    TULEstring message;
    int32_t errorNumber;
};

ExceptionData* ExceptionOf(TULEobject self)
{
    // Asks for the part belonging to sRuntimeException, so the same fields are found for the
    // derived exception classes, which add no data.
    return reinterpret_cast<ExceptionData*>(DataOf(self, sRuntimeException));
}

void ExceptionDestructor(TULEobject self) { UnlockString(ExceptionOf(self)->message); }

bool GetMessage(TULEobject self, Value& out)
{
    out = StringValue(ExceptionOf(self)->message);
    return true;
}

bool SetMessage(TULEobject self, const Value& in)
{
    if (in.type != Value::Type::String)
        return false;
    // The new string is locked before the old one is unlocked; when both are the same string, the
    // other order could free it in between.
    LockString(in.string);
    UnlockString(ExceptionOf(self)->message);
    ExceptionOf(self)->message = in.string;
    return true;
}

bool GetErrorNumber(TULEobject self, Value& out)
{
    out = IntegerValue(ExceptionOf(self)->errorNumber);
    return true;
}

bool SetErrorNumber(TULEobject self, const Value& in)
{
    if (in.type != Value::Type::Integer)
        return false;
    ExceptionOf(self)->errorNumber = in.integer;
    return true;
}

// ---- FolderItem ----

struct FolderItemState : NativeState {
    std::wstring path;
    // One slot for both NativePath and Name: it holds the string handed out last.
    TULEstring text = nullptr;
    ~FolderItemState() override { UnlockString(text); }
};
using FolderItemClass = NativeClass<FolderItemState, &sFolderItem>;

// The third argument, the type of the declared constructor, is accepted and ignored.
void FolderItemConstruct(TULEobject self, TULEstring path, int32_t)
{
    if (FolderItemState* state = FolderItemClass::Of(self))
        state->path = Wide(path);
}

TULEstring Utf8String(const std::wstring& text)
{
    std::string utf8 = WideToUtf8(text);
    return MakeString(utf8.data(), static_cast<uint32_t>(utf8.size()), kEncodingUTF8);
}

// Getters hand out borrowed strings, so the item keeps the one it made last.
bool HandOut(TULEstring* kept, const std::wstring& text, Value& out)
{
    // A string from NativePath or Name is therefore good only until the next read of either on the
    // same item, unless the caller locks it.
    UnlockString(*kept);
    *kept = Utf8String(text);
    out = StringValue(*kept);
    return true;
}

bool FolderItemNativePath(TULEobject self, Value& out)
{
    FolderItemState* state = FolderItemClass::Of(self);
    return HandOut(&state->text, state->path, out);
}

bool FolderItemName(TULEobject self, Value& out)
{
    FolderItemState* state = FolderItemClass::Of(self);
    // Trailing separators are skipped first. For "C:\Temp\" end is 6, the separator before it is
    // at 2, start is 3 and the name is "Temp". A path made up of separators alone leaves the name
    // empty.
    size_t end = state->path.find_last_not_of(L"\\/");
    std::wstring name;
    if (end != std::wstring::npos) {
        size_t slash = state->path.find_last_of(L"\\/", end);
        size_t start = slash == std::wstring::npos ? 0 : slash + 1;
        name = state->path.substr(start, end + 1 - start);
    }
    return HandOut(&state->text, name, out);
}

// Asks the file system at each read, so Exists and Directory follow changes on disk after the item
// was made.
DWORD Attributes(TULEobject self) { return GetFileAttributesW(FolderItemClass::Of(self)->path.c_str()); }

bool FolderItemExists(TULEobject self, Value& out)
{
    out = BooleanValue(Attributes(self) != INVALID_FILE_ATTRIBUTES);
    return true;
}

bool FolderItemDirectory(TULEobject self, Value& out)
{
    DWORD attributes = Attributes(self);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
    // missing path would count as a directory.
    out = BooleanValue(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    return true;
}

// ---- Dictionary ----

struct DictionaryState : NativeState {
    // Key first, then value, with one reference held on each. Lookups walk the vector from the
    // front, and pairs stay in the order of their first insertion.
    std::vector<std::pair<TULEobject, TULEobject>> pairs;
    ~DictionaryState() override
    {
        for (auto& [key, value] : pairs) {
            UnlockObject(key);
            UnlockObject(value);
        }
    }
};
using DictionaryClass = NativeClass<DictionaryState, &sDictionary>;

// Keys are equal when their variants hold equal values (texts compared without case).
bool SameKeyObject(TULEobject a, TULEobject b)
{
    const Value* left = VariantValue(a);
    const Value* right = VariantValue(b);
    // Keys that are not variants match only by identity, which also makes two null keys equal.
    if (!left || !right)
        return a == b;
    return SameKey(*left, *right);
}

void DictionarySetValue(TULEobject self, TULEobject key, TULEobject value)
{
    DictionaryState* state = DictionaryClass::Of(self);
    if (!state)
        return;
    // Locked before the old value is dropped, so storing the value already present cannot free it.
    // On a match the first key stays and the new one is not locked: writing under "A" after "a"
    // keeps "a".
    LockObject(value);
    for (auto& pair : state->pairs)
        if (SameKeyObject(pair.first, key)) {
            UnlockObject(pair.second);
            pair.second = value;
            return;
        }
    LockObject(key);
    state->pairs.push_back({key, value});
}

// Returns a new reference that the caller must release, unlike the borrowed strings of the
// property getters. A missing key gives null, as does a stored null, so HasKey is needed to tell
// them apart.
TULEobject DictionaryGetValue(TULEobject self, TULEobject key)
{
    DictionaryState* state = DictionaryClass::Of(self);
    // The conditional yields a copy of the pairs, empty if there is no state, and the copy takes
    // no references. decltype does not evaluate its operand, so a null state is not read.
    for (auto& pair : state ? state->pairs : decltype(state->pairs){})
        if (SameKeyObject(pair.first, key)) {
            LockObject(pair.second);
            return pair.second;
        }
    return nullptr;
}

bool DictionaryHasKey(TULEobject self, TULEobject key)
{
    DictionaryState* state = DictionaryClass::Of(self);
    for (auto& pair : state ? state->pairs : decltype(state->pairs){})
        if (SameKeyObject(pair.first, key))
            return true;
    return false;
}

bool DictionaryCount(TULEobject self, Value& out)
{
    out = IntegerValue(static_cast<int32_t>(DictionaryClass::Of(self)->pairs.size()));
    return true;
}

// ---- Collection ----

struct CollectionState : NativeState {
    // Value first, then key, the reverse of Dictionary's pairs; one reference is held on each.
    std::vector<std::pair<TULEobject, TULEstring>> items;
    ~CollectionState() override
    {
        for (auto& [value, key] : items) {
            UnlockObject(value);
            UnlockString(key);
        }
    }
};
using CollectionClass = NativeClass<CollectionState, &sCollection>;

void CollectionAdd(TULEobject self, TULEobject value, TULEstring key)
{
    CollectionState* state = CollectionClass::Of(self);
    if (!state)
        return;
    LockObject(value);
    LockString(key);
    // Existing keys are not searched, so adding under the same key twice keeps both items.
    state->items.push_back({value, key});
}

bool CollectionCount(TULEobject self, Value& out)
{
    out = IntegerValue(static_cast<int32_t>(CollectionClass::Of(self)->items.size()));
    return true;
}

// ---- MemoryBlock ----

struct MemoryBlockState : NativeState {
    std::vector<uint8_t> bytes;
};
using MemoryBlockClass = NativeClass<MemoryBlockState, &sMemoryBlock>;

void MemoryBlockConstruct(TULEobject self, int32_t size)
{
    // Fills with zeros; a size of zero or below leaves the block empty.
    if (MemoryBlockState* state = MemoryBlockClass::Of(self))
        state->bytes.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
}

// The pointer leads into the vector's storage, so it ends with the block or when the constructor
// runs again with another size. An empty block gives null.
void* MemoryBlockPointer(TULEobject self)
{
    MemoryBlockState* state = MemoryBlockClass::Of(self);
    return state && !state->bytes.empty() ? state->bytes.data() : nullptr;
}

bool MemoryBlockSize(TULEobject self, Value& out)
{
    out = IntegerValue(static_cast<int32_t>(MemoryBlockClass::Of(self)->bytes.size()));
    return true;
}

// ---- Global methods ----

int32_t StrComp(TULEstring lhs, TULEstring rhs, int32_t compareMode)
{
    int order;
    // Mode 0 compares the raw bytes, so case counts. Every other mode ignores case and compares as
    // wide text under invariant rules, so the result does not depend on the user's locale.
    if (compareMode == 0) {
        order = tarnhost::Bytes(lhs).compare(tarnhost::Bytes(rhs));
    } else {
        std::wstring a = Wide(lhs), b = Wide(rhs);
        // CompareStringW answers 1, 2 or 3 for less, equal and greater; taking away CSTR_EQUAL,
        // which is 2, centres that on zero.
        order = CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                               b.data(), static_cast<int>(b.size())) -
                CSTR_EQUAL;
    }
    // The byte comparison may return a number of whatever size, so both branches are reduced to
    // -1, 0 or 1.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int32_t LenB(TULEstring s)
{
    HostString* string = StringOf(s);
    return string ? static_cast<int32_t>(string->length) : 0;
}

// ---- Variant services ----

TULEobject Int32ToVariant(int32_t value) { return MakeVariant(IntegerValue(value)); }

TULEobject DoubleToVariant(double real)
{
    Value value;
    value.type = Value::Type::Double;
    value.real = real;
    return MakeVariant(value);
}

TULEobject SingleToVariant(float real)
{
    Value value;
    value.type = Value::Type::Single;
    // Widened to double, as Single and Double share the real member and differ in their tag. 0.1f
    // therefore prints as 0.100000001490116.
    value.real = real;
    return MakeVariant(value);
}

TULEobject BooleanToVariant(bool boolean) { return MakeVariant(BooleanValue(boolean)); }
TULEobject StringToVariant(TULEstring s) { return MakeVariant(StringValue(s)); }

TULEobject ColorToVariant(uint32_t color)
{
    Value value = IntegerValue(static_cast<int32_t>(color));
    // A colour travels in the integer member; the tag alone sets it apart from an Integer.
    value.type = Value::Type::Color;
    return MakeVariant(value);
}

}  // namespace

// The variant takes references of its own on the string or object, so the caller keeps, and must
// still release, those it had. InstallBuiltins has to run first, because sVariant is null before
// it.
TULEobject MakeVariant(const Value& value)
{
    TULEobject variant = CreateObject(sVariant);
    if (VariantState* state = VariantClass::Of(variant)) {
        state->value = value;
        Retain(value);
    }
    return variant;
}

const Value* VariantValue(TULEobject variant)
{
    ObjectHeader* header = Header(variant);
    // Demands exactly the Variant class. The pointer returned below leads into the variant's state
    // and lasts only as long as the variant.
    if (!header || header->cls != sVariant)
        return nullptr;
    return &VariantClass::Of(variant)->value;
}

// Text matches only text, without regard to case, so "1" and the Integer 1 are different keys.
// Objects match by identity.
bool SameKey(const Value& a, const Value& b)
{
    if (a.type == Value::Type::String || b.type == Value::Type::String)
        return a.type == b.type && Lower(tarnhost::Utf8(a.string)) == Lower(tarnhost::Utf8(b.string));
    if (a.type == Value::Type::Object || b.type == Value::Type::Object)
        return a.type == b.type && a.object == b.object;
    // Compares numbers by their printed form: Integer 1 and Double 1.0 both give "1" and are the
    // same key, while Boolean true gives "True" and differs from both.
    return ValueText(a) == ValueText(b);
}

void InstallBuiltins()
{
    sVariant = DefineClass("Variant", "", 4, VariantClass::Construct, VariantClass::Destroy);
    AddNativeProperty(sVariant, "IntegerValue", "Integer", VariantInteger, nullptr);
    AddNativeProperty(sVariant, "DoubleValue", "Double", VariantDouble, nullptr);
    // Shares the getter of DoubleValue, since both types keep their number in real.
    AddNativeProperty(sVariant, "SingleValue", "Single", VariantDouble, nullptr);
    AddNativeProperty(sVariant, "BooleanValue", "Boolean", VariantBoolean, nullptr);
    AddNativeProperty(sVariant, "StringValue", "String", VariantString, nullptr);
    AddNativeProperty(sVariant, "ObjectValue", "Object", VariantObject, nullptr);

    sRuntimeException =
        DefineClass("RuntimeException", "", sizeof(ExceptionData), nullptr, ExceptionDestructor);
    AddNativeProperty(sRuntimeException, "Message", "String", GetMessage, SetMessage);
    AddNativeProperty(sRuntimeException, "ErrorNumber", "Integer", GetErrorNumber, SetErrorNumber);
    // They add no data and no destructor; message and errorNumber belong to the RuntimeException
    // part.
    for (const char* name : {"NilObjectException", "OutOfMemoryException", "UnsupportedFormatException"})
        DefineClass(name, "RuntimeException", 0, nullptr, nullptr);

    sFolderItem = DefineClass("FolderItem", "", 4, FolderItemClass::Construct, FolderItemClass::Destroy);
    AddMethod(sFolderItem, "Constructor(path as string, type as integer)",
              reinterpret_cast<AnyFunction>(FolderItemConstruct));
    AddNativeProperty(sFolderItem, "NativePath", "String", FolderItemNativePath, nullptr);
    AddNativeProperty(sFolderItem, "Name", "String", FolderItemName, nullptr);
    AddNativeProperty(sFolderItem, "Exists", "Boolean", FolderItemExists, nullptr);
    AddNativeProperty(sFolderItem, "Directory", "Boolean", FolderItemDirectory, nullptr);

    sDictionary = DefineClass("Dictionary", "", 4, DictionaryClass::Construct, DictionaryClass::Destroy);
    // Two methods share the name Value, and the "assigns" parameter marks the writing one. The
    // cast drops the C++ signature, so each declaration text must be kept in step with its
    // function by hand.
    AddMethod(sDictionary, "Value(key As Variant, assigns value As Variant)",
              reinterpret_cast<AnyFunction>(DictionarySetValue));
    AddMethod(sDictionary, "Value(key As Variant) As Variant",
              reinterpret_cast<AnyFunction>(DictionaryGetValue));
    AddMethod(sDictionary, "HasKey(key As Variant) As Boolean",
              reinterpret_cast<AnyFunction>(DictionaryHasKey));
    AddNativeProperty(sDictionary, "Count", "Integer", DictionaryCount, nullptr);

    sCollection = DefineClass("Collection", "", 4, CollectionClass::Construct, CollectionClass::Destroy);
    AddMethod(sCollection, "Add(value as variant, key as string)",
              reinterpret_cast<AnyFunction>(CollectionAdd));
    AddNativeProperty(sCollection, "Count", "Integer", CollectionCount, nullptr);

    sMemoryBlock = DefineClass("MemoryBlock", "", 4, MemoryBlockClass::Construct, MemoryBlockClass::Destroy);
    AddMethod(sMemoryBlock, "Constructor(bytes As Integer)",
              reinterpret_cast<AnyFunction>(MemoryBlockConstruct));
    AddMethod(sMemoryBlock, "Operator_Convert As Ptr", reinterpret_cast<AnyFunction>(MemoryBlockPointer));
    AddNativeProperty(sMemoryBlock, "Size", "Integer", MemoryBlockSize, nullptr);

    AddGlobal("StrComp(lhs as string, rhs as string, compareMode as integer) as integer",
              reinterpret_cast<AnyFunction>(StrComp));
    AddGlobal("LenB( s as string ) as integer", reinterpret_cast<AnyFunction>(LenB));
}

void AddBuiltinServices(ServiceTable& table)
{
    table["Int32ToVariant"] = reinterpret_cast<void*>(Int32ToVariant);
    table["DoubleToVariant"] = reinterpret_cast<void*>(DoubleToVariant);
    table["BooleanToVariant"] = reinterpret_cast<void*>(BooleanToVariant);
    table["StringToVariant"] = reinterpret_cast<void*>(StringToVariant);
    table["ColorToVariant"] = reinterpret_cast<void*>(ColorToVariant);
    table["SingleToVariant"] = reinterpret_cast<void*>(SingleToVariant);
}

}  // namespace tarnhost::detail

namespace tarnhost {

using namespace detail;

TULEobject NewVariant(int32_t value) { return Int32ToVariant(value); }

TULEobject NewVariant(const std::string& utf8)
{
    TULEstring s = NewString(utf8);
    TULEobject variant = StringToVariant(s);
    // The variant took its own reference, so the local one is released and the variant is left
    // holding the string.
    ReleaseString(s);
    return variant;
}

TULEobject NewDoubleVariant(double value) { return DoubleToVariant(value); }
TULEobject NewSingleVariant(float value) { return SingleToVariant(value); }
TULEobject NewBooleanVariant(bool value) { return BooleanToVariant(value); }
TULEobject NewColorVariant(uint32_t color) { return ColorToVariant(color); }

std::string VariantType(TULEobject variant)
{
    const Value* value = VariantValue(variant);
    // Null and objects that are not variants are treated as the type None.
    switch (value ? value->type : Value::Type::None) {
// Expands to one case for each entry of TARNHOST_VALUE_TYPES, so a type added to that list gets
// its name here without an edit.
#define TARNHOST_VALUE_TYPE_NAME(name, text)                                                                 \
    case Value::Type::name:                                                                                  \
        return text;
        TARNHOST_VALUE_TYPES(TARNHOST_VALUE_TYPE_NAME)
#undef TARNHOST_VALUE_TYPE_NAME
    }
    return "";
}

std::string VariantText(TULEobject variant)
{
    const Value* value = VariantValue(variant);
    return value ? ValueText(*value) : std::string();
}

std::vector<std::pair<TULEobject, TULEobject>> DictionaryPairs(TULEobject dictionary)
{
    // The class is tested first, because Of expects a dictionary. The pairs returned are borrowed
    // pointers without new references, so they are good only while the dictionary holds them.
    DictionaryState* state = IsA(dictionary, "Dictionary") ? DictionaryClass::Of(dictionary) : nullptr;
    return state ? state->pairs : std::vector<std::pair<TULEobject, TULEobject>>{};
}

std::vector<std::pair<TULEobject, std::string>> CollectionItems(TULEobject collection)
{
    std::vector<std::pair<TULEobject, std::string>> items;
    CollectionState* state = IsA(collection, "Collection") ? CollectionClass::Of(collection) : nullptr;
    // The values are borrowed from the collection, while the keys are copied into strings of their
    // own.
    for (auto& [value, key] : state ? state->items : decltype(state->items){})
        items.push_back({value, Utf8(key)});
    return items;
}

}  // namespace tarnhost
