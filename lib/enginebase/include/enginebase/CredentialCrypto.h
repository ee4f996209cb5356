#pragma once
// Encryption utilities for stored credentials: a block encrypted under a hexadecimal key text,
// the MD5 digest of a text and the base64 encoder.
//
// Keys are never part of the program: the caller reads the key text from a setting
// (ReadCredentialsKey) and hands it in. Neither keys nor plain texts are logged.
//
// The cipher is AES (128, 192 or 256 bits by the key's length) in GCM mode with a fresh random
// nonce per encryption, so a changed or truncated cipher text is refused on decryption rather
// than unpacked as garbage. "CypherText" holds base64 of nonce (12 bytes), cipher text and
// tag (16 bytes), broken into lines of 79 characters.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace crypto
{

// Key text lengths in bytes (half the number of hexadecimal digits) that AES takes.
inline constexpr size_t kAes128KeyBytes = 16;
inline constexpr size_t kAes192KeyBytes = 24;
inline constexpr size_t kAes256KeyBytes = 32;
// Line length handed to EncodeBase64 for "CypherText" (lines of 79 characters).
inline constexpr unsigned kCypherTextLineLength = 80;
// The name of the setting (environment) that holds the key text.
inline constexpr const char* kCredentialsKeySetting = "QX_CREDENTIALS_KEY";

// The key text from its setting; nothing when it is not set.
std::optional<AString> ReadCredentialsKey();

// Encrypts the plain block's text under the key text into out ("CypherText", "IsEncrypted").
// False (with the assertion "Invalid Key Length. Must be 128, 192, or 256 bits") for a key that
// is not 32, 48 or 64 hexadecimal digits, or false when the key text is not hexadecimal.
[[nodiscard]] bool EncryptBlock(const AString& key, const io::CBlock& plain, io::CBlock& out);
// Reverses EncryptBlock; out may be the input block. A block without "CypherText" is copied
// unchanged (true). False for a bad key, a cipher text that fails its check, or a decrypted
// text that does not unpack as a block.
[[nodiscard]] bool DecryptBlock(const AString& key, const io::CBlock& encrypted, io::CBlock& out);

// The MD5 digest of the text taken as UTF-16 little-endian code units, 32 lower-case hex digits.
AString MD5HexOfText(const AString& text);

// Base64 (RFC 4648, "=" padding). With a line length n > 0 a line feed follows every
// n - 1 characters (at least 1); 0: no line feeds.
AString EncodeBase64(size_t count, const unsigned char* bytes, unsigned lineLength);
// Decodes base64 text, skipping line breaks and blanks; false on any other character or a
// wrong length or padding.
[[nodiscard]] bool DecodeBase64(const AString& text, std::vector<unsigned char>& out);

} // namespace crypto
