#include "remote/server/WebSocketControlServer.h"

#include "remote/server/ControlSession.h"
#include "remote/server/HttpRequestHead.h"
#include "remote/server/WebRootFiles.h"
#include "remote/server/WebSocketFrames.h"

#include <algorithm>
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
constexpr int waitSliceMs = 25;
constexpr int authFailuresBeforeClose = 5;
constexpr int banFailures = 20;
constexpr juce::uint32 banWindowMs = 10 * 60 * 1000;

juce::String serialise (const juce::var& value) { return juce::JSON::toString (value, false, 15); }

juce::uint32 nowMs() { return juce::Time::getMillisecondCounter(); }
} // namespace

//==============================================================================
// One accepted connection and its thread. The thread alone owns the stream,
// the session and what it sent of each topic. Shared with other threads, each
// under its own rule:
//   finished           - set by the thread as it ends; the accept thread reaps after it
//   subscribedTopics   - written by the thread, read by hasSubscribers (sharedLock)
//   monitorQueue       - filled by writeMonitorStreamFrame, drained by the thread (sharedLock);
//                        a frame is retired when written or dropped as the oldest of nine
class WebSocketControlServer::Connection final : public juce::Thread, private ControlSession::Hooks
{
public:
    Connection (WebSocketControlServer& s, std::unique_ptr<juce::StreamingSocket> accepted)
        : juce::Thread ("WS-Client"), server (s), socket (std::move (accepted))
    {
        peer = socket->getHostName();
    }

    ~Connection() override { stopThread (1500); }

    std::atomic<bool> finished {false};
    std::atomic<bool> wantsMonitor {false};
    mutable std::mutex sharedLock;
    std::set<juce::String> subscribedTopics;
    std::deque<std::shared_ptr<const std::vector<std::uint8_t>>> monitorQueue;

private:
    struct SentTopic
    {
        std::uint64_t version = 0;
        juce::uint32 atMs = 0;
        bool ever = false;
    };

    bool shouldEnd() const { return threadShouldExit() || server.stopping.load(); }

    void run() override
    {
        const bool upgraded = wrapSocket() && handshake();
        server.handshakesRunning.fetch_sub (1);
        if (upgraded)
        {
            server.log ("[WS CONTROL] Client connected");
            readLoop();
            session.leave (*this);
            wantsMonitor = false;
            server.log ("[WS CONTROL] Client disconnected");
        }
        stream.reset();
        socket.reset();
        finished = true;
    }

    // Bounded: the whole buffer goes out, or the client took nothing for 2 s.
    bool writeAll (const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        auto lastProgress = nowMs();
        while (size > 0)
        {
            if (shouldEnd())
                return false;
            const int n = stream->write (bytes, static_cast<int> (juce::jmin<std::size_t> (size, 1 << 20)));
            if (n < 0)
                return false;
            if (n > 0)
            {
                bytes += n;
                size -= static_cast<std::size_t> (n);
                lastProgress = nowMs();
                continue;
            }
            if (nowMs() - lastProgress >= static_cast<juce::uint32> (stuckWriteLimitMs))
            {
                server.log ("[WS CONTROL] write stuck for 2 s - closing connection");
                return false;
            }
            if (stream->waitUntilReady (false, waitSliceMs) < 0)
                return false;
        }
        return true;
    }

    bool sendText (const juce::String& text)
    {
        const auto frame = makeWebSocketFrame (1, text.toRawUTF8(), text.getNumBytesAsUTF8());
        return writeAll (frame.data(), frame.size());
    }

    void sendHttp (int status, const juce::String& type, const void* body, std::size_t size)
    {
        const auto reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : status == 403 ? "Forbidden"
                          : status == 404 ? "Not Found" : "Error";
        // No Access-Control-Allow-Origin: pages of other origins must not read these answers.
        const auto head = "HTTP/1.1 " + juce::String (status) + " " + reason + "\r\nContent-Type: " + type
                        + "\r\nContent-Length: " + juce::String ((juce::int64) size)
                        + "\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
        if (writeAll (head.toRawUTF8(), head.getNumBytesAsUTF8()) && size > 0)
            writeAll (body, size);
    }

    void sendHttpText (int status, const juce::String& body)
    {
        sendHttp (status, "text/plain; charset=utf-8", body.toRawUTF8(), body.getNumBytesAsUTF8());
    }

