/*
 * Opens zip archives through the file item interface and checks the tree, the bytes and the reason
 * given for each refusal. Archives come from fixture files or are written here byte by byte, then
 * served from memory by a file item whose streams can give short reads and are counted while they
 * live. One group of tests edits single fields of a good archive, located by a separate small
 * parser, and expects either a refusal of the whole archive or a member that ends early. Others
 * cover lifetimes, limits on depth and implied folders, failing allocations and CRC-32 checks.
 */
#include "FolderItemImp/FolderItemImpZip.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AssertionRecorder.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "LittleEndian.h"
#include "ScratchFolder.h"
#include "SystemCallOverride.h"
#include "WideText.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Opened in binary mode because Windows would otherwise translate line ends. A fixture that cannot
// be opened gives an empty vector rather than an error.
Bytes ReadFixture(const std::string& name)
{
    std::ifstream file(std::string(TARN_ZIP_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An archive file in memory. Reads hand out at most maxPerRead bytes, so readers that assume a
// stream fills their whole request are caught; live counts every stream not yet destroyed.
class MemoryStream final : public ByteStream {
public:
    // The counter is taken by reference, so creating and destroying a stream changes the count in
    // the MemoryFile that opened it. The bytes are copied, so the stream does not depend on the
    // caller's vector.
    MemoryStream(const Bytes& bytes, uint32_t maxPerRead, int& live)
        : mBytes(bytes), mMaxPerRead(maxPerRead), mLive(live)
    {
        ++mLive;
    }
    ~MemoryStream() override { --mLive; }

    bool Read(void* buffer, uint32_t count, uint32_t& actual) override
    {
        // Seek accepts positions beyond the end, so the remaining count is clamped to 0 instead of
        // wrapping around. With 100 bytes, position 90, a request of 50 and a limit of 3, the
        // smallest value wins and 3 bytes are returned. At the end a read succeeds with 0 bytes.
        const uint64_t left = mPosition < mBytes.size() ? mBytes.size() - mPosition : 0;
        actual = static_cast<uint32_t>(std::min<uint64_t>({count, left, mMaxPerRead}));
        if (actual)
            std::memcpy(buffer, mBytes.data() + mPosition, actual);
        mPosition += actual;
        return true;
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Close() override { return true; }
    bool IsEOF() override { return mPosition >= mBytes.size(); }
    bool Seek(int64_t position) override
    {
        if (position < 0)
            return false;
        mPosition = static_cast<uint64_t>(position);
        return true;
    }
    int64_t Length() override { return static_cast<int64_t>(mBytes.size()); }
    bool SetLength(int64_t) override { return false; }
    int64_t Position() override { return static_cast<int64_t>(mPosition); }

private:
    Bytes mBytes;
    uint64_t mPosition = 0;
    uint32_t mMaxPerRead;
    int& mLive;
};

// A file item whose read-only stream is the archive in memory.
class MemoryFile final : public FolderItemImp {
public:
    explicit MemoryFile(Bytes bytes, uint32_t maxPerRead = UINT32_MAX)
        : mBytes(std::move(bytes)), mMaxPerRead(maxPerRead)
    {}
    // A clone starts with its own counter at 0, so streams opened through it do not show in the
    // original's liveStreams.
    FolderItemImp* Clone() override { return new MemoryFile(mBytes, mMaxPerRead); }
    ByteStream* OpenStream(int32_t mode) override
    {
        return mode == 1 ? new MemoryStream(mBytes, mMaxPerRead, liveStreams) : nullptr;
    }
    // Public so that tests can see whether the archive's stream is open: 1 while something still
    // holds the archive, 0 once the last holder is gone or the archive was refused.
    int liveStreams = 0;

private:
    Bytes mBytes;
    uint32_t mMaxPerRead;
};

using Item = std::unique_ptr<FolderItemImp>;
using Stream = std::unique_ptr<ByteStream>;

Item Open(MemoryFile& file, ZipRejection* rejection = nullptr)
{
    return Item(OpenZipArchive(&file, rejection));
}

// Why opening file fails; kNone when it opens.
ZipRejection RejectionOf(MemoryFile& file)
{
    // Starts with a value that no successful opening should leave, so an opening that forgets to
    // report kNone is noticed. The root is released on return, which lets callers check right
    // after that no stream is left open.
    ZipRejection rejection = ZipRejection::kOutOfMemory;
    Item root = Open(file, &rejection);
    EXPECT_EQ(root != nullptr, rejection == ZipRejection::kNone);
    return rejection;
}

std::string NameOf(FolderItemImp& item)
{
    const EncodedString name = item.Name();
    return std::string(name.Data(), name.Length());
}

EncodedString Text(const std::string& text)
{
    return EncodedString::Create(text.data(), kEncodingUTF8, static_cast<int32_t>(text.size()));
}

// Follows a "/"-separated path from item by Child.
Item Find(FolderItemImp& item, const std::string& path)
{
    Item current(item.Clone());
    size_t start = 0;
    // For "a/b" the first round looks up "a" and moves start to 2. The second finds no further
    // slash, takes the end of the path instead, looks up "b" and moves start to 4, which ends the
    // loop. The first missing component makes current null, and that is the answer. The child is
    // created before reset releases its parent.
    while (current && start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        current.reset(current->Child(Text(path.substr(start, slash - start)), kResolveAliases));
        start = slash + 1;
    }
    return current;
}

std::vector<std::string> ChildNames(FolderItemImp& folder)
{
    std::vector<std::string> names;
    // Keeps the archive's own order, unlike a sorted listing, because the order of nodes is part
    // of what the tests check.
    for (int32_t i = 0; i < folder.Count(); ++i)
        names.push_back(NameOf(*Item(folder.Item(i, 0))));
    return names;
}

// Reads until IsEOF in chunks of chunkSize; fails the test instead of looping without end.
Bytes ReadAll(ByteStream& stream, uint32_t chunkSize)
{
    Bytes all;
    std::vector<uint8_t> chunk(chunkSize);
    for (int rounds = 0; !stream.IsEOF(); ++rounds) {
        // Well above the largest honest case: large.bin has 447152 bytes and is also read one byte
        // at a time.
        if (rounds > 2'000'000) {
            ADD_FAILURE() << "the stream never reaches its end";
            break;
        }
        uint32_t actual = 0;
        // A failed read ends the loop and adds nothing, even if the call had already produced some
        // bytes. Tests on damaged members rely on this: the chunk that fails is missing as a whole
        // from the result.
        if (!stream.Read(chunk.data(), chunkSize, actual))
            break;
        EXPECT_LE(actual, chunkSize);
        all.insert(all.end(), chunk.begin(), chunk.begin() + actual);
    }
    return all;
}

Bytes ReadMember(FolderItemImp& root, const std::string& path, uint32_t chunkSize = 65536)
{
    Item member = Find(root, path);
    if (!member) {
        ADD_FAILURE() << "no member " << path;
        return {};
    }
    Stream stream(member->OpenStream(1));
    if (!stream) {
        ADD_FAILURE() << "member " << path << " does not open";
        return {};
    }
    return ReadAll(*stream, chunkSize);
}

}  // namespace

// The test library finds PrintTo through the namespace of the printed type, so this one stands
// outside the unnamed namespace, while those for the local structs stay inside it.
void PrintTo(ZipRejection rejection, std::ostream* out) { *out << ZipRejectionText(rejection); }

namespace {

struct OpenCase {
    const char* fixture;
    ZipRejection rejection;
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.fixture; }

constexpr ZipRejection kOpens = ZipRejection::kNone;
const OpenCase kOpenCases[] = {
    {"basic.zip", kOpens},
    {"descriptors.zip", kOpens},
    {"folder_after_files.zip", kOpens},
    {"implied.zip", kOpens},
    {"one_letter.zip", kOpens},
    {"comment_65534.zip", kOpens},
    {"name_1023.zip", kOpens},
    {"macosx.zip", kOpens},
    {"hostile_names.zip", kOpens},
    {"infozip.zip", kOpens},
    {"double_slash.zip", ZipRejection::kEmptyFolderName},
    {"absolute.zip", ZipRejection::kAbsoluteName},
    {"comment_65535.zip", ZipRejection::kNoEndRecord},
    {"name_1024.zip", ZipRejection::kBadNameLength},
    {"large.bin", ZipRejection::kNoEndRecord},
};

class ToolMadeArchive : public testing::TestWithParam<OpenCase> {};

TEST_P(ToolMadeArchive, OpensOrIsRejectedAndClosesItsStream)
{
    MemoryFile file(ReadFixture(GetParam().fixture));
    {
        // Preset to a reason that no case expects, so the check fails if the opening does not
        // write a result.
        ZipRejection rejection = ZipRejection::kOutOfMemory;
        Item root = Open(file, &rejection);
        EXPECT_EQ(rejection, GetParam().rejection);
        EXPECT_EQ(root != nullptr, rejection == kOpens);
        if (root) {
            EXPECT_TRUE(root->IsDirectory());
            EXPECT_EQ(NameOf(*root), "");
            EXPECT_EQ(root->Parent(), nullptr);
            // The inner block ends the root's life before the last check, so the count must go
            // from 1 while the archive is open to 0 afterwards. A refused archive must not leave
            // its stream open either.
            EXPECT_EQ(file.liveStreams, 1);
        }
    }
    EXPECT_EQ(file.liveStreams, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ToolMadeArchive, testing::ValuesIn(kOpenCases), [](const auto& info) {
    // Names of parameterized tests may hold only letters, digits and underscores, so "basic.zip"
    // becomes "basic_zip".
    std::string name = info.param.fixture;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

TEST(ZipTree, FoldersImpliedByEntryNamesAreCreatedOnTheWay)
{
    MemoryFile file(ReadFixture("implied.zip"));
    Item root = Open(file);
    ASSERT_TRUE(root);
    // The fixture names only the file "a/b/c.txt"; the reader makes the folders "a" and "b"
    // itself, and they behave like stored ones, down to being found as a parent.
    EXPECT_EQ(ChildNames(*root), std::vector<std::string>{"a"});
    Item b = Find(*root, "a/b");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->IsDirectory());
    EXPECT_EQ(ChildNames(*b), std::vector<std::string>{"c.txt"});
    Item c(b->Child(Text("c.txt"), 0));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->IsDirectory());
    EXPECT_EQ(c->Length(), 28);
    Item parent(c->Parent());
    ASSERT_TRUE(parent);
    EXPECT_EQ(NameOf(*parent), "b");
}

TEST(ZipTree, ExplicitFolderAfterItsFilesIsASecondNodeOfTheSameName)
{
    MemoryFile file(ReadFixture("folder_after_files.zip"));
    Item root = Open(file);
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", "a"}));
    // Taken by index, because a lookup by name would reach only the first of the two nodes.
    Item implied(root->Item(0, 0)), explicitFolder(root->Item(1, 0));
    EXPECT_TRUE(implied->IsDirectory());
    EXPECT_TRUE(explicitFolder->IsDirectory());
    // Later names find the first "a", so y.txt joins x.txt there.
    EXPECT_EQ(ChildNames(*implied), (std::vector<std::string>{"x.txt", "y.txt"}));
    EXPECT_EQ(explicitFolder->Count(), 0);
}

TEST(ZipTree, ToolTreesReadAsWritten)
{
    MemoryFile infozip(ReadFixture("infozip.zip"));
    Item root = Open(infozip);
    ASSERT_TRUE(root);
    Item package = Find(*root, "Sample.tarn_plugin");
    ASSERT_TRUE(package);
    EXPECT_EQ(ChildNames(*package), (std::vector<std::string>{"Build Resources", "IDE Resources"}));
    // The dll in the fixture was made from the first 50000 bytes of large.bin, so no second copy
    // of its contents is needed for the comparison.
    const Bytes large = ReadFixture("large.bin");
    EXPECT_EQ(ReadMember(*root, "Sample.tarn_plugin/Build Resources/Windows/sample.dll"),
              Bytes(large.begin(), large.begin() + 50000));

    MemoryFile macosx(ReadFixture("macosx.zip"));
    root = Open(macosx);
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"Thing.tarn_plugin", "__MACOSX"}));
    EXPECT_EQ(ReadMember(*root, "Thing.tarn_plugin/Build Resources/Windows/thing.dll"),
              Bytes({'M', 'Z', ' ', 't', 'h', 'i', 'n', 'g'}));

    MemoryFile oneLetter(ReadFixture("one_letter.zip"));
    root = Open(oneLetter);
    ASSERT_TRUE(root);
    EXPECT_TRUE(Find(*root, "x/y.txt"));
}

TEST(ZipTree, NamesThatWouldLeaveAFolderAreKeptAsStored)
{
    MemoryFile file(ReadFixture("hostile_names.zip"));
    Item root = Open(file);
    ASSERT_TRUE(root);
    // The tree keeps such names literally, including ones that Windows reserves or cannot store.
    // Code that turns them into paths on disk has to deal with them itself.
    EXPECT_EQ(ChildNames(*root),
              (std::vector<std::string>{"..", "a", "back\\slash.txt", "C:", "c:colon.txt", "ctl\x01.txt",
                                        "dot.", "space ", "CON", "nul.txt", "Lpt9.dat", "COM1", ".", ".."}));
    // Here ".." is simply the name of a child, not a step upwards. The path "a/../../up2.txt" goes
    // down four levels: "a", a child named "..", another "..", then the file.
    EXPECT_TRUE(Find(*root, "../up.txt"));
    EXPECT_TRUE(Find(*root, "a/../../up2.txt"));
    EXPECT_TRUE(Find(*root, "C:/drive.txt"));
}

TEST(ZipItem, LookupsAndOperations)
{
    MemoryFile file(ReadFixture("basic.zip"));
    Item root = Open(file);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->Child(Text("Build Resources"), kResolveAliases) != nullptr);
    // Names must match exactly: a difference in case or a missing last letter finds nothing, and
    // the answer is null rather than an item that does not exist.
    EXPECT_EQ(Item(root->Child(Text("build resources"), kResolveAliases)), nullptr);
    EXPECT_EQ(Item(root->Child(Text("Build Resource"), 0)), nullptr);
    // Callers pass names in other encodings too; they compare as text.
    EXPECT_TRUE(Item(root->Child(EncodedString::CreateFromCString("Build Resources"), 0)));
    EXPECT_TRUE(Item(root->Child(EncodedString::CreateUTF16(L"stored.txt", 10), 0)));
    EXPECT_EQ(Item(root->Item(-1, 0)), nullptr);
    EXPECT_EQ(Item(root->Item(root->Count(), 0)), nullptr);

    Item stored(root->Child(Text("stored.txt"), 0));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->Exists());
    EXPECT_FALSE(stored->IsWriteable());
    EXPECT_EQ(stored->Name().Encoding(), kEncodingUTF8);
    EXPECT_EQ(NameOf(*stored), "stored.txt");
    const EncodedString native = stored->NativePath();
    EXPECT_EQ(std::string(native.Data(), native.Length()), "stored.txt");
    EXPECT_EQ(stored->Count(), 0);
    EXPECT_EQ(Item(stored->Item(0, 0)), nullptr);
    EXPECT_EQ(Item(stored->Child(Text("x"), 0)), nullptr);
    // The archive is read-only: deleting fails, and OpenStream gives a stream for mode 1 on a file
    // only. None of these refusals sets LastErrorCode, so callers have to go by the returned
    // value.
    EXPECT_FALSE(stored->Delete());
    EXPECT_EQ(Stream(stored->OpenStream(3)), nullptr);
    EXPECT_EQ(Stream(stored->OpenStream(0)), nullptr);
    EXPECT_EQ(Stream(root->OpenStream(1)), nullptr);
    EXPECT_EQ(stored->LastErrorCode, 0);

    Stream stream(stored->OpenStream(1));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Length(), 28);
    // Member streams only run forwards. Seek, Write and Close each return false and change
    // nothing, as the full read that follows shows.
    EXPECT_FALSE(stream->Seek(0));
    EXPECT_FALSE(stream->Write("x", 1));
    EXPECT_FALSE(stream->Close());
    // Chunks of 5 take at least six reads for 28 bytes. The other stream opened for the comparison
    // reads the same member without disturbing this one.
    EXPECT_EQ(ReadAll(*stream, 5), ReadMember(*root, "stored.txt", 100));
    EXPECT_EQ(stream->Position(), 28);
}

