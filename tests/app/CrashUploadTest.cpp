/*
 * Sends a fixed sample report through uploadReport and the functions built on it, then checks both
 * the returned result and what arrived at the other end. Most tests start a LocalApiServer, point
 * the process-wide upload settings at its url(), upload, and read the recorded request. The
 * fixture puts the settings back after each test. Other tests cover the ways an upload fails: a
 * refused host, an untrusted certificate, a closed port and a connection dropped without an
 * answer.
 */
#include "app/CrashLogOffer.h"
#include "app/CrashReporter.h"
#include "app/CrashUpload.h"
#include "support/ChildRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace CrashReporter;

namespace
{
// A one-request-at-a-time HTTP server on 127.0.0.1 that records what it got.
class LocalApiServer
{
public:
    // A status of 0 makes the server record the request and hang up without a reply. The delay
    // falls between recording the request and answering it.
    explicit LocalApiServer (int statusToSend, juce::String bodyToSend = "ok", int answerDelayMs = 0)
        : status (statusToSend), answer (std::move (bodyToSend)), delayMs (answerDelayMs)
    {
        // The condition does the work: it tries ports from 18500 upwards until one can be bound,
        // and that number stays in port for url() to use.
        for (port = 18500; port < 18600 && !listener.createListener (port, "127.0.0.1"); ++port)
        {
        }
        // Started last, once the listener is bound and all members exist, because serve() uses
        // them from its own thread straight away.
        worker = std::thread ([this] { serve(); });
    }
    ~LocalApiServer()
    {
        // The order matters: the flag is set first, then closing the listener wakes a thread
        // waiting for a connection, and only then can the join return. A std::thread still
        // joinable at its destruction would end the program.
        stopping = true;
        listener.close();
        worker.join();
    }

