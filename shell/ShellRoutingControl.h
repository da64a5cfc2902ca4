#pragma once

#include "mixer/routing/RoutingGraphPanel.h"
#include "remote/RoutingControl.h"

namespace Virodad
{
// The read-only routing commands' way into the shell's routing graph panel. Message thread.
class ShellRoutingControl final : public RoutingControl
{
public:
    explicit ShellRoutingControl (RoutingGraphPanel& p) : panel (p) {}

    juce::var describeGraph() override { return panel.describeGraph(); }
    Result describeOutputChoices (const juce::String& source, const juce::String& target, juce::var& result) override
    {
        return convert (panel.describeOutputChoices (source, target, result));
    }
    void fit() override { panel.fitFromControl(); }

private:
    static Result convert (const RoutingGraphPanel::ControlResult& r) { return {r.ok, r.code, r.text}; }
    RoutingGraphPanel& panel;
};
} // namespace Virodad
