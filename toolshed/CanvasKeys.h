// What TextInputCanvas makes of keys and characters: the editing command a key with its
// modifiers selects, and the UTF-8 form of one character from a window message.
#pragma once

#include <cstdint>

// Modifier bits of the host's key-down call.
constexpr int32_t kShiftModifier = 0x200;
constexpr int32_t kAltModifier = 0x800;
constexpr int32_t kControlModifier = 0x1000;

// The command selector ("moveWordLeft:") for the host's key character code with its modifiers;
// null when the key selects none. Alt changes only Backspace; other modifier bits are ignored.
const char* KeySelector(int32_t character, int32_t modifiers);

// Writes the UTF-8 form of one character value (1 to 4 bytes) and returns its length. A UTF-16
// surrogate half is encoded by itself; a value above U+10FFFF becomes U+FFFD.
uint32_t EncodeUtf8(uint32_t character, char (&out)[4]);
