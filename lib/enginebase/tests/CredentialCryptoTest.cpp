// The credentials encryption: AES known answers, block round trips and refusals, the MD5 text
// digest and the base64 line breaks.
#include "enginebase/CredentialCrypto.h"

#include "AesBlockCipher.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"

#include <gtest/gtest.h>

using namespace crypto;

namespace
{

std::vector<unsigned char> Hex(const char* text)
{
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(HexToBytes(text, bytes)) << text;
    return bytes;
}

// A key text made at run time (no key is written into the program, not even in tests).
AString KeyText(size_t bytes)
{
    AString key;
    for (size_t i = 0; i < bytes; ++i)
        key += "0123456789abcdef"[(i * 7 + 3) % 16], key += "0123456789abcdef"[(i * 5 + 1) % 16];
    return key;
}

} // namespace

TEST(CredentialCryptoTest, AesKnownAnswers)
{
    // The block cipher's published example vectors for the three key sizes.
    struct Case
    {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
    };
    for (const Case& c : cases)
    {
        const auto key = Hex(c.key);
        const auto plain = Hex(c.plain);
        unsigned char out[kAesBlockBytes];
        unsigned char back[kAesBlockBytes];
        ASSERT_TRUE(AesEncryptRawBlock(key, plain.data(), out)) << c.key;
        EXPECT_EQ(std::vector<unsigned char>(out, out + kAesBlockBytes), Hex(c.cipher)) << c.key;
        ASSERT_TRUE(AesDecryptRawBlock(key, out, back));
        EXPECT_EQ(std::vector<unsigned char>(back, back + kAesBlockBytes), plain);
    }
    unsigned char out[kAesBlockBytes];
    EXPECT_FALSE(AesEncryptRawBlock(Hex("0011"), out, out));
}

TEST(CredentialCryptoTest, BlockRoundTripForEveryKeySize)
{
    io::CBlock plain("Credentials");
    plain.Add("data", AString("user:s3cret \xc3\xa9"));
    plain.Add("port", 4711);
    for (size_t bytes : {kAes128KeyBytes, kAes192KeyBytes, kAes256KeyBytes})
    {
        const AString key = KeyText(bytes);
        io::CBlock encrypted;
        ASSERT_TRUE(EncryptBlock(key, plain, encrypted));
        bool flag = false;
        AString cipherText;
        EXPECT_TRUE(encrypted.Query("IsEncrypted", flag) && flag);
        ASSERT_TRUE(encrypted.Query("CypherText", cipherText));
        EXPECT_EQ(cipherText.find("s3cret"), AString::npos);
        EXPECT_EQ(encrypted.FindValue("data"), nullptr);

        io::CBlock again;
        ASSERT_TRUE(EncryptBlock(key, plain, again));
        AString otherText;
        ASSERT_TRUE(again.Query("CypherText", otherText));
        EXPECT_NE(otherText, cipherText); // a fresh nonce each time

        io::CBlock back;
        ASSERT_TRUE(DecryptBlock(key, encrypted, back));
        EXPECT_EQ(back.ToText(), plain.ToText());
        ASSERT_TRUE(DecryptBlock(key, encrypted, encrypted)); // in place
        EXPECT_EQ(encrypted.ToText(), plain.ToText());
    }
}

