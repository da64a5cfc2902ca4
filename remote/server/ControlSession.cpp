/*
 * Turns one client message into one reply and keeps what the connection has gained so far:
 * sign-in, topics and the monitor stream. A payload is checked as UTF-8, parsed, then passed to
 * handleMessage, which answers protocol requests itself and hands the remaining methods to the
 * server through Hooks. Nothing is sent from here; the reply travels back in an Outcome, together
 * with marks for failed sign-in and timing. The order of the tests in handleMessage is part of the
 * protocol, because whatever stands above the sign-in check is open to clients that have not
 * signed in.
 */
#include "remote/server/ControlSession.h"

#include "Common/SafeJson.h"
#include "Common/StrictUtf8.h"

#include <exception>

namespace Virodad
{
namespace
{
// Property names made once: making an Identifier from text takes the
// framework's process-wide string-pool lock, on which every connection
// thread would otherwise queue for every message.
struct PropertyNames
{
    const juce::Identifier authRequired {"authRequired"};
    const juce::Identifier authenticated {"authenticated"};
    const juce::Identifier code {"code"};
    const juce::Identifier data {"data"};
    const juce::Identifier error {"error"};
    const juce::Identifier id {"id"};
    const juce::Identifier message {"message"};
    const juce::Identifier method {"method"};
    const juce::Identifier name {"name"};
    const juce::Identifier ok {"ok"};
    const juce::Identifier params {"params"};
    const juce::Identifier password {"password"};
    const juce::Identifier port {"port"};
    const juce::Identifier protocolVersion {"protocolVersion"};
    const juce::Identifier server {"server"};
    const juce::Identifier subscribed {"subscribed"};
    const juce::Identifier topics {"topics"};
    const juce::Identifier type {"type"};
};

const PropertyNames& propertyNames()
{
    // Built by the first caller, with the language guarding against racing threads, and only read
    // afterwards, so connection threads can share it without a lock of their own.
    static const PropertyNames made;
    return made;
}
} // namespace

// Runs through the longer of the two strings without leaving at the first difference, so the time
// does not tell how many leading bytes matched.
bool constantTimeEquals (const juce::String& a, const juce::String& b)
{
    const auto* x = a.toRawUTF8();
    const auto* y = b.toRawUTF8();
    const auto lx = a.getNumBytesAsUTF8();
    const auto ly = b.getNumBytesAsUTF8();
    // Seeding with the length difference makes unequal lengths fail by themselves: for 2 and 3
    // bytes the start value is 1, and |= can never clear a bit again.
    unsigned int accumulator = static_cast<unsigned int> (lx ^ ly);
    const auto longer = lx > ly ? lx : ly;
    for (std::size_t i = 0; i < longer; ++i)
    {
        // Past its end the shorter string counts as zeros, which keeps the read in bounds while
        // the loop goes on.
        const auto cx = i < lx ? static_cast<unsigned char> (x[i]) : 0u;
        const auto cy = i < ly ? static_cast<unsigned char> (y[i]) : 0u;
        accumulator |= cx ^ cy;
    }
    return accumulator == 0;
}

// Only builds the envelope; despite the name, sending is left to the caller. An empty id is left
// out, so a request without one gets a reply without one. The returned var holds the reference
// that keeps the new object alive.
juce::var ControlSession::sendResult (const juce::String& id, const juce::var& data)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (propertyNames().type, "result");
    if (id.isNotEmpty())
        object->setProperty (propertyNames().id, id);
    object->setProperty (propertyNames().ok, true);
    object->setProperty (propertyNames().data, data);
    return juce::var (object);
}

// Same envelope as a result, but with ok false and an error object in place of data. Clients can
// branch on the code; the message is the readable text.
juce::var ControlSession::sendError (const juce::String& id, const juce::String& code, const juce::String& message)
{
    auto* error = new juce::DynamicObject();
    error->setProperty (propertyNames().code, code);
    error->setProperty (propertyNames().message, message);
    auto* object = new juce::DynamicObject();
    object->setProperty (propertyNames().type, "error");
    if (id.isNotEmpty())
        object->setProperty (propertyNames().id, id);
    object->setProperty (propertyNames().ok, false);
    object->setProperty (propertyNames().error, juce::var (error));
    return juce::var (object);
}

// An event reuses the request's field names: the topic goes in "method" and its value in "params".
// It carries no id, since it answers no request.
juce::var ControlSession::makeEvent (const juce::String& topic, const juce::var& value)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (propertyNames().type, "event");
    object->setProperty (propertyNames().method, topic);
    object->setProperty (propertyNames().params, value);
    return juce::var (object);
}

// Accepts plain strings and objects with a "name", trims them and drops blanks and repeats,
// keeping the first position. [" a ", {"name": "a"}, 5, ""] becomes just "a". Anything other than
// an array gives an empty list, which state.unsubscribe takes as "all topics".
juce::StringArray ControlSession::normaliseTopics (const juce::var& topics)
{
    juce::StringArray names;
    if (const auto* list = topics.getArray())
    {
        for (const auto& entry : *list)
        {
            juce::String name;
            if (entry.isString())
                name = entry.toString();
            else if (entry.getDynamicObject() != nullptr)
                name = entry[propertyNames().name].toString();
            name = name.trim();
            if (name.isNotEmpty() && ! names.contains (name))
                names.add (name);
        }
    }
    return names;
}

