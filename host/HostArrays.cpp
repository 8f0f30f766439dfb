// Arrays: the single-dimension arrays of "RuntimeArrayCreateSingleDimBoundedArray", host objects
// of the built-in class "Array" (defined on first use). Elements of kind 3 are strings and of kind
// 4 objects, each element holding a reference of its own; every other kind holds plain 32-bit
// values. The reader returns an element without a new reference; the writer takes one on the new
// string or object and drops the old one. Indexes outside 0..upper bound read 0 and write nothing.
#include "HostInternal.h"

namespace tarnhost::detail {
namespace {

constexpr char kArrayClassName[] = "Array";
constexpr int32_t kStringElements = 3;
constexpr int32_t kObjectElements = 4;
// Larger arrays are refused rather than allowed to exhaust the test process.
constexpr int32_t kLargestUpperBound = (1 << 24) - 1;

struct ArrayState : NativeState {
    int32_t kind = 0;
    std::vector<uint32_t> elements;

    bool HoldsStrings() const { return kind == kStringElements; }
    bool HoldsObjects() const { return kind == kObjectElements; }

    void Drop(uint32_t element) const
    {
        if (HoldsStrings())
            UnlockString(reinterpret_cast<TULEstring>(static_cast<uintptr_t>(element)));
        else if (HoldsObjects())
            UnlockObject(reinterpret_cast<TULEobject>(static_cast<uintptr_t>(element)));
    }

    void Retain(uint32_t element) const
    {
        if (HoldsStrings())
            LockString(reinterpret_cast<TULEstring>(static_cast<uintptr_t>(element)));
        else if (HoldsObjects())
            LockObject(reinterpret_cast<TULEobject>(static_cast<uintptr_t>(element)));
    }

    ~ArrayState() override
    {
        for (uint32_t element : elements)
            Drop(element);
    }
};

void ArrayConstructor(TULEobject self) { CreateState<ArrayState>(self, FindClass(kArrayClassName)); }
void ArrayDestructor(TULEobject self) { DestroyState(self, FindClass(kArrayClassName)); }

HostClass* ArrayClass()
{
    if (HostClass* cls = FindClass(kArrayClassName))
        return cls;
    return DefineClass(kArrayClassName, "", sizeof(NativeState*), ArrayConstructor, ArrayDestructor);
}

// The array's state; null for anything that is not an array.
ArrayState* StateOfArray(TULEobject object)
{
    ObjectHeader* header = Header(object);
    HostClass* cls = FindClass(kArrayClassName);
    if (!header || !cls || header->cls != cls || cls->constructor != ArrayConstructor)
        return nullptr;
    return StateOf<ArrayState>(object, cls);
}

TULEobject ServiceCreateArray(int32_t elementKind, int32_t upperBound)
{
    if (upperBound < -1 || upperBound > kLargestUpperBound)
        return nullptr;
    TULEobject array = CreateObject(ArrayClass());
    ArrayState* state = StateOfArray(array);
    state->kind = elementKind;
    state->elements.assign(static_cast<size_t>(upperBound + 1), 0);
    return array;
}

int32_t ServiceUBound(TULEobject array)
{
    ArrayState* state = StateOfArray(array);
    return state ? static_cast<int32_t>(state->elements.size()) - 1 : -1;
}

uint32_t ReadElement(TULEobject array, int32_t index)
{
    ArrayState* state = StateOfArray(array);
    if (!state || index < 0 || static_cast<size_t>(index) >= state->elements.size())
        return 0;
    return state->elements[static_cast<size_t>(index)];
}

void WriteElement(TULEobject array, uint32_t value, int32_t index)
{
    ArrayState* state = StateOfArray(array);
    if (!state || index < 0 || static_cast<size_t>(index) >= state->elements.size())
        return;
    uint32_t& element = state->elements[static_cast<size_t>(index)];
    state->Retain(value);
    state->Drop(element);
    element = value;
}

AnyFunction ServiceGetReader(TULEobject array)
{
    return StateOfArray(array) ? reinterpret_cast<AnyFunction>(ReadElement) : nullptr;
}

AnyFunction ServiceGetWriter(TULEobject array)
{
    return StateOfArray(array) ? reinterpret_cast<AnyFunction>(WriteElement) : nullptr;
}

}  // namespace

void AddArrayServices(ServiceTable& table)
{
    table["RuntimeArrayCreateSingleDimBoundedArray"] = reinterpret_cast<void*>(ServiceCreateArray);
    table["RuntimeUBound"] = reinterpret_cast<void*>(ServiceUBound);
    table["RuntimeArrayDirectGetGetProc"] = reinterpret_cast<void*>(ServiceGetReader);
    table["RuntimeArrayDirectGetSetProc"] = reinterpret_cast<void*>(ServiceGetWriter);
}

}  // namespace tarnhost::detail

namespace tarnhost {

TULEobject NewArray(int32_t elementKind, int32_t upperBound)
{
    return detail::ServiceCreateArray(elementKind, upperBound);
}

bool IsArray(TULEobject object) { return detail::StateOfArray(object) != nullptr; }

int32_t ArrayElementKind(TULEobject array)
{
    detail::ArrayState* state = detail::StateOfArray(array);
    return state ? state->kind : -1;
}

int32_t ArrayUBound(TULEobject array) { return detail::ServiceUBound(array); }

}  // namespace tarnhost
