#include "enginebase/CredentialCrypto.h"

#include "AesBlockCipher.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <memory>

namespace crypto
{
namespace
{

constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr const char* kCypherTextKey = "CypherText";
constexpr const char* kIsEncryptedKey = "IsEncrypted";
constexpr const char* kBadKeyLength = "Invalid Key Length. Must be 128, 192, or 256 bits";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

const EVP_CIPHER* GcmCipher(size_t keyBytes)
{
    switch (keyBytes)
    {
    case kAes128KeyBytes:
        return EVP_aes_128_gcm();
    case kAes192KeyBytes:
        return EVP_aes_192_gcm();
    case kAes256KeyBytes:
        return EVP_aes_256_gcm();
    default:
        return nullptr;
    }
}

const EVP_CIPHER* EcbCipher(size_t keyBytes)
{
    switch (keyBytes)
    {
    case kAes128KeyBytes:
        return EVP_aes_128_ecb();
    case kAes192KeyBytes:
        return EVP_aes_192_ecb();
    case kAes256KeyBytes:
        return EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

// The key bytes of a key text; false (with the assertion for a wrong length) when unusable.
bool KeyFromText(const AString& key, std::vector<unsigned char>& bytes)
{
    const size_t n = key.size() / 2;
    if (key.size() % 2 != 0 || !GcmCipher(n))
    {
        BK_ASSERT_MSG(false, kBadKeyLength);
        return false;
    }
    return HexToBytes(key, bytes);
}

bool RawBlock(const std::vector<unsigned char>& key, const unsigned char* in, unsigned char* out,
              bool encrypt)
{
    const EVP_CIPHER* cipher = EcbCipher(key.size());
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int len = 0;
    return EVP_CipherUpdate(ctx.get(), out, &len, in, static_cast<int>(kAesBlockBytes)) == 1 &&
           len == static_cast<int>(kAesBlockBytes);
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool HexToBytes(const AString& hex, std::vector<unsigned char>& out)
{
    out.clear();
    if (hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int hi = DigitValue(hex[i]);
        const int lo = DigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool AesEncryptRawBlock(const std::vector<unsigned char>& key, const unsigned char* in, unsigned char* out)
{
    return RawBlock(key, in, out, true);
}

bool AesDecryptRawBlock(const std::vector<unsigned char>& key, const unsigned char* in, unsigned char* out)
{
    return RawBlock(key, in, out, false);
}

std::optional<AString> ReadCredentialsKey()
{
    return sys::GetEnv(kCredentialsKeySetting);
}

bool EncryptBlock(const AString& key, const io::CBlock& plain, io::CBlock& out)
{
    std::vector<unsigned char> keyBytes;
    if (!KeyFromText(key, keyBytes))
        return false;
    const AString text = plain.ToText();
    std::vector<unsigned char> sealed(kNonceBytes + text.size() + kTagBytes);
    if (RAND_bytes(sealed.data(), static_cast<int>(kNonceBytes)) != 1)
        return false;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int tail = 0;
    unsigned char* body = sealed.data() + kNonceBytes;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), GcmCipher(keyBytes.size()), nullptr, keyBytes.data(), sealed.data()) !=
            1 ||
        EVP_EncryptUpdate(ctx.get(), body, &len, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            body + text.size()) != 1)
        return false;
    io::CBlock result(plain.GetName());
    result.Add(kCypherTextKey, EncodeBase64(sealed.size(), sealed.data(), kCypherTextLineLength));
    result.Add(kIsEncryptedKey, true);
    out = std::move(result);
    return true;
}

bool DecryptBlock(const AString& key, const io::CBlock& encrypted, io::CBlock& out)
{
    AString cipherText;
    if (!encrypted.Query(kCypherTextKey, cipherText))
    {
        if (&out != &encrypted)
            out = encrypted;
        return true;
    }
    std::vector<unsigned char> keyBytes;
    if (!KeyFromText(key, keyBytes))
        return false;
    std::vector<unsigned char> sealed;
    if (!DecodeBase64(cipherText, sealed) || sealed.size() < kNonceBytes + kTagBytes)
        return false;
    const size_t bodyBytes = sealed.size() - kNonceBytes - kTagBytes;
    std::vector<unsigned char> text(bodyBytes + 1);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int tail = 0;
    unsigned char* tag = sealed.data() + kNonceBytes + bodyBytes;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), GcmCipher(keyBytes.size()), nullptr, keyBytes.data(), sealed.data()) !=
            1 ||
        EVP_DecryptUpdate(ctx.get(), text.data(), &len, sealed.data() + kNonceBytes,
                          static_cast<int>(bodyBytes)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), text.data() + len, &tail) != 1)
        return false;
    io::CBlock plain;
    if (!io::CBlock::FromText(std::string_view(reinterpret_cast<const char*>(text.data()), bodyBytes), plain))
        return false;
    out = std::move(plain);
    return true;
}

AString MD5HexOfText(const AString& text)
{
    const std::u16string units = text.ToUTF16();
    std::vector<unsigned char> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units)
    {
        bytes.push_back(static_cast<unsigned char>(u & 0xff));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int n = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &n, EVP_md5(), nullptr) != 1)
        return {};
    AString hex;
    char two[3];
    for (unsigned int i = 0; i < n; ++i)
    {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

AString EncodeBase64(size_t count, const unsigned char* bytes, unsigned lineLength)
{
    AString out;
    const size_t perLine = lineLength == 0 ? 0 : (lineLength > 1 ? lineLength - 1 : 1);
    size_t onLine = 0;
    auto put = [&](char c)
    {
        out += c;
        if (perLine != 0 && ++onLine >= perLine)
        {
            out += '\n';
            onLine = 0;
        }
    };
    for (size_t i = 0; i < count; i += 3)
    {
        const unsigned b0 = bytes[i];
        const unsigned b1 = i + 1 < count ? bytes[i + 1] : 0;
        const unsigned b2 = i + 2 < count ? bytes[i + 2] : 0;
        const unsigned v = (b0 << 16) | (b1 << 8) | b2;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(i + 1 < count ? kAlphabet[(v >> 6) & 63] : '=');
        put(i + 2 < count ? kAlphabet[v & 63] : '=');
    }
    return out;
}

bool DecodeBase64(const AString& text, std::vector<unsigned char>& out)
{
    out.clear();
    unsigned v = 0;
    int bits = 0;
    int quad = 0;
    int padding = 0;
    for (char c : text)
    {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t')
            continue;
        int d = -1;
        if (c == '=')
        {
            ++padding;
            ++quad;
            continue;
        }
        if (padding > 0)
            return false; // data after padding
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        else
            return false;
        ++quad;
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((v >> bits) & 0xff));
        }
    }
    return quad % 4 == 0 && padding <= 2;
}

} // namespace crypto
