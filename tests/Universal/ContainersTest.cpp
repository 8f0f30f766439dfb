/*
 * Checks the growth, order and ownership rules of SimpleVector, stringmap and intmap. Text and
 * Bytes turn plain strings into EncodedString keys and back, and KeysInOrder walks a map's
 * iterator so that insertion order can be compared as a list. Lifetimes are made visible by
 * counting live objects, by recording deletions and by reading the usage count of a string's
 * block. Where a container reports misuse and carries on, an AssertionRecorder has to be alive
 * before the call to catch the report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "AssertionRecorder.h"
#include "SimpleVector.h"
#include "intmap.h"
#include "stringmap.h"

using ::testing::ElementsAre;

namespace {
// The length is passed explicitly, so the bytes may include zeros; the tag only says how they are
// to be read and converts nothing here.
EncodedString Text(const std::string& bytes, uint32_t tag = kEncodingUTF8)
{
    return EncodedString::Create(bytes.data(), tag, static_cast<int32_t>(bytes.size()));
}

std::string Bytes(const EncodedString& s) { return std::string(s.Data(), s.Length()); }

// Counts live instances, to show that every constructed slot is destroyed.
struct Counted {
    // Each constructor adds one and the destructor takes one away; assignment leaves it alone,
    // since no object is made or lost.
    static inline int live = 0;
    int value = 0;
    Counted() { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};

template <typename V>
std::vector<std::string> KeysInOrder(const stringmap<V>& map)
{
    std::vector<std::string> keys;
    // A new iterator stands before the first entry, so Next has to succeed once before Key is
    // read.
    for (typename stringmap<V>::Iterator it(map); it.Next();)
        keys.push_back(Bytes(it.Key()));
    return keys;
}

template <typename V>
std::vector<uint32_t> KeysInOrder(const intmap<V>& map)
{
    std::vector<uint32_t> keys;
    for (typename intmap<V>::Iterator it(map); it.Next();)
        keys.push_back(it.Key());
    return keys;
}
}  // namespace

TEST(SimpleVector, GrowthSteps)
{
    // Without an increment the allocation starts at 16 and doubles: 17 elements take 32 slots, 33
    // take 64 and 129 take 256. An increment of 10 still starts at 16, while 20 gives 40 slots for
    // 21 elements and 100 gives 200 for 101.
    struct Case {
        uint32_t increment;
        int appends;
        uint32_t allocated;
    } cases[] = {
        {0, 1, 16},  {0, 16, 16},  {0, 17, 32},  {0, 33, 64},     {0, 129, 256},
        {10, 1, 16}, {10, 17, 32}, {20, 21, 40}, {100, 101, 200},
    };
    for (const Case& c : cases) {
        SimpleVector<int> v(c.increment);
        for (int i = 0; i < c.appends; ++i)
            v.Append(i);
        EXPECT_EQ(v.AllocatedSize(), c.allocated) << c.increment << " " << c.appends;
        EXPECT_EQ(v.Count(), static_cast<uint32_t>(c.appends));
        EXPECT_EQ(v[static_cast<uint32_t>(c.appends - 1)], c.appends - 1);
    }
}

TEST(SimpleVector, RemoveAtMovesDownAndShrinks)
{
    SimpleVector<int> fixed(10);
    // The large allocation makes the first removal shrink: 4 elements are left, 2 x 4 < 32 - 4
    // holds, and the block falls to (4 / 10 + 1) x 10 = 10 slots.
    fixed.SetAllocSize(32);
    for (int i = 0; i < 5; ++i)
        fixed.Append(i);
    fixed.RemoveAt(1);
    EXPECT_EQ(fixed.Count(), 4u);
    EXPECT_EQ(fixed.AllocatedSize(), 10u);
    EXPECT_THAT(std::vector<int>(fixed.begin(), fixed.end()), ElementsAre(0, 2, 3, 4));

    SimpleVector<int> doubling;
    for (int i = 0; i < 40; ++i)
        doubling.Append(i);
    EXPECT_EQ(doubling.AllocatedSize(), 64u);
    for (int i = 0; i < 18; ++i)
        doubling.RemoveAt(0);
    EXPECT_EQ(doubling.AllocatedSize(), 64u);  // 2 x 22 < 64 - 22 is false
    doubling.RemoveAt(0);
    EXPECT_EQ(doubling.AllocatedSize(), 32u);  // 2 x 21 < 64 - 21: (21 / 16 + 1) x 16
    // Nineteen removals at the front leave the values 19 to 39, which shows that the elements
    // survived the move into the smaller block.
    EXPECT_EQ(doubling[0], 19);
    EXPECT_EQ(doubling[20], 39);

    // An index past the end removes nothing.
    doubling.RemoveAt(500);
    EXPECT_EQ(doubling.Count(), 21u);
}

TEST(SimpleVector, ElementAtExtendsTheCountInsideTheAllocation)
{
    SimpleVector<int> v;
    v.Append(1);
    v.Append(2);
    // Index 5 lies inside the 16 slots already allocated, so the count simply rises from 2 to 6.
    v.ElementAt(5) = 7;
    EXPECT_EQ(v.Count(), 6u);
    EXPECT_EQ(v.AllocatedSize(), 16u);
    EXPECT_EQ(v[5], 7);

    AssertionRecorder recorder;
    // Index 20 lies outside the 16 slots: this is reported, yet the vector still grows to 21
    // elements and keeps the old ones.
    v.ElementAt(20) = 9;
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\SimpleVector: 0"));
    EXPECT_EQ(v.Count(), 21u);
    EXPECT_EQ(v[20], 9);
    EXPECT_EQ(v[0], 1);
}

TEST(SimpleVector, SetAllocSizeCutsTheCount)
{
    SimpleVector<int> v;
    for (int i = 0; i < 5; ++i)
        v.Append(i);
    // Cutting the allocation below the count drops the elements at the end.
    v.SetAllocSize(3);
    EXPECT_EQ(v.Count(), 3u);
    EXPECT_EQ(v.AllocatedSize(), 3u);
    EXPECT_THAT(std::vector<int>(v.begin(), v.end()), ElementsAre(0, 1, 2));
    v.SetAllocSize(0);
    EXPECT_EQ(v.Count(), 0u);
    // After the allocation has gone to 0, the next append starts again at 16 slots.
    v.Append(4);
    EXPECT_EQ(v.AllocatedSize(), 16u);
}

TEST(SimpleVector, EverySlotIsConstructedAndDestroyed)
{
    {
        SimpleVector<Counted> v;
        Counted c;
        for (int i = 0; i < 17; ++i)
            v.Append(c);
        // Slots beyond the count are constructed too: 17 appends allocate 32 slots, and the local
        // c makes 33.
        EXPECT_EQ(Counted::live, 32 + 1);
        v.RemoveAt(0);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(SimpleVector, StringElementsHoldOneReferenceEach)
{
    const EncodedString s = Text("shared");
    {
        SimpleVector<EncodedString> v;
        for (int i = 0; i < 20; ++i)
            v.Append(s);
        EXPECT_EQ(s.Block()->usageCount, 21);
        for (int i = 0; i < 10; ++i)
            v.RemoveAt(0);
        // Ten elements and the local s are left. A slot emptied by a removal, or dropped when the
        // block shrinks, must let go of its string at once or the count would stay higher.
        EXPECT_EQ(s.Block()->usageCount, 11);
    }
    EXPECT_EQ(s.Block()->usageCount, 1);
}

TEST(SimpleVector, TheOwningFormDeletesItsElementsLastFirst)
{
    // Static because the destructor of a local struct can't use the automatic variables of the
    // function around it.
    static std::vector<int> deleted;
    struct Tracked {
        int id;
        ~Tracked() { deleted.push_back(id); }
    };
    {
        OwningSimpleVector<Tracked> v;
        for (int i = 0; i < 3; ++i)
            v.Append(new Tracked{i});
    }
    EXPECT_THAT(deleted, ElementsAre(2, 1, 0));
}

TEST(StringMap, HashAndBuckets)
{
    EXPECT_EQ(StringMapHash(EncodedString()), 0u);
    // The hash is multiplied by 31 before each byte is added, with letters taken as capitals: 65 x
    // 31 + 66 = 2081.
    EXPECT_EQ(StringMapHash(Text("ab")), 65u * 31 + 66);
    EXPECT_EQ(StringMapHash(Text("AB")), StringMapHash(Text("ab")));
    // Bytes count as signed, so C3 is -61 and A9 is -87; the sum -1978 then wraps to unsigned.
    // Neither byte has its case folded.
    EXPECT_EQ(StringMapHash(Text("\xC3\xA9")), static_cast<uint32_t>(-61 * 31 - 87));
}

TEST(StringMap, KeysMatchIgnoringASCIICaseOnly)
{
    stringmap<int> map;
    map.Insert(Text("Name"), 1);
    // The same key in another case and encoding replaces the value but keeps the first spelling
    // and its place, hence three entries after four inserts.
    map.Insert(Text("NAME", kEncodingASCII), 2);
    map.Insert(Text("caf\xC3\xA9"), 3);
    map.Insert(Text("caf\xC3\x89"), 4);
    EXPECT_EQ(map.Count(), 3u);
    int value = 0;
    EXPECT_TRUE(map.Lookup(Text("name"), value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(map.Lookup(Text("CAF\xC3\xA9"), value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(map.Lookup(Text("caf\xC3\x89"), value));
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(map.Lookup(Text("nam"), value));
    EXPECT_THAT(KeysInOrder(map), ElementsAre("Name", "caf\xC3\xA9", "caf\xC3\x89"));
}

TEST(StringMap, KeysAreStoredInUTF8)
{
    stringmap<int> map;
    // The Latin-1 byte E9 is stored as C3 A9, so the UTF-8 lookup below finds the key.
    map.Insert(Text("caf\xE9", kEncodingWindowsLatin1), 1);
    int value = 0;
    EXPECT_TRUE(map.Lookup(Text("CAF\xC3\xA9"), value));
    stringmap<int>::Iterator it(map);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.Key().Encoding(), kEncodingUTF8);
    EXPECT_EQ(Bytes(it.Key()), "caf\xC3\xA9");
}

TEST(StringMap, GrowingPastThreeQuartersDoublesAndKeepsTheOrder)
{
    stringmap<int> map;
    std::vector<std::string> inserted;
    // 192 entries are exactly three quarters of 256 buckets and don't yet cause growth; the 193rd
    // does.
    for (int i = 0; i < 192; ++i) {
        inserted.push_back("key" + std::to_string(i));
        map.Insert(Text(inserted.back()), i);
    }
    EXPECT_EQ(map.BucketCount(), 256u);
    inserted.push_back("key192");
    map.Insert(Text("key192"), 192);
    EXPECT_EQ(map.BucketCount(), 512u);
    EXPECT_EQ(KeysInOrder(map), inserted);
    for (int i = 0; i <= 192; ++i) {
        int value = -1;
        EXPECT_TRUE(map.Lookup(Text("KEY" + std::to_string(i)), value));
        EXPECT_EQ(value, i);
    }
}

TEST(StringMap, RehashArgumentsAndTheEmptyMap)
{
    stringmap<int> map;
    int value = 0;
    EXPECT_FALSE(map.Lookup(Text("x"), value));
    AssertionRecorder recorder;
    map.Rehash(0);
    EXPECT_THAT(recorder.reports(), ElementsAre("Universal\\stringmap: newSize > 0"));
    EXPECT_EQ(map.BucketCount(), 256u);
    map.Insert(Text("a"), 1);
    // The bucket count needn't be a power of two; entries stay reachable after the rehash.
    map.Rehash(7);
    EXPECT_TRUE(map.Lookup(Text("A"), value));
    EXPECT_EQ(value, 1);
}

TEST(StringMap, KeysAreReleasedAndOpenIteratorsDetachedWhenTheMapDies)
{
    const EncodedString key = Text("held");
    auto* map = new stringmap<int>;
    map->Insert(key, 1);
    // One reference is the test's and one the map's: a key already in UTF-8 is shared, not copied.
    EXPECT_EQ(key.Block()->usageCount, 2);
    stringmap<int>::Iterator open(*map);
    {
        // This iterator ends before the map does, so the map must have forgotten it by the time it
        // is deleted, while the one left open has to be detached.
        stringmap<int>::Iterator closed(*map);
        EXPECT_TRUE(closed.Next());
    }
    delete map;
    EXPECT_EQ(key.Block()->usageCount, 1);
    EXPECT_FALSE(open.Next());
}

TEST(StringMap, RangeForAndMoveKeepTheEntries)
{
    stringmap<int> source;
    source.Insert(Text("b"), 2);
    source.Insert(Text("a"), 1);
    // Opened before the move to show that an iterator follows the entries to the new map instead
    // of staying with the emptied source.
    stringmap<int>::Iterator open(source);
    stringmap<int> moved(std::move(source));
    EXPECT_EQ(source.Count(), 0u);
    EXPECT_TRUE(KeysInOrder(source).empty());
    std::vector<std::string> seen;
    for (auto& entry : moved) {
        seen.push_back(Bytes(entry.key) + std::to_string(entry.value));
        entry.value = 0;
    }
    EXPECT_THAT(seen, ElementsAre("b2", "a1"));
    int value = -1;
    EXPECT_TRUE(moved.Lookup(Text("A"), value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(open.Next());
    EXPECT_EQ(Bytes(open.Key()), "b");
}

TEST(IntMap, InsertFindAndOrder)
{
    intmap<int> map;
    map.Insert(0x41, 1);
    map.Insert(0x10041, 2);
    // 1024 * 256 is 0x40000, so the three different keys share their low 16 bits and can only be
    // told apart by comparing the whole key.
    map.Insert(0x41 + 1024 * 256, 3);
    map.Insert(0x41, 4);
    int value = 0;
    EXPECT_TRUE(map.Find(0x41, value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(map.Find(0x10041, value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(map.Find(0x42, value));
    EXPECT_THAT(KeysInOrder(map), ElementsAre(0x41u, 0x10041u, 0x41u + 1024 * 256));
}

TEST(IntMap, RemoveKeepsBothStructuresConsistent)
{
    AssertionRecorder recorder;
    intmap<int> map;
    int value = 0;
    for (uint32_t key : {1u, 2u, 3u})
        map.Insert(key, static_cast<int>(key));
    // Removing the newest entry and then inserting tests the end of the order list: 4 must follow
    // 2. Below, removing both the oldest and the newest leaves only 2, and 5 has to link on behind
    // it.
    EXPECT_TRUE(map.Remove(3));
    map.Insert(4, 4);
    EXPECT_THAT(KeysInOrder(map), ElementsAre(1u, 2u, 4u));
    EXPECT_TRUE(map.Remove(1));
    EXPECT_TRUE(map.Remove(4));
    map.Insert(5, 5);
    EXPECT_THAT(KeysInOrder(map), ElementsAre(2u, 5u));
    EXPECT_FALSE(map.Remove(9));
    EXPECT_FALSE(map.Find(1, value));
    EXPECT_TRUE(recorder.reports().empty());
}