TEST(ZipMember, EmptyStoredMemberIsAtItsEndAtOnce)
{
    MemoryFile file(ReadFixture("basic.zip"));
    Item root = Open(file);
    ASSERT_TRUE(root);
    Stream stream(Item(root->Child(Text("empty.txt"), 0))->OpenStream(1));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->IsEOF());
    uint8_t buffer[10];
    uint32_t actual = 12345;
    // Asking for bytes at the end fails and leaves actual as it was, which the odd starting value
    // proves. Asking for 0 bytes succeeds and sets actual to 0.
    EXPECT_FALSE(stream->Read(buffer, 10, actual));
    EXPECT_EQ(actual, 12345u);
    EXPECT_TRUE(stream->Read(buffer, 0, actual));
    EXPECT_EQ(actual, 0u);
}

// The two sizes vary separately: how much the caller asks of the member, and how much the
// archive's stream hands over per call.
struct ChunkCase {
    uint32_t chunkSize;
    uint32_t archiveBytesPerRead;
};

void PrintTo(const ChunkCase& c, std::ostream* out)
{
    *out << c.chunkSize << " by " << c.archiveBytesPerRead;
}

class DeflatedMember : public testing::TestWithParam<ChunkCase> {};

// The same bytes come out whatever the size of the reads, down to one byte at a time, and however
// little the archive's own stream hands over per read.
TEST_P(DeflatedMember, ReadsTheSameBytesInAnyChunkSize)
{
    const Bytes large = ReadFixture("large.bin");
    for (const char* fixture : {"basic.zip", "descriptors.zip"}) {
        MemoryFile file(ReadFixture(fixture), GetParam().archiveBytesPerRead);
        Item root = Open(file);
        ASSERT_TRUE(root) << fixture;
        const Bytes read = ReadMember(*root, "large.bin", GetParam().chunkSize);
        // Compared inside EXPECT_TRUE so that a failure prints a byte count and not the whole
        // contents of both vectors.
        EXPECT_TRUE(read == large) << fixture << ": " << read.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Chunks, DeflatedMember,
                         testing::Values(ChunkCase{1, UINT32_MAX}, ChunkCase{7, UINT32_MAX},
                                         ChunkCase{4096, UINT32_MAX}, ChunkCase{4097, 1}, ChunkCase{1, 3},
                                         ChunkCase{1 << 20, UINT32_MAX}),
                         [](const auto& info) {
                             // The mask shortens the unlimited value to 65535, giving names such
                             // as "1_by_65535". The cases must stay distinct after it, since test
                             // names may not repeat.
                             return std::to_string(info.param.chunkSize) + "_by_" +
                                    std::to_string(info.param.archiveBytesPerRead & 0xFFFF);
                         });

TEST(ZipMember, MembersReadInTurnThroughOneArchive)
{
    MemoryFile file(ReadFixture("basic.zip"));
    Item root = Open(file);
    ASSERT_TRUE(root);
    // Both members read through the single stream of the archive, so each read has to return to
    // its own place after the other has moved it. Reading them one after the other would not show
    // a mix-up.
    Stream large(Find(*root, "large.bin")->OpenStream(1));
    Stream dll(Find(*root, "Build Resources/Windows/plugin.dll")->OpenStream(1));
    ASSERT_TRUE(large && dll);
    Bytes fromLarge, fromDll;
    std::vector<uint8_t> chunk(1000);
    while (!large->IsEOF() || !dll->IsEOF()) {
        for (auto [stream, out] : {std::pair{large.get(), &fromLarge}, std::pair{dll.get(), &fromDll}}) {
            uint32_t actual = 0;
            if (!stream->IsEOF() && stream->Read(chunk.data(), 1000, actual))
                out->insert(out->end(), chunk.begin(), chunk.begin() + actual);
        }
    }
    EXPECT_TRUE(fromLarge == ReadFixture("large.bin"));
    // plugin.dll holds 2050 bytes, so at 1000 per turn it ends early, and the large member goes on
    // alone.
    EXPECT_EQ(fromDll.size(), 2u + 256 * 8);
}

TEST(ZipArchiveLifetime, ChildrenAndStreamsKeepTheArchiveOpen)
{
    MemoryFile file(ReadFixture("basic.zip"));
    Item root = Open(file);
    ASSERT_TRUE(root);
    // A folder and a stream are taken before the root and its clone are released. Each of them
    // must keep the archive open by itself: the folder still lists its children, then the stream
    // still reads all 28 bytes. Only when the stream goes does the count fall to 0.
    Item windows = Find(*root, "Build Resources/Windows");
    Item clone(root->Clone());
    Stream stream(Find(*root, "stored.txt")->OpenStream(1));
    root.reset();
    clone.reset();
    EXPECT_EQ(file.liveStreams, 1);
    EXPECT_EQ(ChildNames(*windows), std::vector<std::string>{"plugin.dll"});
    windows.reset();
    EXPECT_EQ(ReadAll(*stream, 100).size(), 28u);
    stream.reset();
    EXPECT_EQ(file.liveStreams, 0);
}

// The way packages are extracted: an archive on disk read through its DataFile, a member copied
// out into a native folder by the stream copy.
TEST(ZipOnDisk, MemberCopiesOutToANativeFolder)
{
    std::string path = std::string(TARN_ZIP_FIXTURES) + "/basic.zip";
    // The fixture path uses forward slashes, while the native item works with Windows separators.
    std::replace(path.begin(), path.end(), '/', '\\');
    FolderItemImpWin32 file(Text(path));
    Item root(OpenZipArchive(&file));
    ASSERT_TRUE(root);

    // A folder of this test's own: Wine reuses process ids, so a folder named after one may be
    // left over from an earlier run that stopped short.
    ScratchFolder scratch;
    FolderItemImpWin32 scratchItem(Text(Utf8Of(scratch.Path())));
    Item destination(scratchItem.Child(Text("zip-copy"), 0));
    ASSERT_TRUE(destination && destination->CreateAsFolder());
    // The source is not a native file, so the copy goes through streams and unpacks the member on
    // the way.
    EXPECT_TRUE(Find(*root, "large.bin")->CopyTo(destination.get()));
    Item copy(destination->Child(Text("large.bin"), 0));
    ASSERT_TRUE(copy);
    Stream copied(copy->OpenStream(1));
    ASSERT_TRUE(copied);
    const bool same = ReadAll(*copied, 65536) == ReadFixture("large.bin");
    // The stream is closed before the file is deleted, because an open handle can keep Windows
    // from removing it. The comparison is already stored in same.
    copied.reset();
    EXPECT_TRUE(same);
    EXPECT_TRUE(copy->Delete());
    // Delete refuses a folder that is not empty, so this also shows that the copy left nothing but
    // large.bin behind.
    EXPECT_TRUE(destination->Delete());
}

TEST(ZipArchiveOpen, NullItemIsReported)
{
    // Has to exist before the call, so that the report of the failed assertion is collected here
    // and can be compared.
    AssertionRecorder recorder;
    EXPECT_EQ(OpenZipArchive(nullptr), nullptr);
    EXPECT_EQ(recorder.reports(),
              std::vector<std::string>{"Universal\\FolderItemImp\\FolderItemImpZip: zipFile"});
}

TEST(ZipArchiveOpen, EveryTruncationIsRejected)
{
    for (const char* fixture : {"one_letter.zip", "folder_after_files.zip"}) {
        const Bytes whole = ReadFixture(fixture);
        // Tries each proper prefix of the archive, from no bytes to all but the last. The end
        // record stands at the very end, so any cut damages it, and the reason must be the same
        // every time.
        for (size_t length = 0; length < whole.size(); ++length) {
            MemoryFile file(Bytes(whole.begin(), whole.begin() + length));
            EXPECT_EQ(RejectionOf(file), ZipRejection::kNoEndRecord) << fixture << " cut at " << length;
            EXPECT_EQ(file.liveStreams, 0);
        }
    }
}

// Where the records of an archive are, found independently of the reader.
struct Layout {
    size_t end = 0;                                // end-of-central-directory record
    std::map<std::string, size_t> directoryEntry;  // central-directory header by name
    std::map<std::string, size_t> localHeader;
};

// Works only on an archive with a valid end record, as the backward search has no other stop. It
// starts 22 bytes before the end, the size of a record without a comment, and steps back over a
// comment if there is one.
Layout Locate(const Bytes& zip)
{
    Layout layout;
    layout.end = zip.size() - 22;
    while (ReadLittleEndian32(&zip[layout.end]) != 0x06054B50)
        --layout.end;
    // The end record holds the entry count at offset 10 and the start of the directory at 16. Each
    // directory header is 46 bytes, followed by name, extra field and comment, whose lengths stand
    // at 28, 30 and 32; their sum leads to the next header. The offset of the local header is at
    // 42.
    size_t at = ReadLittleEndian32(&zip[layout.end + 16]);
    for (unsigned i = 0; i < ReadLittleEndian16(&zip[layout.end + 10]); ++i) {
        const std::string name(reinterpret_cast<const char*>(&zip[at + 46]),
                               ReadLittleEndian16(&zip[at + 28]));
        layout.directoryEntry[name] = at;
        layout.localHeader[name] = ReadLittleEndian32(&zip[at + 42]);
        at += 46 + ReadLittleEndian16(&zip[at + 28]) + ReadLittleEndian16(&zip[at + 30]) +
              ReadLittleEndian16(&zip[at + 32]);
    }
    return layout;
}

// Zip fields are little-endian: 0x1234 is stored as 34 12. The bytes must already exist, since
// neither helper makes the vector grow.
void Put16(Bytes& bytes, size_t at, uint16_t value)
{
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

struct Damage {
    const char* label;
    // Receives the offsets as they were before the edit, so an edit may spoil the very records
    // that were used to find it.
    std::function<void(Bytes&, const Layout&)> apply;
    ZipRejection rejection;
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.label; }

// Test names allow no spaces or punctuation, so "disk number 1" becomes "disknumber1". Two labels
// that differ only in such characters would collide.
std::string TestName(const char* label)
{
    std::string name;
    for (const char* p = label; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

// Edits of basic.zip that must reject the whole archive. "stored.txt" is its first entry.
const Damage kRejected[] = {
    {"disk number 1", [](Bytes& z, const Layout& l) { Put16(z, l.end + 4, 1); }, ZipRejection::kSeveralDisks},
    {"directory disk 1", [](Bytes& z, const Layout& l) { Put16(z, l.end + 6, 1); },
     ZipRejection::kSeveralDisks},
    {"entries on this disk differ", [](Bytes& z, const Layout& l) { Put16(z, l.end + 8, 3); },
     ZipRejection::kEntryCountsDiffer},
    {"directory offset at the end",
     [](Bytes& z, const Layout& l) { Put32(z, l.end + 16, uint32_t(z.size())); },
     ZipRejection::kDirectoryOutside},
    {"directory offset past the end record",
     [](Bytes& z, const Layout& l) { Put32(z, l.end + 16, uint32_t(l.end + 2)); },
     ZipRejection::kDirectoryOutside},
    {"more entries than fit",
     [](Bytes& z, const Layout& l) {
         // Both counts are changed together, or the archive would be refused for differing counts
         // instead. At 46 bytes or more per header, 65535 entries need at least 3014610 bytes,
         // which shows without reading a single entry that they cannot fit.
         Put16(z, l.end + 8, 0xFFFF);
         Put16(z, l.end + 10, 0xFFFF);
     },
     ZipRejection::kDirectoryOutside},
    {"one entry more than stored",
     [](Bytes& z, const Layout& l) {
         // Five entries would still fit by size, so this is noticed only when the reader walks the
         // directory and runs into its end.
         Put16(z, l.end + 8, 5);
         Put16(z, l.end + 10, 5);
     },
     ZipRejection::kTruncatedDirectory},
    {"bad directory signature", [](Bytes& z, const Layout& l) { z[l.directoryEntry.at("large.bin")] ^= 1; },
     ZipRejection::kBadEntrySignature},
    {"encrypted entry", [](Bytes& z, const Layout& l) { z[l.directoryEntry.at("large.bin") + 8] |= 1; },
     ZipRejection::kEncrypted},
    {"bzip2 method", [](Bytes& z, const Layout& l) { Put16(z, l.directoryEntry.at("large.bin") + 10, 12); },
     ZipRejection::kUnsupportedMethod},
    {"needs zip 4.5", [](Bytes& z, const Layout& l) { Put16(z, l.directoryEntry.at("large.bin") + 6, 45); },
     ZipRejection::kNeedsNewerVersion},
    {"local header at the end record",
     [](Bytes& z, const Layout& l) { Put32(z, l.directoryEntry.at("large.bin") + 42, uint32_t(l.end)); },
     ZipRejection::kMemberOutside},
    {"local header far past the end",
     [](Bytes& z, const Layout& l) { Put32(z, l.directoryEntry.at("large.bin") + 42, 0xFFFFFFF0u); },
     ZipRejection::kMemberOutside},
    {"compressed size reaching the end record",
     [](Bytes& z, const Layout& l) { Put32(z, l.directoryEntry.at("large.bin") + 20, uint32_t(l.end)); },
     ZipRejection::kMemberOutside},
    {"compressed size wrapping 32 bits",
     [](Bytes& z, const Layout& l) { Put32(z, l.directoryEntry.at("large.bin") + 20, 0xFFFFFFFFu); },
     ZipRejection::kMemberOutside},
    {"empty name", [](Bytes& z, const Layout& l) { Put16(z, l.directoryEntry.at("stored.txt") + 28, 0); },
     ZipRejection::kBadNameLength},
    {"name running past the end record",
     [](Bytes& z, const Layout& l) { Put16(z, l.directoryEntry.at("stored.txt") + 28, 1023); },
     ZipRejection::kTruncatedDirectory},
    {"extra field running past the end record",
     [](Bytes& z, const Layout& l) { Put16(z, l.directoryEntry.at("stored.txt") + 30, 0xFFFF); },
     ZipRejection::kTruncatedDirectory},
    {"comment running past the end record",
     [](Bytes& z, const Layout& l) { Put16(z, l.directoryEntry.at("stored.txt") + 32, 0xFFFF); },
     ZipRejection::kTruncatedDirectory},
    {"end record comment longer than the file", [](Bytes& z, const Layout& l) { Put16(z, l.end + 20, 5); },
     ZipRejection::kNoEndRecord},
};

class DamagedArchive : public testing::TestWithParam<Damage> {};

TEST_P(DamagedArchive, IsRejectedForTheDamage)
{
    Bytes zip = ReadFixture("basic.zip");
    // The records are located in the intact copy; after the edit, the end record or a header may
    // no longer be found.
    const Layout layout = Locate(zip);
    GetParam().apply(zip, layout);
    MemoryFile file(zip);
    EXPECT_EQ(RejectionOf(file), GetParam().rejection);
    EXPECT_EQ(file.liveStreams, 0);
}

INSTANTIATE_TEST_SUITE_P(Edits, DamagedArchive, testing::ValuesIn(kRejected),
                         [](const auto& info) { return TestName(info.param.label); });

// These edits leave the archive itself acceptable, so it opens, and the trouble appears only when
// the member is opened or read.
struct MemberLie {
    const char* label;
    std::function<void(Bytes&, const Layout&)> apply;
    const char* member;
    bool opens;
    // How many of the member's true bytes come out: a count, kAnyPrefix, or kAnyBytes when the
    // damage itself may decode into other bytes.
    int64_t expectedLength;
};

void PrintTo(const MemberLie& m, std::ostream* out) { *out << m.label; }

// The true size of large.bin. One case claims 452152 bytes for it and still expects exactly 447152
// to come out.
const int64_t kLargeLength = 447152;
const int64_t kAnyPrefix = -1;
const int64_t kAnyBytes = -2;
const MemberLie kMemberLies[] = {
    {"uncompressed size larger than the data",
     [](Bytes& z, const Layout& l) { Put32(z, l.directoryEntry.at("large.bin") + 24, kLargeLength + 5000); },
     "large.bin", true, kLargeLength},
    {"uncompressed size smaller than the data, no CRC-32 recorded",
     [](Bytes& z, const Layout& l) {
         // The directory header keeps the uncompressed size at offset 24 and the CRC-32 at 16.
         // Clearing the CRC-32 switches the check off, so the shortened member ends normally after
         // 1000 bytes.
         Put32(z, l.directoryEntry.at("large.bin") + 24, 1000);
         Put32(z, l.directoryEntry.at("large.bin") + 16, 0);
     },
     "large.bin", true, 1000},
    // The CRC-32 of the first 1000 bytes is not the member's: the read of the last byte fails.
    {"uncompressed size smaller than the data",
     [](Bytes& z, const Layout& l) { Put32(z, l.directoryEntry.at("large.bin") + 24, 1000); }, "large.bin",
     true, kAnyPrefix},
    {"compressed size cuts the data short",
     [](Bytes& z, const Layout& l) { Put32(z, l.directoryEntry.at("large.bin") + 20, 9000); }, "large.bin",
     true, kAnyPrefix},
    {"damaged deflate data",
     [](Bytes& z, const Layout& l) {
         // Skips the 30 bytes of the local header and the nine letters of "large.bin", then goes
         // 5000 bytes further, so that good data is decoded before the damage is met.
         for (size_t i = 0; i < 64; ++i)
             z[l.localHeader.at("large.bin") + 30 + 9 + 5000 + i] = 0xFF;
     },
     "large.bin", true, kAnyBytes},
    {"stored compressed size shorter than uncompressed",
     [](Bytes& z, const Layout& l) { Put32(z, l.directoryEntry.at("stored.txt") + 20, 10); }, "stored.txt",
     true, 10},
    {"local header offset pointing at the directory",
     [](Bytes& z, const Layout& l) {
         // The offset lies inside the file, so the archive opens. A directory header has a
         // different signature from a local one, and the member gives no stream, which shows that
         // local headers are checked when a member is opened.
         Put32(z, l.directoryEntry.at("stored.txt") + 42, uint32_t(l.directoryEntry.at("stored.txt")));
     },
     "stored.txt", false, 0},
    {"local name length pushing the data past the end",
     [](Bytes& z, const Layout& l) { Put16(z, l.localHeader.at("large.bin") + 26, 0xFFFF); }, "large.bin",
     false, 0},
};

class LyingMember : public testing::TestWithParam<MemberLie> {};

// Every lie ends in a finite read, of true bytes where the data itself is intact, or in no stream.
TEST_P(LyingMember, GivesOnlyTrueBytesAndEnds)
{
    const MemberLie& lie = GetParam();
    MemoryFile honest(ReadFixture("basic.zip"));
    Item honestRoot = Open(honest);
    ASSERT_TRUE(honestRoot);
    // The true bytes come from an unedited copy of the same archive, and whatever the edited one
    // gives is compared with them.
    const Bytes truth = ReadMember(*honestRoot, lie.member);

    Bytes zip = ReadFixture("basic.zip");
    lie.apply(zip, Locate(zip));
    MemoryFile file(zip);
    Item root = Open(file);
    ASSERT_TRUE(root);
    Stream stream(Find(*root, lie.member)->OpenStream(1));
    ASSERT_EQ(stream != nullptr, lie.opens);
    if (!stream)
        return;
    // The chunk size matters when the last read fails. With the size set to 1000 and a wrong
    // CRC-32, single bytes give 999 of them, while a larger read that includes the last byte is
    // lost as a whole. Hence kAnyPrefix and not a fixed count.
    for (uint32_t chunk : {1u, 4096u}) {
        Stream again(Find(*root, lie.member)->OpenStream(1));
        const Bytes read = ReadAll(*again, chunk);
        if (lie.expectedLength != kAnyBytes) {
            EXPECT_LE(read.size(), truth.size());
            EXPECT_TRUE(std::equal(read.begin(), read.end(), truth.begin()));
        }
        if (lie.expectedLength >= 0) {
            EXPECT_EQ(int64_t(read.size()), lie.expectedLength);
        }
        // After a failure as after a normal end, the stream counts as finished and further reads
        // fail, so a loop on IsEOF stops.
        EXPECT_TRUE(again->IsEOF());
        uint8_t byte;
        uint32_t actual = 0;
        EXPECT_FALSE(again->Read(&byte, 1, actual));
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, LyingMember, testing::ValuesIn(kMemberLies),
                         [](const auto& info) { return TestName(info.param.label); });

// An archive of empty stored files, one per name, written here byte by byte.
Bytes ArchiveOf(const std::vector<std::string>& names)
{
    // The two parts grow side by side, since each directory entry needs the offset of its local
    // header. For the single name "c.txt" the local part takes 30 + 5 = 35 bytes and the directory
    // 46 + 5 = 51, so the end record starts at 86 and the archive has 108 bytes.
    Bytes zip, directory;
    for (const std::string& name : names) {
        const size_t local = zip.size();
        // The new bytes are zero, which already stands for stored data, sizes of 0 and no CRC-32.
        // Only the signature and the name length are left to fill in.
        zip.resize(local + 30);
        Put32(zip, local, 0x04034B50);
        Put16(zip, local + 26, uint16_t(name.size()));
        zip.insert(zip.end(), name.begin(), name.end());
        const size_t entry = directory.size();
        directory.resize(entry + 46);
        Put32(directory, entry, 0x02014B50);
        Put16(directory, entry + 6, 10);
        Put16(directory, entry + 28, uint16_t(name.size()));
        Put32(directory, entry + 42, uint32_t(local));
        directory.insert(directory.end(), name.begin(), name.end());
    }
    const size_t directoryOffset = zip.size();
    zip.insert(zip.end(), directory.begin(), directory.end());
    const size_t end = zip.size();
    zip.resize(end + 22);
    Put32(zip, end, 0x06054B50);
    // Both counts must agree, as the reader refuses an archive where they differ. The fields have
    // 16 bits, so the list has to stay below 65536 names.
    Put16(zip, end + 8, uint16_t(names.size()));
    Put16(zip, end + 10, uint16_t(names.size()));
    Put32(zip, end + 12, uint32_t(directory.size()));
    Put32(zip, end + 16, uint32_t(directoryOffset));
    return zip;
}

// A path of depth components: "d/d/.../leaf", the folders named after prefix.
std::string PathOfDepth(uint32_t depth, const std::string& prefix)
{
    std::string path;
    // Depth 3 with prefix "d" gives "d1/d2/leaf", and depth 1 gives just "leaf". The loop stops
    // one short because the leaf itself counts as a component.
    for (uint32_t i = 1; i < depth; ++i)
        path += prefix + std::to_string(i) + "/";
    return path + "leaf";
}

TEST(ZipBounds, ArchiveWriterMakesWhatTheReaderTakes)
{
    // Checks the writer above on a plain case first, so that refusals in the tests below can be
    // put down to the limits and not to a malformed archive.
    MemoryFile file(ArchiveOf({"a/b.txt", "c.txt"}));
    Item root = Open(file);
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", "c.txt"}));
    EXPECT_TRUE(Find(*root, "a/b.txt"));
}

TEST(ZipBounds, PathsDeeperThanTheLimitRejectTheArchive)
{
    MemoryFile deepest(ArchiveOf({PathOfDepth(kDeepestZipPath, "d")}));
    Item root = Open(deepest);
    ASSERT_TRUE(root);
    Item folder(root->Clone());
    // Each step goes one component down, and each level holds exactly one node. After
    // kDeepestZipPath steps the leaf itself is reached, so the limit counts the file as well as
    // its folders.
    for (uint32_t level = 1; level <= kDeepestZipPath; ++level) {
        ASSERT_EQ(folder->Count(), 1) << level;
        folder.reset(folder->Item(0, 0));
    }
    EXPECT_EQ(NameOf(*folder), "leaf");

    // One component too many is refused both as a file and, with the trailing slash, as a folder.
    // The good entry before it does not save the archive.
    for (const std::string& name :
         {PathOfDepth(kDeepestZipPath + 1, "d"), PathOfDepth(kDeepestZipPath + 1, "d") + "/"}) {
        MemoryFile tooDeep(ArchiveOf({"first.txt", name}));
        EXPECT_EQ(RejectionOf(tooDeep), ZipRejection::kTooDeep) << name.size();
    }
}

// Each path of the deepest kind implies a chain of folders of its own. The bound lets the first
// few chains through and refuses the archive at the chain that passes it, however few entries
// the archive holds.
TEST(ZipBounds, FoldersImpliedBeyondTheBoundRejectTheArchive)
{
    // A path of the greatest depth ends in a file, so all its components but one are implied
    // folders.
    const uint32_t perChain = kDeepestZipPath - 1;
    std::vector<std::string> names;
    uint32_t implied = 0;
    // Adds chains while one more still fits. The allowance grows with every entry, hence size() +
    // 1, which counts the entry about to be added. The loop leaves the archive so full that one
    // further chain must pass the bound, whatever the constants are set to.
    while (implied + perChain <= kImpliedFoldersPerEntry * (names.size() + 1) + kSpareImpliedFolders) {
        // The number in the prefix gives each chain its own top folder, so no folder is shared and
        // each path costs the full perChain.
        names.push_back(PathOfDepth(kDeepestZipPath, "c" + std::to_string(names.size()) + "-"));
        implied += perChain;
    }
    ASSERT_GE(names.size(), 2u);
    MemoryFile withinBound(ArchiveOf(names));
    Item root = Open(withinBound);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Count(), int32_t(names.size()));

    names.push_back(PathOfDepth(kDeepestZipPath, "last-"));
    MemoryFile beyondBound(ArchiveOf(names));
    EXPECT_EQ(RejectionOf(beyondBound), ZipRejection::kTooManyFolders);

    // Entries that share their folders imply none beyond the first chain.
    std::vector<std::string> shared;
    for (int i = 0; i < 50; ++i)
        shared.push_back(PathOfDepth(kDeepestZipPath - 1, "s") + "/file" + std::to_string(i));
    MemoryFile sharing(ArchiveOf(shared));
    EXPECT_EQ(RejectionOf(sharing), ZipRejection::kNone);
}

// Memory running out at any allocation of an opening refuses the archive cleanly: the stream is
// closed and the next opening works.
TEST(ZipArchiveOpen, AnAllocationFailureAnywhereRefusesTheArchive)
{
    MemoryFile file(ReadFixture("folder_after_files.zip"));
    int failures = 0;
    // Each round lets one more allocation succeed before the failure strikes, so every allocation
    // made while opening gets its turn to fail. The loop ends with the first round in which none
    // failed.
    for (int successes = 0;; ++successes) {
        ASSERT_LT(successes, 10000) << "the opening never succeeds";
        // Starts as kNone, the opposite of the other tests, because here kOutOfMemory has to be
        // written by the reader.
        ZipRejection rejection = ZipRejection::kNone;
        Item root;
        {
            // Confined to this block so that the checks below, which may allocate memory
            // themselves, run with allocation back to normal.
            AllocationFailure failure(successes);
            root.reset(OpenZipArchive(&file, &rejection));
            if (AllocationFailure::Failures() == 0)
                break;
        }
        ++failures;
        EXPECT_EQ(root, nullptr) << successes;
        EXPECT_EQ(rejection, ZipRejection::kOutOfMemory) << successes;
        EXPECT_EQ(file.liveStreams, 0) << successes;
    }
    // Guards against an empty success: if failures were never really triggered, the loop would end
    // in its first round and prove nothing.
    EXPECT_GT(failures, 3);
    EXPECT_EQ(RejectionOf(file), ZipRejection::kNone);
}

// A member read to its end has exactly its bytes: the directory's CRC-32, when it records one,
// is checked by the read of the last byte, which fails on a mismatch. A CRC-32 of 0 is none.
TEST(ZipMemberCrc, AMemberIsReadWholeOnlyWhenItsBytesMatchTheDirectorysCrc)
{
    struct Case {
        const char* label;
        const char* member;
        std::function<void(Bytes&, const Layout&, const std::string&)> edit;
        bool whole;
    };
    auto dataByte = [](Bytes& z, const Layout& l, const std::string& m) {
        // The data starts after the 30-byte header and the name, whose length is read from offset
        // 26. Adding 3 picks the fourth data byte, and the XOR is sure to change it.
        z[l.localHeader.at(m) + 30 + ReadLittleEndian16(&z[l.localHeader.at(m) + 26]) + 3] ^= 0x20;
    };
    auto crc = [](uint32_t value) {
        return [value](Bytes& z, const Layout& l, const std::string& m) {
            // A value other than 0 flips those bits in the recorded CRC-32, so crc(1) changes the
            // lowest bit and crc(0x80000000) the highest. The value 0 erases the CRC-32, which the
            // reader takes as none recorded.
            Put32(z, l.directoryEntry.at(m) + 16,
                  value ? ReadLittleEndian32(&z[l.directoryEntry.at(m) + 16]) ^ value : 0);
        };
    };
    const Case cases[] = {
        {"intact stored", "stored.txt", [](Bytes&, const Layout&, const std::string&) {}, true},
        {"intact deflated", "large.bin", [](Bytes&, const Layout&, const std::string&) {}, true},
        {"stored, CRC-32 changed", "stored.txt", crc(1), false},
        {"deflated, CRC-32 changed", "large.bin", crc(0x80000000), false},
        {"stored, a data byte changed", "stored.txt", dataByte, false},
        {"stored, a data byte changed, no CRC-32", "stored.txt",
         [&](Bytes& z, const Layout& l, const std::string& m) {
             // With the CRC-32 erased, the changed byte cannot be noticed, so the member reads to
             // its full length.
             dataByte(z, l, m);
             crc(0)(z, l, m);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes zip = ReadFixture("basic.zip");
        c.edit(zip, Locate(zip), c.member);
        MemoryFile file(zip);
        Item root = Open(file);
        ASSERT_TRUE(root);
        for (uint32_t chunk : {1u, 65536u}) {
            Stream stream(Find(*root, c.member)->OpenStream(1));
            ASSERT_TRUE(stream);
            const Bytes read = ReadAll(*stream, chunk);
            // Compares the count with the stated length, because a failed check shows only as
            // missing bytes. For the 28 bytes of stored.txt with a wrong CRC-32, single-byte reads
            // give 27.
            EXPECT_EQ(int64_t(read.size()) == stream->Length(), c.whole) << "chunk " << chunk;
            EXPECT_TRUE(stream->IsEOF());
        }
    }
}

}  // namespace
