#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "ByteStream.h"

namespace {

// Bytes in memory. A stalled stream delivers nothing on every read yet never reports its end; a
// short one claims claimedLength bytes but ends after its data; reads deliver at most readLimit
// bytes each and fail from the failingRead-th read on; a write fails once the data would grow
// past writeLimit.
class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(std::string bytes = {}) : data(std::move(bytes)) {}

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override
    {
        if (++reads >= failingRead)
            return false;
        actual =
            stalled ? 0 : static_cast<uint32_t>(std::min<size_t>({count, readLimit, data.size() - position}));
        std::memcpy(buffer, data.data() + position, actual);
        position += actual;
        return true;
    }
    bool Write(const void* buffer, uint32_t count) override
    {
        if (data.size() + count > writeLimit)
            return false;
        data.append(static_cast<const char*>(buffer), count);
        return true;
    }
    bool Close() override { return closed = true; }
    bool IsEOF() override { return !stalled && position >= data.size(); }
    bool Seek(int64_t to) override
    {
        position = static_cast<size_t>(to);
        return true;
    }
    int64_t Length() override
    {
        return claimedLength >= 0 ? claimedLength : static_cast<int64_t>(data.size());
    }
    bool SetLength(int64_t) override { return false; }
    int64_t Position() override { return static_cast<int64_t>(position); }

    std::string data;
    size_t position = 0;
    int64_t claimedLength = -1;
    size_t readLimit = SIZE_MAX;
    int failingRead = INT_MAX;
    size_t writeLimit = SIZE_MAX;
    bool stalled = false;
    bool closed = false;
    int reads = 0;
};

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

}  // namespace

TEST(CopyStream, CopiesEveryByteFromThePositionOnThroughShortReadsThenClosesBoth)
{
    const std::string source = Pattern(300000);
    MemoryStream from(source), to;
    from.Seek(3);
    from.readLimit = 1000;
    EXPECT_TRUE(CopyStream(from, to));
    EXPECT_EQ(to.data, source.substr(3));
    EXPECT_TRUE(from.closed);
    EXPECT_TRUE(to.closed);

    MemoryStream empty, none;
    EXPECT_TRUE(CopyStream(empty, none));
    EXPECT_TRUE(none.data.empty());
}

// A copy that did not get every byte is reported as failed, and the copy stops there.
TEST(CopyStream, FailsAndStopsWhenACopyIsNotExact)
{
    struct Case {
        const char* label;
        std::function<void(MemoryStream& from, MemoryStream& to)> damage;
        size_t copiedBytes;
    };
    const Case cases[] = {
        {"a read delivers nothing", [](MemoryStream& f, MemoryStream&) { f.stalled = true; }, 0},
        {"a read fails",
         [](MemoryStream& f, MemoryStream&) {
             f.readLimit = 4000;
             f.failingRead = 3;
         },
         8000},
        {"the data ends before its length", [](MemoryStream& f, MemoryStream&) { f.claimedLength = 20000; },
         10000},
        {"a write fails",
         [](MemoryStream& f, MemoryStream& t) {
             f.readLimit = 4000;
             t.writeLimit = 5000;
         },
         4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryStream from(Pattern(10000)), to;
        c.damage(from, to);
        EXPECT_FALSE(CopyStream(from, to));
        EXPECT_EQ(to.data, Pattern(10000).substr(0, c.copiedBytes));
        EXPECT_LE(from.reads, 4);
        EXPECT_TRUE(from.closed && to.closed);
    }
}