ControlSession::Outcome ControlSession::handlePayload (const void* data, std::size_t size, Hooks& hooks)
{
    juce::var message;
    const auto* bytes = static_cast<const char*> (data);
    // Tested on the raw bytes, before they are made into a string for the parser.
    const bool validText = isStrictUtf8 (bytes, size);
    if (! validText || ! parseJsonSafely (juce::String::fromUTF8 (bytes, static_cast<int> (size)), message, messageNames)
        || message.isVoid())
    {
        // The log gets the size only, not the payload's content. This return leaves loadTicks at
        // -1, so the message is not counted in the load statistics.
        hooks.log ("[WS CONTROL] INVALID_JSON: payload size=" + juce::String ((juce::int64) size));
        return {sendError ({}, "INVALID_JSON", "Failed to parse JSON payload")};
    }
    // Audio sent by the browser is the one request large enough to be worth timing.
    const auto method = message[propertyNames().method].toString();
    const bool logged = method == "audio.importClip";
    const auto start = juce::Time::getMillisecondCounterHiRes();
    if (logged)
        hooks.log ("[WS CONTROL] handleMessage start: method=" + method + " payloadBytes=" + juce::String ((juce::int64) size));
    const auto startTicks = juce::Time::getHighResolutionTicks();
    // The ticks on either side cover handling alone; the UTF-8 check and the parsing are already
    // done.
    auto outcome = handleMessage (message, hooks);
    outcome.loadMethod = method;
    outcome.loadTicks = juce::Time::getHighResolutionTicks() - startTicks;
    if (! logged)
        return outcome;
    hooks.log ("[WS CONTROL] handleMessage done: method=" + method + " elapsedMs="
               + juce::String (juce::Time::getMillisecondCounterHiRes() - start, 1));
    // A non-empty timedMethod is the caller's signal to log the time up to the sent reply, so it
    // is set only for the logged method.
    outcome.timedMethod = method;
    outcome.startedMs = start;
    return outcome;
}

