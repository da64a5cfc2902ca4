#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"

#include <vector>

namespace SyncTest
{
// Everything waiting in the engine's command queue, in drain order; applied
// to the engine as the audio thread would.
inline std::vector<Virodad::TrackCommand> drainCommands (HostAudioProcessor& engine)
{
    std::vector<Virodad::TrackCommand> out;
    engine.trackCommands.drain (
        [&] (const Virodad::TrackCommand& c)
        {
            out.push_back (c);
            engine.applyTrackCommand (c);
        });
    return out;
}

inline VirodadStore::EffectSlotState builtInSlot (const juce::String& uid, const juce::String& type)
{
    VirodadStore::EffectSlotState s;
    s.uid = uid;
    s.isInternal = true;
    s.internalPluginId = type;
    s.name = type;
    return s;
}

// A hosted effect of the test formats (unique id 5).
inline VirodadStore::EffectSlotState hostedSlot (const juce::String& uid, const juce::String& name,
                                                 const juce::String& path)
{
    VirodadStore::EffectSlotState s;
    s.uid = uid;
    s.isInternal = false;
    s.name = name;
    s.pluginPath = path;
    s.pluginUniqueId = 5;
    return s;
}
} // namespace SyncTest
