/*
 * Records a live controller message as automation: the message is turned into a target id and a
 * value, the state is searched for lanes with that id, and the value goes to the master or track
 * of each match.
 */
#include "shell/ControllerAutomation.h"

#include "rack/ControllerTarget.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "shell/state/MidiState.h"

#include <algorithm>

namespace Virodad
{
namespace
{
bool hasLane (const std::vector<VirodadStore::AutomationLaneState>& lanes, const juce::String& id)
{
    return std::any_of (lanes.begin(), lanes.end(), [&id] (const auto& lane) { return lane.parameterId == id; });
}
} // namespace

std::vector<int> controllerAutomationTargets (const VirodadStore::AppState& state, const juce::String& targetId)
{
    // Stays empty when no lane has the id, and the caller then records nothing.
    std::vector<int> indices;
    if (hasLane (state.project.masterAutomationLanes, targetId))
        indices.push_back (-1);
    for (size_t i = 0; i < state.tracks.size(); ++i)
        if (hasLane (state.tracks[i].automationLanes, targetId))
            indices.push_back ((int) i);
    return indices;
}
} // namespace Virodad

void AppShell::recordControllerAsParameterAutomation (const juce::MidiMessage& message)
{
    // During a MIDI take the controllers go into the recording clips instead.
    if (midiState->liveMidiRecording.isActive())
        return;
    juce::String targetId;
    float value = 0.0f;
    if (!Virodad::controllerTargetFromMidi (message, targetId, value))
        return;
    // The indices are collected in full before the first value is recorded, so the search never
    // runs over lanes that recording is changing.
    for (const int index : Virodad::controllerAutomationTargets (store.getState(), targetId))
        recordParameterAutomation (index, targetId, value);
}
