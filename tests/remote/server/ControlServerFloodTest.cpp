#include "ControlTestClient.h"
#include "remote/ControlReplies.h"
#include "remote/server/TlsCredentials.h"
#include "remote/server/WebSocketControlServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// A TCP connection to the loopback server from a loopback address of its own
// (127.0.0.x), so a flood and a good client are different peers.
struct RawConnection
{
    RawConnection (const char* from, int port)
    {
        fd = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        ::inet_pton (AF_INET, from, &local.sin_addr);
        sockaddr_in server {};
        server.sin_family = AF_INET;
        server.sin_port = htons (static_cast<std::uint16_t> (port));
        ::inet_pton (AF_INET, "127.0.0.1", &server.sin_addr);
        if (fd < 0 || ::bind (fd, reinterpret_cast<sockaddr*> (&local), sizeof (local)) != 0
            || ::connect (fd, reinterpret_cast<sockaddr*> (&server), sizeof (server)) != 0)
            closeNow();
    }
    ~RawConnection() { closeNow(); }
    void closeNow()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }
    bool send (const juce::String& text) const
    {
        return fd >= 0 && ::send (fd, text.toRawUTF8(), text.getNumBytesAsUTF8(), MSG_NOSIGNAL) == (ssize_t) text.getNumBytesAsUTF8();
    }
    bool sendByte (std::uint8_t byte) const { return fd >= 0 && ::send (fd, &byte, 1, MSG_NOSIGNAL) == 1; }
    // Waits up to timeoutMs, reading what comes; false once the server closed.
    bool stillOpen (int timeoutMs) const
    {
        if (fd < 0)
            return false;
        pollfd p {fd, POLLIN, 0};
        if (::poll (&p, 1, timeoutMs) <= 0)
            return true;
        char buffer[4096];
        return ::recv (fd, buffer, sizeof (buffer), MSG_DONTWAIT) > 0;
    }
    int fd = -1;
};

const juce::String upgradeHead = "GET /v1/control HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                 "Sec-WebSocket-Version: 13\r\n\r\n";

// How one flood connection behaves until the server closes it: true to go on.
using Behaviour = std::function<bool (RawConnection&, int step)>;

// Connections that upgrade, then send one byte of a frame now and then, never signing in.
bool upgradeAndIdle (RawConnection& c, int step)
{
    if (step == 0)
        return c.send (upgradeHead);
    return c.sendByte (0x81) && c.stillOpen (300);
}

// A TLS record trickled a byte at a time.
bool trickleTlsRecord (RawConnection& c, int step)
{
    static const std::uint8_t hello[] {0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03};
    return c.sendByte (hello[step % (int) sizeof (hello)]) && c.stillOpen (100);
}

// An HTTP head that never ends.
bool slowRequestHead (RawConnection& c, int step)
{
    static const char head[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    const auto byte = step < (int) sizeof (head) - 1 ? (std::uint8_t) head[step] : (std::uint8_t) 'a';
    return c.sendByte (byte) && c.stillOpen (100);
}

// Each of its threads keeps one connection going, opening a new one whenever
// the server closes it, until the flood is stopped.
struct Flood
{
    Flood (int port, int count, const Behaviour& behaviour, const juce::StringArray& addresses)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([this, port, behaviour, address = addresses[i % addresses.size()]]
                                  {
                                      while (! stop.load())
                                      {
                                          RawConnection c (address.toRawUTF8(), port);
                                          for (int step = 0; ! stop.load() && behaviour (c, step); ++step)
                                          {
                                          }
                                          juce::Thread::sleep (20);
                                      }
                                  });
        juce::Thread::sleep (500); // every connection is in place
    }
    ~Flood()
    {
        stop = true;
        for (auto& thread : threads)
            thread.join();
    }
    std::atomic<bool> stop {false};
    std::vector<std::thread> threads;
};

int runTool (const juce::StringArray& command, juce::String& output, int timeoutMs)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (timeoutMs);
    return static_cast<int> (process.getExitCode());
}

