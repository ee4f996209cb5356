#pragma once
// One 16-byte AES block under a raw key (16, 24 or 32 bytes): the primitive under the
// credentials encryption, kept apart so that its known-answer vectors can be checked.

#include "basekit/AString.h"

#include <cstddef>
#include <vector>

namespace crypto
{

inline constexpr size_t kAesBlockBytes = 16;

[[nodiscard]] bool AesEncryptRawBlock(const std::vector<unsigned char>& key, const unsigned char* in,
                                      unsigned char* out);
[[nodiscard]] bool AesDecryptRawBlock(const std::vector<unsigned char>& key, const unsigned char* in,
                                      unsigned char* out);
// Hexadecimal text to bytes; false for an odd length or a non-hexadecimal digit.
[[nodiscard]] bool HexToBytes(const AString& hex, std::vector<unsigned char>& out);

} // namespace crypto
