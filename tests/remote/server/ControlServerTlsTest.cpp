/*
 * Checks the control server's TLS side from outside, with curl, openssl and a Python client run as
 * separate processes, and checks directly how credentials are stored, reused and renewed.
 * TlsFixture gives a test its own server, log and temporary credentials folder; the tools trust
 * the certificate found in that folder. Tests that need the certificate file early call
 * loadOrCreateTlsCredentials on the same folder, which writes a pair or loads the one already
 * there. RawTlsClient serves the last test, which has to see the bytes beneath the TLS session.
 */
#include "ControlTestClient.h"
#include "remote/server/TlsCredentials.h"
#include "remote/server/WebSocketControlServer.h"

#include <gtest/gtest.h>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Runs a tool and gives its output and exit code.
int runTool (const juce::StringArray& command, juce::String& output, int timeoutMs = 10000)
{
    // Arguments are passed as a list, so no shell splits or expands them; commands that need a
    // pipe name sh -c themselves. A tool that cannot be started gives -1 and leaves output as it
    // was, so checks for a non-zero code also pass when the tool is absent.
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    // Reads until the tool closes its output, so a talkative tool cannot stall on a full pipe. The
    // time limit below starts only after that, which is why the curl calls carry their own
    // --max-time.
    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (timeoutMs);
    return static_cast<int> (process.getExitCode());
}

// Owns one server with its log and credentials folder. The handler answers every command with the
// same JSON, since these tests look at the transport and not at commands.
struct TlsFixture
{
    TlsFixture()
    {
        folder = juce::File::createTempFile ("controltls");
        folder.createDirectory();
        // Set before start, so the certificate and key are kept in the temporary folder whose
        // files the tests read.
        server.credentialsFolder = folder;
        serverLog.attach (server);
        server.commandHandler = [] (const juce::String&, const juce::var&) { return juce::JSON::parse (R"({"ok":true,"data":42})"); };
    }
    ~TlsFixture()
    {
        // The server stops first, so it is no longer running when its credentials folder is
        // deleted.
        server.stop();
        folder.deleteRecursively();
    }
    // Keeps the port for building URLs and also returns it, so a test can assert that it is above
    // 0 before going on.
    int start() { return port = startOnFreePort (server); }
    juce::String log() const { return serverLog.text(); }
    juce::File cert() const { return folder.getChildFile ("control-cert.pem"); }

    // Members are destroyed in reverse order: the server goes before the log attached to it.
    juce::File folder;
    ServerLog serverLog;
    WebSocketControlServer server;
    int port = -1;
};