struct FloodFixture
{
    explicit FloodFixture (bool tls)
    {
        folder = juce::File::createTempFile ("controlflood");
        folder.createDirectory();
        server.credentialsFolder = folder;
        server.tlsEnabled = tls;
        server.authFailureDelayStepMs = 10;
        server.setPassword ("good secret");
        server.commandHandler = [] (const juce::String&, const juce::var&) { return makeControlSuccess (juce::var (7)); };
        serverLog.attach (server);
        if (tls)
            loadOrCreateTlsCredentials (folder, currentLocalAddresses(), [] (const juce::String&) {});
        port = startOnFreePort (server);
    }
    ~FloodFixture()
    {
        server.stop();
        folder.deleteRecursively();
    }

    // One good try: connect, sign in and get a command answered (plain), or
    // fetch the page over TLS trusting only the server's certificate.
    double goodTryMs()
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        bool served = false;
        if (server.tlsEnabled)
        {
            juce::String out;
            served = runTool ({"curl", "-sS", "--max-time", "2", "--cacert", folder.getChildFile ("control-cert.pem").getFullPathName(),
                               "https://127.0.0.1:" + juce::String (port) + "/"},
                              out, 3000)
                         == 0
                     && out.contains ("Virodad WebSocket Control");
        }
        else
        {
            ControlTestClient good;
            if (good.upgrade (port) && good.sendText (R"({"type":"auth","password":"good secret"})")
                && static_cast<bool> (good.readJson (2000)["data"]["authenticated"]) && good.sendText (R"({"id":1,"method":"x"})"))
                served = static_cast<int> (good.readJson (2000)["data"]) == 7;
        }
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        return served ? took : 1.0e9;
    }

    juce::File folder;
    ServerLog serverLog;
    WebSocketControlServer server;
    int port = -1;
};

