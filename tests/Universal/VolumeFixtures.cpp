#include "VolumeFixtures.h"

#include <fstream>
#include <iterator>
#include <sstream>

Bytes FixtureBytes(const std::string& name)
{
    std::ifstream file(std::string(TARN_VOLUME_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Pattern(uint32_t length, int seed)
{
    std::string bytes(length, '\0');
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((31 * i + seed) % 251);
    return bytes;
}

std::vector<TreeEntry> Manifest(const std::string& name)
{
    std::ifstream file(std::string(TARN_VOLUME_FIXTURES) + "/" + name);
    std::vector<TreeEntry> entries;
    std::string line;
    while (std::getline(file, line)) {
        TreeEntry entry;
        std::istringstream fields(line);
        std::getline(fields, entry.path, '\t');
        if (entry.path.back() != '/') {
            int seed = 0;
            fields >> entry.length >> seed >> entry.created >> entry.modified;
            entry.bytes = Pattern(entry.length, seed);
        }
        entries.push_back(entry);
    }
    return entries;
}

std::vector<TreeEntry> WalkTree(FolderItemImp& folder, const std::string& prefix)
{
    std::vector<TreeEntry> entries;
    const int32_t count = folder.Count();
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<FolderItemImp> item(folder.Item(i, kResolveAliases));
        if (!item)
            continue;
        TreeEntry entry;
        entry.path = prefix + Text(item->Name());
        if (item->IsDirectory()) {
            entry.path += "/";
            entries.push_back(entry);
            std::vector<TreeEntry> below = WalkTree(*item, entry.path);
            entries.insert(entries.end(), below.begin(), below.end());
            continue;
        }
        entry.length = static_cast<uint32_t>(item->Length());
        entry.created = item->CreationDate();
        entry.modified = item->ModificationDate();
        if (std::unique_ptr<ByteStream> stream{item->OpenStream(1)}) {
            char buffer[700];
            for (;;) {
                uint32_t actual = 0;
                const bool read = stream->Read(buffer, sizeof buffer, actual);
                entry.bytes.append(buffer, actual);
                if (!read || actual == 0)
                    break;
            }
        }
        entries.push_back(entry);
    }
    return entries;
}

double FixedClock() { return 3.5e9; }

namespace {
MemoryStream* MakeStream(Bytes bytes, Bytes* kept, bool writable)
{
    if (kept)
        return new KeepingStream(std::move(bytes), *kept, writable);
    return new MemoryStream(std::move(bytes), writable);
}
}

std::unique_ptr<VHFS> OpenInMemory(Bytes bytes, Bytes* kept, bool writable)
{
    return std::unique_ptr<VHFS>(VHFS::Open(MakeStream(std::move(bytes), kept, writable), FixedClock));
}

std::unique_ptr<VHFS> NewInMemory(Bytes* kept)
{
    return std::unique_ptr<VHFS>(VHFS::Create(MakeStream({}, kept, true), Utf8("Root"), FixedClock));
}

std::string Text(const EncodedString& s) { return std::string(s.Data(), s.Length()); }

EncodedString Utf8(const std::string& s)
{
    return EncodedString::Create(s.data(), kEncodingUTF8, static_cast<int32_t>(s.size()));
}
