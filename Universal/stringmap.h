// stringmap: a hash map from text keys to values that remembers insertion order. Keys are held in
// UTF-8 (each converted with ToUTF8, one reference held per entry) and compared with
// CompareNoCase, which folds only ASCII letters for keys of equal length. The bucket array is made
// by the first insertion and doubled whenever the map grows past three quarters of its buckets;
// entries are never removed. Values are not owned. Iterators walk entries in insertion order; a
// map that dies before its open iterators leaves them detached and at their end. Single-threaded.
#pragma once
#include <cstdint>
#include <new>

#include "SystemCalls.h"
#include "TextEncodingUtil.h"
#include "TULEstring.h"

struct StringMapOperations {
    uint32_t (*hash)(const EncodedString& key);
    bool (*equal)(const EncodedString& a, const EncodedString& b);
};

// h = h * 31 + byte over the key's bytes, read as signed after upper-casing a-z.
uint32_t StringMapHash(const EncodedString& key);
bool StringMapKeysEqual(const EncodedString& a, const EncodedString& b);
extern const StringMapOperations kStringMapOperations;

// Reports the failed Rehash argument check.
void StringMapReportBadSize(int line);

template <typename V>
class stringmap {
public:
    class Entry {
    public:
        EncodedString key;  // UTF-8, as first stored
        V value;

    private:
        friend class stringmap;
        Entry(Entry* next, const EncodedString& k, V v) : key(k), value(v), nextInBucket(next) {}
        Entry* nextInBucket;
        Entry* nextInOrder = nullptr;
    };

    // Range-for over the entries in insertion order (for (auto& entry : map)). Inserting while
    // walking is allowed; a new key shows up at the end.
    class EntryIterator {
    public:
        explicit EntryIterator(Entry* entry) : mEntry(entry) {}
        Entry& operator*() const { return *mEntry; }
        EntryIterator& operator++()
        {
            mEntry = mEntry->nextInOrder;
            return *this;
        }
        bool operator!=(const EntryIterator& other) const { return mEntry != other.mEntry; }

    private:
        Entry* mEntry;
    };
    EntryIterator begin() const { return EntryIterator(mFirst); }
    EntryIterator end() const { return EntryIterator(nullptr); }

    class Iterator {
    public:
        // The destructor takes the iterator off the map's list again, which the compiler's
        // dangling-pointer check cannot see for iterators on the stack.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
        explicit Iterator(const stringmap& map) : mMap(&map)
        {
            mNextOpen = map.mIterators;
            map.mIterators = this;
        }
#pragma GCC diagnostic pop
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;
        ~Iterator()
        {
            if (!mMap)
                return;
            for (Iterator** link = &mMap->mIterators; *link; link = &(*link)->mNextOpen) {
                if (*link == this) {
                    *link = mNextOpen;
                    break;
                }
            }
        }
        // Moves to the next entry in insertion order (the first on the first call); false at the
        // end or when the map is gone.
        bool Next()
        {
            if (!mMap)
                return false;
            mEntry = mStarted ? (mEntry ? mEntry->nextInOrder : nullptr) : mMap->mFirst;
            mStarted = true;
            return mEntry != nullptr;
        }
        const EncodedString& Key() const { return mEntry->key; }
        V& Value() const { return mEntry->value; }

    private:
        friend class stringmap;
        const stringmap* mMap;
        Iterator* mNextOpen = nullptr;
        Entry* mEntry = nullptr;
        bool mStarted = false;
    };

