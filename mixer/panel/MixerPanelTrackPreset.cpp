/*
 * Collects a preset's name, category, tags and description in a popup, asks before an existing
 * file is overwritten, then writes the track. The track travels by its trackId and becomes an
 * index only at the write, because tracks can move or vanish while the popup or the question is
 * open. Callbacks that may outlive the panel hold a weak reference to it and do nothing once it
 * has gone.
 */
#include "browser/TrackPresetManager.h"
#include "engine/HostAudioProcessor.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/TrackPresetSavePopup.h"
#include "store/StateStore.h"
#include "sync/TrackSnapshot.h"
#include "widgets/ThemedDialog.h"

// Saving a track as a track preset from the mixer: the form, the overwrite
// question and the write.
namespace S = VirodadStore;

namespace
{
// The numbers are the enum's own values, so they must follow any change to its order. A type
// without a case here is saved as "instrument".
juce::String presetKindOf (S::TrackState::Type type)
{
    switch (static_cast<int> (type))
    {
        case 1: return "sample";
        case 2: return "beats";
        case 3: return "bus";
        default: return "instrument";
    }
}

// The name is checked before the category, so a form with two bad fields reports the name first.
// An empty FormProblem means both passed.
Virodad::PresetNaming::FormProblem checkNames (const juce::String& name, const juce::String& category)
{
    using Field = Virodad::PresetNaming::FormProblem::Field;
    if (const auto p = Virodad::validateFileNameComponent (name); p.code != 0)
        return {Virodad::PresetNaming::problemMessageFor (p.code), Field::name};
    if (const auto p = Virodad::validateCategoryPath (category); p.code != 0)
        return {Virodad::PresetNaming::problemMessageFor (p.code), Field::category};
    return {};
}
} // namespace

std::unique_ptr<TrackPresetSavePopup> MixerPanel::makeTrackPresetSavePopup (int trackIndex)
{
    auto popup = std::make_unique<TrackPresetSavePopup>();
    const auto& s = store.getState();
    // With an index outside the track list the popup still opens, but without a suggested name,
    // and 0 is the id that the save later looks up.
    juce::int64 trackId = 0;
    if (trackIndex >= 0 && trackIndex < (int)s.tracks.size())
    {
        popup->nameEditor.setText (s.tracks[(size_t)trackIndex].name, false);
        trackId = s.tracks[(size_t)trackIndex].trackId;
    }
    popup->validate = checkNames;
    juce::WeakReference<MixerPanel> weak (this);
    popup->onSave = [weak, trackId] (juce::String name, juce::String category, juce::StringArray tags,
                                     juce::String description) {
        if (weak != nullptr)
            weak->saveTrackPreset (trackId, name, category, tags, description);
    };
    return popup;
}

void MixerPanel::showTrackPresetSavePopup (int trackIndex, juce::Rectangle<int> screenAnchor)
{
    juce::CallOutBox::launchAsynchronously (makeTrackPresetSavePopup (trackIndex), screenAnchor, nullptr);
}

void MixerPanel::saveTrackPreset (juce::int64 trackId, const juce::String& name, const juce::String& category,
                                  const juce::StringArray& tags, const juce::String& description)
{
    // A preset that does not exist yet is written at once. The test uses the same name, category
    // and folder as the write, so both mean the same file.
    if (!Virodad::TrackPresetManager::userPresetFile (name, category, trackPresetsFolder).existsAsFile())
    {
        writeTrackPreset (trackId, name, category, tags, description);
        return;
    }
    // Asked after the call-out box has gone; the panel may be gone by then.
    juce::WeakReference<MixerPanel> weak (this);
    juce::MessageManager::callAsync ([weak, trackId, name, category, tags, description] {
        if (weak == nullptr)
            return;
        const auto shown = category.isNotEmpty() ? category + "/" + name : name;
        Virodad::ThemedDialog::showOkCancelUnparented (
            "Preset Exists", shown + "\n\nThis preset already exists. Overwrite it?",
            [weak, trackId, name, category, tags, description] (bool overwrite) {
                // The panel is tested again here because it can be closed while the question is on
                // screen.
                if (overwrite && weak != nullptr)
                    weak->writeTrackPreset (trackId, name, category, tags, description);
            },
            "Overwrite");
    });
}

void MixerPanel::writeTrackPreset (juce::int64 trackId, const juce::String& name, const juce::String& category,
                                   const juce::StringArray& tags, const juce::String& description)
{
    const auto& s = store.getState();
    // The id is looked up anew because the index known when the popup opened may now belong to
    // another track.
    const int index = s.findTrackIndex (trackId);
    if (index < 0 || index >= HostAudioProcessor::maxTracks)
        return;
    auto* engineTrack = engine.getTrack (index);
    if (engineTrack == nullptr)
        return;
    const auto& track = s.tracks[(size_t)index];
    // The kind comes from the store's track and the snapshot from the engine's track, joined by
    // the same index.
    const auto written = Virodad::TrackPresetManager::savePreset (
        name, category, tags, description, presetKindOf (track.type), trackSnapshotWithPlugins (*engineTrack),
        trackPresetsFolder);
    if (written.failed())
    {
        // The user must not believe it saved.
        const auto text = "Track preset save failed: " + written.getErrorMessage();
        juce::Logger::writeToLog (text);
        status (text);
    }
}
