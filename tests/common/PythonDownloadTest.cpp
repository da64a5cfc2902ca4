/*
 * Runs the checked download command against a local https server and verifies that the file is
 * kept only when its SHA-256 checksum matches. The server helper creates a certificate, serves one
 * file from a private folder and reports the port it was given. Its environment, which names that
 * certificate, has to be passed to the download child or the connection would not be accepted. The
 * cases share one destination, which is cleared before each run.
 */
#include "Common/PythonChildProcess.h"
#include "Common/PrivateFolder.h"
#include "Common/PythonDownload.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Virodad;

namespace
{
juce::File temporaryFolder() { return juce::File::getSpecialLocation (juce::File::tempDirectory); }

// A local https server (self-signed, trusted through SSL_CERT_FILE) serving
// one file, started as a child for the test's duration.
struct LocalHttps
{
    juce::File folder = makeFreshPrivateFolder (temporaryFolder(), "download-test");
    juce::ChildProcess server;
    int port = 0;
    juce::StringPairArray environment;

    explicit LocalHttps (const juce::MemoryBlock& content)
    {
        const auto cert = folder.getChildFile ("cert.pem"), key = folder.getChildFile ("key.pem");
        juce::ChildProcess openssl;
        // The subjectAltName entry is needed because the client connects by IP address and Python
        // checks the address against that entry, not against the common name.
        openssl.start (juce::StringArray{"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                         key.getFullPathName(), "-out", cert.getFullPathName()});
        // Reading to the end of the output waits for openssl to finish, so the key and certificate
        // are written before the server loads them.
        openssl.readAllProcessOutput();
        folder.getChildFile ("served").createDirectory();
        folder.getChildFile ("served/file.bin").replaceWithData (content.getData(), content.getSize());
        // Port 0 lets the system choose a free port. The socket is already listening and wrapped
        // in TLS when the number is printed, so a client may connect as soon as the port is known.
        const juce::String program = "import http.server, ssl, sys, functools\n"
                                     "h = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[3])\n"
                                     "s = http.server.HTTPServer(('127.0.0.1', 0), h)\n"
                                     "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                                     "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                                     "print(s.server_address[1], flush=True)\n"
                                     "s.serve_forever()\n";
        server.start (juce::StringArray{"/usr/bin/python3", "-c", program, cert.getFullPathName(), key.getFullPathName(),
                                        folder.getChildFile ("served").getFullPathName()},
                      juce::ChildProcess::wantStdOut);
        // The server never exits by itself, so waiting for all its output would hang. One byte at
        // a time is read up to the line end, and the zeroed last byte keeps the text terminated.
        // If the server fails to start, the port becomes 0, which the test checks for.
        char line[32] = {};
        for (int i = 0; i < (int) sizeof (line) - 1; ++i)
        {
            if (server.readProcessOutput (line + i, 1) != 1 || line[i] == '\n')
                break;
        }
        port = juce::String (line).trim().getIntValue();
        environment.set ("SSL_CERT_FILE", cert.getFullPathName());
    }
    ~LocalHttps()
    {
        // The server is stopped before the folder it serves from is removed.
        server.kill();
        folder.deleteRecursively();
    }
    juce::String url() const { return "https://127.0.0.1:" + juce::String (port) + "/file.bin"; }
};

} // namespace

TEST (PythonDownload, PrivateFoldersAreFreshAndOwnerOnly)
{
    const auto a = makeFreshPrivateFolder (temporaryFolder(), "bootstrap");
    const auto b = makeFreshPrivateFolder (temporaryFolder(), "bootstrap");
    ASSERT_TRUE (a.isDirectory());
    // Same parent and same name, yet the second call must not return the first folder.
    EXPECT_NE (a, b);
    struct stat info{};
    ASSERT_EQ (::stat (a.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    a.deleteRecursively();
    b.deleteRecursively();
}

TEST (PythonDownload, ChecksumDecidesWhetherTheFileIsKept)
{
    // Sized once: 300,000 appends reallocate every time under AddressSanitizer.
    juce::MemoryBlock content ((size_t) 300000 * 7);
    for (int i = 0; i < 300000; ++i)
        content.copyFrom ("virodad", i * 7, 7);
    LocalHttps https (content);
    ASSERT_GT (https.port, 0);

    // The checksum, from the interpreter itself.
    const auto folder = makeFreshPrivateFolder (temporaryFolder(), "it's a folder");
    const auto source = folder.getChildFile ("source.bin");
    source.replaceWithData (content.getData(), content.getSize());
    juce::String digest;
    int32_t code = -1;
    ASSERT_TRUE (PythonChildProcess::run (
        {"/usr/bin/python3", "-c", "import hashlib, sys; print(hashlib.sha256(open(sys.argv[1], 'rb').read()).hexdigest())",
         source.getFullPathName()},
        digest, code));
    digest = digest.trim();
    // A SHA-256 digest in hex has 64 characters. This stops the test early if the interpreter
    // printed an error instead, since both output streams end up in the same string.
    ASSERT_EQ (digest.length(), 64);

    struct Case
    {
        const char* name;
        juce::String url, sha256;
        int exitCode;
        const char* message;
        bool kept;
    };
    // The exit codes separate three outcomes: 0 for a kept file, 1 for content that does not
    // match, and 2 for an address or checksum that is refused. The plain http case uses the
    // correct checksum, so the address alone must cause the refusal.
    const Case cases[] = {
        {"matching", https.url(), digest, 0, "Downloaded pip bootstrap.", true},
        {"other checksum", https.url(), juce::String::repeatedString ("0", 64), 1,
         "Download of pip bootstrap did not match its checksum.", false},
        {"plain http", "http://127.0.0.1:" + juce::String (https.port) + "/file.bin", digest, 2,
         "The address of pip bootstrap must use https.", false},
        {"no checksum", https.url(), "", 2, "No SHA-256 checksum is configured for pip bootstrap.", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An apostrophe and a blank in the destination reach the program as data.
        const auto destination = folder.getChildFile ("get-pip 'x'.py");
        // The matching case leaves its file in place. Without this, the next case would find that
        // file and seem to have kept a bad download.
        destination.deleteFile();
        juce::String output;
        // The run counts as started even when the script ends with 1 or 2, so the outcome is read
        // from the exit code.
        ASSERT_TRUE (PythonChildProcess::run (pythonCheckedDownloadCommand (juce::File ("/usr/bin/python3"), c.url, c.sha256,
                                                                            destination, "pip bootstrap"),
                                              https.environment, output, code));
        EXPECT_EQ (code, c.exitCode) << output;
        EXPECT_EQ (output.trim(), c.message);
        EXPECT_EQ (destination.existsAsFile(), c.kept);
        // The partial file beside the destination must be gone after success and after failure
        // alike.
        EXPECT_FALSE (destination.getSiblingFile (destination.getFileName() + ".part").exists());
        if (c.kept)
        {
            EXPECT_EQ (destination.getSize(), (juce::int64) content.getSize());
        }
    }
    folder.deleteRecursively();
}
