// The data file reader over a file holding the input's bytes: a script of reads, seeks, typed reads
// in both byte orders and a final copy, each checked against the bytes the file holds. Reads give
// exactly the bytes at the position and no more than there are, the position and the end of the
// file follow, and a copy from the position gives the rest of the file (a copy from past the end
// gives nothing and says it is not one).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DataFile.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "MemoryStream.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// A file of this process's own in the temporary folder.
const std::filesystem::path& FilePath()
{
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tarn-fuzz-data-file-" + std::to_string(process));
    return path;
}

}  // namespace

TARN_FUZZ_TARGET(data_file)
{
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    std::vector<uint8_t> script(input.Byte() * 3u);
    for (uint8_t& b : script)
        b = input.Byte();
    const EncodedString rest = input.Rest(kEncodingUnknown);
    const std::vector<uint8_t> bytes(rest.Data(), rest.Data() + rest.Length());
    {
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        FuzzCheck(out.good());
    }
    const std::u8string path = FilePath().u8string();
    const std::string name(path.begin(), path.end());
    int32_t error = -1;
    std::unique_ptr<DataFile> file(OpenDataFile(EncodedString::Create(name.data(), kEncodingUTF8, -1), &error,
                                                kOpenForReading | (flags & kOpenUnshared)));
    FuzzCheck(file != nullptr && file->Length() == static_cast<int64_t>(bytes.size()));
    file->bigEndian = flags & 0x10;
    file->swapsDoubles = flags & 0x20;

    const int64_t length = static_cast<int64_t>(bytes.size());
    int64_t position = 0;
    auto available = [&] { return std::max<int64_t>(0, length - position); };
    for (size_t step = 0; step + 3 <= script.size(); step += 3) {
        const uint32_t argument = script[step + 1] | script[step + 2] << 8;
        switch (script[step] % 7) {
        case 0: {
            std::vector<uint8_t> buffer(argument + 1, 0xA5);
            uint32_t actual = 12345;
            FuzzCheck(file->Read(buffer.data(), argument, actual));
            FuzzCheck(actual == std::min<int64_t>(argument, available()) && buffer[actual] == 0xA5);
            FuzzCheck(
                std::equal(buffer.begin(), buffer.begin() + actual, bytes.begin() + std::min(position, length)));
            position += actual;
            break;
        }
        case 1:
            FuzzCheck(file->Seek(argument));
            position = argument;
            break;
        case 2: {
            int32_t value = 0;
            const bool whole = available() >= 4;
            FuzzCheck(file->ReadInt32(value) == whole);
            if (whole) {
                uint32_t expected = 0;
                for (int i = 0; i < 4; ++i)
                    expected |= uint32_t{bytes[position + (file->bigEndian ? 3 - i : i)]} << (8 * i);
                FuzzCheck(static_cast<uint32_t>(value) == expected);
            }
            position += std::min<int64_t>(4, available());
            break;
        }
        case 3: {
            double value = 0;
            const bool whole = available() >= 8;
            FuzzCheck(file->ReadDouble(value) == whole);
            if (whole) {
                uint8_t expected[8];
                const bool swap = file->bigEndian && file->swapsDoubles;
                for (int i = 0; i < 8; ++i)
                    expected[i] = bytes[position + (swap ? 7 - i : i)];
                // A 32-bit x86 build moves doubles through the x87 unit, which quiets a
                // signalling NaN: a NaN stays a NaN, every other value keeps its bits.
                double bits;
                std::memcpy(&bits, expected, 8);
                FuzzCheck(std::isnan(bits) ? std::isnan(value) : std::memcmp(&value, expected, 8) == 0);
            }
            position += std::min<int64_t>(8, available());
            break;
        }
        case 4:
            FuzzCheck(file->Position() == position && file->IsEOF() == (position >= length));
            FuzzCheck(file->Length() == length);
            break;
        case 5:
            FuzzCheck(file->NativeHandle(argument % 2 ? 7 : -1) == -1 && !file->AttachHandle(argument, 7));
            break;
        case 6: {
            // From past the end there is no rest to copy: the copy says it is not one.
            MemoryStream copy({}, true);
            FuzzCheck(CopyStream(*file, copy) == (position <= length));
            FuzzCheck(copy.Bytes() ==
                      std::vector<uint8_t>(bytes.begin() + std::min(position, length), bytes.end()));
            step = script.size();
            break;
        }
        }
    }
    file.reset();
}
