#pragma once

#include "rack/RackIntent.h"
#include "rack/RackViewModel.h"

#include "store/AppState.h"

#include <functional>

namespace Virodad::Rack
{
// Builds the shown rack's view model from the application state and the
// engine's readings, and passes every rack intent unchanged to the shell.
// The only rack object that reads the state. Message thread only.
class RackPresenter : public IRackIntentSink
{
public:
    struct Dependencies
    {
        std::function<const VirodadStore::AppState&()> getState;
        RackRuntimeProvider* runtime = nullptr;
        std::function<juce::Colour (const VirodadStore::TrackState&)> trackColour;
        std::function<juce::Colour()> masterColour;
        std::function<int (const VirodadStore::TrackState&)> freezeState;
        std::function<juce::String (const VirodadStore::TrackState&)> audioInputLabel;
        std::function<RackMidiRouterTargetsViewModel (int trackIndex)> midiRouterTargets;
        std::function<std::vector<RackRoutingTargetViewModel> (int trackIndex)> routingTargets;
        std::function<void (const RackIntent&)> onIntent;
    };

    explicit RackPresenter (Dependencies dependencies);

    void selectMaster();
    void selectTrack (int trackIndex);
    RackViewModel buildViewModel() const;
    void handleIntent (const RackIntent& intent) override;

    bool isShowingMaster() const noexcept { return showingMaster; }
    int getShownTrackIndex() const noexcept { return shownTrackIndex; }

private:
    RackViewModel buildTrackViewModel (const VirodadStore::AppState& state, int index) const;
    RackViewModel buildMasterViewModel (const VirodadStore::AppState& state) const;

    Dependencies deps;
    bool showingMaster = false;
    int shownTrackIndex = -1;
    juce::int64 shownTrackId = 0;
};

// The label of a stored sidechain source: empty for 0; the input name (or
// "Input") for device inputs -999999..-1000; else the source track's name.
juce::String sidechainSourceLabel (const VirodadStore::AppState& state, juce::int64 sourceId,
                                   const juce::String& inputName);

// A stored effect name the rack replaces by the hosted plug-in's own name.
bool isGenericEffectName (const juce::String& name);
} // namespace Virodad::Rack
