/*
 * Runs one WebSocket client connection per object on its own worker thread, over plain TCP or TLS.
 * The worker splits the address, opens the byte stream, sends the HTTP upgrade and checks the
 * reply, then loops: write queued texts, ping when due, read, and cut whole frames out of a
 * growing buffer. Texts going out cross threads through a locked queue, and events coming back are
 * posted to the message thread behind a shared liveness flag. The stream's reads give up after 100
 * ms of quiet, which is what lets a single thread both send and receive and still notice a stop.
 */
#include "cloud/collab/TlsWebSocket.h"

#include "cloud/CloudRequest.h"

#include "Common/AppLog.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/sha1.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <fcntl.h>

#include <cstring>
#include <random>

namespace VirodadCollab
{
namespace
{
// Guards extraCaFile, which one thread may set while a connection's worker reads it in
// Transport::open.
juce::CriticalSection extraCaLock;
juce::File extraCaFile;

// 64 MiB (67,108,864 bytes), applied twice in run(): to the length a single frame declares, and to
// the sum of a message's fragments.
constexpr size_t maxMessageBytes = 64u << 20;
}

namespace WebSocketWire
{
// The answer a server must give to our Sec-WebSocket-Key: SHA-1 over the key and the protocol's
// fixed suffix. The 20-byte digest is encoded raw, not as hex, so the result has 28 Base64
// characters.
juce::String acceptKeyFor (const juce::String& key)
{
    const auto input = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[20] = {};
    mbedtls_sha1_ret (reinterpret_cast<const unsigned char*> (input.toRawUTF8()), input.getNumBytesAsUTF8(), digest);
    return juce::Base64::toBase64 (digest, sizeof (digest));
}

juce::MemoryBlock clientFrame (int opcode, const void* data, size_t size, juce::uint32 mask)
{
    juce::MemoryOutputStream out;
    out.writeByte ((char)(0x80 | (opcode & 0x0f)));
    // The shortest length form that fits is chosen. 5 bytes give 0x85 alone; 300 bytes give 0xFE,
    // 0x01, 0x2C. The top bit of the length byte marks the payload as masked.
    if (size < 126)
        out.writeByte ((char)(0x80 | size));
    else if (size <= 0xffff)
    {
        out.writeByte ((char)(0x80 | 126));
        out.writeShortBigEndian ((short)size);
    }
    else
    {
        out.writeByte ((char)(0x80 | 127));
        out.writeInt64BigEndian ((juce::int64)size);
    }
    // The mask goes out high byte first, and the payload is XORed with the same four bytes in that
    // order, so byte 5 uses key[1]. takeFrame undoes it the same way.
    const unsigned char key[4] = {(unsigned char)(mask >> 24), (unsigned char)(mask >> 16), (unsigned char)(mask >> 8), (unsigned char)mask};
    out.write (key, 4);
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
        out.writeByte ((char)(bytes[i] ^ key[i & 3]));
    return out.getMemoryBlock();
}

// The buffer is left untouched on 0 and -1, so after a 0 the caller can append more bytes and call
// again from the same start.
int takeFrame (juce::MemoryBlock& buffer, Frame& frame, size_t maxPayload)
{
    const auto* b = static_cast<const unsigned char*> (buffer.getData());
    const size_t have = buffer.getSize();
    if (have < 2)
        return 0;
    size_t header = 2;
    juce::uint64 length = b[1] & 0x7f;
    const bool masked = (b[1] & 0x80) != 0;
    if (length == 126)
    {
        if (have < 4)
            return 0;
        length = ((juce::uint64)b[2] << 8) | b[3];
        header = 4;
    }
    else if (length == 127)
    {
        if (have < 10)
            return 0;
        length = 0;
        for (int i = 0; i < 8; ++i)
            length = (length << 8) | b[2 + i];
        header = 10;
    }
    // Checked before waiting for the payload, so an oversized frame is refused from its header
    // instead of being buffered. It also bounds length for the sums below. The 0x70 bits belong to
    // extensions, and run() negotiates none.
    if (length > maxPayload || (b[0] & 0x70) != 0)
        return -1;
    const size_t maskBytes = masked ? 4 : 0;
    if (have < header + maskBytes + length)
        return 0;
    frame.fin = (b[0] & 0x80) != 0;
    frame.opcode = b[0] & 0x0f;
    // The payload is copied out before the buffer shifts, because b points into the buffer. The
    // caller reuses its Frame, so an empty frame must clear what the previous one left.
    if (length > 0)
        frame.payload.replaceAll (b + header + maskBytes, (size_t)length);
    else
        frame.payload.reset();
    if (masked)
    {
        auto* p = static_cast<unsigned char*> (frame.payload.getData());
        for (size_t i = 0; i < length; ++i)
            p[i] ^= b[header + (i & 3)];
    }
    // Exactly one frame goes: an unmasked 5-byte text takes 2 + 0 + 5 = 7 bytes. Bytes of the next
    // frame move to the front, and b must not be used after this.
    buffer.removeSection (0, header + maskBytes + (size_t)length);
    return 1;
}
} // namespace WebSocketWire

namespace
{
// The byte stream under the WebSocket: plain TCP, or a verified TLS session over it.
class Transport
{
public:
    // Every context is initialised here, even for plain TCP, so the destructor can free them all
    // wherever open() stopped.
    Transport()
    {
        mbedtls_ssl_init (&ssl);
        mbedtls_ssl_config_init (&config);
        mbedtls_x509_crt_init (&authorities);
        mbedtls_ctr_drbg_init (&drbg);
        mbedtls_entropy_init (&entropy);
        mbedtls_net_init (&net);
    }
    ~Transport()
    {
        // A closing alert makes sense only in an established session. It must go out before the
        // session and the socket are freed.
        if (secure && handshaken)
            mbedtls_ssl_close_notify (&ssl);
        mbedtls_ssl_free (&ssl);
        mbedtls_ssl_config_free (&config);
        mbedtls_x509_crt_free (&authorities);
        mbedtls_ctr_drbg_free (&drbg);
        mbedtls_entropy_free (&entropy);
        mbedtls_net_free (&net);
    }

