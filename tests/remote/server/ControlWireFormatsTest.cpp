#include "remote/server/ControlSession.h"
#include "remote/server/HttpRequestHead.h"
#include "Common/StrictUtf8.h"
#include "remote/server/WebRootFiles.h"
#include "remote/server/WebSocketFrames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Virodad
{
namespace
{
std::vector<std::uint8_t> clientFrame (int firstByte, const std::string& payload, bool masked = true)
{
    std::vector<std::uint8_t> frame {static_cast<std::uint8_t> (firstByte)};
    const auto size = payload.size();
    const std::uint8_t bit = masked ? 0x80 : 0;
    if (size <= 125)
        frame.push_back (static_cast<std::uint8_t> (bit | size));
    else
    {
        frame.push_back (static_cast<std::uint8_t> (bit | 126));
        frame.push_back (static_cast<std::uint8_t> (size >> 8));
        frame.push_back (static_cast<std::uint8_t> (size));
    }
    const std::uint8_t key[4] {1, 2, 3, 4};
    if (masked)
        frame.insert (frame.end(), key, key + 4);
    for (std::size_t i = 0; i < size; ++i)
        frame.push_back (static_cast<std::uint8_t> (payload[i] ^ (masked ? key[i & 3] : 0)));
    return frame;
}

std::string text (const WebSocketMessage& m) { return std::string (m.payload.begin(), m.payload.end()); }

TEST (WebSocketFrames, FragmentsArriveAsOneMessageByteByByte)
{
    const std::string body (200, 'x');
    std::vector<std::uint8_t> bytes;
    for (const auto& part : {clientFrame (0x01, body.substr (0, 50)), clientFrame (0x89, "p"),
                             clientFrame (0x00, body.substr (50, 100)), clientFrame (0x80, body.substr (150))})
        bytes.insert (bytes.end(), part.begin(), part.end());

    WebSocketFrameReader reader;
    std::vector<WebSocketMessage> messages;
    for (auto b : bytes)
    {
        reader.feed (&b, 1);
        WebSocketMessage m;
        while (reader.readFrame (m) == WebSocketFrameReader::Status::message)
            messages.push_back (m);
    }
    ASSERT_EQ (messages.size(), 1u); // the ping in between is dropped
    EXPECT_EQ (messages[0].kind, WebSocketMessage::Kind::text);
    EXPECT_EQ (text (messages[0]), body);
}

// A close between the fragments ends the message as a close; a final frame of
// any opcode, and a pong or another control opcode, come back as ordinary messages.
TEST (WebSocketFrames, FinalFramesOfAnyOpcodeAndClosesInsideFragments)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::uint8_t>> frames;
        WebSocketMessage::Kind kind;
        std::string payload;
    };
    const std::vector<Case> cases{
        {"close inside fragments",
         {clientFrame (0x01, "ab"), clientFrame (0x88, "")},
         WebSocketMessage::Kind::close,
         ""},
        {"pong", {clientFrame (0x8a, "pg")}, WebSocketMessage::Kind::text, "pg"},
        {"reserved control opcode", {clientFrame (0x8b, "rc")}, WebSocketMessage::Kind::text, "rc"},
        {"lone final continuation", {clientFrame (0x80, "ab")}, WebSocketMessage::Kind::text, "ab"},
        {"reserved data opcode", {clientFrame (0x83, "ab")}, WebSocketMessage::Kind::text, "ab"},
        {"binary", {clientFrame (0x82, "bi")}, WebSocketMessage::Kind::binary, "bi"},
    };
    for (const auto& c : cases)
    {
        WebSocketFrameReader reader;
        for (const auto& f : c.frames)
            reader.feed (f.data(), f.size());
        WebSocketMessage m;
        ASSERT_EQ (reader.readFrame (m), WebSocketFrameReader::Status::message) << c.name;
        EXPECT_EQ (m.kind, c.kind) << c.name;
        EXPECT_EQ (text (m), c.payload) << c.name;
    }
}

