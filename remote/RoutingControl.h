#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Virodad
{
// What the routing commands reach of the routing graph view; the shell hands
// out its panel through this, so the command layer knows no view. Message thread.
class RoutingControl
{
public:
    struct Result
    {
        bool ok = true;
        juce::String code, text; // on failure the error code and message; on success one word
    };

    virtual ~RoutingControl() = default;
    virtual juce::var describeGraph() = 0;
    virtual Result describeOutputChoices (const juce::String& source, const juce::String& target, juce::var& result) = 0;
    virtual void fit() = 0;
};
} // namespace Virodad
