#pragma once

// The rows of a track header's automation picker: the track's parameters
// grouped as track, instrument and effect sections, then clip sections when a
// clip is selected, then the show-all, hide-all and controller actions.
// Plain values, any thread.

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

namespace Virodad
{
// One parameter a track offers for automation. Categories: "Track", "MIDI",
// "Instrument", or "Effect:" followed by the slot number. The device name
// names the instrument or effect, the parameter group is a hosted plug-in's
// parameter group; the device index is -1 for track and MIDI targets, 0 for
// the instrument and slot + 1 for an effect.
struct AutomatableParam
{
    juce::String id, name, category, deviceName;
    bool hasLaneData = false, hasClipData = false;
    juce::String parameterGroup;
    int deviceIndex = -1;
};

struct TrackAutomationOption
{
    juce::String id, label, heading;
    bool hasAutomation = false, shown = false, isClip = false, enabled = true;
    juce::String extra;
};

const juce::String& addMidiCcOptionId();
const juce::String& hideAllOptionId();
const juce::String& showAllOptionId();

std::vector<TrackAutomationOption> buildAutomationOptions (const std::vector<AutomatableParam>& params,
                                                           const std::set<juce::String>& automationLaneIds,
                                                           const std::set<juce::String>& visibleTrackLaneIds,
                                                           const std::set<juce::String>& visibleClipLaneIds, int trackKind,
                                                           bool isMaster, bool hasSelectedClip, bool canAddMidiCc);
} // namespace Virodad
