// SHA-256 through Windows' CNG (bcrypt), as lower-case hex: of bytes in memory, or fed in pieces.
#pragma once

#include <windows.h>

#include <bcrypt.h>

#include <string>

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const void* bytes, size_t size);
    void Add(const std::string& bytes) { Add(bytes.data(), bytes.size()); }
    // The digest of everything added; empty when Windows could not compute it. Ends the hash.
    std::string Hex();

private:
    BCRYPT_ALG_HANDLE mAlgorithm = nullptr;
    BCRYPT_HASH_HANDLE mHash = nullptr;
    bool mGood = false;
};

// The digest of bytes; empty when it could not be computed.
std::string Sha256Hex(const std::string& bytes);
