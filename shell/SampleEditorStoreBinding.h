#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class HostAudioProcessor;

namespace VirodadStore
{
class StateStore;
}

namespace Virodad
{
class SampleEditorContainer;

// Fills the sample editor's callbacks: each reported edit becomes a store
// action under its undo label, a multi-step edit one transaction named after
// it. The editor has already changed the engine clip; the store only records.
// Message thread only.
class SampleEditorStoreBinding
{
public:
    SampleEditorStoreBinding (SampleEditorContainer& editor, VirodadStore::StateStore& store,
                              HostAudioProcessor* engine);
    ~SampleEditorStoreBinding();

    // Runs after each recorded edit (the other views of the clip refresh).
    std::function<void()> onEdited;
    // The project's copy of an outside sample path, or none (a moved or
    // deleted original is found there).
    std::function<juce::File (const juce::String& path)> knownSampleCopy;
    // False while the owner is still being built: a gain reported then (the
    // editor filled during start-up) is not an edit of the user's.
    std::function<bool()> acceptsGainEdits;
    // Once, when the pitch controls first come alive: the owner shows the
    // editor's side panel, where they are.
    std::function<void()> onSidePanelWanted;

private:
    SampleEditorContainer& editor;
    VirodadStore::StateStore& store;
    HostAudioProcessor* engine;
    bool pitchControlsShown = false;
};
} // namespace Virodad
