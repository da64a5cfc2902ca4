/*
 * Runs the collaboration client over real TLS against a small server on a worker thread, and
 * checks the frame coding by itself. A test makes a certificate, may install it as trusted through
 * Trust, starts EchoServer, then connects and pumps messages until the client's state changes.
 * Trust has to be in place before the client connects, because the setting is shared by the whole
 * process.
 */
#include "cloud/collab/CloudCollabClient.h"
#include "cloud/collab/TlsWebSocket.h"

#include "remote/server/SocketStream.h"
#include "remote/server/TlsCredentials.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadCollab;

namespace
{
// A one-connection WebSocket server over TLS on 127.0.0.1 that greets, then echoes texts.
struct EchoServer
{
    explicit EchoServer (const Virodad::TlsCredentials& credentials)
    {
        // Port 0 lets the system pick a free one. Binding before the thread starts means port() is
        // valid once the constructor returns.
        listener.createListener (0, "127.0.0.1");
        // The credentials are copied into the thread, but this is captured as a pointer, so the
        // server must not move while the thread runs.
        worker = std::thread ([this, credentials]
        {
            // Null when the listener is closed before a client comes, which lets the destructor
            // end a server nobody reached.
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                return;
            juce::String error;
            auto stream = std::make_unique<Virodad::WebSocketControlServer::TlsSocketStream> (
                std::move (client), credentials.certificatePem, credentials.privateKeyPem);
            if (! stream->performHandshake (error, 5000))
                return;
            handshaken = true;
            juce::MemoryBlock data;
            char buffer[4096];
            juce::String head;
            // The request head may arrive in pieces, so bytes are gathered until the blank line
            // that ends it.
            while (head.isEmpty())
            {
                if (stream->waitUntilReady (true, 5000) != 1)
                    return;
                const int n = stream->read (buffer, sizeof (buffer));
                if (n <= 0)
                    return;
                data.append (buffer, (size_t)n);
                const auto text = data.toString();
                if (text.contains ("\r\n\r\n"))
                    head = text.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
            }
            // Set only once a whole head has arrived over TLS, so an empty requestLine means the
            // client sent no complete request.
            requestLine = head.upToFirstOccurrenceOf ("\r\n", false, false);
            // A WebSocket client must drop the connection unless the reply carries the value
            // derived from its own key.
            const auto key = head.fromFirstOccurrenceOf ("Sec-WebSocket-Key: ", false, false).upToFirstOccurrenceOf ("\r\n", false, false);
            const auto reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
                               + WebSocketWire::acceptKeyFor (key) + "\r\n\r\n";
            stream->write (reply.toRawUTF8(), (int)reply.getNumBytesAsUTF8());
            sendText (*stream, "{\"t\":\"welcome\",\"connId\":\"c1\"}");
            // Starts empty because a client may send frames only after the 101 reply, so nothing
            // behind the head has to be carried over.
            juce::MemoryBlock pending;
            for (;;)
            {
                if (stream->waitUntilReady (true, 5000) != 1)
                    return;
                const int n = stream->read (buffer, sizeof (buffer));
                if (n <= 0)
                    return;
                pending.append (buffer, (size_t)n);
                WebSocketWire::Frame frame;
                // One read can hold several frames or part of one. Whole frames are taken out here
                // and a partial one waits in pending for the next read.
                while (WebSocketWire::takeFrame (pending, frame, 1 << 20) > 0)
                {
                    // Opcode 8 is a close and 1 is a text; other frames get no answer.
                    if (frame.opcode == 8)
                        return;
                    if (frame.opcode == 1)
                        sendText (*stream, "echo:" + frame.payload.toString());
                }
            }
        });
    }
    // Closing the listener wakes a thread still waiting for a client, and the join must follow
    // because destroying a running std::thread ends the program. With a client connected, the join
    // lasts until that side closes or a 5 second wait runs out.
    ~EchoServer()
    {
        listener.close();
        worker.join();
    }
    static void sendText (Virodad::WebSocketControlServer::SocketStream& s, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char)0x81);
        // A single length byte with the mask bit clear, as server frames are unmasked. This form
        // holds up to 125 bytes; the welcome text is 29.
        out.writeByte ((char)text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        s.write (out.getData(), (int)out.getDataSize());
    }
    int port() const { return listener.getBoundPort(); }

    juce::StreamingSocket listener;
    std::thread worker;
    std::atomic<bool> handshaken{false};
    juce::String requestLine;
};

