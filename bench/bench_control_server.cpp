// The control server on loopback through an Mbed TLS WebSocket client that
// trusts only the server's own certificate: "ping" round trips (p50, p99),
// one and sixteen connections pipelining pings, and connect-to-hello time.
// Commands go to a stand-in handler that answers at once, or, for
// "transport.getState", the program's road: posted to the message thread
// (with a window open there when a display is set) and run on a store.
#include "remote/ControlCommandBridge.h"
#include "remote/ControlCommandExecutor.h"
#include "remote/ControlReplies.h"
#include "remote/commands/TransportCommands.h"
#include "store/StateStore.h"
#include "support/DesktopWindows.h"
#include "remote/server/TlsCredentials.h"
#include "remote/server/WebSocketControlServer.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Runs two TLS WebSocket servers in this process and measures them from blocking clients.
// BenchServer is created on first use and answers each command on the spot; MessageThreadBench is
// built by main and sends each command through the message thread to an executor with a store.
// Both keep their credentials in a temporary folder of their own and hand the certificate to
// TlsClient, which connects, upgrades to WebSocket and exchanges frames. The main thread has to
// keep dispatching messages while the runner thread measures, or the commands posted to it would
// get no answer.
struct BenchServer
{
    BenchServer()
    {
        folder = juce::File::createTempFile ("benchcontrol");
        folder.createDirectory();
        server.credentialsFolder = folder;
        server.commandHandler = [] (const juce::String&, const juce::var&) { return Virodad::makeControlSuccess (1); };
        // Reads from the same folder the server was given, so clients trust the certificate that
        // the server presents.
        certificate = Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {})
                          .certificatePem;
        // Keeps the first port that startListening accepts. The other server searches from 45200,
        // so the two ranges do not overlap.
        for (port = 45100; port < 45200 && ! server.startListening (port); ++port) {}
    }
    ~BenchServer()
    {
        // The server stops before its credentials folder is deleted.
        server.stop();
        folder.deleteRecursively();
    }
    static BenchServer& get()
    {
        // Initialisation of a local static is thread-safe, so the sixteen threads of
        // BM_PipelinedPings can all arrive here first and still share one server.
        static BenchServer instance;
        return instance;
    }
    juce::File folder;
    Virodad::WebSocketControlServer server;
    juce::String certificate;
    int port = 0;
};

// One connection for use by one thread: connect once, then sendText and readMessage, which block.
// After connect the Mbed TLS contexts point at each other (ssl to config and net, config to ca and
// drbg, drbg to entropy), so the object must stay where it is in memory.
class TlsClient
{
public:
    TlsClient()
    {
        // Every context is initialised here, before anything can fail, so the destructor can free
        // them all even when connect gives up at its first step.
        mbedtls_net_init (&net);
        mbedtls_ssl_init (&ssl);
        mbedtls_ssl_config_init (&config);
        mbedtls_x509_crt_init (&ca);
        mbedtls_ctr_drbg_init (&drbg);
        mbedtls_entropy_init (&entropy);
    }
    ~TlsClient()
    {
        // The close notice is written through the socket, so it has to go before the socket is
        // freed.
        mbedtls_ssl_close_notify (&ssl);
        mbedtls_net_free (&net);
        mbedtls_ssl_free (&ssl);
        mbedtls_ssl_config_free (&config);
        mbedtls_x509_crt_free (&ca);
        mbedtls_ctr_drbg_free (&drbg);
        mbedtls_entropy_free (&entropy);
    }

