// Lazy binding of host services, host references and the host string holder, against the
// stand-in host.
#include "HostFixture.h"

#include <utility>

#include "HostReferences.h"
#include "HostServices.h"
#include "HostStringData.h"

namespace {

class HostBindingTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        SetHostResolver(tarnhost::HostResolver());
    }
    void TearDown() override
    {
        // Unbinds the library before the base class tears down, so that it no longer holds the
        // host's resolver by then.
        SetHostResolver(nullptr);
        HostFixture::TearDown();
    }
};

// Lookups() counts requests for withheld names too. The two null answers are not kept and make 2;
// after WithholdNothing() the third call asks again and finds the service, and the fourth is
// answered from the kept pointer, so the count stops at 3.
TEST_F(HostBindingTest, MissingServiceIsAskedForAgainAndAFoundOneIsKept)
{
    tarnhost::Withhold("TULELockString");
    EXPECT_EQ(HostService::TULELockString(), nullptr);
    EXPECT_EQ(HostService::TULELockString(), nullptr);
    EXPECT_EQ(tarnhost::Lookups("TULELockString"), 2);

    tarnhost::WithholdNothing();
    EXPECT_NE(HostService::TULELockString(), nullptr);
    EXPECT_NE(HostService::TULELockString(), nullptr);
    EXPECT_EQ(tarnhost::Lookups("TULELockString"), 3);
}

TEST_F(HostBindingTest, NoResolverGivesNullWithoutAsking)
{
    SetHostResolver(nullptr);
    EXPECT_EQ(HostService::TULEUnlockString(), nullptr);
    EXPECT_EQ(tarnhost::Lookups("TULEUnlockString"), 0);
}

// Null is the empty string here, so these calls must return before binding anything; a count above
// 0 would mean that a service was looked up for nothing.
TEST_F(HostBindingTest, NullHandlesAreIgnoredWithoutAskingForAService)
{
    RetainHostString(nullptr);
    ReleaseHostString(nullptr);
    RetainHostObject(nullptr);
    ReleaseHostObject(nullptr);
    {
        HostStringReference none;
    }
    for (const char* name : {"TULELockString", "TULEUnlockString", "TULELockObject", "TULEUnlockObject"})
        EXPECT_EQ(tarnhost::Lookups(name), 0) << name;
}

TEST_F(HostBindingTest, ReferenceHolderReleasesWhatItHoldsUnlessTaken)
{
    TULEstring s = tarnhost::NewString("held");
    TULEobject object = tarnhost::NewObject("Dictionary");
    // Each handle starts with one reference from its creation and gets a second here. The holders
    // below take over that second one without adding their own, so the counts stay at 2 inside the
    // block and fall to 1 after it.
    RetainHostString(s);
    RetainHostObject(object);
    {
        HostStringReference string(s);
        HostObjectReference held(object);
        EXPECT_EQ(tarnhost::StringReferenceCount(s), 2);
        EXPECT_EQ(tarnhost::ReferenceCount(object), 2);
    }
    EXPECT_EQ(tarnhost::StringReferenceCount(s), 1);
    EXPECT_EQ(tarnhost::ReferenceCount(object), 1);
    {
        HostStringReference string(s);
        // Take() hands the handle back and leaves the holder with nothing to release. Otherwise
        // the block's end would drop the last reference and s would be dead.
        EXPECT_EQ(string.Take(), s);
    }
    EXPECT_EQ(tarnhost::StringReferenceCount(s), 1);

    TULEobject field = LockedObject(object);
    EXPECT_EQ(tarnhost::ReferenceCount(object), 2);
    // Storing null releases the reference the field held and clears the field itself, which brings
    // the count from 2 back to 1.
    SetObjectField(field, nullptr);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(tarnhost::ReferenceCount(object), 1);
    tarnhost::ReleaseString(s);
    tarnhost::Release(object);
}

// The handle comes back only together with a reference. A non-null result here would lead its
// owner to release a reference that was never taken.
TEST_F(HostBindingTest, LockedReferenceIsNullWhenTheHostCannotLock)
{
    TULEstring s = tarnhost::NewString("held");
    tarnhost::Withhold("TULELockString");
    EXPECT_EQ(LockedString(s), nullptr);
    EXPECT_EQ(tarnhost::StringReferenceCount(s), 1);
    tarnhost::WithholdNothing();
    tarnhost::ReleaseString(s);
}

TEST_F(HostBindingTest, CopiedHoldersTakeTheirOwnReferenceAndNoneWhenTheHostCannotLock)
{
    TULEstring s = tarnhost::NewString("shared");
    {
        HostStringReference first(LockedString(s));
        // The count of 3 is the test's own reference, the one in first and the one in copy. Moving
        // then passes copy's reference on, so the count does not change.
        HostStringReference copy = first;
        EXPECT_EQ(copy.Get(), s);
        EXPECT_EQ(tarnhost::StringReferenceCount(s), 3);
        HostStringReference moved = std::move(copy);
        EXPECT_EQ(tarnhost::StringReferenceCount(s), 3);

        tarnhost::Withhold("TULELockString");
        // The lock service was found and kept by the copies above, so withholding it is not
        // enough; setting the resolver again makes the library ask anew and get null.
        SetHostResolver(tarnhost::HostResolver());
        HostStringReference unlocked = first;
        EXPECT_FALSE(unlocked) << "a copy without a reference of its own would release one too many";
        EXPECT_EQ(tarnhost::StringReferenceCount(s), 3);
    }
    EXPECT_EQ(tarnhost::StringReferenceCount(s), 1);
    tarnhost::WithholdNothing();
    tarnhost::ReleaseString(s);
}