TEST (WebSocketFrames, ProtocolViolationsFail)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::uint8_t>> frames;
    };
    const std::vector<Case> cases{
        {"unmasked", {clientFrame (0x81, "{}", false)}},
        {"fragmented control", {clientFrame (0x09, "")}},
        {"long control", {clientFrame (0x89, std::string (126, 'a'))}},
        {"text in place of a continuation", {clientFrame (0x01, "ab"), clientFrame (0x81, "cd")}},
        {"continuation as a first fragment", {clientFrame (0x00, "ab")}},
        {"reserved opcode as a first fragment", {clientFrame (0x03, "ab")}},
    };
    for (const auto& c : cases)
    {
        WebSocketFrameReader reader;
        for (const auto& f : c.frames)
            reader.feed (f.data(), f.size());
        WebSocketMessage m;
        auto status = reader.readFrame (m);
        EXPECT_EQ (status, WebSocketFrameReader::Status::failed) << c.name;
    }
}

TEST (WebSocketFrames, SizeLimitFailsOnTheHeaderAndCoversFragments)
{
    WebSocketFrameReader reader;
    reader.setMessageLimit (1000);
    // A 64-bit length of 1001 bytes, no payload sent.
    const std::uint8_t header[] {0x81, 0xff, 0, 0, 0, 0, 0, 0, 0x03, 0xe9};
    reader.feed (header, sizeof (header));
    WebSocketMessage m;
    EXPECT_EQ (reader.readFrame (m), WebSocketFrameReader::Status::failed);

    WebSocketFrameReader fragments;
    fragments.setMessageLimit (300);
    for (const auto& f : {clientFrame (0x01, std::string (200, 'a')), clientFrame (0x80, std::string (101, 'b'))})
        fragments.feed (f.data(), f.size());
    EXPECT_EQ (fragments.readFrame (m), WebSocketFrameReader::Status::failed);

    WebSocketFrameReader exact;
    exact.setMessageLimit (300);
    const auto f = clientFrame (0x81, std::string (300, 'c'));
    exact.feed (f.data(), f.size());
    EXPECT_EQ (exact.readFrame (m), WebSocketFrameReader::Status::message);
}

TEST (WebSocketFrames, ServerFramesUseTheShortestLength)
{
    const std::vector<std::uint8_t> big (65536, 0);
    EXPECT_EQ (makeWebSocketFrame (1, big.data(), 125).size(), 127u);
    const auto medium = makeWebSocketFrame (1, big.data(), 126);
    EXPECT_EQ (medium[0], 0x81);
    EXPECT_EQ (medium[1], 126);
    const auto large = makeWebSocketFrame (2, big.data(), big.size());
    EXPECT_EQ (large[0], 0x82);
    EXPECT_EQ (large[1], 127);
    EXPECT_EQ (large.size(), 65536u + 10u);
}