TEST (ControlServerFlood, AGoodClientIsServedWhileConnectionsThatNeverSignInFloodTheServer)
{
    struct Case
    {
        const char* name;
        bool tls;
        int connections;
        Behaviour behaviour;
        juce::StringArray addresses;
    };
    const Case cases[] {
        {"upgraded, never signing in", false, 40, upgradeAndIdle, {"127.0.0.2"}},
        {"upgraded, from many addresses", false, 90, upgradeAndIdle,
         {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.9", "127.0.0.10"}},
        {"TLS record a byte at a time", true, 60, trickleTlsRecord, {"127.0.0.2"}},
        {"slow HTTP heads", false, 60, slowRequestHead, {"127.0.0.2"}},
        // The good client's own address: a local program beside the user's browser.
        {"upgraded, never signing in, from the good client's address", false, 20, upgradeAndIdle, {"127.0.0.1"}},
        {"TLS record a byte at a time, from the good client's address", true, 20, trickleTlsRecord, {"127.0.0.1"}},
        {"slow HTTP heads, from the good client's address", false, 20, slowRequestHead, {"127.0.0.1"}},
    };
    for (const auto& c : cases)
    {
        FloodFixture f (c.tls);
        ASSERT_GT (f.port, 0);
        Flood flood (f.port, c.connections, c.behaviour, c.addresses);
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            EXPECT_LT (f.goodTryMs(), 2000.0) << c.name << ", try " << attempt << "\n" << f.serverLog.text().getLastCharacters (2000);
            juce::Thread::sleep (juce::jmax (0, 1000 - (int) (juce::Time::getMillisecondCounterHiRes() - start)));
        }
    }
}

TEST (ControlServerFlood, PendingStagesHaveDeadlinesAndAddressesTheirShare)
{
    FloodFixture f (false);
    f.server.stop();
    f.server.signInTimeLimitMs = 300;
    f.server.requestHeadTimeLimitMs = 300;
    f.server.maxPendingConnections = 4;
    f.server.maxPendingPerAddress = 2;
    f.port = startOnFreePort (f.server);
    ASSERT_GT (f.port, 0);

    // Upgraded but never signed in: closed once the sign-in time is up; a silent head likewise.
    {
        RawConnection upgraded ("127.0.0.2", f.port), silent ("127.0.0.3", f.port);
        ASSERT_TRUE (upgraded.send (upgradeHead));
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while ((upgraded.stillOpen (20) || silent.stillOpen (0)) && juce::Time::getMillisecondCounterHiRes() - start < 3000)
        {
        }
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_GT (took, 250.0);
        EXPECT_LT (took, 1500.0);
        EXPECT_TRUE (f.serverLog.text().contains ("sign-in timed out")) << f.serverLog.text();
    }
    f.server.stop();
    f.server.requestHeadTimeLimitMs = 5000;
    f.port = startOnFreePort (f.server);
    ASSERT_GT (f.port, 0);

    // Each address holds two pending places; when all four are taken a new
    // address makes the fullest one give up its oldest.
    RawConnection a1 ("127.0.0.2", f.port);
    juce::Thread::sleep (50);
    RawConnection a2 ("127.0.0.2", f.port), b1 ("127.0.0.3", f.port), c1 ("127.0.0.4", f.port);
    juce::Thread::sleep (50);
    RawConnection a3 ("127.0.0.2", f.port);
    EXPECT_FALSE (a3.stillOpen (200)) << "over the address's share";
    RawConnection d1 ("127.0.0.5", f.port);
    EXPECT_FALSE (a1.stillOpen (200)) << "the oldest of the fullest address gives way";
    for (auto* open : {&a2, &b1, &c1, &d1})
        EXPECT_TRUE (open->stillOpen (0));
    RawConnection b2 ("127.0.0.3", f.port);
    EXPECT_FALSE (b2.stillOpen (200)) << "no address holds more than the newcomer would";
    EXPECT_TRUE (b1.stillOpen (0));
    // Once they have waited a second, the oldest of all gives way even so.
    juce::Thread::sleep (1000);
    RawConnection e1 ("127.0.0.6", f.port);
    EXPECT_FALSE (a2.stillOpen (200));
    for (auto* open : {&b1, &c1, &d1, &e1})
        EXPECT_TRUE (open->stillOpen (0));

    // A signed-in client stays past every deadline.
    ControlTestClient good;
    ASSERT_TRUE (good.upgrade (f.port));
    good.sendText (R"({"type":"auth","password":"good secret"})");
    EXPECT_TRUE (static_cast<bool> (good.readJson()["data"]["authenticated"]));
    juce::Thread::sleep (500);
    good.sendText (R"({"id":1,"method":"x"})");
    EXPECT_EQ (static_cast<int> (good.readJson()["data"]), 7);
}
// A full share of young connections holds no place of its own; once its
// oldest has waited a second, a newcomer from the same address takes its place.
TEST (ControlServerFlood, AFullShareGivesUpItsOldestToANewcomerOfTheSameAddress)
{
    FloodFixture f (false);
    f.server.stop();
    f.server.requestHeadTimeLimitMs = 5000;
    f.server.maxPendingPerAddress = 2;
    f.port = startOnFreePort (f.server);
    ASSERT_GT (f.port, 0);

    RawConnection a1 ("127.0.0.1", f.port);
    juce::Thread::sleep (50);
    RawConnection a2 ("127.0.0.1", f.port), a3 ("127.0.0.1", f.port);
    EXPECT_TRUE (a3.stillOpen (200)) << "young ones take shared places";
    for (auto* open : {&a1, &a2})
        EXPECT_TRUE (open->stillOpen (0));
    juce::Thread::sleep (1000);
    RawConnection a4 ("127.0.0.1", f.port);
    EXPECT_FALSE (a1.stillOpen (200)) << "the oldest of the full share gives way";
    for (auto* open : {&a2, &a3, &a4})
        EXPECT_TRUE (open->stillOpen (0));
    EXPECT_TRUE (f.serverLog.text().contains ("pending connection closed to make room")) << f.serverLog.text();
}
} // namespace
} // namespace Virodad
