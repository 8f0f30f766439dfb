// SimpleVector: a growable array of elements stored by value. Growth adds the growth increment
// (or doubles when it is 0), at least 16 slots per step; removals give memory back once fewer than
// half the spare slots would remain. Every allocated slot holds a constructed element (elements
// with strings start empty), so slots brought into use through ElementAt hold default values.
// A SimpleVector of pointers does not own its pointees; OwningSimpleVector does.
// Copies are not supported; single-threaded.
#pragma once
#include <cstdint>
#include <utility>
#include "PluginRuntimeError.h"
#include "UniversalReportSources.h"

template <typename T>
class SimpleVector {
public:
    explicit SimpleVector(uint32_t growthIncrement = 0) : mGrowthIncrement(growthIncrement) {}
    SimpleVector(const SimpleVector&) = delete;
    SimpleVector& operator=(const SimpleVector&) = delete;
    ~SimpleVector() { delete[] mArray; }

    uint32_t Count() const { return mCount; }
    uint32_t AllocatedSize() const { return mAllocatedSize; }

    // The slot at index; an index at or past the count extends the count to index + 1. An index
    // outside the allocation reports "0" and grows the array to reach it.
    T& ElementAt(uint32_t index)
    {
        if (index >= mAllocatedSize) {
            PluginRuntimeError(kSimpleVectorSource, __LINE__, "0");
            SetAllocSize(index + 1);
        }
        if (index >= mCount)
            mCount = index + 1;
        return mArray[index];
    }
    // Read-only access to a slot; an index outside the allocation reports "0" and reads a
    // default element.
    const T& ElementAt(uint32_t index) const
    {
        static const T kNone{};
        if (index >= mAllocatedSize) {
            PluginRuntimeError(kSimpleVectorSource, __LINE__, "0");
            return kNone;
        }
        return mArray[index];
    }
    const T& operator[](uint32_t index) const { return mArray[index]; }

    void Append(T value)
    {
        while (mCount >= mAllocatedSize) {
            uint32_t step = mGrowthIncrement ? mGrowthIncrement : mAllocatedSize;
            if (step < 16)
                step = 16;
            SetAllocSize(mAllocatedSize + step);
        }
        mArray[mCount++] = std::move(value);
    }

    // Removes the element at index (an index past the count is ignored), then may shrink.
    void RemoveAt(uint32_t index)
    {
        if (index >= mCount)
            return;
        for (uint32_t i = index; i + 1 < mCount; ++i)
            mArray[i] = std::move(mArray[i + 1]);
        mArray[--mCount] = T();
        if (mGrowthIncrement) {
            if (2 * mGrowthIncrement < mAllocatedSize - mCount)
                SetAllocSize(mGrowthIncrement * (mCount / mGrowthIncrement + 1));
        } else if (2 * mCount < mAllocatedSize - mCount) {
            SetAllocSize((mCount / 16 + 1) * 16);
        }
    }

    // Exactly n slots, keeping the first min(count, n) elements.
    void SetAllocSize(uint32_t n)
    {
        if (n == mAllocatedSize)
            return;
        T* array = n ? new T[n] : nullptr;
        if (mCount > n)
            mCount = n;
        for (uint32_t i = 0; i < mCount; ++i)
            array[i] = std::move(mArray[i]);
        delete[] mArray;
        mArray = array;
        mAllocatedSize = n;
    }

    T* begin() { return mArray; }
    T* end() { return mArray + mCount; }
    const T* begin() const { return mArray; }
    const T* end() const { return mArray + mCount; }

private:
    uint32_t mGrowthIncrement;
    T* mArray = nullptr;
    uint32_t mCount = 0;
    uint32_t mAllocatedSize = 0;
};

// Growth increment, array, count, allocated size: 16 bytes, so it can sit inline in records.
static_assert(sizeof(SimpleVector<void*>) == 16);

// A SimpleVector of pointers that owns them: destruction deletes every element, last first.
template <typename T>
class OwningSimpleVector : public SimpleVector<T*> {
public:
    using SimpleVector<T*>::SimpleVector;
    ~OwningSimpleVector()
    {
        for (uint32_t i = this->Count(); i-- > 0;)
            delete (*this)[i];
    }
};
