/*
 * Finds or makes the certificate and key that the TLS streams present. loadOrCreateTlsCredentials
 * compares the machine's addresses with the stored list, then lets whyRenew inspect the stored
 * pair; if either objects, generateSelfSignedCertificate makes a fresh pair for old and new
 * addresses together, and key, certificate and list are written in that order. The DER helpers
 * serve both sides: they write the address names into a new certificate and look for the same
 * bytes in a stored one. Failure to store the pair is logged, but the new pair is still returned.
 */
#include "remote/server/TlsCredentials.h"

#include "Common/OutsideText.h"
#include "remote/server/WebSocketControlServer.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/rsa.h>
#include <mbedtls/x509_crt.h>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <cstring>
#include <string_view>
#include <vector>

namespace Virodad
{
juce::String mbedTlsErrorText (int code)
{
    // Mbed TLS codes are negative and its headers list them as negated hex, so -26880 reads
    // "mbedTLS error -26880 (-0x6900)".
    return "mbedTLS error " + juce::String (code) + " (-0x" + juce::String::toHexString (-code) + ")";
}

juce::StringArray currentLocalAddresses()
{
    // The loopback addresses are there whatever the system reports. The second pass may return the
    // IPv4 addresses again; addIfNotAlreadyThere drops them.
    juce::StringArray list {"127.0.0.1", "::1"};
    for (const bool v6 : {false, true})
        for (const auto& address : juce::IPAddress::getAllAddresses (v6))
            if (! address.isNull())
                list.addIfNotAlreadyThere (address.toString());
    return list;
}

namespace
{
// Ties the random generator to its entropy source for one scope. Once seeded, the generator keeps
// a pointer to the entropy member, so it is freed first and the struct must not be copied.
struct Drbg
{
    Drbg()
    {
        mbedtls_entropy_init (&entropy);
        mbedtls_ctr_drbg_init (&drbg);
    }
    ~Drbg()
    {
        mbedtls_ctr_drbg_free (&drbg);
        mbedtls_entropy_free (&entropy);
    }
    int seed (const char* personal)
    {
        return mbedtls_ctr_drbg_seed (&drbg, mbedtls_entropy_func, &entropy,
                                      reinterpret_cast<const unsigned char*> (personal), std::strlen (personal));
    }
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
};

// An address as an iPAddress name holds it: 4 or 16 bytes in network order.
// JUCE keeps each 16-bit group of an IPv6 address in host order.
std::vector<unsigned char> networkOrderBytes (const juce::IPAddress& address)
{
    if (! address.isIPv6)
        return {address.address, address.address + 4};
    std::vector<unsigned char> bytes;
    for (int group = 0; group < 8; ++group)
    {
        // Taking the group as a number and splitting it by shifts gives the high byte first on any
        // processor: 0xfe80 becomes fe, 80.
        juce::uint16 value = 0;
        std::memcpy (&value, address.address + group * 2, sizeof (value));
        bytes.push_back (static_cast<unsigned char> (value >> 8));
        bytes.push_back (static_cast<unsigned char> (value & 0xff));
    }
    return bytes;
}

// subjectAltName as DER: dNSNames, then one iPAddress per address.
std::vector<unsigned char> subjectAltNameDer (const juce::StringArray& addresses)
{
    std::vector<unsigned char> content;
    // The length goes into one byte, which in DER holds up to 127. An IPv4 entry is 2 + 4 bytes,
    // an IPv6 entry 2 + 16; the host names must stay under 128 bytes too.
    auto add = [&] (unsigned char tag, const unsigned char* bytes, std::size_t size)
    {
        content.push_back (tag);
        content.push_back (static_cast<unsigned char> (size));
        content.insert (content.end(), bytes, bytes + size);
    };
    for (const char* name : {"localhost", controlServerLocalHostName})
        add (0x82, reinterpret_cast<const unsigned char*> (name), std::strlen (name));
    for (const auto& text : addresses)
    {
        const juce::IPAddress address (text);
        if (address.isNull())
            continue;
        const auto bytes = networkOrderBytes (address);
        add (0x87, bytes.data(), bytes.size());
    }
    std::vector<unsigned char> der {0x30};
    const auto size = content.size();
    // DER writes a length under 128 as one byte, and a longer one as a marker with the number of
    // length bytes, then the length: 200 gives 81 c8, 300 gives 82 01 2c. Two length bytes reach
    // 65535.
    if (size < 128)
        der.push_back (static_cast<unsigned char> (size));
    else if (size < 256)
        der.insert (der.end(), {0x81, static_cast<unsigned char> (size)});
    else
        der.insert (der.end(), {0x82, static_cast<unsigned char> (size >> 8), static_cast<unsigned char> (size)});
    der.insert (der.end(), content.begin(), content.end());
    return der;
}

juce::String x509Time (const juce::Time& t)
{
    return t.formatted ("%Y%m%d%H%M%S");
}

juce::Time fromX509 (const mbedtls_x509_time& t)
{
    // Certificate months run from 1, JUCE's from 0, so December goes from 12 to 11. The final
    // false reads the fields as UTC.
    return juce::Time (t.year, t.mon - 1, t.day, t.hour, t.min, t.sec, 0, false);
}

// Whether the certificate's bytes hold each address as an iPAddress name
// (the parser lists only DNS names; older builds wrote IPv6 groups swapped).
bool namesEveryAddress (const mbedtls_x509_buf& der, const juce::StringArray& addresses)
{
    const std::string_view raw (reinterpret_cast<const char*> (der.p), der.len);
    for (const auto& text : addresses)
    {
        const juce::IPAddress address (text);
        // Skipped as in subjectAltNameDer: an address that was not written must not count as
        // missing here, or the pair would be renewed at each load.
        if (address.isNull())
            continue;
        auto bytes = networkOrderBytes (address);
        bytes.insert (bytes.begin(), {0x87, static_cast<unsigned char> (bytes.size())});
        if (raw.find (std::string_view (reinterpret_cast<const char*> (bytes.data()), bytes.size())) == std::string_view::npos)
            return false;
    }
    return true;
}

// The stored pair is kept only while it is our kind of leaf and still fits.
juce::String whyRenew (const juce::String& certificatePem, const juce::String& keyPem, const juce::StringArray& addresses)
{
    // An empty result means keep the pair; otherwise the text goes to the log. The first check
    // that applies gives the reason.
    mbedtls_x509_crt crt;
    mbedtls_x509_crt_init (&crt);
    mbedtls_pk_context key;
    mbedtls_pk_init (&key);
    juce::String reason;
    // The order matters: the pair check compares the certificate's public key with the private
    // key, so both must have been parsed. It also catches a key and certificate from different
    // runs.
    if (mbedtls_x509_crt_parse (&crt, reinterpret_cast<const unsigned char*> (certificatePem.toRawUTF8()),
                                certificatePem.getNumBytesAsUTF8() + 1) != 0
        || mbedtls_pk_parse_key (&key, reinterpret_cast<const unsigned char*> (keyPem.toRawUTF8()),
                                 keyPem.getNumBytesAsUTF8() + 1, nullptr, 0) != 0
        || mbedtls_pk_check_pair (&crt.pk, &key) != 0)
    {
        reason = "Stored TLS credentials unreadable";
    }
    else
    {
        const auto from = fromX509 (crt.valid_from);
        const auto to = fromX509 (crt.valid_to);
        const auto now = juce::Time::getCurrentTime();
        // A pair made here spans 397 days, within the 398 allowed. The time left is negative once
        // the certificate has expired, so that case counts as expiring soon too. With 29.5 days
        // left the pair is renewed, with 30 it is kept.
        if (crt.ca_istrue)
            reason = "Stored TLS certificate is a CA";
        else if ((to - from).inDays() > controlCertificateLifetimeDays + 1)
            reason = "Stored TLS certificate lives too long";
        else if ((to - now).inDays() < controlCertificateRenewDays)
            reason = "Stored TLS certificate expires soon";
        else if (! namesEveryAddress (crt.raw, addresses))
            reason = "Stored TLS certificate misnames this machine's addresses";
    }
    mbedtls_pk_free (&key);
    mbedtls_x509_crt_free (&crt);
    return reason;
}

// The key never exists readable by others, not even for a moment.
bool writePrivateFile (const juce::File& file, const juce::String& text)
{
#if JUCE_WINDOWS
    return file.replaceWithText (text);
#else
    // Written beside the target and moved over it once complete, so a write that fails half way
    // leaves the old key as it was.
    const auto temporary = file.getSiblingFile (file.getFileName() + ".tmp");
    // O_EXCL refuses an existing file, so one left by an interrupted run has to go first. In
    // return the file is known to be new and to have mode 0600 from its creation.
    temporary.deleteFile();
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const auto* bytes = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();
    bool ok = true;
    while (remaining > 0 && ok)
    {
        const auto n = ::write (fd, bytes, remaining);
        ok = n > 0;
        if (ok)
        {
            bytes += n;
            remaining -= static_cast<std::size_t> (n);
        }
    }
    // close stands first so that it runs after a failed write too; its own failure counts, as it
    // can report a late write error.
    ok = (::close (fd) == 0) && ok;
    if (! ok || ! temporary.moveFileTo (file))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
#endif
}

bool makePrivateFolder (const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;
#if ! JUCE_WINDOWS
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
#endif
    return true;
}
} // namespace

TlsCredentials generateSelfSignedCertificate (const juce::StringArray& sanAddresses, juce::String& error)
{
    TlsCredentials result;
    Drbg rng;
    mbedtls_pk_context key;
    mbedtls_pk_init (&key);
    mbedtls_x509write_cert writer;
    mbedtls_x509write_crt_init (&writer);
    mbedtls_mpi serial;
    mbedtls_mpi_init (&serial);

    // Keeps the text of the first failure and returns false, which stops the chain below. error
    // must come in empty, or the older text stays.
    auto step = [&] (int code, const char* what)
    {
        if (code != 0 && error.isEmpty())
            error = juce::String (what) + ": " + mbedTlsErrorText (code);
        return code == 0;
    };

    std::vector<unsigned char> keyPem (4096), certPem (8192);
    // The chain fills these with random bytes and clears the top bit of the first, for instance c3
    // to 43: a DER integer that starts with a set bit is negative.
    unsigned char serialBytes[16] {};
    const auto san = subjectAltNameDer (sanAddresses);
    const auto now = juce::Time::getCurrentTime();
    // One hour is taken off both ends, so the span remains the lifetime constant itself.
    const auto notBefore = x509Time (now - juce::RelativeTime::hours (1)).toStdString();
    const auto notAfter = x509Time (now + juce::RelativeTime::days (controlCertificateLifetimeDays)
                                    - juce::RelativeTime::hours (1)).toStdString();
    // Extended key usage: server authentication (1.3.6.1.5.5.7.3.1) only.
    const unsigned char ekuOid[] {0x55, 0x1d, 0x25};
    const unsigned char eku[] {0x30, 0x0a, 0x06, 0x08, 0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x01};
    const unsigned char sanOid[] {0x55, 0x1d, 0x11};

    // The seed comes first because key generation, serial and signature draw on it. Writing the
    // certificate PEM comes last, as that signs all that was set before.
    const bool ok = step (rng.seed ("virodad control cert"), "rng seed failed")
        && step (mbedtls_pk_setup (&key, mbedtls_pk_info_from_type (MBEDTLS_PK_RSA)), "pk setup failed")
        && step (mbedtls_rsa_gen_key (mbedtls_pk_rsa (key), mbedtls_ctr_drbg_random, &rng.drbg, 2048, 65537),
                 "rsa keygen failed")
        && step (mbedtls_pk_write_key_pem (&key, keyPem.data(), keyPem.size()), "key PEM write failed")
        && step (mbedtls_ctr_drbg_random (&rng.drbg, serialBytes, sizeof (serialBytes)), "serial rng failed")
        && [&] { serialBytes[0] &= 0x7f; return true; }()
        && step (mbedtls_mpi_read_binary (&serial, serialBytes, sizeof (serialBytes)), "serial set failed")
        && [&]
           {
               // One key as both subject and issuer makes the certificate self-signed. The setters
               // return nothing, hence the true, and they must run before the key identifiers are
               // computed from these keys.
               mbedtls_x509write_crt_set_version (&writer, MBEDTLS_X509_CRT_VERSION_3);
               mbedtls_x509write_crt_set_md_alg (&writer, MBEDTLS_MD_SHA256);
               mbedtls_x509write_crt_set_subject_key (&writer, &key);
               mbedtls_x509write_crt_set_issuer_key (&writer, &key);
               return true;
           }()
        && step (mbedtls_x509write_crt_set_serial (&writer, &serial), "set serial failed")
        && step (mbedtls_x509write_crt_set_subject_name (&writer, "CN=Virodad Local Control"), "set subject failed")
        && step (mbedtls_x509write_crt_set_issuer_name (&writer, "CN=Virodad Local Control"), "set issuer failed")
        && step (mbedtls_x509write_crt_set_validity (&writer, notBefore.c_str(), notAfter.c_str()), "set validity failed")
        && step (mbedtls_x509write_crt_set_basic_constraints (&writer, 0, -1), "set basic constraints failed")
        && step (mbedtls_x509write_crt_set_key_usage (&writer, MBEDTLS_X509_KU_DIGITAL_SIGNATURE
                                                                   | MBEDTLS_X509_KU_KEY_ENCIPHERMENT),
                 "set key usage failed")
        && step (mbedtls_x509write_crt_set_extension (&writer, reinterpret_cast<const char*> (ekuOid), sizeof (ekuOid),
                                                      0, eku, sizeof (eku)),
                 "set extended key usage failed")
        && step (mbedtls_x509write_crt_set_subject_key_identifier (&writer), "set subject key id failed")
        && step (mbedtls_x509write_crt_set_authority_key_identifier (&writer), "set authority key id failed")
        && step (mbedtls_x509write_crt_set_extension (&writer, reinterpret_cast<const char*> (sanOid), sizeof (sanOid),
                                                      0, san.data(), san.size()),
                 "set subjectAltName failed")
        && step (mbedtls_x509write_crt_pem (&writer, certPem.data(), certPem.size(), mbedtls_ctr_drbg_random, &rng.drbg),
                 "cert PEM write failed");
    // Both PEM writers end their text with a zero, so the buffers read as C strings. On failure
    // result stays empty and isValid is false.
    if (ok)
    {
        result.privateKeyPem = juce::String (reinterpret_cast<const char*> (keyPem.data()));
        result.certificatePem = juce::String (reinterpret_cast<const char*> (certPem.data()));
    }
    // Wipes the working copy of the private key, which the vector's destruction alone would leave
    // in memory. The clean-up runs on success and failure alike, as all contexts were initialised
    // up front.
    mbedtls_platform_zeroize (keyPem.data(), keyPem.size());
    mbedtls_mpi_free (&serial);
    mbedtls_x509write_crt_free (&writer);
    mbedtls_pk_free (&key);
    return result;
}

TlsCredentials loadOrCreateTlsCredentials (const juce::File& folder, const juce::StringArray& localAddresses,
                                           const std::function<void (const juce::String&)>& log)
{
    const auto certFile = folder.getChildFile ("control-cert.pem");
    const auto keyFile = folder.getChildFile ("control-key.pem");
    const auto sansFile = folder.getChildFile ("control-cert-sans.txt");

    juce::StringArray stored;
    if (sansFile.existsAsFile())
    {
        stored.addLines (readTextFile (sansFile));
        stored.trim();
        stored.removeEmptyStrings();
        stored.removeDuplicates (false);
    }

    bool covered = true;
    for (const auto& address : localAddresses)
        covered = covered && stored.contains (address);

    if (covered && certFile.existsAsFile() && keyFile.existsAsFile())
    {
        TlsCredentials loaded {readTextFile (certFile), readTextFile (keyFile)};
        const auto reason = whyRenew (loaded.certificatePem, loaded.privateKeyPem, localAddresses);
        if (reason.isEmpty())
        {
            log ("[WS CONTROL] Loaded TLS credentials from " + certFile.getFullPathName());
            return loaded;
        }
        log ("[WS CONTROL] " + reason + " - regenerating");
    }
    else if (certFile.existsAsFile())
    {
        log ("[WS CONTROL] TLS certificate does not cover current local IPs - regenerating");
    }

    // An address once named stays named.
    auto sanAddresses = localAddresses;
    for (const auto& line : stored)
        if (! juce::IPAddress (line).isNull())
            sanAddresses.addIfNotAlreadyThere (line);

    juce::String error;
    auto created = generateSelfSignedCertificate (sanAddresses, error);
    // Nothing has been written yet, so a failure leaves the stored files untouched.
    if (! created.isValid())
    {
        log ("[WS CONTROL] TLS credential generation failed: " + error);
        return {};
    }

    // If the run ends between key and certificate, the two no longer match and the next load
    // renews them through whyRenew. Without its folder the key is not written at all.
    if (! makePrivateFolder (folder) || ! writePrivateFile (keyFile, created.privateKeyPem))
        log ("[WS CONTROL] WARNING: could not write TLS key to " + keyFile.getFullPathName());
    if (! certFile.replaceWithText (created.certificatePem, false, false, "\n"))
        log ("[WS CONTROL] WARNING: could not write TLS cert to " + certFile.getFullPathName());
    auto lines = stored;
    for (const auto& address : localAddresses)
        lines.addIfNotAlreadyThere (address);
    sansFile.replaceWithText (lines.joinIntoString ("\r\n"), false, false, "\r\n");
    log ("[WS CONTROL] Generated new TLS credentials at " + certFile.getFullPathName());
    return created;
}
} // namespace Virodad