TEST (ControlServerTls, RealToolsTrustOnlyTheGeneratedLeaf)
{
    TlsFixture f;
    ASSERT_GT (f.start(), 0);
    const auto url = "https://127.0.0.1:" + juce::String (f.port) + "/";

    // Without the certificate curl refuses; with it (never -k) the page loads.
    juce::String out;
    // The certificate is self-signed and unknown to the system's trust store, so curl has to end
    // with an error.
    EXPECT_NE (runTool ({"curl", "-sS", "--max-time", "10", url}, out), 0);
    ASSERT_TRUE (f.cert().existsAsFile()) << f.log();
    EXPECT_EQ (runTool ({"curl", "-sS", "--max-time", "10", "--cacert", f.cert().getFullPathName(), url}, out), 0) << out;
    EXPECT_TRUE (out.contains ("Virodad WebSocket Control")); // no web folder: the diagnostic page
    // The same certificate must also match by host name: the first URL is checked against its IP
    // entry, this one against DNS:localhost.
    EXPECT_EQ (runTool ({"curl", "-sS", "--max-time", "10", "--cacert", f.cert().getFullPathName(),
                         "https://localhost:" + juce::String (f.port) + "/"}, out), 0) << out;

    // The echo gives s_client an input that ends, so it leaves after the handshake. With
    // -verify_return_error a failed verification ends the handshake, so exit code 0 covers the
    // trust check too.
    EXPECT_EQ (runTool ({"sh", "-c", "echo | openssl s_client -connect 127.0.0.1:" + juce::String (f.port)
                                         + " -verify_return_error -CAfile " + f.cert().getFullPathName().quoted()
                                         + " -tls1_2"}, out), 0) << out;
    EXPECT_TRUE (out.contains ("Verify return code: 0 (ok)")) << out;
    // A client that lists its largest curve first still exchanges keys on a fast one.
    EXPECT_EQ (runTool ({"sh", "-c", "echo | openssl s_client -connect 127.0.0.1:" + juce::String (f.port)
                                         + " -verify_return_error -CAfile " + f.cert().getFullPathName().quoted()
                                         + " -tls1_2 -curves P-521:P-384:P-256"}, out), 0) << out;
    // openssl prints P-256 as prime256v1. The client listed P-521 and P-384 ahead of it, so this
    // shows the server's choice and not the client's.
    EXPECT_TRUE (out.contains ("Server Temp Key: ECDH, prime256v1")) << out;
    // Below TLS 1.2 nothing is offered.
    EXPECT_NE (runTool ({"sh", "-c", "echo | openssl s_client -connect 127.0.0.1:" + juce::String (f.port)
                                         + " -tls1_1 -cipher DEFAULT@SECLEVEL=0"}, out), 0);

    EXPECT_EQ (runTool ({"openssl", "x509", "-in", f.cert().getFullPathName(), "-noout", "-text"}, out), 0);
    EXPECT_TRUE (out.contains ("CA:FALSE")) << out;
    EXPECT_TRUE (out.contains ("Digital Signature, Key Encipherment")) << out;
    EXPECT_TRUE (out.contains ("TLS Web Server Authentication")) << out;
    EXPECT_TRUE (out.contains ("DNS:localhost")) << out;
    EXPECT_TRUE (out.contains ("IP Address:127.0.0.1")) << out;
    // The address must be followed by a line end or a comma. Without that, a longer last group
    // such as 1F would match as well.
    EXPECT_TRUE (out.contains ("IP Address:0:0:0:0:0:0:0:1\n") || out.contains ("IP Address:0:0:0:0:0:0:0:1,")) << out;
    // -checkend exits with 0 if the certificate is still valid that many seconds from now. Valid
    // after 396 days (34214400 s) but expired after 398 (34387200 s) puts the lifetime at about
    // 397 days.
    EXPECT_EQ (runTool ({"openssl", "x509", "-in", f.cert().getFullPathName(), "-noout", "-checkend",
                         juce::String (396 * 86400)}, out), 0);
    EXPECT_NE (runTool ({"openssl", "x509", "-in", f.cert().getFullPathName(), "-noout", "-checkend",
                         juce::String (398 * 86400)}, out), 0);

    struct stat keyStat {}, folderStat {};
    ASSERT_EQ (::stat (f.folder.getChildFile ("control-key.pem").getFullPathName().toRawUTF8(), &keyStat), 0);
    ASSERT_EQ (::stat (f.folder.getFullPathName().toRawUTF8(), &folderStat), 0);
    // The mask drops the file type bits and leaves the permissions: the key is readable and
    // writable by its owner only, and the folder is open to its owner only.
    EXPECT_EQ (keyStat.st_mode & 0777, 0600u);
    EXPECT_EQ (folderStat.st_mode & 0777, 0700u);
}