TEST_F(HostBindingTest, ClassReferenceLookedUpOnceIsKeptEvenWhenNull)
{
    HostLookupOnce missing(HostLookupOnce::Kind::ClassReference, "NoSuchClass");
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_EQ(tarnhost::Lookups("pluginObjectType"), 1);

    SetHostResolver(tarnhost::HostResolver());
    HostLookupOnce dictionary(HostLookupOnce::Kind::ClassReference, "Dictionary");
    EXPECT_EQ(dictionary.Get(), tarnhost::ClassReference("Dictionary"));
}

TEST_F(HostBindingTest, HolderFromAStringTakesItsOwnReference)
{
    // The é takes two bytes, so Length() is 6 for five characters. The zero byte checked below
    // lies after those 6 and is not counted.
    TULEstring s = tarnhost::NewString("h\xC3\xA9llo");
    {
        HostStringData holder(s);
        EXPECT_EQ(tarnhost::StringReferenceCount(s), 2);
        EXPECT_EQ(std::string(holder.Bytes(), holder.Length()), "h\xC3\xA9llo");
        EXPECT_EQ(holder.Data().encoding, tarnhost::kEncodingUTF8);
        EXPECT_EQ(holder.Bytes()[holder.Length()], '\0');
    }
    EXPECT_EQ(tarnhost::StringReferenceCount(s), 1);
    tarnhost::ReleaseString(s);
}

// Adopting adds no reference, so the count stays 1 and the holder's end destroys the string. A
// ReleaseString() afterwards would be one too many.
TEST_F(HostBindingTest, AdoptingHolderEndsWithTheCallersReferenceOnly)
{
    TULEstring s = tarnhost::NewString("adopted");
    {
        HostStringData holder(s, HostStringData::AdoptReference);
        EXPECT_EQ(tarnhost::StringReferenceCount(s), 1);
    }
    EXPECT_THAT(tarnhost::Leaks(), ::testing::IsEmpty());
}

TEST_F(HostBindingTest, HolderFromCTextBuildsAUtf8String)
{
    HostStringData holder("text");
    ASSERT_NE(holder.String(), nullptr);
    EXPECT_EQ(tarnhost::Encoding(holder.String()), tarnhost::kEncodingUTF8);
    EXPECT_EQ(std::string(holder.Bytes(), holder.Length()), "text");

    // The cast selects the constructor from C text, since a bare nullptr would fit a string handle
    // as well.
    HostStringData empty(static_cast<const char*>(nullptr));
    EXPECT_EQ(empty.String(), nullptr);
}

TEST_F(HostBindingTest, UnreadableStringLeavesTheRecordZero)
{
    tarnhost::Withhold("PluginGetStringData");
    tarnhost::Withhold("StringGetCString");
    TULEstring s = tarnhost::NewString("unreadable");
    {
        HostStringData holder(s);
        EXPECT_EQ(holder.Bytes(), nullptr);
        EXPECT_EQ(holder.Length(), 0u);
        EXPECT_EQ(holder.Data().encoding, 0u);
    }
    tarnhost::ReleaseString(s);
}

// Without the host's PluginGetStringData the library copies the bytes itself.
class StringDataFallbackTest : public HostBindingTest {
protected:
    void SetUp() override
    {
        HostBindingTest::SetUp();
        // Withheld before any test body asks for the service, so no found pointer has been kept.
        tarnhost::Withhold("PluginGetStringData");
    }
};

TEST_F(StringDataFallbackTest, UnknownTagCopiesTheBytesUnconvertedAndRecordsIt)
{
    const std::string latin1("gar\xE7on", 6);
    TULEstring s = tarnhost::NewString(latin1, tarnhost::kEncodingWindowsLatin1);
    PluginStringData data = {};
    ASSERT_TRUE(GetHostStringData(s, tarnhost::kEncodingUnknown, &data));
    EXPECT_EQ(std::string(data.bytes, data.length), latin1);
    EXPECT_EQ(data.encoding, tarnhost::kEncodingUnknown);
    // Four zero bytes follow the data, enough to end text of 8-, 16- or 32-bit units.
    EXPECT_EQ(std::string(data.bytes + data.length, 4), std::string(4, '\0'));
    // The caller owns the copied bytes and must give them back with free().
    std::free(data.bytes);
    tarnhost::ReleaseString(s);
}

// The ç shrinks from two bytes in UTF-8 to the single byte E7, so 7 bytes become 6 and the length
// must be that of the converted text.
TEST_F(StringDataFallbackTest, OtherTagConvertsThroughTheHost)
{
    TULEstring s = tarnhost::NewString("gar\xC3\xA7on");
    PluginStringData data = {};
    ASSERT_TRUE(GetHostStringData(s, tarnhost::kEncodingWindowsLatin1, &data));
    EXPECT_EQ(std::string(data.bytes, data.length), std::string("gar\xE7on", 6));
    EXPECT_EQ(data.encoding, tarnhost::kEncodingWindowsLatin1);
    std::free(data.bytes);
    tarnhost::ReleaseString(s);
}

TEST_F(StringDataFallbackTest, FailsWithoutLenBOrForANullString)
{
    PluginStringData data = {};
    EXPECT_FALSE(GetHostStringData(nullptr, tarnhost::kEncodingUnknown, &data));
    // LenB is a global method reached through this service; without it the copy has no byte count
    // and must fail.
    tarnhost::Withhold("TULELoadGlobalMethod");
    SetHostResolver(tarnhost::HostResolver());
    TULEstring s = tarnhost::NewString("x");
    EXPECT_FALSE(GetHostStringData(s, tarnhost::kEncodingUnknown, &data));
    tarnhost::ReleaseString(s);
}

}  // namespace