    // Returns true only once the TLS handshake is done and the server has answered the upgrade
    // with status 101. Any earlier failure returns false and leaves the cleanup to the destructor.
    bool connect (int port, const juce::String& certificatePem)
    {
        const char* personal = "bench client";
        const auto request = "GET /v1/control HTTP/1.1\r\nHost: localhost:" + juce::String (port)
                           + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                             "Sec-WebSocket-Version: 13\r\n\r\n";
        // For PEM text the length given to the parser must include the closing null byte, hence
        // the + 1.
        if (mbedtls_ctr_drbg_seed (&drbg, mbedtls_entropy_func, &entropy, reinterpret_cast<const unsigned char*> (personal),
                                   std::strlen (personal)) != 0
            || mbedtls_x509_crt_parse (&ca, reinterpret_cast<const unsigned char*> (certificatePem.toRawUTF8()),
                                       certificatePem.getNumBytesAsUTF8() + 1) != 0
            || mbedtls_net_connect (&net, "127.0.0.1", juce::String (port).toRawUTF8(), MBEDTLS_NET_PROTO_TCP) != 0
            || mbedtls_ssl_config_defaults (&config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                            MBEDTLS_SSL_PRESET_DEFAULT) != 0)
            return false;
        // Turns off Nagle's algorithm. Small frames would otherwise be held back while earlier
        // data is unacknowledged, and that wait would show up in the round-trip times.
        int on = 1;
        ::setsockopt (net.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof (on));
        // The handshake fails unless the certificate checks out against ca, which holds just the
        // one passed in; the null below means no revocation list.
        mbedtls_ssl_conf_authmode (&config, MBEDTLS_SSL_VERIFY_REQUIRED);
        mbedtls_ssl_conf_ca_chain (&config, &ca, nullptr);
        mbedtls_ssl_conf_rng (&config, mbedtls_ctr_drbg_random, &drbg);
        if (mbedtls_ssl_setup (&ssl, &config) != 0 || mbedtls_ssl_set_hostname (&ssl, "localhost") != 0)
            return false;
        mbedtls_ssl_set_bio (&ssl, &net, mbedtls_net_send, mbedtls_net_recv, nullptr);
        if (mbedtls_ssl_handshake (&ssl) != 0 || ! writeAll (request.toRawUTF8(), request.getNumBytesAsUTF8()))
            return false;
        std::string head;
        // Reads one byte at a time to stop exactly after the blank line; a larger read could
        // swallow the start of the first frame. The TLS layer holds the decrypted record, so this
        // does not cost a system call per byte.
        while (head.find ("\r\n\r\n") == std::string::npos)
        {
            char c = 0;
            if (mbedtls_ssl_read (&ssl, reinterpret_cast<unsigned char*> (&c), 1) != 1)
                return false;
            head += c;
        }
        return head.rfind ("HTTP/1.1 101", 0) == 0;
    }

    // Sends the text as one masked frame. The 7-bit length field limits it to 125 bytes; the
    // longest request used here, the transport.getState command, has 52.
    bool sendText (const std::string& text)
    {
        // 0x81 marks a final frame of type text. The next byte holds the mask bit and the length:
        // the 15 bytes of {"type":"ping"} give 0x80 | 15 = 0x8f.
        std::vector<unsigned char> frame {0x81};
        frame.push_back (static_cast<unsigned char> (0x80 | text.size())); // short messages only
        // The protocol requires clients to mask their frames. The server unmasks with the four key
        // bytes sent in the frame, so a fixed key works as well as a random one.
        const unsigned char key[4] {9, 8, 7, 6};
        frame.insert (frame.end(), key, key + 4);
        for (std::size_t i = 0; i < text.size(); ++i)
            frame.push_back (static_cast<unsigned char> (text[i] ^ key[i & 3]));
        return writeAll (frame.data(), frame.size());
    }

    // Takes one frame as one message and replaces the contents of payload. Server frames carry no
    // mask, so the payload follows the length directly.
    bool readMessage (std::string& payload)
    {
        unsigned char head[2];
        if (! readExact (head, 2))
            return false;
        std::size_t length = head[1] & 0x7f;
        // A length of 126 means the real one follows in 2 bytes, 127 means 8 bytes, highest byte
        // first: 0x01 0x2c gives 1 * 256 + 44 = 300.
        if (length >= 126)
        {
            unsigned char extended[8];
            const std::size_t count = length == 126 ? 2 : 8;
            if (! readExact (extended, count))
                return false;
            length = 0;
            for (std::size_t i = 0; i < count; ++i)
                length = (length << 8) | extended[i];
        }
        payload.resize (length);
        return readExact (reinterpret_cast<unsigned char*> (payload.data()), length);
    }

private:
    bool writeAll (const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        while (size > 0)
        {
            // One call may accept only part of the data, since a TLS record has a maximum size, so
            // the loop goes on from where the last call stopped.
            const int n = mbedtls_ssl_write (&ssl, bytes, size);
            if (n <= 0)
                return false;
            bytes += n;
            size -= static_cast<std::size_t> (n);
        }
        return true;
    }
    bool readExact (unsigned char* buffer, std::size_t size)
    {
        while (size > 0)
        {
            const int n = mbedtls_ssl_read (&ssl, buffer, size);
            // Zero means the peer closed the connection and a negative value is an error; both end
            // the read, even halfway through a message.
            if (n <= 0)
                return false;
            buffer += n;
            size -= static_cast<std::size_t> (n);
        }
        return true;
    }

