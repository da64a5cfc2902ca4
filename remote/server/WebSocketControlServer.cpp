/*
 * Listens on one port and gives each admitted connection its own thread, which sets up a TLS or
 * plain stream, reads one HTTP request head, and then either answers it with a page or upgrades it
 * to a WebSocket and stays in a read loop. The accept thread refuses banned addresses, clears away
 * ended connections and decides who gets a place. Other threads do not write to a client: they
 * leave topic values and monitor frames behind locks, and the connection's thread picks them up
 * between reads. Where clientsLock and a connection's sharedLock are both held, clientsLock is
 * taken first. Callbacks and settings belong in place before startListening, since the threads it
 * starts use them.
 */
#include "remote/server/WebSocketControlServer.h"

#include "remote/server/HttpRequestHead.h"
#include "remote/server/SocketStream.h"
#include "remote/server/WebRootFiles.h"
#include "remote/server/WebSocketFrames.h"

#include "Common/StrictJsonText.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

namespace Virodad
{
const char* const controlServerLocalHostName = "virodad-control.local";

juce::StringArray controlServerHostNames (bool networkAccessAllowed)
{
    juce::StringArray names {"localhost", "127.0.0.1", "[::1]", controlServerLocalHostName};
    if (networkAccessAllowed)
        for (const auto& address : juce::IPAddress::getAllAddresses (false))
            names.addIfNotAlreadyThere (address.toString().toLowerCase());
    return names;
}

namespace
{
// Longest single wait of a connection thread in its loops for reading, writing and sign-in delays.
// It bounds how late the thread notices stop() or an eviction, and how long a queued frame or
// event lies before an idle connection sends it.
constexpr int waitSliceMs = 25;
constexpr int requestHeadWaitMs = 50; // each wait for more of an HTTP request head
constexpr int authFailuresBeforeClose = 5;
constexpr int banFailures = 20;
// Serves twice: failures older than this no longer count, and a ban lasts this long. 10 * 60 *
// 1000 is 600000 ms, ten minutes.
constexpr juce::uint32 banWindowMs = 10 * 60 * 1000;
constexpr int pendingGraceMs = 1000;

juce::String serialise (const juce::var& value) { return Virodad::toStrictJsonText (value, false, 15); }

// The counter has 32 bits and wraps after about 49.7 days. Subtracting two readings as unsigned
// numbers still gives the elapsed time: a start of 4294967290 and a reading of 4 make 10 ms.
juce::uint32 nowMs() { return juce::Time::getMillisecondCounter(); }
} // namespace

//==============================================================================
// One accepted connection. Its ClientThread alone touches the stream, the
// reader, the session and what it sent of each topic. Shared with other
// threads, each under its own rule:
//   alive                   - cleared by the thread as it ends (or by a failed reply); the
//                             accept thread's reap deletes the connection after its thread ended
//   signedIn                - set by the thread under clientsLock, read by the accept thread's admission
//   evicted                 - set by the accept thread under clientsLock on a pending connection;
//                             its thread sees it within a wait slice and ends
//   monitorStreamSubscribed - written by the thread, read by the monitor pump
//   subscriptions           - written by the thread, read by hasSubscribers (sharedLock)
//   monitorQueue            - filled by writeMonitorStreamFrame, drained by the thread (sharedLock);
//                             a payload is retired when written or dropped as the oldest of nine
struct WebSocketControlServer::ClientConn
{
    struct SentTopic
    {
        std::uint64_t version = 0;
        juce::uint32 atMs = 0;
        // Tells a topic that was not sent yet from one sent at time 0, so the first value skips
        // the interval check.
        bool ever = false;
    };

    // The peer is read through pendingSocket because accepted is empty after the move. This relies
    // on pendingSocket being declared before peer, since members are initialised in order of
    // declaration.
    explicit ClientConn (std::unique_ptr<juce::StreamingSocket> accepted)
        : pendingSocket (std::move (accepted)), peer (pendingSocket->getHostName())
    {
        session.setFromLoopback (peer.startsWith ("127."));
    }

    std::unique_ptr<juce::StreamingSocket> pendingSocket; // until wrapAcceptedSocket makes the stream
    std::unique_ptr<SocketStream> stream;
    const juce::String peer;
    // Start of the grace time in admitPending; it runs from the accept, so a slow TLS handshake
    // uses it up too.
    const juce::uint32 acceptedAtMs = nowMs();

    std::atomic<bool> alive {true};
    std::atomic<bool> signedIn {false};
    std::atomic<bool> evicted {false};
    std::atomic<bool> monitorStreamSubscribed {false};
    mutable std::mutex sharedLock;
    std::set<juce::String> subscriptions;
    std::deque<std::shared_ptr<const juce::MemoryBlock>> monitorQueue;

    WebSocketFrameReader reader;
    ControlSession session;
    std::map<juce::String, SentTopic> lastEventSentMs; // per topic: the version sent and when
    // Counted over the whole life of the connection; a successful sign-in does not set it back.
    int authFailures = 0;
};

// The thread of one connection: its handshake, then its read loop.
class WebSocketControlServer::ClientThread final : public juce::Thread
{
public:
    // The thread shares ownership of its connection, so the connection outlives run(). The server
    // is a plain pointer, which holds because stop() waits for the connection threads before the
    // server goes away.
    ClientThread (std::shared_ptr<ClientConn> c, WebSocketControlServer* s)
        : juce::Thread ("WS-Client"), client (std::move (c)), server (s)
    {
    }

