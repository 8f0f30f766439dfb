#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ByteStream.h"

namespace {

// Bytes in memory. A stalled stream delivers nothing on every read yet never reports its end; a
// write fails once the data would grow past writeLimit.
class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(std::string bytes = {}) : data(std::move(bytes)) {}

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override
    {
        actual = stalled ? 0 : static_cast<uint32_t>(std::min<size_t>(count, data.size() - position));
        std::memcpy(buffer, data.data() + position, actual);
        position += actual;
        ++reads;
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
    int64_t Length() override { return static_cast<int64_t>(data.size()); }
    bool SetLength(int64_t) override { return false; }
    int64_t Position() override { return static_cast<int64_t>(position); }
    void Flush() override { flushed = true; }

    std::string data;
    size_t position = 0;
    size_t writeLimit = SIZE_MAX;
    bool stalled = false;
    bool closed = false;
    bool flushed = false;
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

TEST(CopyStream, CopiesFromThePositionOnAcrossBlocksThenFlushesAndClosesBoth)
{
    const std::string source = Pattern(10000);
    MemoryStream from(source), to;
    from.Seek(3);
    CopyStream(from, to);
    EXPECT_EQ(to.data, source.substr(3));
    EXPECT_TRUE(to.flushed);
    EXPECT_TRUE(from.closed);
    EXPECT_TRUE(to.closed);
}

TEST(CopyStream, StopsAtAReadThatDeliversNothingOrAFailedWrite)
{
    MemoryStream stalled(Pattern(100)), to;
    stalled.stalled = true;
    CopyStream(stalled, to);
    EXPECT_EQ(stalled.reads, 1);
    EXPECT_TRUE(to.data.empty());
    EXPECT_TRUE(stalled.closed && to.closed);

    MemoryStream from(Pattern(10000)), full;
    full.writeLimit = 5000;
    CopyStream(from, full);
    EXPECT_EQ(full.data, Pattern(10000).substr(0, 4096));
    EXPECT_EQ(from.reads, 2);
    EXPECT_TRUE(from.closed && full.closed);
}