    bool wrapSocket()
    {
        if (! server.tlsEnabled)
        {
            stream = makePlainConnectionStream (std::move (socket));
            return true;
        }
        const auto credentials = server.getTlsCredentials();
        if (! credentials.isValid())
        {
            server.log ("[WS CONTROL] TLS credentials unavailable - rejecting connection");
            return false;
        }
        juce::String error;
        stream = makeTlsConnectionStream (std::move (socket), credentials, handshakeTimeLimitMs,
                                          [this] { return shouldEnd(); }, error);
        if (stream == nullptr)
            server.log ("[WS CONTROL] TLS handshake failed: " + error);
        return stream != nullptr;
    }

    bool handshake()
    {
        std::vector<std::uint8_t> head;
        const auto start = nowMs();
        std::size_t end = 0;
        while (end == 0)
        {
            if (shouldEnd())
                return false;
            if (nowMs() - start >= static_cast<juce::uint32> (handshakeTimeLimitMs))
            {
                server.log ("[WS CONTROL] Handshake timed out");
                return false;
            }
            const int ready = stream->waitUntilReady (true, waitSliceMs);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;
            std::uint8_t buffer[1024];
            const int n = stream->read (buffer, sizeof (buffer));
            if (n < 0)
                return false;
            head.insert (head.end(), buffer, buffer + n);
            end = findHttpHeadEnd (head.data(), head.size());
            if (end == 0 && head.size() > maxHttpRequestHeadBytes)
            {
                server.log ("[WS CONTROL] Handshake rejected: request head too large");
                return false;
            }
        }

        HttpRequestHead request;
        if (! parseHttpRequestHead (head.data(), end, request))
        {
            sendHttpText (400, "Bad Request");
            return false;
        }
        const auto origin = request.header ("origin");
        if (! isOwnHostHeader (request.header ("host"), server.ownHostNames, server.port)
            || (origin.isNotEmpty() && ! isOwnOrigin (origin, server.ownHostNames, server.port)))
        {
            server.log ("[WS CONTROL] Handshake rejected: foreign Host or Origin requestLine='" + request.requestLineForLog() + "'");
            sendHttpText (403, "Forbidden");
            return false;
        }

        const auto key = request.webSocketKey();
        if (key.isNotEmpty())
        {
            const auto accept = webSocketAcceptFor (key);
            const auto answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Accept: " + accept + "\r\n\r\n";
            const bool ok = writeAll (answer.toRawUTF8(), answer.getNumBytesAsUTF8());
            server.log ("[WS CONTROL] Handshake " + juce::String (ok ? "ok" : "write failed") + " requestLine='"
                        + request.requestLineForLog() + "'");
            // Frames sent before the answer arrived belong to the connection.
            if (ok && head.size() > end)
                reader.feed (head.data() + end, head.size() - end);
            return ok;
        }
        if (request.method.equalsIgnoreCase ("GET"))
        {
            serveFile (request.path);
            return false;
        }
        server.log ("[WS CONTROL] Handshake rejected: missing Sec-WebSocket-Key requestLine='" + request.requestLineForLog() + "'");
        return false;
    }

    void serveFile (const juce::String& path)
    {
        if (! server.webRoot.isDirectory())
        {
            if (path == "/favicon.ico")
            {
                sendHttpText (404, "Not Found");
                return;
            }
            const auto page = controlDiagnosticPage (server.port);
            server.log ("[WS HTTP] 200 " + path + " -> diagnostic page (no webRoot)");
            sendHttp (200, "text/html; charset=utf-8", page.toRawUTF8(), page.getNumBytesAsUTF8());
            return;
        }
        const auto answer = resolveWebRootFile (server.webRoot, path);
        if (answer.status == 403)
        {
            server.log ("[WS HTTP] 403 " + path);
            sendHttpText (403, "Forbidden");
            return;
        }
        if (answer.status != 200)
        {
            server.log ("[WS HTTP] 404 " + path);
            sendHttpText (404, "Not Found");
            return;
        }
        juce::MemoryBlock content;
        if (! answer.file.loadFileAsData (content))
        {
            sendHttpText (500, "Internal Server Error");
            return;
        }
        server.log ("[WS HTTP] 200 " + path + " -> " + answer.file.getFullPathName() + " ("
                    + juce::String ((juce::int64) content.getSize()) + " bytes)");
        sendHttp (200, mimeTypeForExtension (answer.file), content.getData(), content.getSize());
    }

    void updateMessageLimit()
    {
        const bool open = session.isAuthenticated() || ! server.isAuthRequired();
        reader.setMessageLimit (open ? maxMessageBytesAfterAuth : maxMessageBytesBeforeAuth);
    }

