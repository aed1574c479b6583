// Signatures checked by the system's RSA (OpenSSL, or CNG on Windows, where these tests run
// under Wine): a signature made by the openssl command (RSASSA-PSS, SHA-256, salt 32) over a
// message, with its key, another RSA key and a key that is not RSA.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vbf/format/HexValue.h"
#include "vbf/format/Signature.h"
#include "vbf/format/Verification.h"

namespace {

constexpr char kKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAsq9jYai170nhQmH8OMpz\n"
    "K+bDF/bY89oCNhdj+CDm4spWyc77y3/2Uzi6bpndRKJMX8QLJY0ffhnTjtmkWaDY\n"
    "SWZjnu51f8BJHlpUvVSjkyCa0WLqycBOtpUNmfLV089P0+CGAjCBTP4jr086CsNt\n"
    "NNaJRkYHugNjcmJLVAgDGO7G5G8ddKqhXyWEFQ0YGdHFSXUazqjEmWI09qNxKwYK\n"
    "ZE0EPhqlVwZ08Szf9iV7m6KM9pyA/VW74w4Y8Cc4hSJVLRHztvnUYN+74ZivkZ58\n"
    "cshOqyA7hJOFJGehdDvl10CBM7TUjSPKTixVOSZ/XtPzp3A0RqhI7n6REyllurYx\n"
    "YQIDAQAB\n"
    "-----END PUBLIC KEY-----\n";
constexpr char kOtherKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAo63TMxWjrcl3JIPWgoWR\n"
    "fXFD3yR4tXgj3w3WULqCTphu55K/zWuvqNYvNHZ/NjmYCjntXh2+zVtN9PHI2Lr0\n"
    "D0t/9b9bEdXm+udS6mKRbYqgpgzWR8+ArZY+weDjIiOm/XRWciiPiIrdxRnFkiN1\n"
    "TeRNvsp6F/RQEmtrebria4ynJdOXm2LqKa3YkI7OXotJq8TVTQZ2SdpYT++dpKdb\n"
    "FeMdRA6J4TIEB2YMUVN1IS4fQy71lMWdXOlgD06fQbbgzg4kkYt5GwdjvrOjkKDR\n"
    "BsOeiaA9ptiG4HgBdZDqShTuZpagv4HaTvPqjKN+CFQ05/jY+hhsmHkaf8kiHKVh\n"
    "9wIDAQAB\n"
    "-----END PUBLIC KEY-----\n";
constexpr char kEllipticKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEmA9AutdXnqK2cCdnD9Wc+jWZWSoK\n"
    "jdgMtedLZZJ9awNudxRrGHnVm1tmv2VDhRIfTNmB97dXIi5diT7aLxyw9Q==\n"
    "-----END PUBLIC KEY-----\n";
constexpr char kSignature[] =
    "5C177195F9BDFD23067914B84A0577FDC39BC07A1407DDFFCD8E4C88BCADA30B256E71D634D4DA3D99BF9C93C9E17FB7E1F3C0F58941013795FF2F54918A8BC9"
    "0123F09129792BEBDCBA055A189C52FBC5753570F2D87B6EC2B36E8A6AFF85F7388DEFD52F96E65A2155B4B15BB6089CF20FD9BF0CE3C7CEF9738053681395C7"
    "02E3367697B8D7D9CD42F6A0EEBCB6C750F5B1F3EC3BA4E6A926D64A17ED493376BD592BD21D3E8DA77524028CE0390E14C7876A976B5D9A6CB5FA30554E5201"
    "ADAD7768B9A7AE80C9826E52F1A91694BA5DF6B2CE97C93F8FFAFCF2B245C91CA778FE1FEA9C6911F05903ADD4B645FD03C2D7FB8FA1F0E8AA1AFEA39750237B";

std::vector<unsigned char> Message() {
    const std::string text = std::string("\x80\xFF\x00\x00\x00\x00\x00\x2C", 8) + "verification table of the unit test";
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::unique_ptr<vbf::PublicKey> Key(const char* pem) {
    std::string why;
    std::unique_ptr<vbf::PublicKey> key = vbf::PublicKey::FromPem(pem, why);
    EXPECT_TRUE(key) << why;
    return key;
}

TEST(SignatureTest, VerifiesWithItsKeyOnly) {
    const std::vector<unsigned char> signature = *vbf::ReadHexValue(kSignature);
    ASSERT_EQ(signature.size(), 256u);
    const std::unique_ptr<vbf::PublicKey> key = Key(kKey);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->Verifies(Message(), signature));
    std::vector<unsigned char> changed = signature;
    changed[100] ^= 0x01;
    EXPECT_FALSE(key->Verifies(Message(), changed));
    std::vector<unsigned char> otherMessage = Message();
    otherMessage.back() ^= 0x01;
    EXPECT_FALSE(key->Verifies(otherMessage, signature));
    const std::unique_ptr<vbf::PublicKey> other = Key(kOtherKey);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->Verifies(Message(), signature));
}

TEST(SignatureTest, OnlyAnRsaKeyInPemIsAKey) {
    std::string why;
    EXPECT_FALSE(vbf::PublicKey::FromPem(kEllipticKey, why));
    EXPECT_EQ(why, "not an RSA key");
    EXPECT_FALSE(vbf::PublicKey::FromPem("-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n", why));
    EXPECT_FALSE(vbf::PublicKey::FromPem("", why));
}

}  // namespace
