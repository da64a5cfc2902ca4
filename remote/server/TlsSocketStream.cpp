/*
 * Runs a TLS server session over an accepted control socket behind the read, write and wait calls
 * of SocketStream. The constructor prepares the contexts and keeps the PEM texts; performHandshake
 * must return true before bytes are read or written. Two fields steer the rest: net.fd is -1 once
 * the stream is closed, which makes later calls fail, and handshakeDone says whether close may
 * still send the closing alert.
 */
#include "remote/server/SocketStream.h"
#include "remote/server/TlsCredentials.h"

#include <cstring>

namespace Virodad
{
// The JUCE socket owns the handle; the net context is never freed.
WebSocketControlServer::TlsSocketStream::TlsSocketStream (std::unique_ptr<juce::StreamingSocket> s,
                                                          const juce::String& certificateText, const juce::String& keyText)
    : socket (std::move (s)), certificatePem (certificateText), privateKeyPem (keyText)
{
    mbedtls_ssl_init (&ssl);
    mbedtls_ssl_config_init (&config);
    mbedtls_x509_crt_init (&certificate);
    mbedtls_pk_init (&key);
    mbedtls_ctr_drbg_init (&drbg);
    mbedtls_entropy_init (&entropy);
    // A null socket is allowed: fd stays -1 and performHandshake answers "missing socket".
    net.fd = socket != nullptr ? socket->getRawSocketHandle() : -1;
    if (net.fd >= 0)
        prepareControlSocket (&net);
}

WebSocketControlServer::TlsSocketStream::~TlsSocketStream()
{
    // Closing comes first, as its alert still needs the session that is freed next.
    close();
    mbedtls_ssl_free (&ssl);
    mbedtls_ssl_config_free (&config);
    mbedtls_x509_crt_free (&certificate);
    mbedtls_pk_free (&key);
    mbedtls_ctr_drbg_free (&drbg);
    mbedtls_entropy_free (&entropy);
}

bool WebSocketControlServer::TlsSocketStream::performHandshake (juce::String& error, int timeLimitMs,
                                                                const std::function<bool()>& shouldStop)
{
    auto fail = [&] (const char* what, int code)
    {
        error = juce::String (what) + mbedTlsErrorText (code);
        return false;
    };
    if (net.fd < 0)
    {
        error = "missing socket";
        return false;
    }
    if (certificatePem.isEmpty() || privateKeyPem.isEmpty())
    {
        error = "missing TLS credentials";
        return false;
    }
    const auto& cert = certificatePem;
    const auto& pem = privateKeyPem;
    const char* personal = "virodad control tls";
    // The parsers want the PEM text's terminating zero inside the length, so 1 is added to the
    // byte count here and for the key.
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
    // The defaults go in before the settings below, which narrow them; called later, this would
    // overwrite them.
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
    mbedtls_ssl_conf_curves (&config, fastCurves);
    // Forward secrecy and authenticated encryption only: no static-RSA key
    // exchange, no CBC or SHA-1 suites.
    static const int aeadSuites[] = {MBEDTLS_TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256,
                                     MBEDTLS_TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384,
                                     MBEDTLS_TLS_ECDHE_RSA_WITH_CHACHA20_POLY1305_SHA256, 0};
    // The 0 ends the list, and the array is static because the configuration keeps its address.
    // The three suites sign with RSA, so the certificate must carry an RSA key, as
    // generateSelfSignedCertificate makes.
    mbedtls_ssl_conf_ciphersuites (&config, aeadSuites);
    r = mbedtls_ssl_conf_own_cert (&config, &certificate, &key);
    if (r != 0)
        return fail ("TLS certificate install failed: ", r);
    r = mbedtls_ssl_setup (&ssl, &config);
    if (r != 0)
        return fail ("TLS setup failed: ", r);
    // Both callbacks return Mbed TLS's own want-read and want-write codes, so a blocked socket
    // shows up as such in the handshake, read and write calls. The null stands in place of a
    // receive callback with a time-out, as the waits happen in pollSocket.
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
        // An empty function, the default, means no early stop.
        if (shouldStop && shouldStop())
        {
            error = "server stopping";
            return false;
        }
        // Checked after an attempt, so a limit of 0 still gets one try. With waits of up to 25 ms,
        // a limit of 1000 may be passed by about one wait.
        if (juce::Time::getMillisecondCounter() - start >= static_cast<juce::uint32> (timeLimitMs))
        {
            error = r == MBEDTLS_ERR_SSL_WANT_READ ? "TLS handshake timed out waiting for read"
                                                   : "TLS handshake timed out waiting for write";
            return false;
        }
        pollSocket (&net, r == MBEDTLS_ERR_SSL_WANT_READ, 25);
    }
}

void WebSocketControlServer::TlsSocketStream::close()
{
    if (handshakeDone && net.fd >= 0)
        mbedtls_ssl_close_notify (&ssl); // best effort: the socket does not wait
    // Cleared so that a second close, such as the destructor's after an explicit one, sends
    // nothing.
    handshakeDone = false;
    // The handle number may be reused at once: the session must not write to it after this.
    net.fd = -1;
    if (socket != nullptr)
        socket->close();
}

int WebSocketControlServer::TlsSocketStream::read (void* buffer, int maxBytes)
{
    if (net.fd < 0)
        return -1;
    const int n = mbedtls_ssl_read (&ssl, static_cast<unsigned char*> (buffer), static_cast<size_t> (maxBytes));
    if (n > 0)
        return n;
    // Reading can need a write and the other way round, as the session exchanges protocol messages
    // of its own; both codes just mean try again.
    if (n == MBEDTLS_ERR_SSL_WANT_READ || n == MBEDTLS_ERR_SSL_WANT_WRITE)
        return 0;
    // A TLS error breaks the session: closing must not write to it again.
    if (n < 0)
        handshakeDone = false;
    return -1;
}

int WebSocketControlServer::TlsSocketStream::write (const void* data, int size)
{
    if (net.fd < 0)
        return -1;
    // The count may be below size, and the caller then sends the rest. After a 0 it must repeat
    // the call with the same data and size, because the session may hold a half-sent record of it.
    const int n = mbedtls_ssl_write (&ssl, static_cast<const unsigned char*> (data), static_cast<size_t> (size));
    if (n > 0)
        return n;
    if (n == MBEDTLS_ERR_SSL_WANT_READ || n == MBEDTLS_ERR_SSL_WANT_WRITE)
        return 0;
    // As in read, a fatal error leaves the session unfit for the closing alert.
    if (n < 0)
        handshakeDone = false;
    return -1;
}

int WebSocketControlServer::TlsSocketStream::waitUntilReady (bool forReading, int timeoutMs)
{
    if (net.fd < 0)
        return -1;
    // A record of 500 bytes read with room for 200 leaves 300 in the session. Polling the socket
    // would not see them and could wait out the whole time-out.
    if (forReading && mbedtls_ssl_get_bytes_avail (&ssl) > 0)
        return 1;
    return pollSocket (&net, forReading, timeoutMs);
}
} // namespace Virodad
