#pragma once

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
    bool engineHoldsClip (juce::int64 clipId) const;
    void recordEngineState (juce::int64 clipId, bool mergeable);

    BeatsEditorContainer& editor;
    VirodadStore::StateStore& store;
    HostAudioProcessor& engine;
};
} // namespace Virodad