TEST (ControlServerTls, WebSocketRunsInsideTlsAndPlainHttpGetsNoAnswer)
{
    TlsFixture f;
    // The pair is on disk before the server starts, so curl can be given the certificate file
    // further down.
    ASSERT_TRUE (loadOrCreateTlsCredentials (f.folder, currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    ASSERT_GT (f.start(), 0);
    juce::String out;
    // A plain request on the TLS port: the handshake fails, no HTTP answer.
    ControlTestClient plain;
    ASSERT_TRUE (plain.connect (f.port));
    const juce::String request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
    // A TLS record starts with its content type, 22 for a handshake. The first byte here is the G
    // of GET, 71, so the server cannot read it as the start of a handshake.
    plain.sendRaw (request.toRawUTF8(), request.getNumBytesAsUTF8());
    EXPECT_FALSE (plain.readAll (3000).contains ("HTTP/1.1"));
    // The log line may come after the client has seen the connection end, so it is polled for up
    // to 100 x 20 ms = 2 s.
    for (int i = 0; i < 100 && ! f.log().contains ("TLS handshake failed"); ++i)
        juce::Thread::sleep (20);
    EXPECT_TRUE (f.log().contains ("TLS handshake failed")) << f.log();

    // The upgrade through curl over TLS, trusting only our certificate.
    EXPECT_EQ (runTool ({"curl", "-sS", "-i", "--max-time", "3", "--http1.1", "--cacert", f.cert().getFullPathName(),
                         "-H", "Connection: Upgrade", "-H", "Upgrade: websocket", "-H", "Sec-WebSocket-Version: 13",
                         "-H", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==",
                         "https://127.0.0.1:" + juce::String (f.port) + "/v1/control"}, out), 28); // kept open: time-out
    EXPECT_TRUE (out.contains ("101 Switching Protocols")) << out;
    // The accept value is computed from the Sec-WebSocket-Key of the request, so the fixed key
    // above always gives this same answer.
    EXPECT_TRUE (out.contains ("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=")) << out;
}

TEST (ControlServerTls, StoredCredentialsAreReusedAndBadOnesRenewed)
{
    const auto folder = juce::File::createTempFile ("controlcreds");
    folder.createDirectory();
    juce::StringArray lines;
    auto log = [&] (const juce::String& line) { lines.add (line); };
    const juce::StringArray addresses {"127.0.0.1", "::1"};

    const auto first = loadOrCreateTlsCredentials (folder, addresses, log);
    ASSERT_TRUE (first.isValid());
    const auto second = loadOrCreateTlsCredentials (folder, addresses, log);
    // Equal PEM text means the stored certificate was loaded; a newly made one would differ, as
    // the third call shows.
    EXPECT_EQ (second.certificatePem, first.certificatePem) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("Loaded TLS credentials"));

    // A new address: a new certificate that still names the old ones.
    const auto third = loadOrCreateTlsCredentials (folder, {"127.0.0.1", "::1", "10.1.2.3"}, log);
    EXPECT_NE (third.certificatePem, first.certificatePem);
    juce::String out;
    runTool ({"openssl", "x509", "-in", folder.getChildFile ("control-cert.pem").getFullPathName(), "-noout", "-text"}, out);
    EXPECT_TRUE (out.contains ("IP Address:10.1.2.3")) << out;
    // The names file holds one address a line, joined with CR LF and without a final line break,
    // in the order in which they were given.
    EXPECT_EQ (folder.getChildFile ("control-cert-sans.txt").loadFileAsString(), "127.0.0.1\r\n::1\r\n10.1.2.3");

    // An old-style CA certificate of 20 years is replaced by a leaf.
    const auto certPath = folder.getChildFile ("control-cert.pem").getFullPathName();
    const auto keyPath = folder.getChildFile ("control-key.pem").getFullPathName();
    // openssl overwrites key and certificate together, so the two still match. The renewal must
    // therefore come from the certificate's content, and the log has to name the CA flag.
    ASSERT_EQ (runTool ({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyPath, "-out", certPath,
                         "-days", "7300", "-subj", "/CN=Old", "-addext", "basicConstraints=critical,CA:TRUE"}, out), 0) << out;
    // Emptied before each renewal, so the message looked for can only come from the next call.
    lines.clear();
    const auto renewed = loadOrCreateTlsCredentials (folder, {"127.0.0.1", "::1", "10.1.2.3"}, log);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("is a CA - regenerating")) << lines.joinIntoString ("\n");
    runTool ({"openssl", "x509", "-in", certPath, "-noout", "-text"}, out);
    EXPECT_TRUE (out.contains ("CA:FALSE"));

    // Garbage in the key file.
    folder.getChildFile ("control-key.pem").replaceWithText ("garbage");
    lines.clear();
    // An unreadable key must not make the call fail: it still returns a usable pair, made anew.
    EXPECT_TRUE (loadOrCreateTlsCredentials (folder, addresses, log).isValid());
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("unreadable - regenerating"));
    folder.deleteRecursively();
}