TEST (HttpRequestHead, ParsesTheUpgradeRequestAndItsAcceptValue)
{
    const std::string head = "GET /v1/control?x=1 HTTP/1.1\r\nhost: 127.0.0.1:5555\r\nsec-websocket-key:  "
                             "dGhlIHNhbXBsZSBub25jZQ== \r\n\r\nleftover";
    const auto end = findHttpHeadEnd (head.data(), head.size());
    ASSERT_EQ (end, head.size() - 8);
    HttpRequestHead request;
    ASSERT_TRUE (parseHttpRequestHead (head.data(), end, request));
    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.path, "/v1/control");
    EXPECT_EQ (request.header ("host"), "127.0.0.1:5555");
    EXPECT_EQ (webSocketAcceptFor (request.webSocketKey()), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // The digest under the accept value: the FIPS 180-4 examples.
    for (const auto& [text, hex] : {std::pair<std::string, juce::String> {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
                                    {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"}})
    {
        const auto digest = sha1 (text.data(), text.size());
        EXPECT_EQ (juce::String::toHexString (digest.data(), (int) digest.size(), 0), hex) << text;
    }
    EXPECT_EQ (request.requestLineForLog(), "GET /v1/control?... HTTP/1.1");
    for (const auto& [line, logged] : {std::pair<juce::String, juce::String> {"GET / HTTP/1.1", "GET / HTTP/1.1"},
                                       {"GET /?password=pw", "GET /?..."},
                                       {"POST /a?b?c HTTP/1.1", "POST /a?... HTTP/1.1"}})
    {
        HttpRequestHead parsed;
        parsed.requestLine = line;
        EXPECT_EQ (parsed.requestLineForLog(), logged);
    }

    for (const std::string bad : {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", "GET /\xc3 HTTP/1.1\r\n\r\n",
                                  "GET /\x01 HTTP/1.1\r\n\r\n", "GET\r\n\r\n"})
        EXPECT_FALSE (parseHttpRequestHead (bad.data(), bad.size(), request)) << bad;
    EXPECT_EQ (findHttpHeadEnd ("GET / HTTP/1.1\r\n", 16), 0u);
}

TEST (HttpRequestHead, OnlyOwnHostsAndOriginsPass)
{
    const auto names = juce::StringArray {"localhost", "127.0.0.1", "[::1]"};
    struct Case { const char* value; bool host; bool origin; };
    const Case cases[] {
        {"127.0.0.1:5555", true, false},
        {"localhost", true, false},
        {"[::1]:5555", true, false},
        {"127.0.0.1:5556", false, false},
        {"evil.example:5555", false, false},
        {"https://localhost:5555", false, true},
        {"https://LOCALHOST:5555", false, true},
        {"http://localhost:5555", false, false},
        {"https://localhost", false, false},
        {"https://localhost:05555", false, false},
        {"localhost:05555", false, false},
        {"[::1]:05555", false, false},
        {"https://evil.example:5555", false, false},
        {"null", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isOwnHostHeader (c.value, names, 5555), c.host) << c.value;
        EXPECT_EQ (isOwnOrigin (c.value, names, 5555), c.origin) << c.value;
    }
}

TEST (WebRootFiles, ServesOnlyFilesBelowTheFolder)
{
    const auto root = juce::File::createTempFile ("webroot");
    ASSERT_TRUE (root.createDirectory());
    root.getChildFile ("index.html").replaceWithText ("start");
    root.getChildFile ("css/app.CSS").create();
    const auto outside = juce::File::createTempFile ("secret.txt");
    outside.replaceWithText ("secret");
    outside.createSymbolicLink (root.getChildFile ("link.txt"), true);
    root.getParentDirectory().createSymbolicLink (root.getChildFile ("up"), true);

    struct Case { const char* path; int status; const char* file; };
    const Case cases[] {
        {"/", 200, "index.html"},
        {"", 200, "index.html"},
        {"/css/app.CSS", 200, "app.CSS"},
        {"/app/settings", 200, "index.html"},
        {"/../secret.txt", 403, ""},
        {"/a/../b", 403, ""},
        {"//etc/passwd", 403, ""},
        {"/C:/Windows", 403, ""},
        {"/link.txt", 403, ""},
        {"/up/" , 403, ""},
    };
    for (const auto& c : cases)
    {
        const auto answer = resolveWebRootFile (root, c.path);
        EXPECT_EQ (answer.status, c.status) << c.path;
        if (c.status == 200)
        {
            EXPECT_EQ (answer.file.getFileName(), c.file) << c.path;
        }
    }
    EXPECT_EQ (mimeTypeForExtension (juce::File ("/x/a.PNG")), "image/png");
    EXPECT_EQ (mimeTypeForExtension (juce::File ("/x/a.bin")), "application/octet-stream");
    EXPECT_EQ (mimeTypeForExtension (juce::File ("/x/app.CSS")), "text/css; charset=utf-8");
    root.deleteRecursively();
    outside.deleteFile();
}

TEST (ControlSession, ConstantTimeEqualsComparesWholeByteStrings)
{
    EXPECT_TRUE (constantTimeEquals ("abc", "abc"));
    EXPECT_FALSE (constantTimeEquals ("abc", "abd"));
    EXPECT_FALSE (constantTimeEquals ("abc", "abcd"));
    EXPECT_FALSE (constantTimeEquals ("", "a"));
    EXPECT_TRUE (constantTimeEquals ("", ""));
}
TEST (StrictUtf8, RefusesOverlongSurrogateAndTruncatedForms)
{
    struct Case { const char* bytes; bool valid; };
    const Case cases[] {
        {"plain", true}, {"\xc3\xa9", true}, {"\xe2\x82\xac", true}, {"\xf0\x9f\x8e\xb5", true},
        {"\xc1\x9e", false}, {"\xc0\x80", false}, {"\xe0\x80\xaf", false}, {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false}, {"\xc3", false}, {"\x80", false}, {"\xff", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isStrictUtf8 (c.bytes, std::strlen (c.bytes)), c.valid) << c.bytes;
    EXPECT_FALSE (isStrictUtf8 ("a\0b", 3));
}

// The reader's log lines for large frames and fragmented messages, and the
// texts its failures leave for the connection's log.
TEST (WebSocketFrames, LargeFramesAndFragmentsAreLoggedAndFailuresWorded)
{
    std::vector<juce::String> lines;
    WebSocketFrameReader reader;
    reader.setMessageLimit (64u << 20);
    reader.onLog = [&lines] (const juce::String& line) { lines.push_back (line); };
    // A 70000-byte text frame with a 64-bit length, fed in two halves.
    std::vector<std::uint8_t> big {0x81, 0xff, 0, 0, 0, 0, 0, 0x01, 0x11, 0x70, 1, 2, 3, 4};
    for (int i = 0; i < 70000; ++i)
        big.push_back (static_cast<std::uint8_t> ('z' ^ (i % 4 + 1)));
    WebSocketMessage m;
    reader.feed (big.data(), 40000);
    EXPECT_EQ (reader.readFrame (m), WebSocketFrameReader::Status::needMore);
    EXPECT_EQ (reader.getPendingPayloadLength(), 70000u);
    EXPECT_EQ (reader.readFrame (m), WebSocketFrameReader::Status::needMore);
    reader.feed (big.data() + 40000, big.size() - 40000);
    ASSERT_EQ (reader.readFrame (m), WebSocketFrameReader::Status::message);
    EXPECT_EQ (m.payload.size(), 70000u);
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0], "readSingleFrame: opcode=0x1 fin=1 masked=1 payloadLen=70000");
    EXPECT_TRUE (lines[1].startsWith ("readSingleFrame: 70000 bytes read in ") && lines[1].endsWith (" ms")) << lines[1];
    EXPECT_EQ (reader.getPendingPayloadLength(), 0u);

    lines.clear();
    for (const auto& f : {clientFrame (0x01, std::string (50, 'a')), clientFrame (0x80, std::string (150, 'b'))})
        reader.feed (f.data(), f.size());
    ASSERT_EQ (reader.readFrame (m), WebSocketFrameReader::Status::message);
    EXPECT_EQ (lines, (std::vector<juce::String> {"readFrame: starting fragment reassembly (first fragment 50 bytes, opcode=0x1)",
                                                  "readFrame: reassembled fragmented message, total 200 bytes"}));

    struct Case
    {
        const char* name;
        std::uint64_t limit;
        std::vector<std::vector<std::uint8_t>> frames;
        const char* error;
    };
    const std::vector<std::uint8_t> overCap {0x81, 0xff, 0, 0, 0, 0, 0x04, 0, 0, 0x01};
    const std::vector<Case> cases {
        {"one byte over 64 MiB", 64u << 20, {overCap}, "payload too large (67108865 bytes > 64 MiB cap) - dropping connection"},
        {"fragments over the cap", 300, {clientFrame (0x01, std::string (200, 'a')), clientFrame (0x80, std::string (101, 'b'))},
         "reassembled message exceeded 300 byte cap - dropping connection"},
        {"a fragmented message starting with a continuation", 1000, {clientFrame (0x00, "ab")},
         "unexpected starting opcode 0x0 for fragmented message - protocol error"},
    };
    for (const auto& c : cases)
    {
        WebSocketFrameReader r;
        r.setMessageLimit (c.limit);
        for (const auto& f : c.frames)
            r.feed (f.data(), f.size());
        WebSocketMessage out;
        EXPECT_EQ (r.readFrame (out), WebSocketFrameReader::Status::failed) << c.name;
        EXPECT_EQ (r.getError(), juce::String (c.error)) << c.name;
    }
}
} // namespace
} // namespace Virodad
