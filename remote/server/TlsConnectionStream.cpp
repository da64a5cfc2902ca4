/*
 * Turns an accepted socket into an encrypted server stream, or into nothing plus an error text.
 * makeTlsConnectionStream checks its inputs, builds the stream and runs the handshake on the
 * calling thread, so a caller that gets a stream can read and write at once. After that the
 * session moves its bytes through the net context, and a call that would block comes back as 0, to
 * be repeated after waitUntilReady.
 */
#include "remote/server/ConnectionStream.h"
#include "remote/server/TlsCredentials.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <cstring>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

namespace Virodad
{
namespace
{
// One server-side TLS session over a non-blocking socket. Only the
// connection's thread calls it, so the session is never read and written at
// once. The JUCE socket owns the handle; the net context is never freed.
class TlsConnectionStream final : public ConnectionStream
{
public:
    explicit TlsConnectionStream (std::unique_ptr<juce::StreamingSocket> s) : socket (std::move (s))
    {
        // All contexts are initialised before the handshake, so the destructor may free them
        // whichever step failed. The socket must not be null here; makeTlsConnectionStream has
        // checked it.
        mbedtls_ssl_init (&ssl);
        mbedtls_ssl_config_init (&config);
        mbedtls_x509_crt_init (&certificate);
        mbedtls_pk_init (&key);
        mbedtls_ctr_drbg_init (&drbg);
        mbedtls_entropy_init (&entropy);
        net.fd = socket->getRawSocketHandle();
        prepareControlSocket (&net);
    }

    ~TlsConnectionStream() override
    {
        // The alert needs a finished session and an open handle. The socket member is destroyed
        // after this body, so the handle is still there.
        if (handshakeDone)
            mbedtls_ssl_close_notify (&ssl); // best effort: the socket does not wait
        // The session points at the configuration, and that at the certificate, key and generator,
        // so the users go first.
        mbedtls_ssl_free (&ssl);
        mbedtls_ssl_config_free (&config);
        mbedtls_x509_crt_free (&certificate);
        mbedtls_pk_free (&key);
        mbedtls_ctr_drbg_free (&drbg);
        mbedtls_entropy_free (&entropy);
    }