    bool open (const juce::String& host, int port, bool useTls, juce::String& error)
    {
        // Kept for read(), write() and the destructor, which pick the plain or the TLS path by it.
        secure = useTls;
        if (const int r = mbedtls_net_connect (&net, host.toRawUTF8(), juce::String (port).toRawUTF8(), MBEDTLS_NET_PROTO_TCP); r != 0)
        {
            error = "connect failed";
            return false;
        }
        // The socket carries the session's credentials: no child process inherits it.
        ::fcntl (net.fd, F_SETFD, FD_CLOEXEC);
        if (!secure)
            return true;
        const char* personal = "virodad collab websocket";
        int r = mbedtls_ctr_drbg_seed (&drbg, mbedtls_entropy_func, &entropy, reinterpret_cast<const unsigned char*> (personal),
                                       std::strlen (personal));
        // The system bundle, then the optional extra authority; at least one must load.
        int loaded = mbedtls_x509_crt_parse_file (&authorities, "/etc/ssl/certs/ca-certificates.crt") >= 0 ? 1 : 0;
        {
            // Held through the parse so the path cannot change between the existence check and its
            // use.
            const juce::ScopedLock hold (extraCaLock);
            if (extraCaFile.existsAsFile() && mbedtls_x509_crt_parse_file (&authorities, extraCaFile.getFullPathName().toRawUTF8()) >= 0)
                ++loaded;
        }
        if (r != 0 || loaded == 0
            || mbedtls_ssl_config_defaults (&config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) != 0)
        {
            error = "TLS set-up failed";
            return false;
        }
        // Major 3, minor 3 is how the protocol numbers TLS 1.2; older versions are refused.
        mbedtls_ssl_conf_min_version (&config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
        // With this mode the handshake itself fails when the chain or the host name does not
        // verify, so no request is sent to such a peer.
        mbedtls_ssl_conf_authmode (&config, MBEDTLS_SSL_VERIFY_REQUIRED);
        mbedtls_ssl_conf_ca_chain (&config, &authorities, nullptr);
        mbedtls_ssl_conf_rng (&config, mbedtls_ctr_drbg_random, &drbg);
        // Works only with the timeout-aware receive function given to mbedtls_ssl_set_bio below.
        // The handshake loop needs it to reach its deadline check, and run() needs it to get back
        // to its queue.
        mbedtls_ssl_conf_read_timeout (&config, 100);
        // The host name serves both the server name sent in the handshake and the comparison with
        // the certificate.
        if (mbedtls_ssl_setup (&ssl, &config) != 0 || mbedtls_ssl_set_hostname (&ssl, host.toRawUTF8()) != 0)
        {
            error = "TLS set-up failed";
            return false;
        }
        mbedtls_ssl_set_bio (&ssl, &net, mbedtls_net_send, nullptr, mbedtls_net_recv_timeout);
        const auto deadline = juce::Time::getMillisecondCounter() + 15000;
        // The handshake resumes where it paused, so a timeout or a want-read result just means
        // calling it again, until 15 seconds have passed.
        while ((r = mbedtls_ssl_handshake (&ssl)) != 0)
        {
            if ((r != MBEDTLS_ERR_SSL_WANT_READ && r != MBEDTLS_ERR_SSL_WANT_WRITE && r != MBEDTLS_ERR_SSL_TIMEOUT)
                || juce::Time::getMillisecondCounter() > deadline)
            {
                error = mbedtls_ssl_get_verify_result (&ssl) != 0 ? "certificate not trusted" : "TLS handshake failed";
                return false;
            }
        }
        handshaken = true;
        return true;
    }

    // Bytes read, 0 after a quiet 100 ms, -1 when the connection ended.
    int read (unsigned char* buffer, size_t size)
    {
        if (!secure)
        {
            const int r = mbedtls_net_recv_timeout (&net, buffer, size, 100);
            // A plain receive of 0 means the peer closed, so it becomes -1; 0 is kept for "nothing
            // yet".
            return r == MBEDTLS_ERR_SSL_TIMEOUT || r == MBEDTLS_ERR_SSL_WANT_READ ? 0 : (r <= 0 ? -1 : r);
        }
        const int r = mbedtls_ssl_read (&ssl, buffer, size);
        if (r == MBEDTLS_ERR_SSL_TIMEOUT || r == MBEDTLS_ERR_SSL_WANT_READ || r == MBEDTLS_ERR_SSL_WANT_WRITE)
            return 0;
        return r <= 0 ? -1 : r;
    }

    // Returns true only when all bytes were taken. One call may accept just part of a large frame,
    // so the pointer and size advance by what was accepted.
    bool write (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        while (size > 0)
        {
            const int r = secure ? mbedtls_ssl_write (&ssl, bytes, size) : mbedtls_net_send (&net, bytes, size);
            // The retry passes the same pointer and size, as Mbed TLS requires after an unfinished
            // write.
            if (r == MBEDTLS_ERR_SSL_WANT_WRITE || r == MBEDTLS_ERR_SSL_WANT_READ)
                continue;
            if (r <= 0)
                return false;
            bytes += r;
            size -= (size_t)r;
        }
        return true;
    }

private:
    mbedtls_net_context net;
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt authorities;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_context entropy;
    bool secure = false, handshaken = false;
};

// A frame's mask comes from the system's entropy: a client's masks must not be
// predictable, and the shared juce::Random is neither that nor safe to share between threads.
juce::uint32 randomMask()
{
    std::random_device entropy;
    return (juce::uint32)entropy();
}
} // namespace

TlsWebSocket::TlsWebSocket (juce::String a, int ping, Events e)
    : juce::Thread ("Collab WebSocket"), address (std::move (a)), pingSeconds (ping), events (std::move (e))
{
}

TlsWebSocket::~TlsWebSocket()
{
    // The worker uses this object's members, so it has to end before they are destroyed.
    stop (1500);
}

void TlsWebSocket::setExtraTrustedCaFile (const juce::File& pemFile)
{
    const juce::ScopedLock hold (extraCaLock);
    // Read when a connection opens its TLS session, so one already open is unaffected.
    extraCaFile = pemFile;
}

CollabSocketFactory TlsWebSocket::factory()
{
    return [] (const juce::String& address, int pingSeconds, Events events) -> std::unique_ptr<CollabSocket>
    { return std::make_unique<TlsWebSocket> (address, pingSeconds, std::move (events)); };
}

void TlsWebSocket::start()
{
    startThread();
}

void TlsWebSocket::stop (int waitMs)
{
    // Cleared first, so an event already waiting in the message queue is dropped as well.
    alive->store (false);
    signalThreadShouldExit();
    stopThread (waitMs);
}

void TlsWebSocket::sendText (const juce::String& text)
{
    // Only queues. The worker picks the text up on its next pass, and a text queued before the
    // upgrade finishes waits until then.
    const juce::ScopedLock hold (outgoingLock);
    outgoing.add (text);
}

void TlsWebSocket::post (std::function<void()> event)
{
    // The lambda holds its own reference to the flag, so the test is valid even after this object
    // is gone. The event may capture this, and is run only once the flag has been read as true.
    juce::MessageManager::callAsync ([flag = alive, event = std::move (event)]
                                     {
                                         if (flag->load() && event)
                                             event();
                                     });
}

void TlsWebSocket::run()
{
    auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    auto rest = address.fromFirstOccurrenceOf ("://", false, false);
    const bool secure = scheme == "wss" || scheme == "https";
    // "host:8443/a?b=1" splits into hostPort "host:8443" and target "/a?b=1". With no path,
    // "host?b=1" leaves "?b=1", which gets a leading slash below.
    auto hostPort = rest.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false);
    auto target = rest.substring (hostPort.length());
    if (!target.startsWithChar ('/'))
        target = "/" + target;
    juce::String host = hostPort;
    int port = secure ? 443 : 80;
    // A bracketed IPv6 host contains colons itself, so only a colon right after the closing
    // bracket introduces a port.
    if (hostPort.startsWithChar ('['))
    {
        host = hostPort.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);
        if (hostPort.contains ("]:"))
            port = hostPort.fromLastOccurrenceOf (":", false, false).getIntValue();
    }
    else if (hostPort.containsChar (':'))
    {
        host = hostPort.upToFirstOccurrenceOf (":", false, false);
        port = hostPort.fromFirstOccurrenceOf (":", false, false).getIntValue();
    }