// The certificate's subjectAltName as openssl reads it, one name a line.
juce::StringArray subjectAltNames (const juce::File& certificate)
{
    // Goes through openssl instead of mbedTLS, so the names are read by a different library from
    // the one the server uses.
    juce::String out;
    runTool ({"openssl", "x509", "-in", certificate.getFullPathName(), "-noout", "-ext", "subjectAltName"}, out);
    juce::StringArray names;
    names.addTokens (out.fromFirstOccurrenceOf ("\n", false, false), ",", {});
    names.trim();
    names.removeEmptyStrings();
    return names;
}

TEST (ControlServerTls, AddressesAreNamedInNetworkByteOrder)
{
    const auto folder = juce::File::createTempFile ("controlsans");
    folder.createDirectory();
    juce::StringArray lines;
    auto log = [&] (const juce::String& line) { lines.add (line); };
    // The IPv6 addresses have groups that change when their two bytes are swapped, such as fd00
    // and 00fd, so a wrong byte order cannot go unnoticed.
    const juce::StringArray addresses {"127.0.0.1", "::1", "fd00::2", "fe80::fc:ff:fe00:1", "10.20.30.40"};
    ASSERT_TRUE (loadOrCreateTlsCredentials (folder, addresses, log).isValid());
    const auto cert = folder.getChildFile ("control-cert.pem");
    // The two DNS names come first, then the addresses in the order given. openssl writes IPv6 in
    // full, with capital letters and no leading zeros.
    EXPECT_EQ (subjectAltNames (cert).joinIntoString ("|"),
               "DNS:localhost|DNS:virodad-control.local|IP Address:127.0.0.1|IP Address:0:0:0:0:0:0:0:1"
               "|IP Address:FD00:0:0:0:0:0:0:2|IP Address:FE80:0:0:0:FC:FF:FE00:1|IP Address:10.20.30.40");

    // A stored certificate with its IPv6 groups swapped is made again.
    juce::String out;
    // Each IPv6 group has its two bytes exchanged: ::1 becomes a last group of 0100, fd00::2
    // becomes fd::200, and fe80 becomes 80fe. The IPv4 entries stay correct. As a non-CA
    // certificate of 300 days with a matching key, it gets past the checks for those and must be
    // rejected for its names.
    ASSERT_EQ (runTool ({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                         folder.getChildFile ("control-key.pem").getFullPathName(), "-out", cert.getFullPathName(),
                         "-days", "300", "-subj", "/CN=Swapped", "-addext", "basicConstraints=CA:FALSE", "-addext",
                         "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:0:0:0:0:0:0:0:100,IP:fd::200,"
                         "IP:80fe:0:0:0:fc00:ff00:fe:100,IP:10.20.30.40"}, out), 0) << out;
    lines.clear();
    ASSERT_TRUE (loadOrCreateTlsCredentials (folder, addresses, log).isValid());
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("misnames this machine's addresses - regenerating"))
        << lines.joinIntoString ("\n");
    EXPECT_TRUE (subjectAltNames (cert).contains ("IP Address:FD00:0:0:0:0:0:0:2")) << subjectAltNames (cert).joinIntoString ("|");
    // The renewed one is kept.
    lines.clear();
    // If the renewed certificate still failed the name check, each load would make another one and
    // clients would have to trust a new certificate every time.
    loadOrCreateTlsCredentials (folder, addresses, log);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("Loaded TLS credentials")) << lines.joinIntoString ("\n");
    folder.deleteRecursively();
}

