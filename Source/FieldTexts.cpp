/*
 * Keeps field texts as counted host strings, in array order, and hands each out with an extra
 * reference.
 */
#include "FieldTexts.h"

#include "HostObjectFields.h"

void FieldTexts::Fill(const char* const* texts, int32_t count)
{
    Clear();
    if (!texts)
        return;
    for (int32_t i = 0; i < count; ++i)
        mTexts.Append(HostStringReference(NewUTF8String(texts[i])));
}

TULEstring FieldTexts::At(int32_t index)
{
    // The cast turns -1 into 4294967295, so one comparison rejects both ends.
    if (static_cast<uint32_t>(index) >= mTexts.Count())
        return nullptr;
    return LockedString(mTexts.ElementAt(index).Get());
}

void FieldTexts::Clear()
{
    while (mTexts.Count() > 0)
        mTexts.RemoveAt(mTexts.Count() - 1);
}
