/*
 * Computes SHA-256 digests of text, memory and files as lower-case hexadecimal, and recognises the
 * written form of such a digest. Text is hashed as its UTF-8 bytes, so it gets the same name as a
 * file holding those bytes. A failed step gives an empty string, which callers must test for
 * before using the result.
 */
#include "cloud/CloudHashes.h"

#include <mbedtls/sha256.h>

namespace Virodad
{
namespace
{
juce::String digestToHex (const unsigned char (&digest)[32])
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    char text[65];
    for (int i = 0; i < 32; ++i)
    {
        // The high half of the byte comes first: 0xa7 is written as "a7".
        text[2 * i] = hexDigits[digest[i] >> 4];
        text[2 * i + 1] = hexDigits[digest[i] & 15];
    }
    text[64] = 0;
    return juce::String (text);
}

struct Sha256Context
{
    Sha256Context() { mbedtls_sha256_init (&context); }
    ~Sha256Context() { mbedtls_sha256_free (&context); }
    mbedtls_sha256_context context;
};
} // namespace

juce::String sha256HexOfBytes (const void* data, size_t size)
{
    Sha256Context sha;
    unsigned char digest[32] = {};
    // The 0 selects SHA-256 rather than the shorter SHA-224.
    if (mbedtls_sha256_starts_ret (&sha.context, 0) != 0
        || mbedtls_sha256_update_ret (&sha.context, static_cast<const unsigned char*> (data), size) != 0
        || mbedtls_sha256_finish_ret (&sha.context, digest) != 0)
        return {};
    return digestToHex (digest);
}

juce::String sha256HexOfText (const juce::String& text)
{
    return sha256HexOfBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String sha256HexOfFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    Sha256Context sha;
    if (mbedtls_sha256_starts_ret (&sha.context, 0) != 0)
        return {};
    std::vector<unsigned char> buffer (64 * 1024);
    for (;;)
    {
        // A negative count is a read error and must not yield the digest of a partial file; 0 is
        // the normal end.
        const int n = in.read (buffer.data(), (int)buffer.size());
        if (n < 0)
            return {};
        if (n == 0)
            break;
        if (mbedtls_sha256_update_ret (&sha.context, buffer.data(), (size_t)n) != 0)
            return {};
    }
    unsigned char digest[32] = {};
    if (mbedtls_sha256_finish_ret (&sha.context, digest) != 0)
        return {};
    return digestToHex (digest);
}

bool isCloudContentHash (const juce::String& text)
{
    // The length is tested as well because containsOnly is also true for an empty string.
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}
} // namespace Virodad