    mbedtls_net_context net;
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt ca;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_context entropy;
};

// Sorts the caller's samples in place. With 50 samples p50 is the one at index 25 and p99 the one
// at index 49, the slowest; with 200, p99 is at index 198.
void reportPercentiles (benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    std::sort (ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min (ms.size() - 1, ms.size() * 99 / 100)];
}

// One request at a time: each waits for its reply before the next goes.
void roundTrips (benchmark::State& state, int port, const juce::String& certificate, const char* request)
{
    TlsClient client;
    // Connecting comes before the loop, so the handshake is not part of any sample.
    if (! client.connect (port, certificate))
        return state.SkipWithError ("connect failed");
    std::vector<double> ms;
    std::string reply;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        client.sendText (request);
        if (! client.readMessage (reply))
            return state.SkipWithError ("read failed");
        ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }
    reportPercentiles (state, ms);
}

void BM_PingRoundTrip (benchmark::State& state)
{
    auto& s = BenchServer::get();
    roundTrips (state, s.port, s.certificate, R"({"type":"ping","id":"p"})");
}
// Wall time is what counts here: the client thread spends the round trip blocked, which its CPU
// time would not show.
BENCHMARK (BM_PingRoundTrip)->UseRealTime();

// The handler ignores the method and returns a fixed success, so this is the cost of the server's
// command path without any work behind it. BM_CommandThroughTheMessageThread sends the same
// request, so the gap between the two is the thread hop plus the execution.
void BM_CommandRoundTrip (benchmark::State& state)
{
    auto& s = BenchServer::get();
    roundTrips (state, s.port, s.certificate, R"({"id":"c","method":"transport.getState","params":{}})");
}
BENCHMARK (BM_CommandRoundTrip)->UseRealTime();

// The program's command road: the connection thread posts the command to the
// message thread and waits; the executor answers from the store there.
class MessageThreadHost final : public Virodad::ControlCommandHost
{
public:
    MessageThreadHost()
    {
        store.replaceState (VirodadStore::makeDefaultAppState (8), true);
        Virodad::addTransportCommands (executor);
    }
    ~MessageThreadHost() override { revokeControlCommandReferences(); }

    VirodadStore::StateStore& getControlStore() override { return store; }
    int getSelectedTrackIndex() override { return 0; }
    bool isAudioExportRunning() override { return false; }
    bool isShuttingDown() const override { return shuttingDown.load(); }
    juce::var executeControlCommand (const juce::String& method, const juce::var& params) override
    {
        return executor.execute (method, params);
    }

    // Atomic because the main thread sets it while a connection thread may be asking
    // isShuttingDown.
    std::atomic<bool> shuttingDown {false};
    VirodadStore::StateStore store;
    Virodad::ControlCommandExecutor executor {*this};
};

