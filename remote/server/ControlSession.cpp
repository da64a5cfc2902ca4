#include "remote/server/ControlSession.h"

#include "Common/SafeJson.h"
#include "Common/StrictUtf8.h"

#include <exception>

namespace Virodad
{
bool constantTimeEquals (const juce::String& a, const juce::String& b)
{
    const auto* x = a.toRawUTF8();
    const auto* y = b.toRawUTF8();
    const auto lx = a.getNumBytesAsUTF8();
    const auto ly = b.getNumBytesAsUTF8();
    unsigned int accumulator = static_cast<unsigned int> (lx ^ ly);
    const auto longer = lx > ly ? lx : ly;
    for (std::size_t i = 0; i < longer; ++i)
    {
        const auto cx = i < lx ? static_cast<unsigned char> (x[i]) : 0u;
        const auto cy = i < ly ? static_cast<unsigned char> (y[i]) : 0u;
        accumulator |= cx ^ cy;
    }
    return accumulator == 0;
}

juce::var ControlSession::makeResult (const juce::String& id, const juce::var& data)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("type", "result");
    if (id.isNotEmpty())
        object->setProperty ("id", id);
    object->setProperty ("ok", true);
    object->setProperty ("data", data);
    return juce::var (object);
}

juce::var ControlSession::makeError (const juce::String& id, const juce::String& code, const juce::String& message)
{
    auto* error = new juce::DynamicObject();
    error->setProperty ("code", code);
    error->setProperty ("message", message);
    auto* object = new juce::DynamicObject();
    object->setProperty ("type", "error");
    if (id.isNotEmpty())
        object->setProperty ("id", id);
    object->setProperty ("ok", false);
    object->setProperty ("error", juce::var (error));
    return juce::var (object);
}

juce::var ControlSession::makeEvent (const juce::String& topic, const juce::var& value)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("type", "event");
    object->setProperty ("method", topic);
    object->setProperty ("params", value);
    return juce::var (object);
}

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
                name = entry["name"].toString();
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
    const bool validText = isStrictUtf8 (bytes, size);
    if (! validText || ! parseJsonSafely (juce::String::fromUTF8 (bytes, static_cast<int> (size)), message)
        || message.isVoid())
    {
        hooks.log ("[WS CONTROL] INVALID_JSON: payload size=" + juce::String ((juce::int64) size));
        return {makeError ({}, "INVALID_JSON", "Failed to parse JSON payload")};
    }
    return handleMessage (message, hooks);
}

ControlSession::Outcome ControlSession::handleMessage (const juce::var& message, Hooks& hooks)
{
    if (message.getDynamicObject() == nullptr)
        return {makeError ({}, "INVALID_MESSAGE", "JSON root must be an object")};

    const auto* object = message.getDynamicObject();
    const auto type = object->hasProperty ("type") ? message["type"].toString() : juce::String ("cmd");
    const auto id = object->hasProperty ("id") ? message["id"].toString() : juce::String();
    const auto method = message["method"].toString();
    const auto params = message["params"];

    if (type == "ping")
        return {makeResult (id, "pong")};

    if (type == "hello")
    {
        const bool required = hooks.isAuthRequired();
        auto* data = new juce::DynamicObject();
        data->setProperty ("protocolVersion", 1);
        data->setProperty ("server", "virodad-control");
        data->setProperty ("port", hooks.getPort());
        data->setProperty ("authRequired", required);
        data->setProperty ("authenticated", ! required || authenticated);
        hooks.log ("[WS CONTROL] hello received (authRequired=" + juce::String (required ? "1" : "0") + ")");
        return {makeResult (id, juce::var (data))};
    }

    if (type == "auth" || method == "auth")
    {
        juce::String candidate;
        if (params.getDynamicObject() != nullptr && params["password"].isString())
            candidate = params["password"].toString();
        if (candidate.isEmpty() && message["password"].isString())
            candidate = message["password"].toString();
        const bool ok = ! hooks.isAuthRequired() || hooks.passwordMatches (candidate);
        if (ok)
            authenticated = true;
        hooks.log ("[WS CONTROL] auth " + juce::String (ok ? "succeeded" : "failed"));
        if (! ok)
            return {makeError (id, "AUTH_FAILED", "Incorrect password"), true};
        auto* data = new juce::DynamicObject();
        data->setProperty ("authenticated", true);
        return {makeResult (id, juce::var (data))};
    }

    if (hooks.isAuthRequired() && ! authenticated)
        return {makeError (id, "AUTH_REQUIRED", "Authentication required")};

    if (method == "state.subscribe")
    {
        const auto topics = normaliseTopics (params["topics"]);
        subscriptions.clear();
        juce::Array<juce::var> list;
        for (const auto& topic : topics)
        {
            subscriptions.insert (topic);
            list.add (topic);
        }
        hooks.log ("[WS CONTROL] state.subscribe topics=" + topics.joinIntoString (", "));
        auto* data = new juce::DynamicObject();
        data->setProperty ("subscribed", list);
        return {makeResult (id, juce::var (data))};
    }

    if (method == "state.unsubscribe")
    {
        const auto topics = normaliseTopics (params["topics"]);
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
        return {makeResult (id, {})};
    }

    if (method == "mixer.startMonitorStream")
    {
        juce::var format;
        if (! hooks.startMonitorStream (monitorStream, format))
            return {makeError (id, "NOT_READY", "Monitor stream not wired")};
        monitorStream = true;
        hooks.log ("[WS CONTROL] mixer.startMonitorStream - client subscribed");
        return {makeResult (id, format)};
    }

    if (method == "mixer.stopMonitorStream")
    {
        leave (hooks);
        hooks.log ("[WS CONTROL] mixer.stopMonitorStream - client unsubscribed");
        return {makeResult (id, {})};
    }

    if (! hooks.hasCommandHandler())
        return {makeError (id, "NOT_READY", "No command handler configured")};

    hooks.log ("[WS CONTROL] command begin id='" + id + "' method='" + method + "'");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::var reply;
    try
    {
        reply = hooks.runCommand (method, params);
    }
    catch (const std::exception& e)
    {
        hooks.log ("[WS CONTROL] command exception method='" + method + "' error='" + e.what() + "'");
        return {makeError (id, "EXCEPTION", e.what())};
    }
    catch (...)
    {
        hooks.log ("[WS CONTROL] command unknown exception method='" + method + "'");
        return {makeError (id, "EXCEPTION", "Command handler threw an unknown exception")};
    }
    hooks.log ("[WS CONTROL] command end id='" + id + "' method='" + method + "' elapsedMs="
               + juce::String (juce::Time::getMillisecondCounterHiRes() - start, 1));

    if (reply.getDynamicObject() == nullptr)
        return {makeError (id, "INTERNAL_ERROR", "Command handler returned invalid result")};
    const auto ok = reply["ok"];
    const bool succeeded = ok.isBool() ? static_cast<bool> (ok)
                         : (ok.isInt() || ok.isInt64() || ok.isDouble()) ? static_cast<double> (ok) != 0.0
                                                                         : false;
    if (succeeded)
        return {makeResult (id, reply["data"])};
    auto code = reply["error"]["code"].toString();
    auto text = reply["error"]["message"].toString();
    return {makeError (id, code.isNotEmpty() ? code : juce::String ("COMMAND_FAILED"),
                       text.isNotEmpty() ? text : juce::String ("Command failed"))};
}

void ControlSession::leave (Hooks& hooks)
{
    if (monitorStream)
    {
        monitorStream = false;
        hooks.stopMonitorStream();
    }
}
} // namespace Virodad