TEST (ControlServerTls, OnlyForwardSecretAeadSuitesAreOffered)
{
    TlsFixture f;
    ASSERT_GT (f.start(), 0);
    // Puts the certificate file in place, or loads it if the server has already written it, before
    // openssl is pointed at it.
    ASSERT_TRUE (loadOrCreateTlsCredentials (f.folder, currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    struct Case
    {
        const char* suite;
        bool accepted;
    };
    // The accepted suites combine ECDHE with GCM or ChaCha20-Poly1305. The refused ones each lack
    // something: AES256-GCM-SHA384 has no ephemeral key exchange, and the ECDHE suites ending in
    // SHA or SHA384 without GCM use CBC. DHE with GCM has both properties and is still expected to
    // be refused, so only the elliptic-curve exchange counts.
    for (const auto& c : {Case {"ECDHE-RSA-AES128-GCM-SHA256", true}, Case {"ECDHE-RSA-AES256-GCM-SHA384", true},
                          Case {"ECDHE-RSA-CHACHA20-POLY1305", true}, Case {"AES128-SHA", false},
                          Case {"AES256-GCM-SHA384", false}, Case {"CAMELLIA128-SHA", false},
                          Case {"ECDHE-RSA-AES128-SHA", false}, Case {"ECDHE-RSA-AES256-SHA384", false},
                          Case {"DHE-RSA-AES128-GCM-SHA256", false}})
    {
        juce::String out;
        // SECLEVEL=0 lets openssl offer weak suites too; otherwise its own policy could refuse
        // them before the server is asked. -tls1_2 is needed because -cipher does not govern the
        // suites of TLS 1.3. Verification errors do not end this handshake, so the exit code
        // speaks for the suite.
        const int code = runTool ({"sh", "-c", "echo | openssl s_client -connect 127.0.0.1:" + juce::String (f.port)
                                                   + " -tls1_2 -cipher '" + c.suite + "@SECLEVEL=0' -CAfile "
                                                   + f.cert().getFullPathName().quoted()},
                                  out);
        EXPECT_EQ (code == 0, c.accepted) << c.suite << "\n" << out;
        if (c.accepted)
        {
            // A finished handshake alone would not show which suite was used, so the name openssl
            // reports is compared as well.
            EXPECT_TRUE (out.contains (juce::String ("Cipher is ") + c.suite)) << c.suite << "\n" << out;
        }
    }
}

TEST (ControlServerTls, MbedTlsErrorTextNamesTheCode)
{
    // 0x7780 is 30592. The code goes in negative, and the hexadecimal form shows the minus sign
    // before the magnitude, not a two's complement number.
    EXPECT_EQ (mbedTlsErrorText (-0x7780), "mbedTLS error -30592 (-0x7780)");
}
} // namespace
} // namespace Virodad