TEST(CredentialCryptoTest, RefusesBadKeysAndChangedText)
{
    io::CBlock plain("B");
    plain.Add("data", AString("x"));
    for (const AString& bad : {AString(""), AString(30, 'a'), AString(34, 'a'), AString(33, 'a')})
    {
        diag::AssertionCapture asserts;
        io::CBlock out;
        EXPECT_FALSE(EncryptBlock(bad, plain, out)) << bad.size();
        EXPECT_TRUE(asserts.Contains("Invalid Key Length. Must be 128, 192, or 256 bits")) << bad.size();
    }
    io::CBlock out;
    EXPECT_FALSE(EncryptBlock(AString(32, 'g'), plain, out)); // not hexadecimal

    const AString key = KeyText(kAes256KeyBytes);
    io::CBlock encrypted;
    ASSERT_TRUE(EncryptBlock(key, plain, encrypted));
    io::CBlock back;
    EXPECT_FALSE(DecryptBlock(KeyText(kAes128KeyBytes), encrypted, back)); // another key
    {
        diag::AssertionCapture asserts;
        EXPECT_FALSE(DecryptBlock(AString(30, 'a'), encrypted, back));
        EXPECT_TRUE(asserts.Contains("Invalid Key Length. Must be 128, 192, or 256 bits"));
    }
    AString cipherText;
    ASSERT_TRUE(encrypted.Query("CypherText", cipherText));
    AString changed = cipherText;
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    io::CBlock tampered("B");
    tampered.Add("CypherText", changed);
    EXPECT_FALSE(DecryptBlock(key, tampered, back));
    io::CBlock garbage("B");
    garbage.Add("CypherText", AString("not*base64"));
    EXPECT_FALSE(DecryptBlock(key, garbage, back));
    garbage.Set("CypherText", AString("QUJD"));
    EXPECT_FALSE(DecryptBlock(key, garbage, back)); // too short to hold nonce and tag

    io::CBlock clear("Plain");
    clear.Add("data", AString("kept"));
    io::CBlock copy;
    EXPECT_TRUE(DecryptBlock(key, clear, copy));
    EXPECT_EQ(copy.ToText(), clear.ToText());
}

TEST(CredentialCryptoTest, KeyComesFromItsSetting)
{
    {
        sys::EnvironmentOverride env;
        env.Unset(kCredentialsKeySetting);
        EXPECT_FALSE(ReadCredentialsKey().has_value());
    }
    const AString key = KeyText(kAes128KeyBytes);
    sys::EnvironmentOverride env(kCredentialsKeySetting, key);
    ASSERT_TRUE(ReadCredentialsKey().has_value());
    EXPECT_EQ(*ReadCredentialsKey(), key);
}

TEST(CredentialCryptoTest, MD5OfUtf16Text)
{
    EXPECT_EQ(MD5HexOfText("a"), AString("4144e195f46de78a3623da7364d04f11"));
    EXPECT_EQ(MD5HexOfText(""), AString("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5HexOfText("\xc3\xa9").size(), 32u);
}

TEST(CredentialCryptoTest, Base64LinesAndPadding)
{
    const unsigned char man[] = {'M', 'a', 'n'};
    EXPECT_EQ(EncodeBase64(3, man, 0), AString("TWFu"));
    EXPECT_EQ(EncodeBase64(2, man, 0), AString("TWE="));
    EXPECT_EQ(EncodeBase64(1, man, 0), AString("TQ=="));
    EXPECT_EQ(EncodeBase64(0, man, 80), AString(""));

    std::vector<unsigned char> bytes(237);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    // 316 characters = 4 lines of 79, each followed by a line feed.
    const AString lines = EncodeBase64(bytes.size(), bytes.data(), 80);
    ASSERT_EQ(lines.size(), 320u);
    for (size_t line = 0; line < 4; ++line)
        EXPECT_EQ(lines[line * 80 + 79], '\n');
    EXPECT_EQ(EncodeBase64(60, bytes.data(), 80).size(), 81u); // 79 + LF + 1
    EXPECT_EQ(EncodeBase64(6, bytes.data(), 5), EncodeBase64(6, bytes.data(), 0).substr(0, 4) + "\n" +
                                                    EncodeBase64(6, bytes.data(), 0).substr(4, 4) + "\n");

    std::vector<unsigned char> back;
    ASSERT_TRUE(DecodeBase64(lines, back));
    EXPECT_EQ(back, bytes);
    for (const char* bad : {"TWF", "TW=u", "TQ===", "T*Fu"})
        EXPECT_FALSE(DecodeBase64(bad, back)) << bad;
}
