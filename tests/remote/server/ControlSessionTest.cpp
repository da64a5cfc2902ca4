#include "remote/server/ControlSession.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Virodad
{
namespace
{
struct FakeHooks : ControlSession::Hooks
{
    juce::String password;
    std::function<juce::var (const juce::String&, const juce::var&)> handler;
    bool monitorWired = true;
    int monitorStarts = 0, monitorStops = 0;
    juce::StringArray lines;

    bool isAuthRequired() override { return password.isNotEmpty(); }
    bool passwordMatches (const juce::String& c) override { return constantTimeEquals (c, password); }
    juce::String localToken;
    bool localClientTokenMatches (const juce::String& c) override
    {
        return localToken.isNotEmpty() && constantTimeEquals (c, localToken);
    }
    int getPort() const override { return 5557; }
    bool hasCommandHandler() override { return static_cast<bool> (handler); }
    juce::var runCommand (const juce::String& m, const juce::var& p) override { return handler (m, p); }
    bool startMonitorStream (bool already, juce::var& format) override
    {
        if (! monitorWired)
            return false;
        monitorStarts += already ? 0 : 1;
        format = juce::JSON::parse (R"({"channels":2})");
        return true;
    }
    void stopMonitorStream() override { ++monitorStops; }
    void log (const juce::String& line) override { lines.add (line); }
};

juce::var send (ControlSession& session, FakeHooks& hooks, const std::string& payload)
{
    return session.handlePayload (payload.data(), payload.size(), hooks).reply;
}

juce::String compact (const juce::var& v) { return juce::JSON::toString (v, true); }

TEST (ControlSession, AnswersWithTheEnvelopeAndEchoesIdsAsText)
{
    ControlSession session;
    FakeHooks hooks;
    struct Case { const char* in; const char* out; };
    const Case cases[] {
        {R"({"type":"ping","id":"a"})", R"({"type": "result", "id": "a", "ok": true, "data": "pong"})"},
        {R"({"type":"ping","id":7})", R"({"type": "result", "id": "7", "ok": true, "data": "pong"})"},
        {R"({"type":"ping"})", R"({"type": "result", "ok": true, "data": "pong"})"},
        {"[1,2]", R"({"type": "error", "ok": false, "error": {"code": "INVALID_MESSAGE", "message": "JSON root must be an object"}})"},
        {"null", R"({"type": "error", "ok": false, "error": {"code": "INVALID_JSON", "message": "Failed to parse JSON payload"}})"},
        {"abc", R"({"type": "error", "ok": false, "error": {"code": "INVALID_JSON", "message": "Failed to parse JSON payload"}})"},
        {"{\"type\":\"ping\",\"id\":\"\xff\"}", R"({"type": "error", "ok": false, "error": {"code": "INVALID_JSON", "message": "Failed to parse JSON payload"}})"},
        {R"({"method":"x.y","id":"1"})", R"({"type": "error", "id": "1", "ok": false, "error": {"code": "NOT_READY", "message": "No command handler configured"}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (compact (send (session, hooks, c.in)), c.out) << c.in;
}

TEST (ControlSession, PasswordGatesMethodsButNotPingAndHello)
{
    ControlSession session;
    FakeHooks hooks;
    hooks.password = "s3cret";
    hooks.handler = [] (const juce::String&, const juce::var&) { return juce::JSON::parse (R"({"ok":true,"data":1})"); };

    const auto hello = send (session, hooks, R"({"type":"hello"})");
    EXPECT_TRUE (static_cast<bool> (hello["data"]["authRequired"]));
    EXPECT_FALSE (static_cast<bool> (hello["data"]["authenticated"]));
    EXPECT_EQ (static_cast<int> (hello["data"]["port"]), 5557);
    EXPECT_EQ (send (session, hooks, R"({"method":"state.subscribe"})")["error"]["code"], juce::var ("AUTH_REQUIRED"));
    EXPECT_EQ (send (session, hooks, R"({"method":"x"})")["error"]["code"], juce::var ("AUTH_REQUIRED"));

    const std::string wrong = R"({"type":"auth","params":{"password":"s3creT"}})";
    const auto outcome = session.handlePayload (wrong.data(), wrong.size(), hooks);
    EXPECT_TRUE (outcome.authFailed);
    EXPECT_EQ (outcome.reply["error"]["code"], juce::var ("AUTH_FAILED"));
    EXPECT_EQ (compact (send (session, hooks, R"({"type":"auth","password":"s3cret"})")),
               R"({"type": "result", "ok": true, "data": {"authenticated": true}})");
    EXPECT_EQ (static_cast<int> (send (session, hooks, R"({"method":"x"})")["data"]), 1);
    for (const auto& line : hooks.lines)
        EXPECT_FALSE (line.contains ("s3cret")) << line;
}

// The token the program hands its own helper programs signs in only a
// connection from this computer; the password still works beside it.
TEST (ControlSession, TheLocalClientTokenSignsInOnlyAConnectionFromThisComputer)
{
    FakeHooks hooks;
    hooks.password = "s3cret";
    hooks.localToken = "t0ken";
    hooks.handler = [] (const juce::String&, const juce::var&) { return juce::JSON::parse (R"({"ok":true,"data":1})"); };
    struct Case { bool loopback; const char* candidate; bool in; };
    const Case cases[] {
        {true, "t0ken", true},   {true, "t0ke", false},  {true, "", false},
        {false, "t0ken", false}, {false, "s3cret", true}, {true, "s3cret", true},
    };
    for (const auto& c : cases)
    {
        ControlSession session;
        session.setFromLoopback (c.loopback);
        const auto text = std::string (R"({"type":"auth","params":{"password":")") + c.candidate + "\"}}";
        const auto outcome = session.handlePayload (text.data(), text.size(), hooks);
        EXPECT_EQ (outcome.authFailed, ! c.in) << c.candidate << " loopback=" << c.loopback;
        EXPECT_EQ (session.isAuthenticated(), c.in) << c.candidate << " loopback=" << c.loopback;
    }
}

TEST (ControlSession, SubscriptionsAreReplacedNormalisedAndRemoved)
{
    ControlSession session;
    FakeHooks hooks;
    EXPECT_EQ (compact (send (session, hooks, R"({"method":"state.subscribe","params":{"topics":["a",{"name":" b "},"a",5,""]}})")["data"]),
               R"({"subscribed": ["a", "b"]})");
    send (session, hooks, R"({"method":"state.subscribe","params":{"topics":["c"]}})");
    EXPECT_EQ (session.getSubscriptions(), std::set<juce::String> {"c"});
    send (session, hooks, R"({"method":"state.unsubscribe","params":{}})");
    EXPECT_TRUE (session.getSubscriptions().empty());
}

TEST (ControlSession, HandlerResultsAreMapped)
{
    ControlSession session;
    FakeHooks hooks;
    juce::var next;
    hooks.handler = [&] (const juce::String&, const juce::var&) -> juce::var
    {
        if (next.toString() == "throw")
            throw std::runtime_error ("boom");
        return next;
    };
    struct Case { const char* reply; const char* code; };
    const Case cases[] {
        {R"({"ok":false})", "COMMAND_FAILED"},
        {"5", "INTERNAL_ERROR"},
        {R"({"ok":false,"error":{"code":"NO_TRACKS","message":"none"}})", "NO_TRACKS"},
    };
    for (const auto& c : cases)
    {
        next = juce::JSON::parse (c.reply);
        EXPECT_EQ (send (session, hooks, R"({"method":"m"})")["error"]["code"], juce::var (c.code)) << c.reply;
    }
    next = "throw";
    const auto thrown = send (session, hooks, R"({"method":"m"})");
    EXPECT_EQ (thrown["error"]["code"], juce::var ("EXCEPTION"));
    EXPECT_EQ (thrown["error"]["message"], juce::var ("boom"));
    next = juce::JSON::parse (R"({"ok":1,"data":[1]})");
    EXPECT_EQ (compact (send (session, hooks, R"({"method":"m","id":"q"})")), R"({"type": "result", "id": "q", "ok": true, "data": [1]})");
}

TEST (ControlSession, MonitorStreamIsCountedOncePerConnection)
{
    ControlSession session;
    FakeHooks hooks;
    send (session, hooks, R"({"method":"mixer.startMonitorStream"})");
    send (session, hooks, R"({"method":"mixer.startMonitorStream"})");
    EXPECT_EQ (hooks.monitorStarts, 1);
    EXPECT_TRUE (session.isMonitorStreamSubscribed());
    send (session, hooks, R"({"method":"mixer.stopMonitorStream"})");
    send (session, hooks, R"({"method":"mixer.stopMonitorStream"})");
    EXPECT_EQ (hooks.monitorStops, 1);

    FakeHooks unwired;
    unwired.monitorWired = false;
    ControlSession other;
    EXPECT_EQ (send (other, unwired, R"({"method":"mixer.startMonitorStream"})")["error"]["message"],
               juce::var ("Monitor stream not wired"));
}
} // namespace
} // namespace Virodad
