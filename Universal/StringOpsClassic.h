// StringOpsClassic: the implementation of StringOps (see StringOps.h for the contract).
//
// Characters per tag: a 16-bit unit for UTF-16 (0x100, 0x10000100, 0x14000100), a 32-bit unit for
// UTF-32 (0x0C000100, 0x18000100, 0x1C000100), a lead byte with its continuation bytes for UTF-8,
// a lead byte with the byte after it (or one other byte) for double-byte code pages, one byte
// otherwise. Case-insensitive matching goes through the Unicode case table for UTF-8, ASCII and
// UTF-16 text and through the encoding's byte tables for the others; matches start on character
// boundaries. Consistency checks are reported as "Universal\StringOpsClassic" and the operation
// carries on.
#pragma once
#include "StringOps.h"

class StringOpsClassic : public StringOps {
public:
    EncodedString Create(const void* bytes, uint32_t encoding, int32_t length) override;
    void Retain(EncodedStringBlock* string) override;
    void Release(EncodedStringBlock* string) override;
    int32_t Len(const EncodedString& s) override;
    int32_t LenB(const EncodedString& s) override;
    const char* Data(const EncodedString& s) override;
    EncodedString Mid(const EncodedString& s, int32_t start, int32_t count) override;
    EncodedString MidB(const EncodedString& s, int32_t start, int32_t count) override;
    EncodedString Lowercase(const EncodedString& s) override;
    EncodedString Uppercase(const EncodedString& s) override;
    EncodedString Titlecase(const EncodedString& s) override;
    int32_t InStrB(const EncodedString& s, const EncodedString& find, int32_t start) override;
    int32_t InStr(const EncodedString& s, const EncodedString& find, int32_t start) override;
    EncodedString Join(JoinItemSource item, void* context, int32_t lastIndex,
                       const EncodedString& separator) override;
    EncodedString Trim(const EncodedString& s, bool leading, bool trailing) override;
    EncodedString Chr(int32_t codePoint, uint32_t tag) override;
    EncodedString ChrB(uint8_t byte) override;
    uint32_t AscAt(const EncodedString& s, int32_t position) override;
    uint32_t AscB(const EncodedString& s) override;
    int32_t StrComp(const EncodedString& a, const EncodedString& b, bool caseInsensitive) override;
    int32_t StrCompB(const EncodedString& a, const EncodedString& b) override;
    int32_t CharBoundary(const EncodedString& s, int32_t byteOffset) override;
    uint32_t CopyToBuffer(const EncodedString& s, void* buffer, uint32_t size, uint32_t tag) override;
    std::unique_ptr<CharIterator> NewCharIterator(const EncodedString& s, int32_t skip,
                                                  int32_t limit) override;
    int32_t Unassigned() override;

    bool IsEmpty(const EncodedString& s) override;
    int32_t CountFields(const EncodedString& s, const EncodedString& delimiter) override;
    EncodedString NthField(const EncodedString& s, const EncodedString& delimiter, int32_t n) override;
    EncodedString Replace(const EncodedString& s, const EncodedString& find,
                          const EncodedString& replacement) override;
    EncodedString ReplaceAll(const EncodedString& s, const EncodedString& find,
                             const EncodedString& replacement) override;
    EncodedString ReplaceAllB(const EncodedString& s, const EncodedString& find,
                              const EncodedString& replacement) override;
    void Split(const EncodedString& s, const EncodedString& delimiter, SplitReceiver receiver,
               void* context) override;
};