    void readLoop()
    {
        std::vector<std::uint8_t> buffer (16384);
        while (! shouldEnd())
        {
            if (! sendQueuedFrames() || ! sendDueTopics())
                return;
            updateMessageLimit();
            WebSocketMessage message;
            for (;;)
            {
                const auto status = reader.next (message);
                if (status == WebSocketFrameReader::Status::failed)
                {
                    server.log ("[WS CONTROL] readFrame: " + reader.getError());
                    return;
                }
                if (status == WebSocketFrameReader::Status::needMore)
                    break;
                if (! handleFrame (message))
                    return;
                updateMessageLimit();
            }
            const int ready = stream->waitUntilReady (true, waitSliceMs);
            if (ready < 0)
                return;
            if (ready == 0)
                continue;
            const int n = stream->read (buffer.data(), static_cast<int> (buffer.size()));
            if (n < 0)
                return;
            reader.feed (buffer.data(), static_cast<std::size_t> (n));
        }
    }

    // False when the connection must end.
    bool handleFrame (const WebSocketMessage& message)
    {
        using Kind = WebSocketMessage::Kind;
        if (message.kind == Kind::close)
        {
            const auto frame = makeWebSocketFrame (8, message.payload.data(), juce::jmin<std::size_t> (2, message.payload.size()));
            writeAll (frame.data(), frame.size());
            return false;
        }
        if (message.kind == Kind::pong)
            return true;
        if (message.kind == Kind::ping)
        {
            // The PONG frame standard clients wait for, then the protocol's own pong message.
            const auto frame = makeWebSocketFrame (10, message.payload.data(), message.payload.size());
            if (! writeAll (frame.data(), frame.size()))
                return false;
            static const juce::String pong = serialise (juce::JSON::parse (R"({"type":"pong"})"));
            return sendText (pong);
        }

        const auto outcome = session.handlePayload (message.payload.data(), message.payload.size(), *this);
        {
            std::lock_guard<std::mutex> lock (sharedLock);
            subscribedTopics = session.getSubscriptions();
        }
        wantsMonitor = session.wantsMonitorStream();
        if (outcome.authFailed)
        {
            ++authFailures;
            server.noteAuthFailure (peer);
            const int delay = juce::jmin (authFailures, 10) * server.authFailureDelayStepMs;
            for (auto until = nowMs() + static_cast<juce::uint32> (delay); ! shouldEnd() && nowMs() < until;)
                wait (waitSliceMs);
        }
        if (! sendText (serialise (outcome.reply)))
        {
            server.log ("[WS CONTROL] failed to write response to client");
            return false;
        }
        return authFailures < authFailuresBeforeClose;
    }

    bool sendQueuedFrames()
    {
        for (;;)
        {
            std::shared_ptr<const std::vector<std::uint8_t>> frame;
            {
                std::lock_guard<std::mutex> lock (sharedLock);
                if (monitorQueue.empty())
                    return true;
                frame = std::move (monitorQueue.front());
                monitorQueue.pop_front();
            }
            if (! writeAll (frame->data(), frame->size()))
            {
                server.log ("[WS CONTROL] monitor stream: write failed, closing connection");
                return false;
            }
        }
    }

    bool sendDueTopics()
    {
        const auto now = nowMs();
        for (const auto& topic : session.getSubscriptions())
        {
            auto& sent = sentTopics[topic];
            if (sent.ever && now - sent.atMs < static_cast<juce::uint32> (topicIntervalMs))
                continue;
            TopicValue value;
            if (! server.readTopic (topic, value) || value.version <= sent.version)
                continue;
            sent = {value.version, now, true};
            if (! sendText (value.json))
                return false;
        }
        return true;
    }

    // Hooks of the session, on this thread.
    bool isAuthRequired() override { return server.isAuthRequired(); }
    bool passwordMatches (const juce::String& candidate) override { return server.passwordMatches (candidate); }
    int getPort() override { return server.port; }
    bool hasCommandHandler() override { return static_cast<bool> (server.commandHandler); }
    juce::var runCommand (const juce::String& method, const juce::var& params) override
    {
        const auto start = juce::Time::getHighResolutionTicks();
        // Measured even when the handler throws: the time was spent.
        struct Measure
        {
            ~Measure() { server.addCommandTime (name, juce::Time::getHighResolutionTicks() - start); }
            WebSocketControlServer& server;
            const juce::String& name;
            juce::int64 start;
        } measure {server, method.isEmpty() ? noMethod : method, start};
        return server.commandHandler (method, params);
    }
    const juce::String noMethod {"(no method)"};
    bool startMonitorStream (bool alreadySubscribed, juce::var& format) override
    {
        return server.monitorStreamStarted (alreadySubscribed, format);
    }
    void stopMonitorStream() override { server.monitorStreamStopped(); }
    void log (const juce::String& line) override { server.log (line); }