    // Every failure before the connection is up ends here, so disconnected can arrive without a
    // connected before it. The token is masked before the address reaches the log.
    const auto failed = [this] (const juce::String& why)
    {
        Virodad::AppLog::write ("[Collab] WebSocket " + why + ": " + maskTokenInAddress (address));
        post (events.disconnected);
    };
    // Tested before a socket is opened, so nothing is sent to a refused address.
    if (refusalOfCloudAddress (address).isNotEmpty())
        return failed ("address refused");

    // Lives on the worker's stack: each return from here on closes the connection through its
    // destructor.
    Transport transport;
    juce::String error;
    if (!transport.open (host, port, secure, error))
        return failed (error);

    // Drawn on the connection's own thread: a Random of its own, not the shared one.
    unsigned char nonce[16];
    juce::Random random;
    for (auto& byte : nonce)
        byte = (unsigned char)random.nextInt (256);
    const auto key = juce::Base64::toBase64 (nonce, sizeof (nonce));
    const auto request = "GET " + target + " HTTP/1.1\r\nHost: " + hostPort + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         + "Sec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!transport.write (request.toRawUTF8(), request.getNumBytesAsUTF8()))
        return failed ("upgrade request failed");

    juce::MemoryBlock buffer;
    unsigned char chunk[16384];
    const auto deadline = juce::Time::getMillisecondCounter() + 15000;
    juce::String head;
    for (;;)
    {
        if (threadShouldExit())
            return;
        const int n = transport.read (chunk, sizeof (chunk));
        // The negative result must be caught before the append, which casts n to an unsigned size.
        // A quiet read gives 0 and appends nothing. The reply gets 15 seconds and about 64 KiB.
        if (n < 0 || juce::Time::getMillisecondCounter() > deadline || buffer.getSize() > 65536)
            return failed ("upgrade refused");
        buffer.append (chunk, (size_t)n);
        const auto text = juce::String::fromUTF8 ((const char*)buffer.getData(), (int)buffer.getSize());
        if (const int end = text.indexOf ("\r\n\r\n"); end >= 0)
        {
            head = text.substring (0, end);
            // end counts characters while the buffer counts bytes, so the head's length is taken
            // again in UTF-8. What remains may already be the first frames and is kept for the
            // loop below.
            buffer.removeSection (0, (size_t)juce::String (head + "\r\n\r\n").getNumBytesAsUTF8());
            break;
        }
    }
    const auto statusLine = head.upToFirstOccurrenceOf ("\r\n", false, false);
    juce::String accept;
    for (const auto& line : juce::StringArray::fromLines (head))
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase ("Sec-WebSocket-Accept"))
            accept = line.fromFirstOccurrenceOf (":", false, false).trim();
    // The status alone is not enough: the matching accept value shows that the peer handled this
    // very key as a WebSocket upgrade.
    if (!statusLine.contains (" 101") || accept != WebSocketWire::acceptKeyFor (key))
        return failed ("upgrade refused");

    post (events.connected);
    auto lastPing = juce::Time::getMillisecondCounter();
    juce::MemoryBlock message;
    bool ended = false;
    while (!threadShouldExit() && !ended)
    {
        juce::StringArray toSend;
        {
            const juce::ScopedLock hold (outgoingLock);
            // Swapped out under the lock, so a slow network write never makes sendText wait.
            toSend.swapWith (outgoing);
        }
        for (const auto& text : toSend)
        {
            const auto frame = WebSocketWire::clientFrame (1, text.toRawUTF8(), text.getNumBytesAsUTF8(), randomMask());
            // Once one write fails, the short circuit skips the remaining texts.
            ended = ended || !transport.write (frame.getData(), frame.getSize());
        }
        // Unsigned subtraction gives the right elapsed time even when the millisecond counter
        // wraps.
        if (juce::Time::getMillisecondCounter() - lastPing >= (juce::uint32)pingSeconds * 1000u)
        {
            lastPing = juce::Time::getMillisecondCounter();
            const auto ping = WebSocketWire::clientFrame (9, nullptr, 0, randomMask());
            ended = ended || !transport.write (ping.getData(), ping.getSize());
        }
        // This wait of up to 100 ms also paces the loop; without it an idle connection would spin.
        const int n = transport.read (chunk, sizeof (chunk));
        if (n < 0)
            break;
        buffer.append (chunk, (size_t)n);
        WebSocketWire::Frame frame;
        int got = 0;
        // One read can bring several frames, so all whole ones are handled before reading again. A
        // partial frame stays in the buffer.
        while (!ended && (got = WebSocketWire::takeFrame (buffer, frame, maxMessageBytes)) > 0)
        {
            if (frame.opcode == 8)
                ended = true;
            else if (frame.opcode == 9)
            {
                // A pong must carry the ping's payload back unchanged.
                const auto pong = WebSocketWire::clientFrame (10, frame.payload.getData(), frame.payload.getSize(), randomMask());
                ended = !transport.write (pong.getData(), pong.getSize());
            }
            else if (frame.opcode == 1 || frame.opcode == 0)
            {
                // Fragments collect here: opcode 1 without FIN, then opcode 0 until FIN. A ping
                // between them is answered above without touching message.
                message.append (frame.payload.getData(), frame.payload.getSize());
                // takeFrame limits each frame; this limits their sum, so many small fragments
                // cannot grow past the same bound.
                if (message.getSize() > maxMessageBytes)
                    ended = true;
                else if (frame.fin)
                {
                    const auto text = juce::String::fromUTF8 ((const char*)message.getData(), (int)message.getSize());
                    message.reset();
                    // The text is captured by value because message is reused for the next one.
                    // events is reached through this only after post() has checked the flag.
                    post ([this, text] { if (events.text) events.text (text); });
                }
            }
        }
        if (got < 0)
            break;
    }
    // Reached on a peer close, a failed read or write, a refused frame or a stop; after stop() the
    // cleared flag discards it.
    post (events.disconnected);
}
} // namespace VirodadCollab