    ~ClientThread() override { stopThread (1500); }

private:
    void run() override
    {
        auto& c = *client;
        // The order matters: performHandshake uses the stream that wrapAcceptedSocket makes. A
        // false result also covers a plain HTTP request that was answered in full, so this is the
        // normal end for a page request.
        const bool upgraded = server->wrapAcceptedSocket (c) && server->performHandshake (c);
        if (upgraded)
        {
            server->log ("[WS CONTROL] Client connected");
            server->clientReadLoop (c);
            c.session.leave (*server);
            c.monitorStreamSubscribed = false;
            server->log ("[WS CONTROL] Client disconnected");
        }
        // The stream is still null when TLS could not be set up. With no credentials the socket
        // then still sits in pendingSocket, and the reset below closes it.
        if (c.stream != nullptr)
            c.stream->close();
        c.pendingSocket.reset();
        // Last on purpose: until here the connection keeps its place in the counts, and the reaper
        // leaves it alone.
        c.alive = false;
    }

    std::shared_ptr<ClientConn> client;
    WebSocketControlServer* server;
};

// A connection thread is only asked to exit by stop(), which sets stopping
// first (a reaped thread has ended already). Asking the framework for the
// current thread would walk its thread-local list on every write.
bool WebSocketControlServer::clientShouldEnd() const
{
    return stopping.load();
}

// For waits that belong to one connection. writeAll knows only the stream and asks the other
// overload, so an evicted connection finishes its current write before it ends.
bool WebSocketControlServer::clientShouldEnd (const ClientConn& client) const
{
    return stopping.load() || client.evicted.load();
}

// Counting and marking happen under one lock, so two connections cannot both take the last place.
// Evictions are set under the same lock, which keeps a connection from being both evicted and
// signed in. Calling it again for a signed-in client changes nothing and returns true.
bool WebSocketControlServer::takeSignedInPlace (ClientConn& client)
{
    std::lock_guard<std::mutex> lock (clientsLock);
    if (client.signedIn.load())
        return true;
    if (client.evicted.load())
        return false;
    int signedIn = 0;
    for (const auto& other : clients)
        signedIn += other->alive.load() && other->signedIn.load() ? 1 : 0;
    if (signedIn >= maxConnections)
        return false;
    client.signedIn = true;
    return true;
}

// True lets the newcomer in, perhaps after marking one older pending connection as evicted; false
// refuses it. Only the accept thread calls this and adds to the list, so the counts cannot grow
// between the answer and the insertion.
bool WebSocketControlServer::admitPending (const juce::String& address)
{
    {
        std::lock_guard<std::mutex> lock (clientsLock);
        // Oldest first: the list is in accept order.
        std::map<juce::String, std::vector<ClientConn*>> pendingByAddress;
        int pending = 0, signedIn = 0;
        for (const auto& client : clients)
        {
            // Ended and evicted connections give up their place at once, although their threads
            // may need another moment to finish.
            if (! client->alive.load() || client->evicted.load())
                continue;
            if (client->signedIn.load())
                ++signedIn;
            else
            {
                ++pending;
                pendingByAddress[client->peer].push_back (client.get());
            }
        }
        if (signedIn >= maxConnections)
            return false; // it could never sign in
        const auto waitedAWhile = [] (const ClientConn* client)
        { return nowMs() - client->acceptedAtMs >= static_cast<juce::uint32> (pendingGraceMs); };
        // The subscript adds an empty entry for an address without pending connections. The map
        // therefore has at least one element, and max_element below returns an iterator that can
        // be dereferenced.
        const auto& ownPending = pendingByAddress[address];
        const int own = static_cast<int> (ownPending.size());
        ClientConn* givesWay = nullptr;
        // A full share makes room: the address's oldest pending connection goes
        // once it has waited a while. Until then the newcomer takes one of the
        // places all addresses share: the user's browser shares its address with
        // any local program, and a client that signs in promptly (within
        // milliseconds) must get through, so it is never the one that goes.
        if (own > 0 && own >= maxPendingPerAddress && waitedAWhile (ownPending.front()))
            givesWay = ownPending.front();
        else if (pending < maxPendingConnections)
            return true;
        // All taken: the fullest address gives up its oldest when it holds more than
        // this one would; else the oldest of all, once it has waited a while.
        const auto fullest = std::max_element (pendingByAddress.begin(), pendingByAddress.end(), [] (const auto& a, const auto& b)
                                               { return a.second.size() < b.second.size(); });
        // The margin of one stops two addresses from pushing each other out in turn. With 1 own
        // and 3 at the fullest, 3 > 2 evicts one and both end at 2; with 1 and 2 nothing is taken.
        // This case does not wait for the grace time.
        if (givesWay == nullptr && static_cast<int> (fullest->second.size()) > own + 1)
            givesWay = fullest->second.front();
        // The list is in accept order, so the first match is the oldest, and later ones are
        // skipped once givesWay is set.
        for (const auto& client : clients)
            if (givesWay == nullptr && client->alive.load() && ! client->evicted.load() && ! client->signedIn.load()
                && waitedAWhile (client.get()))
                givesWay = client.get();
        if (givesWay == nullptr)
            return false;
        // Only a mark: the thread that owns the connection sees it and closes the stream itself.
        // The raw pointer is valid because the lock is still held and the list owns the
        // connection.
        givesWay->evicted = true;
    }
    log ("[WS CONTROL] pending connection closed to make room for a new one");
    return true;
}

// Sends everything or returns false, which callers take as the end of the connection. It runs on
// the connection's own thread, so a slow client holds up nobody else. A size of 0 succeeds without
// touching data.
bool WebSocketControlServer::writeAll (SocketStream& stream, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    auto lastProgress = nowMs();
    while (size > 0)
    {
        if (clientShouldEnd())
            return false;
        // At most 1 MiB is offered at a time, so the cast to int cannot overflow. Fewer bytes may
        // be taken, and the loop goes on from there.
        const int n = stream.write (bytes, static_cast<int> (juce::jmin<std::size_t> (size, 1 << 20)));
        if (n < 0)
            return false;
        if (n > 0)
        {
            bytes += n;
            size -= static_cast<std::size_t> (n);
            lastProgress = nowMs();
            continue;
        }
        // Reached only when the stream took nothing. Each partial write restarts the clock, so a
        // client that reads slowly but steadily is kept, and only a standstill of the full limit
        // ends it.
        if (nowMs() - lastProgress >= static_cast<juce::uint32> (stuckWriteLimitMs))
        {
            log ("[WS CONTROL] write stuck for 2 s - closing connection");
            return false;
        }
        if (stream.waitUntilReady (false, waitSliceMs) < 0)
            return false;
    }
    return true;
}

bool WebSocketControlServer::sendTextFrame (SocketStream& stream, const juce::String& json)
{
    // Opcode 1 marks a text frame. The length is in UTF-8 bytes, not characters: an accented
    // letter can count as two.
    const auto frame = makeWebSocketFrame (1, json.toRawUTF8(), json.getNumBytesAsUTF8());
    return writeAll (stream, frame.data(), frame.size());
}

bool WebSocketControlServer::sendBinaryFrame (SocketStream& stream, const void* bytes, std::size_t count)
{
    const auto frame = makeWebSocketFrame (2, bytes, count);
    return writeAll (stream, frame.data(), frame.size());
}

// Returns whether the connection may go on. A client already marked dead gets nothing written; a
// failed write clears alive, which also ends the read loop and takes the connection out of the
// counts.
bool WebSocketControlServer::sendJson (ClientConn& client, const juce::var& value)
{
    if (! client.alive.load() || sendTextFrame (*client.stream, serialise (value)))
        return client.alive.load();
    client.alive = false;
    log ("[WS CONTROL] failed to write response to client");
    return false;
}

// One answer per connection: the header announces the close, and the false result of
// performHandshake then makes the thread close the stream.
void WebSocketControlServer::sendHttpResponse (SocketStream& stream, int status, const juce::String& contentType,
                                               const void* body, std::size_t size)
{
    const auto reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : status == 403 ? "Forbidden"
                      : status == 404 ? "Not Found" : status == 503 ? "Service Unavailable" : "Error";
    // No Access-Control-Allow-Origin: pages of other origins must not read these answers.
    const auto head = "HTTP/1.1 " + juce::String (status) + " " + reason + "\r\nContent-Type: " + contentType
                    + "\r\nContent-Length: " + juce::String ((juce::int64) size)
                    + "\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    // The body follows only when the head went out whole; an empty body is not written at all, so
    // its pointer does not matter.
    if (writeAll (stream, head.toRawUTF8(), head.getNumBytesAsUTF8()) && size > 0)
        writeAll (stream, body, size);
}

void WebSocketControlServer::sendHttpResponse (SocketStream& stream, int status, const juce::String& body)
{
    sendHttpResponse (stream, status, "text/plain; charset=utf-8", body.toRawUTF8(), body.getNumBytesAsUTF8());
}

// Runs on the connection's thread, so a slow TLS handshake does not keep the accept thread from
// taking others. On success client.stream is set; on failure it stays null.
bool WebSocketControlServer::wrapAcceptedSocket (ClientConn& client)
{
    if (! tlsEnabled)
    {
        client.stream = std::make_unique<PlainSocketStream> (std::move (client.pendingSocket));
        return true;
    }
    juce::String certificate, key;
    {
        // Held while credentials are loaded or made, so first connections arriving together do
        // this work one after the other. The texts are copied out, and the handshake below runs
        // without the lock.
        std::lock_guard<std::mutex> lock (credentialsLock);
        if (loadOrCreateTlsCredentials())
        {
            certificate = certificatePem;
            key = privateKeyPem;
        }
    }
    if (certificate.isEmpty())
    {
        log ("[WS CONTROL] TLS credentials unavailable - rejecting connection");
        return false;
    }
    auto tls = std::make_unique<TlsSocketStream> (std::move (client.pendingSocket), certificate, key);
    juce::String error;
    // The callback lets stop() or an eviction break off the handshake before its time limit.
    if (! tls->performHandshake (error, handshakeTimeLimitMs, [this, &client] { return clientShouldEnd (client); }))
    {
        log ("[WS CONTROL] TLS handshake failed: " + error);
        tls->close();
        return false;
    }
    client.stream = std::move (tls);
    return true;
}

// True means the connection is now a WebSocket. False ends it, whether the request was refused,
// broke off, or was a page request that has been served.
bool WebSocketControlServer::performHandshake (ClientConn& client)
{
    auto& stream = *client.stream;
    std::vector<std::uint8_t> head;
    // The limit covers the whole head and is not renewed by a read, so a client that sends one
    // byte at a time is cut off as well.
    const auto start = nowMs();
    std::size_t end = 0;
    while (end == 0)
    {
        if (clientShouldEnd (client))
            return false;
        if (nowMs() - start >= static_cast<juce::uint32> (requestHeadTimeLimitMs))
        {
            log ("[WS CONTROL] Handshake timed out");
            return false;
        }
        const int ready = stream.waitUntilReady (true, requestHeadWaitMs);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        std::uint8_t buffer[1024];
        const int n = stream.read (buffer, sizeof (buffer));
        if (n < 0)
            return false;
        head.insert (head.end(), buffer, buffer + n);
        end = findHttpHeadEnd (head.data(), head.size());
        // Checked after each read of at most 1024 bytes, so the buffer can exceed the limit by no
        // more than that.
        if (end == 0 && head.size() > maxHttpRequestHeadBytes)
        {
            log ("[WS CONTROL] Handshake rejected: request head too large");
            return false;
        }
    }

    HttpRequestHead request;
    if (! parseHttpRequestHead (head.data(), end, request))
    {
        sendHttpResponse (stream, 400, "Bad Request");
        return false;
    }
    const auto origin = request.header ("origin");
    // This stands before both the upgrade and the pages, so it covers both. A page of another site
    // sends its own Origin, and a foreign name that resolves to this machine still shows in Host.
    // A missing Origin is accepted because clients other than browsers usually send none.
    if (! isOwnHostHeader (request.header ("host"), ownHostNames, port)
        || (origin.isNotEmpty() && ! isOwnOrigin (origin, ownHostNames, port)))
    {
        log ("[WS CONTROL] Handshake rejected: foreign Host or Origin requestLine='" + request.requestLineForLog() + "'");
        sendHttpResponse (stream, 403, "Forbidden");
        return false;
    }

    const auto key = request.webSocketKey();
    if (key.isNotEmpty())
    {
        // Without sign-in the upgrade itself takes the place, before the client hears it is in.
        if (! isAuthRequired() && ! takeSignedInPlace (client))
        {
            log ("[WS CONTROL] connection refused: too many connections");
            sendHttpResponse (stream, 503, "Too many connections");
            return false;
        }
        // By the WebSocket standard this value is derived from the client's key, and a client
        // gives up the connection when it does not match.
        const auto accept = webSocketAcceptFor (key);
        const auto answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: " + accept + "\r\n\r\n";
        // When this write fails, a place taken above comes free again as run() clears alive.
        const bool ok = writeAll (stream, answer.toRawUTF8(), answer.getNumBytesAsUTF8());
        // What came after the request head in the same read is not kept: a client waits for the answer.
        log ("[WS CONTROL] Handshake " + juce::String (ok ? "ok" : "write failed") + " requestLine='"
             + request.requestLineForLog() + "' keyLen=" + juce::String (key.length()) + " accept='" + accept + "'");
        return ok;
    }
    if (request.method.equalsIgnoreCase ("GET"))
    {
        // Looked up for each request, so a folder that appears or vanishes while the server runs
        // takes effect without a restart.
        if (webRoot.isDirectory())
            serveStaticFile (stream, request.path);
        else
            serveDiagnosticPage (stream, request.path);
        return false;
    }
    log ("[WS CONTROL] Handshake rejected: missing Sec-WebSocket-Key requestLine='" + request.requestLineForLog() + "'");
    return false;
}

void WebSocketControlServer::serveDiagnosticPage (SocketStream& stream, const juce::String& path)
{
    // Browsers ask for this icon on their own; every other path gets the HTML page.
    if (path == "/favicon.ico")
    {
        sendHttpResponse (stream, 404, "Not Found");
        return;
    }
    const auto page = controlDiagnosticPage (port);
    log ("[WS HTTP] 200 " + path + " -> diagnostic page (no webRoot)");
    sendHttpResponse (stream, 200, "text/html; charset=utf-8", page.toRawUTF8(), page.getNumBytesAsUTF8());
}

void WebSocketControlServer::serveStaticFile (SocketStream& stream, const juce::String& path)
{
    const auto plain = [this, &stream] (int status, const char* body)
    { sendHttpResponse (stream, status, "text/plain", body, std::strlen (body)); };
    const auto answer = resolveWebRootFile (webRoot, path);
    if (answer.status == 403)
    {
        log ("[WS HTTP] 403 " + path);
        plain (403, "Forbidden");
        return;
    }
    if (answer.status != 200)
    {
        log ("[WS HTTP] 404 " + path + " (webRoot=" + webRoot.getFullPathName() + ")");
        plain (404, "Not Found");
        return;
    }
    // The whole file is read before anything is sent, so its length is known for the header and a
    // failed read can still be answered with 500.
    juce::MemoryBlock content;
    if (! answer.file.loadFileAsData (content))
    {
        plain (500, "Internal Server Error");
        return;
    }
    log ("[WS HTTP] 200 " + path + " -> " + answer.file.getFullPathName() + " ("
         + juce::String ((juce::int64) content.getSize()) + " bytes)");
    sendHttpResponse (stream, 200, mimeTypeForExtension (answer.file), content.getData(), content.getSize());
}

// Each pass checks the sign-in state, sends queued monitor frames and due topics, handles the
// messages already buffered, and then waits briefly for more input. Reading and writing share this
// one thread, so frames cannot mix on the stream. Every return ends the connection.
void WebSocketControlServer::clientReadLoop (ClientConn& client)
{
    auto& stream = *client.stream;
    // Until sign-in a client may only send messages up to the smaller limit, which bounds the
    // memory an unknown client can claim.
    auto updateMessageLimit = [&]
    {
        const bool open = client.session.isAuthenticated() || ! isAuthRequired();
        client.reader.setMessageLimit (open ? maxMessageBytesAfterAuth : maxMessageBytesBeforeAuth);
    };
    std::vector<std::uint8_t> buffer (16384);
    // The time to sign in starts with the upgrade, not with the accept.
    const auto upgradedAt = nowMs();
    client.reader.onLog = [this] (const juce::String& line) { log ("[WS CONTROL] " + line); };
    // A read that breaks while a frame or a fragmented message is still arriving.
    const auto reportBrokenRead = [&]
    {
        if (const auto pending = client.reader.getPendingPayloadLength(); pending > 0)
            log ("[WS CONTROL] readSingleFrame: readExact FAILED while reading " + juce::String ((juce::int64) pending)
                 + "-byte payload after "
                 + juce::String (juce::Time::getMillisecondCounterHiRes() - client.reader.getPendingSinceMs(), 1)
                 + " ms - connection likely broken");
        if (client.reader.isReassembling())
            log ("[WS CONTROL] readFrame: fragment read failed mid-reassembly");
    };
    while (client.alive.load() && ! clientShouldEnd (client))
    {
        if (! client.signedIn.load())
        {
            // A session that signed in with the last messages takes its counted place here, on the
            // next pass. Without required sign-in the place normally dates from the handshake, and
            // this block is skipped.
            if (client.session.isAuthenticated() || ! isAuthRequired())
            {
                if (! takeSignedInPlace (client))
                {
                    log ("[WS CONTROL] connection closed: too many signed-in connections");
                    return;
                }
            }
            else if (nowMs() - upgradedAt >= static_cast<juce::uint32> (signInTimeLimitMs))
            {
                log ("[WS CONTROL] sign-in timed out - closing connection");
                return;
            }
        }
        if (! sendQueuedMonitorFrames (client) || ! flushPendingEvents (client))
            return;
        // Repeated on each pass because the password can change while the loop runs, and after
        // each message so that a large one right behind the sign-in already meets the larger
        // limit.
        updateMessageLimit();
        WebSocketMessage message;
        // One read can bring several frames. They are all handled before the next wait, which
        // would otherwise look for new bytes while complete messages lie in the buffer.
        for (;;)
        {
            const auto status = client.reader.readFrame (message);
            if (status == WebSocketFrameReader::Status::failed)
            {
                log ("[WS CONTROL] readFrame: " + client.reader.getError());
                log ("[WS CONTROL] clientReadLoop: readFrame failed - exiting read loop");
                return;
            }
            if (status == WebSocketFrameReader::Status::needMore)
                break;
            if (! handleFrame (client, message))
                return;
            updateMessageLimit();
        }
        // The wait is short because nothing wakes this thread for queued frames or new topic
        // values; it finds them on its next pass.
        const int ready = stream.waitUntilReady (true, waitSliceMs);
        if (ready < 0)
        {
            reportBrokenRead();
            return;
        }
        if (ready == 0)
            continue;
        const int n = stream.read (buffer.data(), static_cast<int> (buffer.size()));
        if (n < 0)
        {
            reportBrokenRead();
            return;
        }
        client.reader.feed (buffer.data(), static_cast<std::size_t> (n));
    }
}

// False when the connection must end.
bool WebSocketControlServer::handleFrame (ClientConn& client, const WebSocketMessage& message)
{
    auto& stream = *client.stream;
    if (message.isClose())
    {
        // Not answered: the connection simply ends.
        log ("[WS CONTROL] clientReadLoop: client sent CLOSE - exiting read loop");
        return false;
    }
    if (message.isPing())
    {
        // The PONG frame standard clients wait for, then the protocol's own pong message.
        const auto frame = makeWebSocketFrame (10, message.payload.data(), message.payload.size());
        if (! writeAll (stream, frame.data(), frame.size()))
            return false;
        // Static, so the text is built once and shared by all connections.
        static const juce::String pong = serialise (juce::JSON::parse (R"({"type":"pong"})"));
        return sendTextFrame (stream, pong);
    }

    auto& session = client.session;
    // The message is handled on this thread, so a long command delays this client's own events and
    // monitor frames but not those of others.
    const auto outcome = session.handlePayload (message.payload.data(), message.payload.size(), *this);
    {
        // The session's own set is for this thread only. hasSubscribers reads this copy from other
        // threads, so it is renewed under the lock after each message.
        std::lock_guard<std::mutex> lock (client.sharedLock);
        client.subscriptions = session.getSubscriptions();
    }
    client.monitorStreamSubscribed = session.isMonitorStreamSubscribed();
    // A negative value means there is no time to record; time without a method name is booked
    // under noMethod.
    if (outcome.loadTicks >= 0)
        addCommandTime (outcome.loadMethod.isEmpty() ? noMethod : outcome.loadMethod, outcome.loadTicks);
    if (outcome.authFailed)
    {
        ++client.authFailures;
        // Counted by address as well as by connection, so connecting again does not clear the way
        // to a ban.
        noteAuthFailure (client.peer);
        // The delay before the reply grows with each failure: one step after the first, three
        // after the third. The connection closes at the fifth, so five steps is the longest.
        const int delay = juce::jmin (client.authFailures, 10) * authFailureDelayStepMs;
        // Slept in slices so that stop() and an eviction cut the delay short.
        for (auto until = nowMs() + static_cast<juce::uint32> (delay); ! clientShouldEnd (client) && nowMs() < until;)
            juce::Thread::sleep (waitSliceMs);
    }
    if (! sendJson (client, outcome.reply))
        return false;
    if (outcome.timedMethod.isNotEmpty())
        log ("[WS CONTROL] response sent: method=" + outcome.timedMethod + " totalMs="
             + juce::String (juce::Time::getMillisecondCounterHiRes() - outcome.startedMs, 1));
    // The fifth failed sign-in still gets its reply, and only then does the connection end.
    return client.authFailures < authFailuresBeforeClose;
}

// Empties the queue in order. It does not look at the subscription, so frames queued before a
// client unsubscribed still go out.
bool WebSocketControlServer::sendQueuedMonitorFrames (ClientConn& client)
{
    for (;;)
    {
        std::shared_ptr<const juce::MemoryBlock> payload;
        {
            // Held only to take one payload, not during the write, so writeMonitorStreamFrame does
            // not wait for a slow client. The shared pointer keeps the bytes alive after the queue
            // let go of them.
            std::lock_guard<std::mutex> lock (client.sharedLock);
            if (client.monitorQueue.empty())
                return true;
            payload = std::move (client.monitorQueue.front());
            client.monitorQueue.pop_front();
        }
        if (! sendBinaryFrame (*client.stream, payload->getData(), payload->getSize()))
        {
            log ("[WS CONTROL] monitor stream: write failed, closing connection");
            return false;
        }
    }
}

// Sends the newest value of each subscribed topic at most once per interval. Values are fetched
// rather than queued: if versions 5, 6 and 7 arrive within one interval, only 7 is sent.
bool WebSocketControlServer::flushPendingEvents (ClientConn& client)
{
    const auto now = nowMs();
    for (const auto& topic : client.session.getSubscriptions())
    {
        auto& sent = client.lastEventSentMs[topic];
        if (sent.ever && now - sent.atMs < static_cast<juce::uint32> (topicIntervalMs))
            continue;
        TopicValue value;
        // The version is remembered after an unsubscribe, so subscribing again does not repeat a
        // value this connection already got.
        if (! readTopic (topic, value) || value.version <= sent.version)
            continue;
        // Noted before the write, which does no harm because a failed write ends the connection.
        sent = {value.version, now, true};
        if (! sendTextFrame (*client.stream, value.json))
            return false;
    }
    return true;
}

// Called on connection threads, so the handler can run for several clients at once. It is used
// without a check and must be set before clients connect.
juce::var WebSocketControlServer::runCommand (const juce::String& method, const juce::var& params)
{
    return commandHandler (method, params);
}

//==============================================================================
WebSocketControlServer::WebSocketControlServer()
    : juce::Thread ("WebSocketControlServer"), loadWindowStart (juce::Time::getHighResolutionTicks())
{
}

juce::StringArray controlWebUiAddresses (bool networkAccessAllowed, const juce::StringArray& machineAddresses)
{
    juce::StringArray list {"127.0.0.1"};
    if (networkAccessAllowed)
        for (const auto& address : machineAddresses)
            if (address.isNotEmpty())
                list.addIfNotAlreadyThere (address);
    return list;
}

// The threads use members of this object, so they must have ended before any member is destroyed.
WebSocketControlServer::~WebSocketControlServer() { stop(); }

// An empty string makes the listener bind to all interfaces, which is also how startListening
// words its log line.
juce::String WebSocketControlServer::bindAddress (bool networkAccessAllowed)
{
    return networkAccessAllowed ? juce::String() : juce::String ("127.0.0.1");
}

// Only tests call it: the shell hands its port to startListening; kept so a stopped server can be set up alone.
void WebSocketControlServer::setPort (int newPort) { port = juce::jlimit (1025, 65535, newPort); }

// Can be called on a running server: the old listener and its clients are stopped first. On
// failure no thread runs and no listener is kept.
bool WebSocketControlServer::startListening (int newPort)
{
    stop();
    // Must follow stop(), which sets the flag; left set, new connection threads would end at once.
    stopping = false;
    port = newPort;
    // Connection threads read the names and the port without a lock, so both are set before the
    // thread starts. An address the machine gains later is not accepted until the next start.
    ownHostNames = controlServerHostNames (allowNetworkAccess);
    auto socket = std::make_unique<juce::StreamingSocket>();
    const auto host = bindAddress (allowNetworkAccess);
    if (! socket->createListener (newPort, host))
        return false;
    // In place before startThread, because run() uses the listener without a null check.
    listener = std::move (socket);
    log ("[WS CONTROL] listening on " + (host.isEmpty() ? juce::String ("all interfaces") : host) + ":"
         + juce::String (newPort));
    startThread();
    return true;
}

// Ends the accept thread first so that no connection is added behind the back of the clean-up. A
// second call finds empty lists and does nothing more.
void WebSocketControlServer::stop()
{
    stopping = true;
    signalThreadShouldExit();
    stopThread (1500);
    std::vector<std::unique_ptr<ClientThread>> endingThreads;
    std::vector<std::shared_ptr<ClientConn>> ending;
    {
        // The lists are swapped out so that the waiting below happens without the lock. An ending
        // thread may itself need clientsLock in takeSignedInPlace, and holding it here would block
        // both.
        std::lock_guard<std::mutex> lock (clientsLock);
        endingThreads.swap (clientThreads);
        ending.swap (clients);
    }
    // Every loop of a connection thread waits at most 25 ms before it looks again.
    for (auto& thread : endingThreads)
        thread->signalThreadShouldExit();
    for (auto& thread : endingThreads)
        thread->stopThread (1500);
    endingThreads.clear();
    ending.clear();
    // Only now, since the accept thread waits on the listener until it ends.
    listener.reset();
    // Values from this run are dropped, so clients of a later start do not receive old ones.
    std::lock_guard<std::mutex> lock (eventsLock);
    pendingTopics.clear();
    pendingValues.clear();
}

void WebSocketControlServer::run()
{
    while (! threadShouldExit())
    {
        // The wait of 250 ms bounds how late a stop is noticed. Both a timeout and an error land
        // here, and ended connections are cleared on a quiet port.
        if (listener->waitUntilReady (true, 250) <= 0)
        {
            reapFinishedClients();
            continue;
        }
        std::unique_ptr<juce::StreamingSocket> accepted (listener->waitForNextConnection());
        if (accepted == nullptr || stopping)
            continue;
        const auto address = accepted->getHostName();
        // Asked before admission, so a banned address costs neither a place nor a thread nor a TLS
        // handshake.
        if (isAddressBanned (address))
            continue; // closed unheard
        // Needed here too: under a steady stream of connections the quiet branch above is not
        // reached.
        reapFinishedClients();
        if (! admitPending (address))
        {
            log ("[WS CONTROL] connection refused: too many connections");
            continue;
        }
        auto client = std::make_shared<ClientConn> (std::move (accepted));
        auto thread = std::make_unique<ClientThread> (client, this);
        // Covers both insertions, so a connection and its thread sit at the same index, which
        // reapFinishedClients relies on.
        std::lock_guard<std::mutex> lock (clientsLock);
        clients.push_back (std::move (client));
        clientThreads.push_back (std::move (thread));
        clientThreads.back()->startThread();
    }
}

// Moves ended threads out under the lock and destroys them after it is released, so a join cannot
// hold up other users of the list.
void WebSocketControlServer::reapFinishedClients()
{
    std::vector<std::unique_ptr<ClientThread>> done;
    {
        std::lock_guard<std::mutex> lock (clientsLock);
        // Goes backwards because erasing shifts only the entries behind, which have been visited
        // already.
        for (auto i = static_cast<int> (clients.size()); --i >= 0;)
        {
            const auto index = static_cast<std::size_t> (i);
            // Both are needed: a failed reply clears alive while the thread is still running, and
            // the thread clears it shortly before it really ends.
            if (clients[index]->alive.load() || clientThreads[index]->isThreadRunning())
                continue;
            done.push_back (std::move (clientThreads[index]));
            clientThreads.erase (clientThreads.begin() + i);
            clients.erase (clients.begin() + i);
        }
    }
    done.clear(); // joins threads that have already ended their run
}

void WebSocketControlServer::addCommandTime (const juce::String& method, juce::int64 ticks)
{
    const auto rate = juce::Time::getHighResolutionTicksPerSecond();
    if (rate <= 0)
        return;
    std::lock_guard<std::mutex> lock (loadLock);
    // Ticks are turned into nanoseconds: at 10000000 ticks per second, 25000 ticks add 2500000 ns,
    // or 2.5 ms. Several connection threads add to the same map, hence the lock.
    commandTimeByMethod[method] += static_cast<double> (ticks) * 1.0e9 / static_cast<double> (rate);
}

// Gives the share of time each method used since the last call and starts a new window. Because
// reading resets the sums, two callers would split the figures between them.
std::vector<std::pair<juce::String, float>> WebSocketControlServer::takeCommandLoadShares()
{
    std::lock_guard<std::mutex> lock (loadLock);
    std::vector<std::pair<juce::String, float>> shares;
    const auto now = juce::Time::getHighResolutionTicks();
    const auto rate = juce::Time::getHighResolutionTicksPerSecond();
    const double window = rate > 0 ? static_cast<double> (now - loadWindowStart) / static_cast<double> (rate) : 0.0;
    // 0.5 s of a method in a window of 2 s gives 0.25. Commands on several connections can add up
    // to more than the window, so the share is capped at 1. A window of a microsecond or less
    // gives an empty list instead of a division by almost nothing.
    if (rate > 0 && window > 1.0e-6)
        for (const auto& [method, nanoseconds] : commandTimeByMethod)
            shares.emplace_back (method, static_cast<float> (juce::jlimit (0.0, 1.0, nanoseconds / 1.0e9 / window)));
    commandTimeByMethod.clear();
    loadWindowStart = now;
    return shares;
}

// Counts pending connections and page requests still being served, not only signed-in clients.
int WebSocketControlServer::getConnectionCount() const
{
    std::lock_guard<std::mutex> lock (clientsLock);
    int live = 0;
    for (const auto& client : clients)
        live += client->alive.load() ? 1 : 0;
    return live;
}

// Called with the credentials lock held; a failure is tried again at the next connection.
bool WebSocketControlServer::loadOrCreateTlsCredentials()
{
    if (credentialsLoaded)
        return true;
    auto folder = credentialsFolder;
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Virodad");
    // The qualifier picks the free function in the namespace; without it the name would mean this
    // method.
    const auto made = Virodad::loadOrCreateTlsCredentials (folder, currentLocalAddresses(),
                                                           [this] (const juce::String& line) { log (line); });
    if (! made.isValid())
        return false;
    certificatePem = made.certificatePem;
    privateKeyPem = made.privateKeyPem;
    credentialsLoaded = true;
    return true;
}

// Called from the accept thread and the connection threads, at times with banLock or
// credentialsLock held. The callback must cope with parallel calls and must not call back into
// code that takes those locks.
void WebSocketControlServer::log (const juce::String& line)
{
    if (onLog)
        onLog (line);
}

void WebSocketControlServer::setPassword (const juce::String& newPassword)
{
    // Connection threads compare against the password while it may be replaced, so each access
    // takes this lock.
    std::lock_guard<std::mutex> lock (passwordLock);
    password = newPassword;
}

void WebSocketControlServer::setLocalClientToken (const juce::String& token)
{
    std::lock_guard<std::mutex> lock (passwordLock);
    localClientToken = token;
}

bool WebSocketControlServer::isAuthRequired()
{
    // Without a password only a loopback-bound server lets clients in.
    std::lock_guard<std::mutex> lock (passwordLock);
    // With network access and no password, sign-in is required although passwordMatches then
    // refuses every candidate.
    return password.isNotEmpty() || allowNetworkAccess;
}

bool WebSocketControlServer::passwordMatches (const juce::String& candidate)
{
    std::lock_guard<std::mutex> lock (passwordLock);
    // An unset password matches nothing; otherwise an empty candidate would equal it. The token
    // below follows the same rule.
    return password.isNotEmpty() && constantTimeEquals (candidate, password);
}

bool WebSocketControlServer::localClientTokenMatches (const juce::String& candidate)
{
    std::lock_guard<std::mutex> lock (passwordLock);
    return localClientToken.isNotEmpty() && constantTimeEquals (candidate, localClientToken);
}

bool WebSocketControlServer::isAddressBanned (const juce::String& address)
{
    std::lock_guard<std::mutex> lock (banLock);
    const auto it = bannedUntil.find (address);
    if (it == bannedUntil.end())
        return false;
    // The signed difference stays right when the counter wraps, as a ban is far shorter than half
    // its range. With an end at 600000, a reading of 599000 leaves 1000 and refuses; 600001 gives
    // -1 and lifts the ban.
    if (static_cast<juce::int32> (it->second - nowMs()) > 0)
        return true;
    bannedUntil.erase (it);
    return false;
}

// Keeps the failure times of the last ten minutes for each address. At five failures per
// connection, the fourth connection brings the twentieth failure and the ban. The ban is checked
// on accept only, so open connections from that address stay.
void WebSocketControlServer::noteAuthFailure (const juce::String& address)
{
    std::lock_guard<std::mutex> lock (banLock);
    auto& times = authFailuresByAddress[address];
    const auto now = nowMs();
    times.erase (std::remove_if (times.begin(), times.end(), [now] (juce::uint32 t) { return now - t > banWindowMs; }),
                 times.end());
    times.push_back (now);
    if (static_cast<int> (times.size()) >= banFailures)
    {
        bannedUntil[address] = now + banWindowMs;
        // After the ban the address starts again from zero failures.
        times.clear();
        log ("[WS CONTROL] address refused for 10 minutes after repeated failed sign-ins");
    }
}

bool WebSocketControlServer::startMonitorStream (bool alreadySubscribed, juce::var& format)
{
    if (! onMonitorStreamActiveChanged || ! monitorStreamFormatProvider)
        return false;
    format = monitorStreamFormatProvider();
    // A repeated subscription gets the format again but is not counted twice, or one later stop
    // would leave the count above zero.
    if (alreadySubscribed)
        return true;
    std::lock_guard<std::mutex> lock (monitorLock);
    // Only the step from 0 to 1 switches the stream on. The callback runs under the lock, so on
    // and off arrive in the order of the count; it must not call startMonitorStream or
    // stopMonitorStream itself.
    if (monitorSubscribers++ == 0)
        onMonitorStreamActiveChanged (true);
    return true;
}

void WebSocketControlServer::stopMonitorStream()
{
    std::lock_guard<std::mutex> lock (monitorLock);
    // Only the step from 1 to 0 switches the stream off, and a surplus call cannot push the count
    // below zero.
    if (monitorSubscribers > 0 && --monitorSubscribers == 0 && onMonitorStreamActiveChanged)
        onMonitorStreamActiveChanged (false);
}

// Keeps just the latest value of each topic. Every call gives a new version, even for an equal
// value, so subscribers are sent it again.
void WebSocketControlServer::setNamedValue (const juce::String& topic, const juce::var& value)
{
    const auto name = topic.trim();
    if (name.isEmpty())
        return;
    // Serialised once here, outside the lock; every subscriber sends the same text.
    const auto json = serialise (ControlSession::makeEvent (name, value));
    std::lock_guard<std::mutex> lock (eventsLock);
    // Topics and values are two lists with matching indices, so an entry is added to both under
    // the one lock.
    const auto index = pendingTopics.indexOf (name);
    if (index < 0)
    {
        pendingTopics.add (name);
        pendingValues.push_back ({json, ++topicVersion});
        return;
    }
    pendingValues[static_cast<std::size_t> (index)] = {json, ++topicVersion};
}

// Hands out a copy, so the caller can write to its socket without holding eventsLock.
bool WebSocketControlServer::readTopic (const juce::String& topic, TopicValue& out) const
{
    std::lock_guard<std::mutex> lock (eventsLock);
    const auto index = pendingTopics.indexOf (topic);
    if (index < 0)
        return false;
    out = pendingValues[static_cast<std::size_t> (index)];
    return true;
}

bool WebSocketControlServer::hasSubscribers (const juce::String& topic) const
{
    // Trimmed as in setNamedValue, so both find the same topic.
    const auto name = topic.trim();
    std::lock_guard<std::mutex> lock (clientsLock);
    for (const auto& client : clients)
    {
        if (! client->alive.load())
            continue;
        std::lock_guard<std::mutex> shared (client->sharedLock);
        if (client->subscriptions.count (name) > 0)
            return true;
    }
    return false;
}

bool WebSocketControlServer::hasMonitorStreamSubscribers() const
{
    std::lock_guard<std::mutex> lock (clientsLock);
    for (const auto& client : clients)
        if (client->alive.load() && client->monitorStreamSubscribed.load())
            return true;
    return false;
}

// Only queues and does not write to a socket, so the calling thread is not held up by a slow
// client.
void WebSocketControlServer::writeMonitorStreamFrame (const void* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // One copy shared by every subscriber's queue; each thread frames it as it sends.
    auto payload = std::make_shared<const juce::MemoryBlock> (bytes, count);
    std::lock_guard<std::mutex> lock (clientsLock);
    for (const auto& client : clients)
    {
        if (! client->alive.load() || ! client->monitorStreamSubscribed.load())
            continue;
        std::lock_guard<std::mutex> shared (client->sharedLock);
        client->monitorQueue.push_back (payload);
        // The oldest frames go first, so a client that falls behind loses frames instead of
        // lagging ever further, and its queue stays bounded.
        while (static_cast<int> (client->monitorQueue.size()) > maxQueuedMonitorFrames)
            client->monitorQueue.pop_front();
    }
}
} // namespace Virodad