// Trusts the certificate for as long as the object lives. The destructor clears the setting
// instead of restoring an earlier one, so two of these must not overlap.
struct Trust
{
    explicit Trust (const Virodad::TlsCredentials& credentials)
    {
        file.getFile().replaceWithText (credentials.certificatePem);
        TlsWebSocket::setExtraTrustedCaFile (file.getFile());
    }
    ~Trust() { TlsWebSocket::setExtraTrustedCaFile ({}); }
    juce::TemporaryFile file{".pem"};
};

Virodad::TlsCredentials testCredentials()
{
    juce::String error;
    auto credentials = Virodad::generateSelfSignedCertificate ({"127.0.0.1"}, error);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE (credentials.isValid()) << error;
    return credentials;
}
} // namespace

TEST (WebSocketWire, FramesRoundTripAndAcceptKey)
{
    // The example of the WebSocket standard.
    EXPECT_EQ (WebSocketWire::acceptKeyFor ("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // Covers each length form: 125 is the last that fits in one byte, 126 the first that needs 16
    // bits, and 70000 exceeds 65535 and needs 64.
    for (size_t size : {0u, 5u, 125u, 126u, 70000u})
    {
        juce::MemoryBlock payload (size);
        for (size_t i = 0; i < size; ++i)
            static_cast<char*> (payload.getData())[i] = (char)(i * 7);
        auto wire = WebSocketWire::clientFrame (1, payload.getData(), size, 0x12345678u);
        wire.append ("\x81", 1); // the start of a next frame stays behind
        WebSocketWire::Frame frame;
        ASSERT_EQ (WebSocketWire::takeFrame (wire, frame, 1 << 20), 1) << size;
        ASSERT_EQ (frame.payload.getSize(), size);
        if (size > 0)
        {
            EXPECT_EQ (frame.payload, payload) << size;
        }
        EXPECT_EQ (wire.getSize(), 1u);
    }
    juce::MemoryBlock huge;
    // The header announces 0x7fffffffffffffff bytes. It must be refused from these ten bytes
    // alone, not treated as a frame still arriving.
    huge.append ("\x81\x7f\x7f\xff\xff\xff\xff\xff\xff\xff", 10);
    WebSocketWire::Frame frame;
    EXPECT_EQ (WebSocketWire::takeFrame (huge, frame, 1 << 20), -1);
}

TEST (TlsWebSocket, VerifiedChannelCarriesTexts)
{
    const auto credentials = testCredentials();
    Trust trust (credentials);
    EchoServer server (credentials);
    CloudCollabClient client (TlsWebSocket::factory());
    juce::StringArray welcomes;
    client.onWelcome = [&] (auto& conn, auto&, auto&, auto&, juce::int64, auto&) { welcomes.add (conn); };
    // The space in the project name checks the escaping: it must reach the server as p%201.
    client.connect ("wss://localhost:" + juce::String (server.port()), "p 1", "sekret", -1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return client.getState() == ConnectionState::live; }));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return welcomes.size() == 1; }));
    EXPECT_EQ (welcomes[0], "c1");
    EXPECT_TRUE (server.requestLine.startsWith ("GET /collab/project/p%201?token=sekret&sinceSeq=-1&pv=3 HTTP/1.1"));
    client.disconnect();
    EXPECT_EQ (client.getState(), ConnectionState::disconnected);
}

TEST (TlsWebSocket, UntrustedCertificateOrWrongHostIsRefused)
{
    const auto credentials = testCredentials();
    struct Case
    {
        const char* name;
        bool trusted;
        const char* host;
    };
    // The certificate names "localhost"; an address it does not name as a host is refused.
    for (const auto& c : {Case{"untrusted", false, "localhost"}, Case{"wrong host", true, "127.0.0.1"}})
    {
        // Declared before the server and client so that it is destroyed after them, and before the
        // next row starts.
        std::optional<Trust> trust;
        if (c.trusted)
            trust.emplace (credentials);
        EchoServer server (credentials);
        CloudCollabClient client (TlsWebSocket::factory());
        std::vector<ConnectionState> states;
        client.onConnectionStateChanged = [&] (ConnectionState s) { states.push_back (s); };
        client.connect ("wss://" + juce::String (c.host) + ":" + juce::String (server.port()), "p", "sekret", -1);
        // The first change comes from starting to connect, so the refusal is at the earliest the
        // second.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return states.size() >= 2; })) << c.name;
        EXPECT_EQ (states.back(), ConnectionState::disconnected) << c.name;
        // The token travels in the request line, so a refused channel must not have carried one.
        EXPECT_TRUE (server.requestLine.isEmpty()) << c.name;
        client.disconnect();
        // The callback refers to states, which is destroyed before the client.
        client.onConnectionStateChanged = nullptr;
    }
}