    // Runs once per stream: load the pair, configure, attach the socket, then drive the handshake
    // until it ends, fails, is stopped or runs out of time. shouldStop must hold a callable, as it
    // is called unchecked.
    bool handshake (const TlsCredentials& credentials, int timeLimitMs, const std::function<bool()>& shouldStop,
                    juce::String& error)
    {
        auto fail = [&] (const char* what, int code)
        {
            error = juce::String (what) + mbedTlsErrorText (code);
            return false;
        };
        const auto& cert = credentials.certificatePem;
        const auto& pem = credentials.privateKeyPem;
        const char* personal = "virodad control tls";
        // Mbed TLS takes PEM text only with its terminating zero counted in the length, hence the
        // + 1.
        int r = mbedtls_x509_crt_parse (&certificate, reinterpret_cast<const unsigned char*> (cert.toRawUTF8()),
                                        cert.getNumBytesAsUTF8() + 1);
        if (r != 0)
            return fail ("certificate parse failed: ", r);
        r = mbedtls_ctr_drbg_seed (&drbg, mbedtls_entropy_func, &entropy,
                                   reinterpret_cast<const unsigned char*> (personal), std::strlen (personal));
        if (r != 0)
            return fail ("rng seed failed: ", r);
        r = mbedtls_pk_parse_key (&key, reinterpret_cast<const unsigned char*> (pem.toRawUTF8()),
                                  pem.getNumBytesAsUTF8() + 1, nullptr, 0);
        if (r != 0)
            return fail ("private key parse failed: ", r);
        r = mbedtls_ssl_config_defaults (&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                         MBEDTLS_SSL_PRESET_DEFAULT);
        if (r != 0)
            return fail ("TLS config failed: ", r);
        mbedtls_ssl_conf_min_version (&config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
        mbedtls_ssl_conf_rng (&config, mbedtls_ctr_drbg_random, &drbg);
        // The key exchange on the fast curves every browser and TLS library
        // offers; left to its defaults, a client listing its curves largest
        // first made each handshake spend milliseconds on P-521.
        static const mbedtls_ecp_group_id fastCurves[] = {MBEDTLS_ECP_DP_CURVE25519, MBEDTLS_ECP_DP_SECP256R1, MBEDTLS_ECP_DP_NONE};
        // The configuration keeps the pointer, not a copy, so the list is static.
        // MBEDTLS_ECP_DP_NONE marks its end.
        mbedtls_ssl_conf_curves (&config, fastCurves);
        r = mbedtls_ssl_conf_own_cert (&config, &certificate, &key);
        if (r != 0)
            return fail ("TLS certificate install failed: ", r);
        r = mbedtls_ssl_setup (&ssl, &config);
        if (r != 0)
            return fail ("TLS setup failed: ", r);
        mbedtls_ssl_set_bio (&ssl, &net, sendOnSocketWithoutSignal, mbedtls_net_recv, nullptr);

        const auto start = juce::Time::getMillisecondCounter();
        for (;;)
        {
            r = mbedtls_ssl_handshake (&ssl);
            if (r == 0)
            {
                handshakeDone = true;
                return true;
            }
            if (r != MBEDTLS_ERR_SSL_WANT_READ && r != MBEDTLS_ERR_SSL_WANT_WRITE)
                return fail ("TLS handshake failed: ", r);
            if (shouldStop())
            {
                error = "server stopping";
                return false;
            }
            // Unsigned subtraction survives the counter's wrap: from 4294967290 to 10 is 16 ms.
            if (juce::Time::getMillisecondCounter() - start >= static_cast<juce::uint32> (timeLimitMs))
            {
                error = r == MBEDTLS_ERR_SSL_WANT_READ ? "TLS handshake timed out waiting for read"
                                                       : "TLS handshake timed out waiting for write";
                return false;
            }
            // Waits for the direction the session asked for, in slices of 25 ms, so that
            // shouldStop and the time limit are looked at again soon even with a silent peer.
            pollSocket (&net, r == MBEDTLS_ERR_SSL_WANT_READ, 25);
        }
    }

    int read (void* buffer, int maxBytes) override
    {
        const int n = mbedtls_ssl_read (&ssl, static_cast<unsigned char*> (buffer), static_cast<size_t> (maxBytes));
        if (n > 0)
            return n;
        return (n == MBEDTLS_ERR_SSL_WANT_READ || n == MBEDTLS_ERR_SSL_WANT_WRITE) ? 0 : -1;
    }

    int write (const void* data, int size) override
    {
        // May take fewer bytes than asked, so the caller goes on from the count returned. After 0
        // the same bytes must be offered again, since part of their record may already be on its
        // way.
        const int n = mbedtls_ssl_write (&ssl, static_cast<const unsigned char*> (data), static_cast<size_t> (size));
        if (n > 0)
            return n;
        return (n == MBEDTLS_ERR_SSL_WANT_READ || n == MBEDTLS_ERR_SSL_WANT_WRITE) ? 0 : -1;
    }

    int waitUntilReady (bool forReading, int timeoutMs) override
    {
        // Bytes the session already decrypted count as input.
        if (forReading && mbedtls_ssl_get_bytes_avail (&ssl) > 0)
            return 1;
        return pollSocket (&net, forReading, timeoutMs);
    }

    juce::String getPeerAddress() const override { return socket->getHostName(); }

private:
    std::unique_ptr<juce::StreamingSocket> socket;
    // The session and its settings refer to these members by address, so the object must stay
    // where it is; the class can be neither copied nor moved.
    mbedtls_net_context net {};
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt certificate;
    mbedtls_pk_context key;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_context entropy;
    bool handshakeDone = false;
};
} // namespace

std::unique_ptr<ConnectionStream> makeTlsConnectionStream (std::unique_ptr<juce::StreamingSocket> socket,
                                                           const TlsCredentials& credentials, int timeLimitMs,
                                                           const std::function<bool()>& shouldStop, juce::String& error)
{
    // The socket is taken over in any case: on failure it is destroyed with the parameter or the
    // stream, which closes it.
    if (socket == nullptr)
    {
        error = "missing socket";
        return {};
    }
    if (! credentials.isValid())
    {
        error = "missing TLS credentials";
        return {};
    }
    auto stream = std::make_unique<TlsConnectionStream> (std::move (socket));
    if (! stream->handshake (credentials, timeLimitMs, shouldStop, error))
        return {};
    return stream;
}
} // namespace Virodad