    WebSocketControlServer& server;
    std::unique_ptr<juce::StreamingSocket> socket; // until wrapped into the stream
    std::unique_ptr<ConnectionStream> stream;
    juce::String peer;
    WebSocketFrameReader reader;
    ControlSession session;
    std::map<juce::String, SentTopic> sentTopics;
    int authFailures = 0;
};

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

WebSocketControlServer::~WebSocketControlServer() { stop(); }

juce::String WebSocketControlServer::bindAddress (bool networkAccessAllowed)
{
    return networkAccessAllowed ? juce::String() : juce::String ("127.0.0.1");
}

void WebSocketControlServer::setPort (int newPort) { port = juce::jlimit (1025, 65535, newPort); }

bool WebSocketControlServer::startListening (int newPort)
{
    stop();
    stopping = false;
    port = newPort;
    ownHostNames = controlServerHostNames (allowNetworkAccess);
    auto socket = std::make_unique<juce::StreamingSocket>();
    const auto host = bindAddress (allowNetworkAccess);
    if (! socket->createListener (newPort, host))
        return false;
    listener = std::move (socket);
    log ("[WS CONTROL] listening on " + (host.isEmpty() ? juce::String ("all interfaces") : host) + ":"
         + juce::String (newPort));
    startThread();
    return true;
}

void WebSocketControlServer::stop()
{
    stopping = true;
    signalThreadShouldExit();
    stopThread (1500);
    std::vector<std::unique_ptr<Connection>> ending;
    {
        std::lock_guard<std::mutex> lock (connectionsLock);
        ending.swap (connections);
    }
    for (auto& connection : ending)
        connection->signalThreadShouldExit();
    for (auto& connection : ending)
        connection->stopThread (1500);
    ending.clear();
    listener.reset();
    std::lock_guard<std::mutex> lock (topicsLock);
    topics.clear();
}

void WebSocketControlServer::run()
{
    while (! threadShouldExit())
    {
        if (listener->waitUntilReady (true, 250) <= 0)
        {
            reapFinishedConnections();
            continue;
        }
        std::unique_ptr<juce::StreamingSocket> accepted (listener->waitForNextConnection());
        if (accepted == nullptr || stopping)
            continue;
        const auto address = accepted->getHostName();
        if (isAddressBanned (address))
            continue; // closed unheard
        reapFinishedConnections();
        if (getConnectionCount() >= maxConnections || handshakesRunning.load() >= maxConcurrentHandshakes)
        {
            log ("[WS CONTROL] connection refused: too many connections");
            continue;
        }
        handshakesRunning.fetch_add (1);
        auto connection = std::make_unique<Connection> (*this, std::move (accepted));
        connection->startThread();
        std::lock_guard<std::mutex> lock (connectionsLock);
        connections.push_back (std::move (connection));
    }
}

void WebSocketControlServer::reapFinishedConnections()
{
    std::vector<std::unique_ptr<Connection>> done;
    {
        std::lock_guard<std::mutex> lock (connectionsLock);
        for (auto it = connections.begin(); it != connections.end();)
        {
            if ((*it)->finished.load())
            {
                done.push_back (std::move (*it));
                it = connections.erase (it);
            }
            else
            {
                ++it;
            }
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
    commandTimeByMethod[method] += static_cast<double> (ticks) * 1.0e9 / static_cast<double> (rate);
}

std::vector<std::pair<juce::String, float>> WebSocketControlServer::takeCommandLoadShares()
{
    std::lock_guard<std::mutex> lock (loadLock);
    std::vector<std::pair<juce::String, float>> shares;
    const auto now = juce::Time::getHighResolutionTicks();
    const auto rate = juce::Time::getHighResolutionTicksPerSecond();
    const double window = rate > 0 ? static_cast<double> (now - loadWindowStart) / static_cast<double> (rate) : 0.0;
    if (rate > 0 && window > 1.0e-6)
        for (const auto& [method, nanoseconds] : commandTimeByMethod)
            shares.emplace_back (method, static_cast<float> (juce::jlimit (0.0, 1.0, nanoseconds / 1.0e9 / window)));
    commandTimeByMethod.clear();
    loadWindowStart = now;
    return shares;
}

int WebSocketControlServer::getConnectionCount() const
{
    std::lock_guard<std::mutex> lock (connectionsLock);
    int live = 0;
    for (const auto& connection : connections)
        live += connection->finished.load() ? 0 : 1;
    return live;
}

TlsCredentials WebSocketControlServer::getTlsCredentials()
{
    std::lock_guard<std::mutex> lock (credentialsLock);
    if (! credentials.isValid())
    {
        auto folder = credentialsFolder;
        if (! folder.isDirectory())
            folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Virodad");
        credentials = loadOrCreateTlsCredentials (folder, currentLocalAddresses(), [this] (const juce::String& line) { log (line); });
    }
    return credentials;
}

void WebSocketControlServer::log (const juce::String& line) const
{
    if (onLog)
        onLog (line);
}

void WebSocketControlServer::setPassword (const juce::String& newPassword)
{
    std::lock_guard<std::mutex> lock (passwordLock);
    password = newPassword;
}

bool WebSocketControlServer::isAuthRequired() const
{
    // Without a password only a loopback-bound server lets clients in.
    std::lock_guard<std::mutex> lock (passwordLock);
    return password.isNotEmpty() || allowNetworkAccess;
}

bool WebSocketControlServer::passwordMatches (const juce::String& candidate) const
{
    std::lock_guard<std::mutex> lock (passwordLock);
    return password.isNotEmpty() && constantTimeEquals (candidate, password);
}

bool WebSocketControlServer::isAddressBanned (const juce::String& address)
{
    std::lock_guard<std::mutex> lock (banLock);
    const auto it = bannedUntil.find (address);
    if (it == bannedUntil.end())
        return false;
    if (static_cast<juce::int32> (it->second - nowMs()) > 0)
        return true;
    bannedUntil.erase (it);
    return false;
}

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
        times.clear();
        log ("[WS CONTROL] address refused for 10 minutes after repeated failed sign-ins");
    }
}

