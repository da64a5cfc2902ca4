#pragma once

#include "mixer/routing/RoutingGraphPanel.h"
#include "remote/RoutingControl.h"

namespace Virodad
{
// The routing commands' way into the shell's routing graph panel: texts from
// the command layer become the panel's ports and roles. Message thread.
class ShellRoutingControl final : public RoutingControl
{
public:
    explicit ShellRoutingControl (RoutingGraphPanel& p) : panel (p) {}

    juce::var describeGraph() override { return panel.describeGraph(); }
    Result describeOutputChoices (const juce::String& source, const juce::String& target, juce::var& result) override
    {
        return convert (panel.describeOutputChoices (source, target, result));
    }
    Result connect (const juce::String& source, const juce::String& target, const juce::String& port,
                    std::optional<int> slotIndex, std::optional<int> auxBus) override
    {
        const auto kind = RoutingGraph::portFromName (port).value_or (RoutingGraph::PortKind::audioIn);
        return convert (panel.connectFromControl (source, target, kind, slotIndex, auxBus));
    }
    Result disconnectOutput (const juce::String& source, const juce::String& target, int output) override
    {
        return convert (panel.disconnectOutputFromControl (source, target, output));
    }
    Result disconnect (const juce::String& source, const juce::String& target, const juce::String& role) override
    {
        return convert (panel.disconnectFromControl (source, target, RoutingGraph::roleFromName (role)));
    }
    Result setLevel (const juce::String& source, const juce::String& target, float level) override
    {
        return convert (panel.setLevelFromControl (source, target, level));
    }
    void fit() override { panel.fitFromControl(); }

private:
    static Result convert (const RoutingGraphPanel::ControlResult& r) { return {r.ok, r.code, r.text}; }
    RoutingGraphPanel& panel;
};
} // namespace Virodad
