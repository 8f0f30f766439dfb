/*
 * Copies a string's bytes on construction and hands them back on destruction only if mHasBytes was
 * set.
 */
#include "HostStringCopy.h"

#include "HostStringData.h"

HostStringCopy::HostStringCopy(TULEstring s, uint32_t encoding)
{
    if (s && GetHostStringData(s, encoding, &mData))
        mHasBytes = true;
    else
        mData = PluginStringData{};
}

HostStringCopy::~HostStringCopy()
{
    if (mHasBytes)
        DisposeHostStringData(&mData);
}
