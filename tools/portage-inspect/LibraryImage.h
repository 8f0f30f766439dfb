// LibraryImage: what the inspector learns about a Windows library from its own headers, read
// before anything loads it: the machine it was built for, whether it is a DLL, the DLLs it imports
// and the names it exports.
//
// The bytes are untrusted. Every offset and size is checked against the stream's length in 64-bit
// arithmetic before it is read, loops are bounded by the file's size, and nothing outside the
// stream is touched; a header that cannot be read whole gives a result that is not valid, with the
// reason as one sentence. Costs a few small reads per table entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ByteStream;

constexpr uint16_t kMachineI386 = 0x014C;

struct LibraryImage {
    bool valid = false;   // the headers, import and export tables were read completely
    std::string problem;  // why not, when not valid: "the section table is cut short"
    uint16_t machine = 0;
    bool pe32Plus = false;  // the optional header has the 64-bit layout
    bool isDll = false;
    std::vector<std::string> imports;  // imported DLL names, in table order
    std::vector<std::string> exports;  // exported names, in table order
};

LibraryImage ReadLibraryImage(ByteStream& stream);

// "x86", "x64", "ARM64" ... or "machine 0x1234" for the machine field of the file header.
std::string MachineName(uint16_t machine);