    explicit stringmap(uint32_t bucketCount = 256,
                       const StringMapOperations* operations = &kStringMapOperations)
        : mOperations(operations), mBucketCount(bucketCount)
    {}
    // Takes over other's entries and open iterators; other is left empty.
    stringmap(stringmap&& other) noexcept
        : mOperations(other.mOperations), mBucketCount(other.mBucketCount), mEntryCount(other.mEntryCount),
          mBuckets(other.mBuckets), mFirst(other.mFirst), mLast(other.mLast), mIterators(other.mIterators)
    {
        for (Iterator* it = mIterators; it; it = it->mNextOpen)
            it->mMap = this;
        other.mEntryCount = 0;
        other.mBuckets = nullptr;
        other.mFirst = other.mLast = nullptr;
        other.mIterators = nullptr;
    }
    stringmap(const stringmap&) = delete;
    stringmap& operator=(const stringmap&) = delete;
    ~stringmap()
    {
        for (Iterator* it = mIterators; it; it = it->mNextOpen) {
            it->mMap = nullptr;
            it->mEntry = nullptr;
        }
        for (Entry* entry = mFirst; entry;) {
            Entry* next = entry->nextInOrder;
            delete entry;
            entry = next;
        }
        SystemCall::Free(mBuckets);
    }

    uint32_t Count() const { return mEntryCount; }
    uint32_t BucketCount() const { return mBucketCount; }

    // Adds key with value, or replaces the value of the equal key already stored (whose text,
    // letter case included, stays as first stored).
    void Insert(const EncodedString& key, V value)
    {
        const EncodedString utf8 = ToUTF8(key);
        if (!mBuckets)
            mBuckets = Buckets(mBucketCount);
        Entry** bucket = &mBuckets[mOperations->hash(utf8) % mBucketCount];
        if (Entry* found = Search(*bucket, utf8)) {
            found->value = value;
            return;
        }
        Entry* entry = new Entry(*bucket, utf8, value);
        *bucket = entry;
        (mLast ? mLast->nextInOrder : mFirst) = entry;
        mLast = entry;
        ++mEntryCount;
        if (mEntryCount > (3 * mBucketCount) / 4)
            Rehash(2 * mBucketCount);
    }

    // True, with value set, when an equal key is stored; value is left alone otherwise.
    bool Lookup(const EncodedString& key, V& value) const
    {
        if (!mBuckets)
            return false;
        const EncodedString utf8 = ToUTF8(key);
        Entry* found = Search(mBuckets[mOperations->hash(utf8) % mBucketCount], utf8);
        if (found)
            value = found->value;
        return found != nullptr;
    }

    // Rebuilds the bucket array with n buckets; the insertion order is unchanged.
    void Rehash(uint32_t n)
    {
        if (n == 0) {
            StringMapReportBadSize(__LINE__);
            return;
        }
        if (n == mBucketCount)
            return;
        if (!mBuckets) {
            mBucketCount = n;
            return;
        }
        // Made before anything changes, so that running out of memory leaves the map as it was.
        Entry** buckets = Buckets(n);
        SystemCall::Free(mBuckets);
        mBuckets = buckets;
        mBucketCount = n;
        for (Entry* entry = mFirst; entry; entry = entry->nextInOrder) {
            Entry** bucket = &mBuckets[mOperations->hash(entry->key) % n];
            entry->nextInBucket = *bucket;
            *bucket = entry;
        }
    }

private:
    // n empty buckets; out of memory for them is out of memory like a new-expression's.
    static Entry** Buckets(uint32_t n)
    {
        auto** buckets = static_cast<Entry**>(SystemCall::AllocateZeroed(n, sizeof(Entry*)));
        if (!buckets)
            throw std::bad_alloc();
        return buckets;
    }

    Entry* Search(Entry* chain, const EncodedString& key) const
    {
        for (; chain; chain = chain->nextInBucket) {
            if (mOperations->equal(chain->key, key))
                return chain;
        }
        return nullptr;
    }

    const StringMapOperations* mOperations;
    uint32_t mBucketCount;
    uint32_t mEntryCount = 0;
    Entry** mBuckets = nullptr;
    Entry* mFirst = nullptr;
    Entry* mLast = nullptr;
    mutable Iterator* mIterators = nullptr;
};