// Tests run from open to restricted: ping, hello and auth are answered for any client, then comes
// the sign-in check, then subscriptions, the monitor stream and finally the installed command
// handler. A new request placed above the check would be reachable without signing in.
ControlSession::Outcome ControlSession::handleMessage (const juce::var& message, Hooks& hooks)
{
    if (message.getDynamicObject() == nullptr)
        return {sendError ({}, "INVALID_MESSAGE", "JSON root must be an object")};

    const auto* object = message.getDynamicObject();
    // A message without a type is treated as a command. "cmd" itself is not tested anywhere below:
    // a type other than ping, hello or auth simply falls through to the choice by method.
    const auto type = object->hasProperty (propertyNames().type) ? message[propertyNames().type].toString() : juce::String ("cmd");
    const auto id = object->hasProperty (propertyNames().id) ? message[propertyNames().id].toString() : juce::String();
    const auto method = message[propertyNames().method].toString();
    const auto params = message[propertyNames().params];

    if (type == "ping")
        return {sendResult (id, "pong")};

    if (type == "hello")
    {
        const bool required = hooks.isAuthRequired();
        auto* data = new juce::DynamicObject();
        data->setProperty (propertyNames().protocolVersion, 1);
        data->setProperty (propertyNames().server, "virodad-control");
        data->setProperty (propertyNames().port, hooks.getPort());
        data->setProperty (propertyNames().authRequired, required);
        // Reads true when no password is needed, even if this client never sent an auth message.
        data->setProperty (propertyNames().authenticated, ! required || authenticated);
        hooks.log ("[WS CONTROL] hello received (authRequired=" + juce::String (required ? "1" : "0") + ")");
        return {sendResult (id, juce::var (data))};
    }

    if (type == "auth" || method == "auth")
    {
        juce::String candidate;
        if (params.getDynamicObject() != nullptr && params[propertyNames().password].isString())
            candidate = params[propertyNames().password].toString();
        // The password may stand inside params or at the top level of the message; params wins
        // when both are filled. A value that is not a string is ignored and leaves the candidate
        // empty.
        if (candidate.isEmpty() && message[propertyNames().password].isString())
            candidate = message[propertyNames().password].toString();
        // With no sign-in required, whatever candidate was sent succeeds. The helper token is
        // compared only after the password did not match, and only for a loopback peer.
        const bool ok = ! hooks.isAuthRequired() || hooks.passwordMatches (candidate)
                     || (fromLoopback && hooks.localClientTokenMatches (candidate));
        if (ok)
            authenticated = true;
        hooks.log ("[WS CONTROL] auth " + juce::String (ok ? "succeeded" : "failed"));
        // The second value sets authFailed, which the caller uses to throttle and count. The
        // AUTH_REQUIRED reply further down leaves it false, so a command sent too early is not
        // counted as a wrong password.
        if (! ok)
            return {sendError (id, "AUTH_FAILED", "Incorrect password"), true};
        auto* data = new juce::DynamicObject();
        data->setProperty (propertyNames().authenticated, true);
        return {sendResult (id, juce::var (data))};
    }

    if (hooks.isAuthRequired() && ! authenticated)
        return {sendError (id, "AUTH_REQUIRED", "Authentication required")};

    if (method == "state.subscribe")
    {
        const auto topics = normaliseTopics (params[propertyNames().topics]);
        // Replaces the earlier set: a client holding a and b that subscribes to b and c ends with
        // b and c. A missing or empty list therefore removes all its topics.
        setSubscriptions (topics);
        juce::Array<juce::var> list;
        for (const auto& topic : topics)
            list.add (topic);
        hooks.log ("[WS CONTROL] state.subscribe topics=" + topics.joinIntoString (", "));
        auto* data = new juce::DynamicObject();
        data->setProperty (propertyNames().subscribed, list);
        return {sendResult (id, juce::var (data))};
    }

    if (method == "state.unsubscribe")
    {
        const auto topics = normaliseTopics (params[propertyNames().topics]);
        // The test is on the cleaned list, so a list holding only blank names also clears
        // everything, just like a request without topics.
        if (topics.isEmpty())
        {
            subscriptions.clear();
            hooks.log ("[WS CONTROL] state.unsubscribe all topics");
        }
        else
        {
            for (const auto& topic : topics)
                subscriptions.erase (topic);
            hooks.log ("[WS CONTROL] state.unsubscribe topics=" + topics.joinIntoString (", "));
        }
        return {sendResult (id, {})};
    }

    if (method == "mixer.startMonitorStream")
    {
        juce::var format;
        // The present mark is passed in so that a repeated start gets the format again without
        // being counted twice. The mark is set only after the hook succeeds; otherwise leave would
        // later stop a stream that was never started.
        if (! hooks.startMonitorStream (monitorStreamSubscribed, format))
            return {sendError (id, "NOT_READY", "Monitor stream not wired")};
        monitorStreamSubscribed = true;
        hooks.log ("[WS CONTROL] mixer.startMonitorStream - client subscribed");
        return {sendResult (id, format)};
    }

    if (method == "mixer.stopMonitorStream")
    {
        // Does nothing for a client without the stream, which still gets an ok reply.
        leave (hooks);
        hooks.log ("[WS CONTROL] mixer.stopMonitorStream - client unsubscribed");
        return {sendResult (id, {})};
    }

    if (! hooks.hasCommandHandler())
        return {sendError (id, "NOT_READY", "No command handler configured")};

    hooks.log ("[WS CONTROL] command begin id='" + id + "' method='" + method + "'");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::var reply;
    // An exception becomes an error reply with the request's id, so the client gets its answer and
    // the exception does not travel on up the connection's thread.
    try
    {
        reply = hooks.runCommand (method, params);
    }
    catch (const std::exception& e)
    {
        hooks.log ("[WS CONTROL] command exception method='" + method + "' error='" + e.what() + "'");
        return {sendError (id, "EXCEPTION", e.what())};
    }
    catch (...)
    {
        hooks.log ("[WS CONTROL] command unknown exception method='" + method + "'");
        return {sendError (id, "EXCEPTION", "Command handler threw an unknown exception")};
    }
    hooks.log ("[WS CONTROL] command end id='" + id + "' method='" + method + "' elapsedMs="
               + juce::String (juce::Time::getMillisecondCounterHiRes() - start, 1));

    // The handler has to return an object with ok and either data or error; a void, string or
    // array result ends here.
    if (reply.getDynamicObject() == nullptr)
        return {sendError (id, "INTERNAL_ERROR", "Command handler returned invalid result")};
    const auto ok = reply[propertyNames().ok];
    // Only a boolean or a number can mean success: true, 1 and 0.5 do, while 0, a missing ok and
    // the string "true" count as failure.
    const bool succeeded = ok.isBool() ? static_cast<bool> (ok)
                         : (ok.isInt() || ok.isInt64() || ok.isDouble()) ? static_cast<double> (ok) != 0.0
                                                                         : false;
    if (succeeded)
        return {sendResult (id, reply[propertyNames().data])};
    // Indexing a var that is no object gives a void var, so a reply without an error object yields
    // two empty strings, and the fallback texts below are used.
    auto code = reply[propertyNames().error][propertyNames().code].toString();
    auto text = reply[propertyNames().error][propertyNames().message].toString();
    return {sendError (id, code.isNotEmpty() ? code : juce::String ("COMMAND_FAILED"),
                       text.isNotEmpty() ? text : juce::String ("Command failed"))};
}

void ControlSession::setSubscriptions (const juce::StringArray& topics)
{
    subscriptions.clear();
    for (const auto& topic : topics)
        subscriptions.insert (topic);
}

// Called for a stop request and for a closing connection. The mark makes the second call a no-op,
// so each counted start is matched by one stopMonitorStream at most.
void ControlSession::leave (Hooks& hooks)
{
    if (monitorStreamSubscribed)
    {
        monitorStreamSubscribed = false;
        hooks.stopMonitorStream();
    }
}
} // namespace Virodad