// Made by main on the message thread before the benchmarks run, stopped after.
struct MessageThreadBench
{
    MessageThreadBench()
    {
        folder = juce::File::createTempFile ("benchcontrolmt");
        folder.createDirectory();
        server.credentialsFolder = folder;
        // The handler captures this and uses host, so the object must not move while the server
        // runs.
        server.commandHandler = [this] (const juce::String& method, const juce::var& params)
        { return Virodad::executeControlCommandOnMessageThread (host, method, params); };
        certificate = Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {})
                          .certificatePem;
        for (port = 45200; port < 45300 && ! server.startListening (port); ++port) {}
    }
    ~MessageThreadBench()
    {
        // By now the dispatch loop has ended, so a posted command would not be run. The flag is
        // raised before the server stops, so that commands still under way can see it.
        host.shuttingDown = true;
        server.stop();
        folder.deleteRecursively();
    }
    // Declared before server and so destroyed after it, because the server's handler refers to it.
    MessageThreadHost host;
    juce::File folder;
    Virodad::WebSocketControlServer server;
    juce::String certificate;
    int port = 0;
};
// Set before the runner thread starts and cleared after it is joined, so the benchmarks can read
// it without a lock.
MessageThreadBench* messageThreadBench = nullptr;

void BM_CommandThroughTheMessageThread (benchmark::State& state)
{
    if (messageThreadBench == nullptr)
        return state.SkipWithError ("no message thread");
    roundTrips (state, messageThreadBench->port, messageThreadBench->certificate,
                R"({"id":"c","method":"transport.getState","params":{}})");
}
BENCHMARK (BM_CommandThroughTheMessageThread)->UseRealTime();

// The server takes at most eight handshakes at a time and closes the rest at
// once, so clients that start together try again a little later.
std::unique_ptr<TlsClient> connectPatiently (const BenchServer& s)
{
    // The pauses between tries add up to at most one second. Each try builds a new client, because
    // a failed connect leaves its contexts half set up.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        auto client = std::make_unique<TlsClient>();
        if (client->connect (s.port, s.certificate))
            return client;
        juce::Thread::sleep (20);
    }
    return nullptr;
}

// Each thread is one connection sending batches of pings before it reads the
// replies; with several threads the rate is that of all of them together.
void BM_PipelinedPings (benchmark::State& state)
{
    auto& s = BenchServer::get();
    auto client = connectPatiently (s);
    if (client == nullptr)
        return state.SkipWithError ("connect failed");
    constexpr int batch = 1000;
    std::string reply;
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
            client->sendText (R"({"type":"ping"})");
        for (int i = 0; i < batch; ++i)
            if (! client->readMessage (reply))
                return state.SkipWithError ("read failed");
    }
    // Counts the pings of this thread; the library adds up the threads, so one iteration on each
    // of 16 threads makes 16000 items.
    state.SetItemsProcessed (state.iterations() * batch);
}
BENCHMARK (BM_PipelinedPings)->UseRealTime()->Unit (benchmark::kMillisecond)->Threads (1)->Threads (16);

void BM_ConnectToHello (benchmark::State& state)
{
    auto& s = BenchServer::get();
    std::vector<double> ms;
    std::string reply;
    // The client is local to the loop body. A sample ends when the reply is in, while the
    // library's own time also covers closing the connection.
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        TlsClient client;
        if (! client.connect (s.port, s.certificate) || ! client.sendText (R"({"type":"hello"})") || ! client.readMessage (reply))
            return state.SkipWithError ("hello failed");
        ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }
    reportPercentiles (state, ms);
}
BENCHMARK (BM_ConnectToHello)->UseRealTime()->Iterations (50)->Unit (benchmark::kMillisecond);
} // namespace

// The benchmarks run on a thread of their own while this one is the message
// thread, as in the program.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    const bool display = VirodadTest::prepareDesktopForWindows();
    // Makes the main thread the message thread, so it must come before the window and the bench,
    // and it outlives both.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::DocumentWindow> window;
    if (display && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        window = std::make_unique<juce::DocumentWindow> ("bench", juce::Colours::black, juce::DocumentWindow::allButtons);
        window->setSize (800, 600);
        window->setVisible (true);
    }
    auto bench = std::make_unique<MessageThreadBench>();
    messageThreadBench = bench.get();
    std::thread runner ([]
    {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // Called from the runner once all results are out; it makes runDispatchLoop below return.
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    // The runner must be finished before the bench it reads through the global pointer is
    // destroyed.
    runner.join();
    messageThreadBench = nullptr;
    bench.reset();
    window.reset();
    return 0;
}
