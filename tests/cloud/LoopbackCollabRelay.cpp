/*
 * Lets real WebSocket clients talk to the in-process FakeCollabServer over loopback TCP. The
 * relay's thread accepts connections and gives each a Link, whose own thread performs the upgrade
 * and decodes the frames. Decoded texts are posted to the message thread, where the fake and its
 * sockets live, and the fake's replies are framed and written from there. The factories at the end
 * produce client sockets whose addresses are redirected to a local port.
 */
#include "cloud/LoopbackCollabRelay.h"

#include "cloud/collab/TlsWebSocket.h"

#include <juce_events/juce_events.h>

namespace VirodadTest
{
namespace
{
// Builds one unmasked frame with the final bit set, as a server must not mask what it sends. Sizes
// below 126 fit in one byte; 300 becomes 126, 1, 44, the marker and a 16-bit length with the high
// byte first.
juce::MemoryBlock serverFrame (int opcode, const void* data, size_t size)
{
    juce::MemoryBlock frame;
    const unsigned char first = (unsigned char) (0x80 | opcode);
    frame.append (&first, 1);
    if (size < 126)
    {
        const unsigned char length = (unsigned char) size;
        frame.append (&length, 1);
    }
    else if (size < 65536)
    {
        const unsigned char length[3] = {126, (unsigned char) (size >> 8), (unsigned char) size};
        frame.append (length, 3);
    }
    else
    {
        // From 65536 up, the marker 127 is followed by eight bytes, highest first: 70000 ends in
        // 1, 17, 112 after five zeros.
        unsigned char length[9] = {127};
        for (int i = 0; i < 8; ++i)
            length[1 + i] = (unsigned char) ((juce::uint64) size >> (56 - 8 * i));
        frame.append (length, 9);
    }
    if (size > 0)
        frame.append (data, size);
    return frame;
}
} // namespace

// One upgraded TCP connection: its thread reads the client's frames and hands
// texts to the fake on the message thread; the fake's replies are written
// from the message thread under the write lock.
struct LoopbackCollabRelay::Link : juce::Thread
{
    Link (LoopbackCollabRelay& r, std::unique_ptr<juce::StreamingSocket> s)
        : juce::Thread ("collab relay link"), relay (r), socket (std::move (s))
    {
    }
    ~Link() override
    {
        *alive = false;
        // Closing the socket cuts short a wait or read on the link's thread, so that stopThread
        // does not have to sit out its timeout. The alive flag is a plain bool read by the posted
        // steps, so links must be destroyed on the message thread.
        socket->close();
        stopThread (3000);
    }

    void write (const juce::MemoryBlock& bytes)
    {
        // The link's thread writes the handshake and pongs while the message thread writes texts.
        // Without the lock, the bytes of two frames could mix and the client would lose track of
        // the stream.
        const juce::ScopedLock hold (writeLock);
        if (socket->isConnected())
            socket->write (bytes.getData(), (int) bytes.getSize());
    }

    void post (std::function<void()> f)
    {
        juce::MessageManager::callAsync ([flag = alive, f = std::move (f)]
                                         {
                                             if (*flag)
                                                 f();
                                         });
    }

