#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A device panel whose visualizers dim together while the panel is muted.
// Message thread.
namespace Virodad
{
class MutedVisualizerClient
{
public:
    virtual ~MutedVisualizerClient() = default;
    // Mutes or unmutes every visualizer below the panel.
    virtual void setVisualizersMuted (bool muted) = 0;

protected:
    // The shared walk: every MutedVisualizerComponent among the descendants.
    static void muteVisualizersBelow (juce::Component& panel, bool muted);
};
} // namespace Virodad
