/*
 * Wraps a CNG hash object: the constructor opens it, Add feeds it and Hex finishes it, while mGood
 * carries a failed step through to an empty result.
 */
#include "Sha256.h"

#include <algorithm>
#include <cstdio>

Sha256::Sha256()
{
    mGood = BCryptOpenAlgorithmProvider(&mAlgorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 &&
            BCryptCreateHash(mAlgorithm, &mHash, nullptr, 0, nullptr, 0, 0) == 0;
}

Sha256::~Sha256()
{
    if (mHash)
        BCryptDestroyHash(mHash);
    if (mAlgorithm)
        BCryptCloseAlgorithmProvider(mAlgorithm, 0);
}

void Sha256::Add(const void* bytes, size_t size)
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (mGood && size > 0) {
        // CNG takes a 32-bit length, so large input goes in pieces of at most 1 GiB: 2.5 GiB takes
        // three calls.
        const ULONG piece = static_cast<ULONG>(std::min<size_t>(size, 1u << 30));
        mGood = BCryptHashData(mHash, const_cast<PUCHAR>(at), piece, 0) == 0;
        at += piece;
        size -= piece;
    }
}

std::string Sha256::Hex()
{
    unsigned char digest[32] = {};
    if (!mGood || BCryptFinishHash(mHash, digest, sizeof digest, 0) != 0)
        return "";
    // A finished hash takes no more data: from here Add does nothing and a second Hex returns
    // empty.
    mGood = false;
    std::string hex;
    for (unsigned char byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

std::string Sha256Hex(const std::string& bytes)
{
    Sha256 hash;
    hash.Add(bytes);
    return hash.Hex();
}
