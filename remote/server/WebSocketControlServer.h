#pragma once

// The local control server: one TCP port on which clients upgrade to
// WebSocket and speak the JSON control protocol. It knows nothing of the
// application: commands go to commandHandler, topic values come in through
// setNamedValue, monitor audio through writeMonitorStreamFrame.
//
// Threads: the accept thread ("WebSocketControlServer") only accepts, refuses
// and marks a pending connection to give way; every connection runs its handshake, reads, replies, events and
// monitor frames on its own "WS-Client" thread, the only thread that touches
// its socket. Other threads hand it work through the topic store and the
// connection's bounded frame queue, and never wait on a socket.
#include "remote/server/ControlSession.h"
#include "remote/server/TlsCredentials.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Virodad
{
struct WebSocketMessage;

class WebSocketControlServer : private juce::Thread, private ControlSession::Hooks
{
public:
    // The byte stream of one connection (remote/server/SocketStream.h).
    class SocketStream;
    class PlainSocketStream;
    class TlsSocketStream;

    using CommandHandler = std::function<juce::var (const juce::String& method, const juce::var& params)>;

    // Set before startListening and left alone while the server runs: the
    // server threads read them without a lock (thread start orders the writes).
    CommandHandler commandHandler;
    std::function<void (const juce::String&)> onLog;
    juce::File webRoot;
    juce::File credentialsFolder;
    std::function<void (bool)> onMonitorStreamActiveChanged; // called on a client thread; post onwards
    std::function<juce::var()> monitorStreamFormatProvider;
    bool allowNetworkAccess = false;
    bool tlsEnabled = true; // only tests of the plain protocol turn it off
    int authFailureDelayStepMs = 1000; // each failed sign-in delays its answer one step more

    // Signed-in connections. A connection is pending from accept until it is
    // signed in (or upgraded, when no sign-in is needed); pending ones are
    // counted apart, so they never keep a signed-in client out. An address
    // whose share is full gives up its oldest pending connection that has
    // waited a second to a newcomer. Each pending stage has a deadline.
    static constexpr int maxConnections = 32;
    int maxPendingConnections = 64;
    int maxPendingPerAddress = 8;
    int handshakeTimeLimitMs = 1500;    // the TLS handshake
    int requestHeadTimeLimitMs = 1500;  // the HTTP request head, after the TLS handshake
    int signInTimeLimitMs = 10000;      // from the upgrade to a successful sign-in

    static constexpr std::uint64_t maxMessageBytesBeforeAuth = 64 * 1024;
    static constexpr std::uint64_t maxMessageBytesAfterAuth = 64 * 1024 * 1024;
    static constexpr int topicIntervalMs = 50;
    static constexpr int maxQueuedMonitorFrames = 8;
    static constexpr int stuckWriteLimitMs = 2000;

    WebSocketControlServer();
    ~WebSocketControlServer() override;

    static juce::String bindAddress (bool networkAccessAllowed);

    bool startListening (int port);
    void stop();
    int getPort() const override { return port; }
    // The port the next start uses, 1025..65535 (default 5555). Only while
    // stopped: the connection threads read it. Only tests call it: the shell
    // gives the configured port to its start.
    void setPort (int newPort);

    // Any thread; a password change leaves signed-in connections signed in.
    void setPassword (const juce::String& password);
    // Any thread. Also signs in a client from a loopback address: the
    // program hands it to the helper programs it starts. Empty: none.
    void setLocalClientToken (const juce::String& token);

    // Any thread. The newest value per topic (trimmed; empty ignored) is kept;
    // each subscribed client's thread sends it at most once per 50 ms.
    void setNamedValue (const juce::String& topic, const juce::var& value);
    bool hasSubscribers (const juce::String& topic) const;

    bool hasMonitorStreamSubscribers() const;
    // Queues one binary frame to each subscriber (at most 8 waiting; the
    // oldest is dropped); never waits on a socket.
    void writeMonitorStreamFrame (const void* bytes, std::size_t count);

    int getConnectionCount() const;

    // Share of the window since the last call that each method's commands
    // took (0..1), then a new window starts. Any thread.
    std::vector<std::pair<juce::String, float>> takeCommandLoadShares();

private:
    struct ClientConn;
    class ClientThread;
    struct TopicValue
    {
        juce::String json; // the whole event message, serialised once
        std::uint64_t version = 0;
    };

    void run() override;
    void reapFinishedClients();
    // Accept thread: whether a new connection from the address may start,
    // closing the oldest pending one of the same address when its share is
    // full, or of a fuller address when all pending places are taken.
    bool admitPending (const juce::String& address);

    // On a connection's own thread, from accept to close.
    bool clientShouldEnd() const;
    bool clientShouldEnd (const ClientConn& client) const;
    // Moves the connection to the signed-in count once it may send commands;
    // false when every signed-in place is taken.
    bool takeSignedInPlace (ClientConn& client);
    bool wrapAcceptedSocket (ClientConn& client);
    bool performHandshake (ClientConn& client);
    void serveStaticFile (SocketStream& stream, const juce::String& path);
    void serveDiagnosticPage (SocketStream& stream, const juce::String& path);
    void sendHttpResponse (SocketStream& stream, int status, const juce::String& contentType, const void* body,
                           std::size_t size);
    void sendHttpResponse (SocketStream& stream, int status, const juce::String& body);
    void clientReadLoop (ClientConn& client);
    bool handleFrame (ClientConn& client, const WebSocketMessage& message);
    bool flushPendingEvents (ClientConn& client);
    bool sendQueuedMonitorFrames (ClientConn& client);
    bool sendJson (ClientConn& client, const juce::var& value);
    bool sendTextFrame (SocketStream& stream, const juce::String& json);
    bool sendBinaryFrame (SocketStream& stream, const void* bytes, std::size_t count);
    // Bounded: the whole buffer goes out, or the client took nothing for 2 s.
    bool writeAll (SocketStream& stream, const void* data, std::size_t size);

    // The first connection of a run loads or makes them; later ones copy the texts.
    bool loadOrCreateTlsCredentials();
    void addCommandTime (const juce::String& method, juce::int64 ticks);
    bool isAddressBanned (const juce::String& address);
    void noteAuthFailure (const juce::String& address);
    // A copy of a topic's newest event text and its version; each connection
    // thread decides itself whether it is newer than what it sent and due.
    bool readTopic (const juce::String& topic, TopicValue& out) const;

    // The session's hooks: called on the connection threads, touching only
    // what the locks below guard or what is fixed while the server runs.
    bool isAuthRequired() override;
    bool passwordMatches (const juce::String& candidate) override;
    bool localClientTokenMatches (const juce::String& candidate) override;
    bool hasCommandHandler() override { return static_cast<bool> (commandHandler); }
    juce::var runCommand (const juce::String& method, const juce::var& params) override;
    bool startMonitorStream (bool alreadySubscribed, juce::var& format) override;
    void stopMonitorStream() override;
    void log (const juce::String& line) override;

    std::unique_ptr<juce::StreamingSocket> listener; // accept thread only, once started
    int port = 5555;
    juce::StringArray ownHostNames; // fixed at startListening
    std::atomic<bool> stopping {false};

    // Loaded or made once, by the first connection thread that needs them;
    // every connection copies the texts under the lock.
    std::mutex credentialsLock;
    juce::String certificatePem, privateKeyPem;
    bool credentialsLoaded = false;

    mutable std::mutex passwordLock;
    juce::String password;
    juce::String localClientToken;

    // Made by the accept thread, index-aligned; a connection and its thread
    // are deleted together by the accept thread's reap (once its thread has
    // ended) or by stop(). Other threads read the list under the lock and
    // never keep a pointer past it.
    mutable std::mutex clientsLock;
    std::vector<std::shared_ptr<ClientConn>> clients;
    std::vector<std::unique_ptr<ClientThread>> clientThreads;

    // Newest value per topic, index-aligned: replaced in place by
    // setNamedValue (any thread), copied out by the connection threads; an
    // old text is retired when it is replaced.
    mutable std::mutex eventsLock;
    juce::StringArray pendingTopics;
    std::vector<TopicValue> pendingValues;
    std::uint64_t topicVersion = 0;

    std::mutex monitorLock; // orders the stream's on/off notices
    int monitorSubscribers = 0;

    std::mutex loadLock;
    std::map<juce::String, double> commandTimeByMethod; // nanoseconds in the current window
    juce::int64 loadWindowStart;
    const juce::String noMethod {"(no method)"};

    // Failed sign-ins per peer address, written by connection threads, read
    // by the accept thread; entries older than 10 minutes are dropped.
    std::mutex banLock;
    std::map<juce::String, std::vector<juce::uint32>> authFailuresByAddress;
    std::map<juce::String, juce::uint32> bannedUntil;
};

// Host names the server answers to: the loopback names, the certificate's
// local name and, with network access, the machine's addresses.
juce::StringArray controlServerHostNames (bool networkAccessAllowed);
// The addresses the preferences show as "https://" + address + ":" + port:
// 127.0.0.1, and with network access the machine's addresses.
juce::StringArray controlWebUiAddresses (bool networkAccessAllowed, const juce::StringArray& machineAddresses);
extern const char* const controlServerLocalHostName;
} // namespace Virodad