    juce::String url() const { return "http://127.0.0.1:" + juce::String (port) + "/crash-report"; }
    int requestCount() const { return requests.load(); }
    // Written by the server thread before it replies, so read them only after uploadReport has
    // returned with an answer.
    juce::String lastHeaders, lastBody;

private:
    // Handles one connection after another: reads a whole request, records it, then replies or
    // hangs up. The client socket closes at the end of each round.
    void serve()
    {
        while (!stopping)
        {
            // No client comes back once the listener is closed, which is how the destructor ends
            // this loop.
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                return;
            juce::MemoryBlock received;
            char buffer[4096];
            juce::String text;
            // The full request size in bytes, or -1 until the end of the headers has been seen.
            // With headers of 200 bytes and a Content-Length of 500 it becomes 200 + 4 + 500 =
            // 704.
            int expected = -1;
            // A request may arrive in several pieces, so reading goes on until the expected size
            // is reached, the client closes, or nothing comes for two seconds.
            while (client->waitUntilReady (true, 2000) == 1)
            {
                const int n = client->read (buffer, sizeof (buffer), false);
                if (n <= 0)
                    break;
                received.append (buffer, (size_t) n);
                text = received.toString();
                const int headerEnd = text.indexOf ("\r\n\r\n");
                // The character index serves as a byte count because the headers are ASCII. The
                // header name is matched without regard to case, as HTTP requires, and a request
                // without it counts as having an empty body.
                if (headerEnd >= 0 && expected < 0)
                    expected = headerEnd + 4
                               + text.fromFirstOccurrenceOf ("Content-Length:", false, true).getIntValue();
                if (expected >= 0 && (int) received.getSize() >= expected)
                    break;
            }
            lastHeaders = text.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
            // The body is cut from the raw bytes, past the headers and the four bytes of the blank
            // line, and only then decoded as UTF-8.
            lastBody = juce::String::fromUTF8 (static_cast<const char*> (received.getData()) + lastHeaders.length() + 4,
                                               (int) received.getSize() - lastHeaders.length() - 4);
            ++requests;
            if (status == 0)
                continue; // hang up without an answer
            if (delayMs > 0)
                juce::Thread::sleep (delayMs);
            // The length is counted in UTF-8 bytes, not characters, so an answer with non-ASCII
            // text would still be announced at its true size.
            const juce::String reply = "HTTP/1.1 " + juce::String (status) + " Status\r\nContent-Length: "
                                       + juce::String (answer.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n"
                                       + answer;
            client->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
        }
    }

    juce::StreamingSocket listener;
    int port = 0;
    int status;
    juce::String answer;
    int delayMs;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    std::thread worker;
};

// Tests depend on its details: CRLF line ends, a version of "unknown", two breadcrumbs of which
// "Play" is the later, and exactly two stack frames.
const juce::String sampleReport = "Crash Time: 5 Mar 2024 9:05:07\r\nCrash Time (ISO8601): 2024-03-05T09:05:07.000+01:00\r\n"
                                  "App Version: unknown\r\n\r\n=== SYSTEM INFORMATION ===\r\nOS: Linux\r\n\r\n"
                                  "=== RECENT ACTIVITY (BREADCRUMBS) ===\r\n  9:05:01  Add Track\r\n  9:05:06  Play\r\n\r\n"
                                  "=== EXCEPTION INFORMATION ===\r\nException Code: Access Violation (SIGSEGV)\r\n"
                                  "Exception Address: 0x1234\r\n\r\n=== FAULTING MODULE ===\r\nFaulting Module: libplug.so\r\n"
                                  "\r\n=== STACK TRACE (Crashing Thread) ===\r\n0: libplug.so!0x1234 (libplug.so+0x34)\r\n"
                                  "1: Virodad!0x99 (Virodad+0x99)\r\n";

// The upload settings outlive a single test, so each one starts by saving them and ends by
// restoring them; otherwise a later test could inherit the address of a server that is gone.
class CrashUploadTest : public ::testing::Test
{
protected:
    UploadSettings saved;
    void SetUp() override { saved = getUploadSettings(); }
    void TearDown() override { setUploadSettings (saved); }
};

TEST_F (CrashUploadTest, JsonIsReadBackFromTheReportText)
{
    const auto json = buildReportJson (sampleReport, "Virodad", "0.1.0", {});
    EXPECT_EQ (json["timestamp"].toString(), "2024-03-05T09:05:07.000+01:00");
    EXPECT_EQ (json["appVersion"].toString(), "0.1.0"); // the report said "unknown"
    EXPECT_EQ (json["os"].toString(), "Linux");
    EXPECT_EQ (json["error"].toString(), "Access Violation (SIGSEGV)");
    EXPECT_EQ (json["module"].toString(), "libplug.so");
    EXPECT_EQ (json["address"].toString(), "0x1234");
    EXPECT_EQ (json["stackTrace"].getArray()->size(), 2);
    // The last action is the final breadcrumb, without its indent.
    EXPECT_EQ (json["lastAction"].toString(), "9:05:06  Play");
    EXPECT_EQ (json["appName"].toString(), "Virodad");
    EXPECT_EQ (json["crashReport"].toString(), sampleReport);

    // The same report with LF line ends gives the same values.
    const auto lf = buildReportJson (sampleReport.replace ("\r\n", "\n"), "Virodad", "0.1.0", {});
    EXPECT_EQ (lf["stackTrace"][1].toString(), json["stackTrace"][1].toString());
    EXPECT_EQ (lf["breadcrumbs"][0].toString(), "9:05:01  Add Track");

    // A report with a fatal signal instead of an exception code: the error is the text after
    // "Fatal signal: ", and without a faulting module section the module reads "unknown".
    const auto signal = buildReportJson ("=== EXCEPTION INFORMATION ===\nFatal signal: SIGABRT (abort)\n", "V", "1", {});
    EXPECT_EQ (signal["error"].toString(), "SIGABRT (abort)");
    EXPECT_EQ (signal["module"].toString(), "unknown");
}

TEST_F (CrashUploadTest, ContactAddressIsCleanedAndCut)
{
    // An address of nothing but blanks counts as none, so the report comes back without a contact
    // section.
    EXPECT_EQ (appendContactEmail ("R", "   "), "R");
    // The tab inside the address becomes a space, which keeps the contact on one line, and the
    // section goes in front of the report.
    EXPECT_EQ (appendContactEmail ("R", "a\tb@c.d"), "=== USER CONTACT ===\nContact Email: a b@c.d\n\nR");
    // Of 300 characters 254 are kept; the line ends in the expected text prove that no more got
    // through.
    const auto cut = appendContactEmail ("R", juce::String::repeatedString ("x", 300));
    EXPECT_TRUE (cut.contains ("Contact Email: " + juce::String::repeatedString ("x", 254) + "\n\n"));
}

TEST_F (CrashUploadTest, StatusCodesDecideWhetherTheReportWasSent)
{
    const struct
    {
        int status;
        bool sent;
    } cases[] = {{201, true}, {400, false}, {500, false}};
    for (const auto& c : cases)
    {
        // A fresh server for each status, so the recorded headers and body can only come from this
        // round's upload.
        LocalApiServer server (c.status, "short body");
        setUploadSettings ({server.url(), "test-token"});
        const auto result = uploadReport (sampleReport, "Virodad", "0.1.0", "me@example.org");
        EXPECT_EQ (result.sent, c.sent) << c.status;
        // The status, the endpoint and the answer's text are filled in for refused reports too,
        // not just for accepted ones.
        EXPECT_EQ (result.httpStatus, c.status);
        EXPECT_EQ (result.endpoint, server.url());
        EXPECT_EQ (result.response, "short body");
        EXPECT_EQ (result.error, c.sent ? juce::String() : "Server returned HTTP " + juce::String (c.status));
        EXPECT_TRUE (server.lastHeaders.startsWith ("POST /crash-report "));
        EXPECT_TRUE (server.lastHeaders.contains ("X-Crash-Token: test-token"));
        EXPECT_TRUE (server.lastHeaders.contains ("Content-Type: application/json"));
        EXPECT_EQ (juce::JSON::parse (server.lastBody)["appName"].toString(), "Virodad");
        // The contact address given to uploadReport ends up inside the report text, ahead of
        // everything else.
        EXPECT_TRUE (juce::JSON::parse (server.lastBody)["crashReport"].toString().startsWith ("=== USER CONTACT ==="));
    }
}

// A server that thinks for twenty seconds (longer than the connection time-out) still gets its
// answer read, and the request names the reporter rather than the network library.
TEST_F (CrashUploadTest, TheReporterNamesItselfAndWaitsForASlowAnswer)
{
    LocalApiServer server (201, "took a while", 22000);
    setUploadSettings ({server.url(), "t"});
    const auto started = juce::Time::getMillisecondCounter();
    const auto result = uploadReport (sampleReport, "Virodad", "0.1.0", {});
    EXPECT_TRUE (result.sent) << result.error;
    EXPECT_EQ (result.response, "took a while");
    // The lower bound leaves a second of slack under the 22-second delay. The subtraction is
    // unsigned, so it stays right if the millisecond counter wraps during the wait.
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 21000u);
    EXPECT_TRUE (server.lastHeaders.contains ("\r\nUser-Agent: BrevoluntCrashReporter/1.0\r\n")) << server.lastHeaders;
    EXPECT_FALSE (server.lastHeaders.containsIgnoreCase ("curl"));
}

TEST_F (CrashUploadTest, PlainHttpToAnotherHostIsRefused)
{
    setUploadSettings ({"http://example.org/crash-report", "t"});
    const auto result = uploadReport (sampleReport, "Virodad", "0.1.0", {});
    EXPECT_FALSE (result.sent);
    EXPECT_TRUE (result.error.startsWith ("Refused to send the report over an unencrypted connection"));
}

TEST_F (CrashUploadTest, ServerWithAnUntrustedCertificateGetsNothing)
{
    // TemporaryFile only supplies an unused name; the directory has to be made at it.
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto key = folder.getFile().getChildFile ("key.pem"), cert = folder.getFile().getChildFile ("cert.pem");
    // Makes a self-signed certificate, which no authority vouches for. The -nodes option leaves
    // the key unencrypted, so the server can start without asking for a passphrase.
    const auto made = VirodadTest::runChild ({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                              key.getFullPathName(), "-out", cert.getFullPathName(), "-days", "1",
                                              "-subj", "/CN=127.0.0.1"},
                                             30000);
    if (!made.exited || made.code != 0)
        GTEST_SKIP() << "openssl could not make a certificate";

    const auto serverLog = folder.getFile().getChildFile ("server.log");
    const auto server = VirodadTest::startChild ({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:18643", "-key",
                                                  key.getFullPathName(), "-cert", cert.getFullPathName(), "-www"},
                                                 serverLog);
    // The server says "ACCEPT" once it listens.
    for (int waited = 0; waited < 10000 && !serverLog.loadFileAsString().contains ("ACCEPT"); waited += 10)
        juce::Thread::sleep (10);

    setUploadSettings ({"https://127.0.0.1:18643/crash-report", "t"});
    const auto result = uploadReport (sampleReport, "Virodad", "0.1.0", {});
    kill (server, SIGTERM);
    VirodadTest::waitChild (server, 5000);

    EXPECT_FALSE (result.sent);
    // No HTTP answer was received, so the status stays 0 and the error text alone tells what
    // happened.
    EXPECT_EQ (result.httpStatus, 0);
    EXPECT_EQ (result.error, "WinHttpSendRequest failed: 0x2f8f (12175) - A security error occurred");
    EXPECT_FALSE (serverLog.loadFileAsString().contains ("POST /crash-report"));
    // The key, certificate and log are still inside, so the folder has to be deleted with its
    // contents.
    folder.getFile().deleteRecursively();
}

TEST_F (CrashUploadTest, ErrorCodesReadAsTheWindowsTextsDo)
{
    // Zero means no error and gives empty text. A known code gives hex, decimal and a sentence,
    // and an unknown one such as 99999 just the two numbers.
    EXPECT_EQ (winHttpErrorText (0), "");
    EXPECT_EQ (winHttpErrorText (12007), "0x2ee7 (12007) - The server name or address could not be resolved");
    EXPECT_EQ (winHttpErrorText (12002), "0x2ee2 (12002) - The operation timed out");
    EXPECT_EQ (winHttpErrorText (99999), "0x1869f (99999)");
}

// Failures without an answer name the step of the exchange that failed and its error text.
TEST_F (CrashUploadTest, NoAnswerNamesTheStepThatFailed)
{
    // Finds a port that can be bound, then lets the probe go out of scope. With its listener
    // closed nobody answers there, so the connection is refused.
    int closedPort = 0;
    {
        juce::StreamingSocket probe;
        for (closedPort = 18700; closedPort < 18800 && !probe.createListener (closedPort, "127.0.0.1"); ++closedPort)
        {
        }
    }
    setUploadSettings ({"http://127.0.0.1:" + juce::String (closedPort) + "/crash-report", "t"});
    auto result = uploadReport (sampleReport, "Virodad", "0.1.0", {});
    EXPECT_FALSE (result.sent);
    EXPECT_EQ (result.error, "WinHttpSendRequest failed: 0x2efd (12029) - A connection with the server could not be established");

    // This server takes the whole request before hanging up, so sending succeeds and the failure
    // belongs to the receiving step.
    LocalApiServer hangsUp (0);
    setUploadSettings ({hangsUp.url(), "t"});
    result = uploadReport (sampleReport, "Virodad", "0.1.0", {});
    EXPECT_FALSE (result.sent);
    EXPECT_EQ (result.httpStatus, 0);
    EXPECT_EQ (result.error, "WinHttpReceiveResponse failed: 0x2f78 (12152) - The server returned an invalid or unrecognized response");
}

TEST_F (CrashUploadTest, StartupUploadAppendsItsRecord)
{
    juce::TemporaryFile log (".log");
    log.getFile().replaceWithText (sampleReport + "\r\n=== CRASH-TIME NOTIFICATION ===\r\nSend offered: no\r\nReport sent: no\r\n");

    LocalApiServer server (200);
    setUploadSettings ({server.url(), "t"});
    const auto result = appendUploadPromptResult (log.getFile(), "Virodad", "0.1.0");
    EXPECT_TRUE (result.sent);
    const auto text = log.getFile().loadFileAsString();
    // Matching the end of the file shows that the new record is appended after the crash-time
    // section.
    EXPECT_TRUE (text.endsWith ("\r\n=== STARTUP PROMPT UPLOAD ===\r\nStatus: SENT\r\nEndpoint: " + server.url()
                                + "\r\nHTTP Status: 200\r\n"));
    EXPECT_TRUE (text.contains ("Send offered: no\r\nReport sent: no")); // the crash-time record is unchanged

    const auto missing = appendUploadPromptResult (log.getFile().getSiblingFile ("gone.log"), "Virodad", "0.1.0");
    EXPECT_FALSE (missing.sent);
    EXPECT_EQ (missing.error, "The crash report could not be read.");
    // Still one request, from the first upload: the missing log was reported as an error without
    // reaching the server.
    EXPECT_EQ (server.requestCount(), 1);
}
TEST_F (CrashUploadTest, OfferedLogIsSentOnlyWhenTheUserAgrees)
{
    juce::TemporaryFile home;
    home.getFile().createDirectory();
    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // Redirected before crashLogFolder is called, and put back at the end because the environment
    // is shared by the whole process.
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    const auto folder = crashLogFolder ("VirodadOfferTest");
    folder.createDirectory();
    const auto log = folder.getChildFile ("VirodadOfferTest_Crash_20240305_090507.log");
    const auto original = sampleReport + "\r\n=== CRASH-TIME NOTIFICATION ===\r\nSend offered: no\r\nReport sent: no\r\n";
    log.replaceWithText (original);

    const auto offer = findCrashLogToOffer ("VirodadOfferTest", {}, juce::Time::currentTimeMillis());
    ASSERT_TRUE (offer.has_value());
    EXPECT_EQ (offer->log, log);
    EXPECT_EQ (offer->lastBreadcrumb, "9:05:06  Play");
    // With the same log's name as the second argument nothing is offered, whereas the empty name
    // above let it through.
    EXPECT_FALSE (findCrashLogToOffer ("VirodadOfferTest", log.getFileName(), juce::Time::currentTimeMillis()));

    LocalApiServer server (200);
    setUploadSettings ({server.url(), "t"});
    // Declining must leave no trace: no request reaches the server and the log's text stays as it
    // was.
    const auto declined = answerCrashLogOffer (log, false, "Virodad", "0.1.0");
    EXPECT_FALSE (declined.sent);
    EXPECT_EQ (server.requestCount(), 0);
    EXPECT_EQ (log.loadFileAsString(), original);

    EXPECT_TRUE (answerCrashLogOffer (log, true, "Virodad", "0.1.0").sent);
    EXPECT_EQ (server.requestCount(), 1);

    setenv ("HOME", savedHome.toRawUTF8(), 1);
    home.getFile().deleteRecursively();
}
} // namespace