bool WebSocketControlServer::monitorStreamStarted (bool alreadySubscribed, juce::var& format)
{
    if (! onMonitorStreamActiveChanged || ! monitorStreamFormatProvider)
        return false;
    format = monitorStreamFormatProvider();
    if (alreadySubscribed)
        return true;
    std::lock_guard<std::mutex> lock (monitorLock);
    if (monitorSubscribers++ == 0)
        onMonitorStreamActiveChanged (true);
    return true;
}

void WebSocketControlServer::monitorStreamStopped()
{
    std::lock_guard<std::mutex> lock (monitorLock);
    if (monitorSubscribers > 0 && --monitorSubscribers == 0 && onMonitorStreamActiveChanged)
        onMonitorStreamActiveChanged (false);
}

void WebSocketControlServer::setNamedValue (const juce::String& topic, const juce::var& value)
{
    const auto name = topic.trim();
    if (name.isEmpty())
        return;
    // Serialised once here, outside the lock; every subscriber sends the same text.
    const auto json = serialise (ControlSession::makeEvent (name, value));
    std::lock_guard<std::mutex> lock (topicsLock);
    auto& entry = topics[name];
    entry.json = json;
    entry.version = ++topicVersion;
}

bool WebSocketControlServer::readTopic (const juce::String& topic, TopicValue& out) const
{
    std::lock_guard<std::mutex> lock (topicsLock);
    const auto it = topics.find (topic);
    if (it == topics.end())
        return false;
    out = it->second;
    return true;
}

bool WebSocketControlServer::hasSubscribers (const juce::String& topic) const
{
    const auto name = topic.trim();
    std::lock_guard<std::mutex> lock (connectionsLock);
    for (const auto& connection : connections)
    {
        if (connection->finished.load())
            continue;
        std::lock_guard<std::mutex> shared (connection->sharedLock);
        if (connection->subscribedTopics.count (name) > 0)
            return true;
    }
    return false;
}

bool WebSocketControlServer::hasMonitorStreamClients() const
{
    std::lock_guard<std::mutex> lock (connectionsLock);
    for (const auto& connection : connections)
        if (! connection->finished.load() && connection->wantsMonitor.load())
            return true;
    return false;
}

void WebSocketControlServer::writeMonitorStreamFrame (const void* bytes, std::size_t count)
{
    if (count == 0)
        return;
    auto frame = std::make_shared<const std::vector<std::uint8_t>> (makeWebSocketFrame (2, bytes, count));
    std::lock_guard<std::mutex> lock (connectionsLock);
    for (const auto& connection : connections)
    {
        if (connection->finished.load() || ! connection->wantsMonitor.load())
            continue;
        std::lock_guard<std::mutex> shared (connection->sharedLock);
        connection->monitorQueue.push_back (frame);
        while (static_cast<int> (connection->monitorQueue.size()) > maxQueuedMonitorFrames)
            connection->monitorQueue.pop_front();
    }
}
} // namespace Virodad
