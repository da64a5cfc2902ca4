#pragma once

#include "dialogs/AddTrackDialog.h"
#include "store/StateStore.h"

#include <functional>

namespace Virodad
{
// What turning an add-track record into a track needs of the shell. Every
// service may be empty (skipped) except the store. Message thread.
struct AddTrackServices
{
    VirodadStore::StateStore* store = nullptr;
    std::array<juce::Colour, 12> palette{};
    std::function<bool (int count)> ensureTrackCapacity;
    std::function<int()> trackCount;               // the arrangement's rows
    std::function<void (int type)> addArrangementTrack; // non-bus types
    std::function<void (int type)> notifyNewTrackHidden;
    std::function<void (int index, const juce::File&)> loadTrackPreset;
    std::function<void (int index, const juce::String& id)> loadInternalInstrument;
    std::function<juce::String (const juce::String& id)> internalInstrumentName;
    std::function<void (int index, const juce::String& pluginId, int pluginIndex)> replaceInstrument;
    std::function<void (int index)> selectTrack;
    std::function<void()> focusArrangement;
};

// The shell's own name of a new track: "Instrument 3" and so on.
juce::String shellDefaultTrackName (int type, int index);

// Adds the track the record describes as one undo step "Add track" and
// selects it; false (nothing made) when the track limit refuses.
bool addTrackFromConfig (const AddTrackDialog::TrackConfig& config, const AddTrackServices& services);
} // namespace Virodad