    void run() override
    {
        juce::MemoryBlock buffer;
        char chunk[16384];
        juce::String head;
        while (! threadShouldExit())
        {
            // The 200 ms limit brings the loop back regularly to test the exit flag.
            if (socket->waitUntilReady (true, 200) != 1)
                continue;
            const int n = socket->read (chunk, (int) sizeof (chunk), false);
            if (n <= 0)
                return;
            buffer.append (chunk, (size_t) n);
            const auto text = buffer.toString();
            if (const int end = text.indexOf ("\r\n\r\n"); end >= 0)
            {
                head = text.substring (0, end);
                // Only the head and its blank line are removed. Bytes after them may already be
                // the client's first frame and stay in buffer for the loop below.
                buffer.removeSection (0, (size_t) (end + 4));
                break;
            }
        }
        // "GET /a?token=x HTTP/1.1" leaves "/a?token=x".
        const auto target = head.upToFirstOccurrenceOf ("\r\n", false, false).fromFirstOccurrenceOf ("GET ", false, false)
                                .upToLastOccurrenceOf (" HTTP", false, false);
        juce::String key, token = target.fromFirstOccurrenceOf ("token=", false, false).upToFirstOccurrenceOf ("&", false, false);
        for (const auto& line : juce::StringArray::fromLines (head))
            if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase ("Sec-WebSocket-Key"))
                key = line.fromFirstOccurrenceOf (":", false, false).trim();
        // The token arrives URL-encoded and must be decoded to match the plain keys of users.
        const auto user = relay.users.find (juce::URL::removeEscapeChars (token));
        // Refused before the upgrade, so the client sees a failed handshake, and the fake is not
        // told about it.
        if (key.isEmpty() || user == relay.users.end())
        {
            const juce::String refusal ("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            write (juce::MemoryBlock (refusal.toRawUTF8(), refusal.getNumBytesAsUTF8()));
            return;
        }
        const auto reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
                           + VirodadCollab::WebSocketWire::acceptKeyFor (key) + "\r\n\r\n";
        write (juce::MemoryBlock (reply.toRawUTF8(), reply.getNumBytesAsUTF8()));
        ++relay.upgraded;

        // The full target is passed on, since the fake reads sinceSeq out of the address.
        const auto address = "ws://127.0.0.1:" + juce::String (relay.getPort()) + target;
        post ([this, address, userId = user->second.first, role = user->second.second]
              {
                  VirodadCollab::CollabSocket::Events events;
                  // The fake opens its side a step later; texts wait for it.
                  events.connected = [this]
                  {
                      // Set before the waiting texts are sent, in the order they came. Both this
                      // and the posted step that fills pending run on the message thread, so no
                      // text can slip between them.
                      fakeOpen = true;
                      for (const auto& t : pending)
                          client->sendText (t);
                      pending.clear();
                  };
                  events.text = [this] (const juce::String& t) { write (serverFrame (1, t.toRawUTF8(), t.getNumBytesAsUTF8())); };
                  events.disconnected = [this]
                  {
                      // The client gets a close frame before the TCP connection ends. Closing the
                      // socket also makes the link's thread leave its read loop.
                      write (serverFrame (8, nullptr, 0));
                      socket->close();
                  };
                  client = relay.server.factory (userId, role) (address, 0, events);
                  client->start();
              });

        juce::MemoryBlock message;
        while (! threadShouldExit())
        {
            VirodadCollab::WebSocketWire::Frame frame;
            int got = 0;
            // One read may hold several frames or only part of one, so frames are taken until the
            // result is no longer positive. Zero goes back to reading more bytes; a negative
            // result ends the link.
            while ((got = VirodadCollab::WebSocketWire::takeFrame (buffer, frame, 64u << 20)) > 0)
            {
                if (frame.opcode == 8)
                    got = -1;
                else if (frame.opcode == 9)
                    write (serverFrame (10, frame.payload.getData(), frame.payload.getSize()));
                else if (frame.opcode == 1 || frame.opcode == 0)
                {
                    message.append (frame.payload.getData(), frame.payload.getSize());
                    if (frame.fin)
                    {
                        const auto text = message.toString();
                        message.reset();
                        post ([this, text]
                              {
                                  if (client != nullptr && fakeOpen)
                                      client->sendText (text);
                                  else
                                      pending.add (text);
                              });
                    }
                }
                if (got < 0)
                    break;
            }
            if (got < 0)
                break;
            const int ready = socket->waitUntilReady (true, 200);
            if (ready < 0)
                break;
            if (ready == 0)
                continue;
            const int n = socket->read (chunk, (int) sizeof (chunk), false);
            if (n <= 0)
                break;
            buffer.append (chunk, (size_t) n);
        }
        // Stopping the fake's socket frees its locks and tells the other peers. If the link is
        // destroyed first, this step is skipped and the socket's own destructor does the same.
        post ([this] { if (client != nullptr) client->stop (0); });
    }

    LoopbackCollabRelay& relay;
    std::unique_ptr<juce::StreamingSocket> socket;
    juce::CriticalSection writeLock;
    // Message thread only.
    std::unique_ptr<VirodadCollab::CollabSocket> client;
    bool fakeOpen = false;
    juce::StringArray pending;
    // Retire rule: the destructor clears it before the link goes; posted steps check it.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

// users maps a token to a user id and a role, in that order. The fake server is held by reference
// and must outlive the relay, since destroying a link can still close a connection on it.
LoopbackCollabRelay::LoopbackCollabRelay (FakeCollabServer& s, std::map<juce::String, std::pair<juce::String, juce::String>> u)
    : juce::Thread ("collab relay"), server (s), users (std::move (u))
{
    listener.createListener (0, "127.0.0.1");
    startThread();
}

LoopbackCollabRelay::~LoopbackCollabRelay()
{
    signalThreadShouldExit();
    listener.close();
    // The accepting thread must have ended before links is cleared, because run adds to that list
    // without a lock.
    stopThread (3000);
    links.clear();
}

void LoopbackCollabRelay::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> accepted (listener.waitForNextConnection());
        if (accepted == nullptr)
            continue;
        auto link = std::make_unique<Link> (*this, std::move (accepted));
        link->startThread();
        // A finished link stays in the list until the relay is destroyed, so a test with many
        // reconnects keeps them all.
        links.push_back (std::move (link));
    }
}

VirodadCollab::CollabSocketFactory LoopbackCollabRelay::realSocketsToRelay() const
{
    return realSocketsToPort (getPort());
}

VirodadCollab::CollabSocketFactory LoopbackCollabRelay::realSocketsToPort (int port)
{
    return [port, real = VirodadCollab::TlsWebSocket::factory()] (const juce::String& address, int pingSeconds,
                                                                  VirodadCollab::CollabSocket::Events events)
    {
        // The same path and token, on the relay's port.
        const auto rest = address.fromFirstOccurrenceOf ("://", false, false);
        const auto path = rest.substring (rest.upToFirstOccurrenceOf ("/", false, false).length());
        return real ("ws://127.0.0.1:" + juce::String (port) + path, pingSeconds, std::move (events));
    };
}
} // namespace VirodadTest
