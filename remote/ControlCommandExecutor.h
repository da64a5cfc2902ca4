#pragma once

// Every JSON control command runs through execute(): the export guard, then the
// handlers in their fixed order of precedence (the "ui." registry right after
// "track.setVolume", then the "tutorial." prefix, then "METHOD_NOT_FOUND").
// Command families register their handlers; names outside the known order are
// refused at registration, so a family cannot silently change the precedence.
#include "remote/ControlCommandHost.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <unordered_map>

namespace Virodad
{
struct ControlCall
{
    const juce::String& method;
    const juce::var& params;
    bool byId; // the method ends in "ById"
};

class ControlCommandExecutor
{
public:
    using Handler = std::function<juce::var (const ControlCall&)>;

    explicit ControlCommandExecutor (ControlCommandHost& host);

    ControlCommandHost& getHost() noexcept { return host; }

    // Registers the handler for the method and, when twin is true, for its "ById" form.
    void add (const juce::String& method, Handler handler, bool withByIdTwin = false);
    bool has (const juce::String& method) const;
    // The registered methods in their order of precedence.
    juce::StringArray getRegisteredMethods() const;

    // Message thread only. Exceptions of a handler pass to the caller.
    juce::var execute (const juce::String& method, const juce::var& params);

    // The fixed order; -1 for a name that is not a control method.
    static int precedenceOf (const juce::String& method);

private:
    struct Entry
    {
        int precedence = 0;
        Handler handler;
    };

    juce::var run (const Entry& entry, const juce::String& method, const juce::var& params) const;

    ControlCommandHost& host;
    std::unordered_map<juce::String, Entry> handlers;
};
} // namespace Virodad
