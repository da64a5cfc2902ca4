#pragma once

// The byte streams of accepted control connections. Each is used by its
// connection's own thread only, so a TLS session is never read and written
// at once. The socket is switched to non-blocking: reads and writes never
// wait, the waits are explicit and bounded.
#include "remote/server/WebSocketControlServer.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <functional>
#include <memory>

namespace Virodad
{
class WebSocketControlServer::SocketStream
{
public:
    virtual ~SocketStream() = default;
    // Closes the socket; later reads and writes fail.
    virtual void close() = 0;
    // Bytes moved, 0 when the call would block, -1 when the connection ended or failed.
    virtual int read (void* buffer, int maxBytes) = 0;
    virtual int write (const void* data, int size) = 0;
    // 1 ready, 0 time-out, -1 error.
    virtual int waitUntilReady (bool forReading, int timeoutMs) = 0;
    // -1 once closed or without a socket.
    virtual int getRawSocketHandle() const = 0;
    virtual juce::StreamingSocket* getSocket() const = 0;

    juce::String getPeerAddress() const
    {
        const auto* socket = getSocket();
        return socket != nullptr ? socket->getHostName() : juce::String();
    }
};

// Over the accepted socket, which it owns and closes. Mbed TLS's socket
// calls are the portable non-blocking ones; the JUCE socket keeps owning the
// handle, so the net context is never freed.
class WebSocketControlServer::PlainSocketStream final : public SocketStream
{
public:
    explicit PlainSocketStream (std::unique_ptr<juce::StreamingSocket> socket);

    void close() override;
    int read (void* buffer, int maxBytes) override;
    int write (const void* data, int size) override;
    int waitUntilReady (bool forReading, int timeoutMs) override;
    int getRawSocketHandle() const override { return net.fd; }
    juce::StreamingSocket* getSocket() const override { return socket.get(); }

private:
    std::unique_ptr<juce::StreamingSocket> socket;
    mbedtls_net_context net {};
};

// A TLS 1.2+ server session over the accepted socket. Nothing is parsed
// until performHandshake, which runs on the connection's thread.
class WebSocketControlServer::TlsSocketStream final : public SocketStream
{
public:
    TlsSocketStream (std::unique_ptr<juce::StreamingSocket> socket, const juce::String& certificatePem,
                     const juce::String& privateKeyPem);
    ~TlsSocketStream() override;

    // Done within the time limit, or false with the reason; gives up early
    // when shouldStop says so.
    bool performHandshake (juce::String& error, int timeLimitMs, const std::function<bool()>& shouldStop = {});

    void close() override;
    int read (void* buffer, int maxBytes) override;
    int write (const void* data, int size) override;
    // Bytes the session already decrypted count as input.
    int waitUntilReady (bool forReading, int timeoutMs) override;
    int getRawSocketHandle() const override { return net.fd; }
    juce::StreamingSocket* getSocket() const override { return socket.get(); }

private:
    std::unique_ptr<juce::StreamingSocket> socket;
    mbedtls_net_context net {};
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt certificate;
    mbedtls_pk_context key;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_context entropy;
    juce::String certificatePem, privateKeyPem;
    bool handshakeDone = false;
};

// Mbed TLS's send for a socket, without the broken-pipe signal a closed
// peer would raise.
int sendOnSocketWithoutSignal (void* netContext, const unsigned char* data, size_t size);

// Switches an accepted socket to non-blocking, without send coalescing.
void prepareControlSocket (void* netContext);

// Waits on the socket of an Mbed TLS net context: 1 ready, 0 time-out, -1 error.
int pollSocket (void* netContext, bool forReading, int timeoutMs);
} // namespace Virodad
