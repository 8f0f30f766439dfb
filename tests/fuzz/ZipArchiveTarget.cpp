// The zip reader on any bytes: open the archive from its central directory, walk the whole tree
// without recursion, look every entry up again by name, and read every member to its end in
// reads of changing size, down to one byte.
#include <memory>
#include <vector>

#include "FolderItemImp/FolderItemImpZip.h"
#include "FuzzTarget.h"
#include "MemoryStream.h"

namespace {

class MemoryFile final : public FolderItemImp {
public:
    MemoryFile(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    FolderItemImp* Clone() override { return new MemoryFile(mData, mSize); }
    ByteStream* OpenStream(int32_t mode) override
    {
        return mode == 1 ? new MemoryStream(std::vector<uint8_t>(mData, mData + mSize)) : nullptr;
    }

private:
    const uint8_t* mData;
    size_t mSize;
};

// Inflating is bounded per input so that a small bomb does not stall the run.
constexpr uint64_t kOutputBudget = 8u << 20;

void ReadMember(FolderItemImp& member, uint64_t& budget)
{
    std::unique_ptr<ByteStream> stream(member.OpenStream(1));
    if (!stream)
        return;
    static uint8_t buffer[65536];
    const uint32_t sizes[] = {1, 7, 4096, 65536};
    for (unsigned round = 0; !stream->IsEOF() && budget > 0; ++round) {
        const uint32_t count = sizes[round % 4];
        uint32_t actual = 0;
        if (!stream->Read(buffer, count, actual))
            break;
        if (actual > count)
            __builtin_trap();
        budget -= std::min<uint64_t>(budget, actual ? actual : 1);
    }
}

}  // namespace

TARN_FUZZ_TARGET(zip_archive)
{
    MemoryFile file(data, size);
    std::unique_ptr<FolderItemImp> root(OpenZipArchive(&file));
    if (!root)
        return;
    uint64_t budget = kOutputBudget;
    std::vector<std::unique_ptr<FolderItemImp>> folders;
    folders.push_back(std::move(root));
    while (!folders.empty()) {
        std::unique_ptr<FolderItemImp> folder = std::move(folders.back());
        folders.pop_back();
        const int32_t count = folder->Count();
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<FolderItemImp> item(folder->Item(i, 0));
            if (!item)
                __builtin_trap();
            std::unique_ptr<FolderItemImp> again(folder->Child(item->Name(), 0));
            std::unique_ptr<FolderItemImp> parent(item->Parent());
            if (!again || !parent)
                __builtin_trap();
            if (item->IsDirectory())
                folders.push_back(std::move(item));
            else
                ReadMember(*item, budget);
        }
    }
}