namespace Virodad
{
namespace
{
TEST (ControlServerTls, TheBrowserInterfaceIsServedOverHttps)
{
    TlsFixture f;
    // Serves the real interface files from the source tree, so the strings looked for below have
    // to stay in those files.
    f.server.webRoot = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("remote/web");
    ASSERT_GT (f.start(), 0);
    const auto base = "https://localhost:" + juce::String (f.port);
    juce::String out;
    // Made beforehand so curl can be told to trust only this certificate; the server loads it.
    ASSERT_TRUE (loadOrCreateTlsCredentials (f.folder, currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    // "/tracks/2" is expected to give the same page as "/", so an address inside the interface can
    // be opened or reloaded directly.
    for (const auto& [path, needle] : {std::pair {"/", "Virodad Remote"}, std::pair {"/tracks/2", "Virodad Remote"},
                                       std::pair {"/app.js", "wss://"}, std::pair {"/app.css", "#tracks"}})
    {
        EXPECT_EQ (runTool ({"curl", "-sS", "-i", "--max-time", "10", "--cacert", f.cert().getFullPathName(),
                             base + path}, out), 0) << path;
        EXPECT_TRUE (out.startsWith ("HTTP/1.1 200")) << path << out;
        EXPECT_TRUE (out.contains (needle)) << path;
        // Without this header, browsers do not let scripts from other origins read the responses.
        EXPECT_FALSE (out.containsIgnoreCase ("Access-Control-Allow-Origin")) << path;
    }
    // --path-as-is stops curl from resolving the dots itself; without it the server would be asked
    // for /CMakeLists.txt. Two levels above remote/web is the source folder, so the path points
    // outside the web root. curl still exits with 0, as an HTTP error status is no failure to it
    // without -f.
    EXPECT_EQ (runTool ({"curl", "-sS", "-i", "--path-as-is", "--max-time", "10", "--cacert", f.cert().getFullPathName(),
                         base + "/../../CMakeLists.txt"}, out), 0);
    EXPECT_TRUE (out.startsWith ("HTTP/1.1 403")) << out;
}
} // namespace
} // namespace Virodad

namespace Virodad
{
namespace
{
TEST (ControlServerTls, AStandardWebSocketClientSpeaksTheProtocol)
{
    juce::String out;
    // Tried before any server is started. A missing Python gives -1 and so skips the test too.
    if (runTool ({"/usr/bin/python3", "-c", "import websockets"}, out) != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    TlsFixture f;
    // The blank in the password shows that it arrives whole, and the same text is searched for in
    // the log at the end.
    f.server.setPassword ("pass word");
    f.server.authFailureDelayStepMs = 10;
    ASSERT_GT (f.start(), 0);
    ASSERT_TRUE (loadOrCreateTlsCredentials (f.folder, currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/remote/server/websockets_client.py");
    EXPECT_EQ (runTool ({"/usr/bin/python3", script.getFullPathName(), juce::String (f.port), f.cert().getFullPathName(),
                         "pass word"}, out, 30000), 0) << out << "\n" << f.log();
    // The password was used for real in this session, so its absence shows that the server does
    // not log what clients sign in with.
    EXPECT_FALSE (f.log().contains ("pass word"));
}
} // namespace
} // namespace Virodad

namespace Virodad
{
namespace
{
// A TLS client of our own over a plain loopback socket; it can also write
// and read raw record bytes beside the session.
struct RawTlsClient
{
    RawTlsClient()
    {
        // All four contexts are initialised here and not in handshake, so the destructor may free
        // them even when the handshake failed early or was never tried.
        mbedtls_ssl_init (&ssl);
        mbedtls_ssl_config_init (&config);
        mbedtls_ctr_drbg_init (&drbg);
        mbedtls_entropy_init (&entropy);
    }
    ~RawTlsClient()
    {
        // Freed from user to used: the session refers to the configuration, that to the random
        // generator, and that to the entropy source.
        mbedtls_ssl_free (&ssl);
        mbedtls_ssl_config_free (&config);
        mbedtls_ctr_drbg_free (&drbg);
        mbedtls_entropy_free (&entropy);
    }
    bool handshake (int port)
    {
        if (! socket.connect ("127.0.0.1", port, 2000))
            return false;
        // The handle is only borrowed. The socket member owns and closes it, so net is never
        // passed to mbedtls_net_free, which would close it a second time.
        net.fd = socket.getRawSocketHandle();
        if (mbedtls_ctr_drbg_seed (&drbg, mbedtls_entropy_func, &entropy, nullptr, 0) != 0
            || mbedtls_ssl_config_defaults (&config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                            MBEDTLS_SSL_PRESET_DEFAULT) != 0)
            return false;
        mbedtls_ssl_conf_authmode (&config, MBEDTLS_SSL_VERIFY_NONE); // the session's end is what is tested
        // The generator was seeded above; the handshake draws its random values from it.
        mbedtls_ssl_conf_rng (&config, mbedtls_ctr_drbg_random, &drbg);
        if (mbedtls_ssl_setup (&ssl, &config) != 0)
            return false;
        mbedtls_ssl_set_bio (&ssl, &net, mbedtls_net_send, mbedtls_net_recv, nullptr);
        int r = 0;
        // WANT_READ and WANT_WRITE mean that the call must be repeated; any other non-zero value
        // is a real failure and gives false.
        while ((r = mbedtls_ssl_handshake (&ssl)) == MBEDTLS_ERR_SSL_WANT_READ || r == MBEDTLS_ERR_SSL_WANT_WRITE)
        {
        }
        return r == 0;
    }
    // The content types of the raw records that arrive until the server ends
    // the connection (or the time runs out).
    std::vector<int> recordTypesUntilClosed (int timeoutMs)
    {
        // Reads the socket directly, past the TLS session, so records are seen as they were sent,
        // including those the session would consume itself. The handshake must be complete, or its
        // records would be counted too.
        std::vector<unsigned char> bytes;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            // Waits in slices of 50 ms, so the overall time limit is checked even when nothing
            // arrives.
            pollfd p {net.fd, POLLIN, 0};
            if (::poll (&p, 1, 50) <= 0)
                continue;
            unsigned char chunk[4096];
            const auto n = ::recv (net.fd, chunk, sizeof (chunk), 0);
            if (n <= 0)
            {
                // recv gives 0 for an orderly close and a negative value for an error such as a
                // reset. Only the first counts as closed by the server; on a time-out the flag
                // stays false as well.
                closedByServer = n == 0;
                break;
            }
            bytes.insert (bytes.end(), chunk, chunk + n);
        }
        std::vector<int> types;
        // A record header has 5 bytes: type, two of version, and a big-endian length. For 21 3 3 0
        // 26 the type is 21 and the next record starts 5 + 26 = 31 bytes on. An incomplete header
        // at the end is ignored, while a record with an incomplete body still counts.
        for (size_t at = 0; at + 5 <= bytes.size(); at += 5 + (size_t) ((bytes[at + 3] << 8) | bytes[at + 4]))
            types.push_back (bytes[at]);
        return types;
    }

    juce::StreamingSocket socket;
    mbedtls_net_context net {};
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_context entropy;
    bool closedByServer = false;
};

// A record the session cannot authenticate breaks it: the server's read ends
// with the error, and closing the connection then sends no close-notify over
// the broken session (the only alert is the one the TLS layer raised itself).
TEST (ControlServerTls, ATlsErrorOnAnOpenConnectionBreaksTheSessionAndSendsNoCloseNotify)
{
    TlsFixture f;
    ASSERT_GT (f.start(), 0);
    ASSERT_TRUE (loadOrCreateTlsCredentials (f.folder, currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    RawTlsClient client;
    ASSERT_TRUE (client.handshake (f.port));
    // Application data of 32 bytes whose authentication tag cannot match.
    unsigned char forged[5 + 32] = {23, 3, 3, 0, 32};
    // Fills the body after the 5-byte header with a fixed pattern. The header announces
    // application data (23), version 3.3 (TLS 1.2) and a length of 32, so the record is well
    // formed and fails only when it is decrypted.
    for (int i = 5; i < (int) sizeof (forged); ++i)
        forged[i] = (unsigned char) (i * 37);
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the whole test program.
    ASSERT_EQ (::send (client.net.fd, forged, sizeof (forged), MSG_NOSIGNAL), (ssize_t) sizeof (forged));
    const auto types = client.recordTypesUntilClosed (5000);
    EXPECT_TRUE (client.closedByServer) << f.log();
    // 21 is the content type of alerts. One is allowed, the TLS layer's own about the bad record,
    // but none is required.
    const auto alerts = std::count (types.begin(), types.end(), 21);
    EXPECT_LE (alerts, 1) << "a close-notify followed the TLS layer's own alert";
    // Equal counts mean that every record received was an alert, so no application data was sent
    // over the broken session either.
    EXPECT_EQ ((int) types.size(), (int) alerts) << "nothing but alerts after the forged record";
}
} // namespace
} // namespace Virodad
