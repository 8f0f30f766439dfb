// FieldTexts: the member texts of a structure or enumeration, copied out of the plug-in's entry
// into host strings, in order. Holds one reference on each string and releases them all when it
// dies or is refilled. Exactly the size of its vector, so it sits inline in instance data.
#pragma once

#include <cstdint>

#include "HostReferences.h"
#include "PluginRecords.h"
#include "SimpleVector.h"

class FieldTexts {
public:
    FieldTexts() = default;
    FieldTexts(const FieldTexts&) = delete;
    FieldTexts& operator=(const FieldTexts&) = delete;

    // Replaces the texts with count texts of the array (none for a null array or a count below 1).
    void Fill(const char* const* texts, int32_t count);
    int32_t Count() const { return static_cast<int32_t>(mTexts.Count()); }
    // Another reference on the text at index for the caller; null when index is not below Count
    // (compared unsigned, so negative indexes too).
    TULEstring At(int32_t index);

private:
    void Clear();

    SimpleVector<HostStringReference> mTexts;
};
