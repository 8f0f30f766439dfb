// intmap: a hash map from 32-bit keys to values that remembers insertion order. The table has a
// fixed 1024 buckets inside the object and never rehashes; a key's bucket takes shifts, masks and
// one exclusive-or. Values are not owned. Iteration walks entries in insertion order and must not
// run across a Remove of the entry it stands on. Single-threaded.
#pragma once
#include <cstdint>

constexpr uint32_t kIntMapBucketCount = 1024;

// ((k << 8) | ((k >> 8) & 0xFF)) ^ (k >> 16), low 10 bits: (k & 3) * 256 + (k >> 8) below 0x10000.
constexpr uint32_t IntMapBucket(uint32_t key)
{
    return (((key << 8) | ((key >> 8) & 0xFF)) ^ (key >> 16)) & (kIntMapBucketCount - 1);
}
static_assert(IntMapBucket(0x0041) == 256 && IntMapBucket(0x10041) == 257);

// Reports a Remove that found the key in only one of the bucket chain and the order list.
void IntMapReportInconsistentRemove(int line);

template <typename V>
class intmap {
    struct Entry {
        Entry* nextInBucket;
        Entry* nextInOrder;
        uint32_t key;
        V value;
    };

public:
    class Iterator {
    public:
        explicit Iterator(const intmap& map) : mNext(map.mFirst) {}
        // Moves to the next entry in insertion order (the first on the first call).
        bool Next()
        {
            mEntry = mNext;
            mNext = mEntry ? mEntry->nextInOrder : nullptr;
            return mEntry != nullptr;
        }
        uint32_t Key() const { return mEntry->key; }
        V& Value() const { return mEntry->value; }

    private:
        Entry* mEntry = nullptr;
        Entry* mNext;
    };

    intmap() = default;
    intmap(const intmap&) = delete;
    intmap& operator=(const intmap&) = delete;
    virtual ~intmap()
    {
        for (Entry* entry = mFirst; entry;) {
            Entry* next = entry->nextInOrder;
            delete entry;
            entry = next;
        }
    }

    void Insert(uint32_t key, V value)
    {
        Entry*& bucket = mBuckets[IntMapBucket(key)];
        for (Entry* entry = bucket; entry; entry = entry->nextInBucket) {
            if (entry->key == key) {
                entry->value = value;
                return;
            }
        }
        Entry* entry = new Entry{bucket, nullptr, key, value};
        bucket = entry;
        (mLast ? mLast->nextInOrder : mFirst) = entry;
        mLast = entry;
    }

    // True, with value set, when key is present; value is left alone otherwise.
    bool Find(uint32_t key, V& value) const
    {
        for (Entry* entry = mBuckets[IntMapBucket(key)]; entry; entry = entry->nextInBucket) {
            if (entry->key == key) {
                value = entry->value;
                return true;
            }
        }
        return false;
    }

    // Unlinks and frees the entry of key; false when there is none.
    bool Remove(uint32_t key)
    {
        Entry* inHash = nullptr;
        for (Entry** link = &mBuckets[IntMapBucket(key)]; *link; link = &(*link)->nextInBucket) {
            if ((*link)->key == key) {
                inHash = *link;
                *link = inHash->nextInBucket;
                break;
            }
        }
        Entry* inOrder = nullptr;
        Entry* previous = nullptr;
        for (Entry** link = &mFirst; *link; previous = *link, link = &(*link)->nextInOrder) {
            if ((*link)->key == key) {
                inOrder = *link;
                *link = inOrder->nextInOrder;
                if (mLast == inOrder)
                    mLast = previous;
                break;
            }
        }
        if ((inHash != nullptr) != (inOrder != nullptr))
            IntMapReportInconsistentRemove(__LINE__);
        delete inHash;
        if (inOrder != inHash)
            delete inOrder;
        return inHash || inOrder;
    }

private:
    Entry* mBuckets[kIntMapBucketCount] = {};
    Entry* mFirst = nullptr;
    Entry* mLast = nullptr;
};
