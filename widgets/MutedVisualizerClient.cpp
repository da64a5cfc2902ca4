/*
 * Walks a component tree depth first and hands the mute state on.
 */
#include "widgets/MutedVisualizerClient.h"

#include "widgets/SectionSwitches.h"

namespace Virodad
{
void MutedVisualizerClient::muteVisualizersBelow (juce::Component& panel, bool muted)
{
    for (auto* child : panel.getChildren())
    {
        if (auto* visualizer = dynamic_cast<MutedVisualizerComponent*> (child))
            visualizer->setMutedByPanel (muted);
        // Visualizers are descended into as well, so nested ones follow.
        muteVisualizersBelow (*child, muted);
    }
}
} // namespace Virodad
