#pragma once

#include "engine/beats/DrumkitArchive.h"
#include "shell/PluginEditorGuards.h"

#include <juce_core/juce_core.h>

#include <functional>

class BeatsEditorContainer;
class HostAudioProcessor;
class Track;
struct TrackContent;

namespace VirodadStore
{
class StateStore;
}

namespace Virodad
{
// Fills the beats editor's callbacks: every finished edit becomes a store
// action under its undo label (a kit choice one transaction with the engine
// state), and answers the sync guard's questions about what the editor
// shows. Message thread only.
class BeatsEditorStoreBinding : public BeatsEditorBinding
{
public:
    BeatsEditorStoreBinding (BeatsEditorContainer& editor, VirodadStore::StateStore& store, HostAudioProcessor& engine);
    ~BeatsEditorStoreBinding() override;

    // Runs after each recorded edit (the arrangement and mixer views refresh).
    std::function<void()> onEdited;
    // After an unlabelled pattern edit is recorded (a clip playing solo re-arms its loop).
    std::function<void (juce::int64 clipId, int steps)> onPatternRecorded;

    // Unpacks the kit archives of the kit folders that are new or changed in
    // the background; when some were, every drums track's engine takes the new
    // kit list, and a track whose kit was waiting loads it.
    void startKitUnpacking (const juce::Array<juce::File>& kitFolders, const juce::File& cacheRoot);
    bool isUnpackingKits() const { return unpacker != nullptr && unpacker->isRunning(); }

    // Shows the clip with its track's drum engine.
    void show (TrackContent* clip);
    // The engine track (0..127) holding the clip, or null.
    Track* trackForContent (const TrackContent* clip) const;

    BeatsEngine* getBoundEngine() const override;
    bool hasBindingKey() const override;
    juce::int64 getShownContentId() const override;
    void setEngine (BeatsEngine* engine) override;
    void bindContent (TrackContent* content) override;

private:
    int trackIndexOf (juce::int64 clipId) const;
    void recordEngineState (juce::int64 clipId, bool mergeable);

    void kitsUnpacked();

    BeatsEditorContainer& editor;
    VirodadStore::StateStore& store;
    HostAudioProcessor& engine;
    std::unique_ptr<DrumkitArchive::UnpackJob> unpacker;
};
} // namespace Virodad
