/*
 * Changes a plug-in's current program and announces the change to its listeners. Stepping works
 * out the target index and leaves both the change and the announcement to selectPluginProgram.
 */
#include "shell/ops/PluginProgramStep.h"

#include "remote/commands/PresetCommands.h"

namespace Virodad
{
void selectPluginProgram (juce::AudioPluginInstance& plugin, int program)
{
    plugin.setCurrentProgram (program);
    plugin.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails()
                                  .withLatencyChanged (true)
                                  .withParameterInfoChanged (true)
                                  .withProgramChanged (true));
}

void stepPluginProgram (juce::AudioPluginInstance& plugin, int delta)
{
    const int count = plugin.getNumPrograms();
    if (count <= 0)
        return;
    const int current = juce::jmax (0, plugin.getCurrentProgram());
    const int next = stepProgramIndex (current, count, delta);
    // With a single program a step wraps back to the same index, and listeners aren't bothered for
    // nothing.
    if (next != current)
        selectPluginProgram (plugin, next);
}
} // namespace Virodad
