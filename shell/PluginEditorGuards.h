#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Virodad
{
// The plug-in editor windows the shell keeps open. Effect and MIDI-effect
// windows are keyed by track index (-1: the master chain) and slot uid.
struct PluginEditorWindows
{
    using SlotKey = std::pair<int, juce::String>;

    struct EffectWindow
    {
        std::unique_ptr<juce::Component> window;
        bool showsBuiltInDetail = false; // a built-in effect's view, not a plug-in editor
    };

    std::map<int, std::unique_ptr<juce::Component>> instrumentWindows;
    std::map<SlotKey, EffectWindow> effectWindows;
    std::map<SlotKey, std::unique_ptr<juce::Component>> midiEffectWindows;

    // What the control API reports as open.
    std::vector<int> openInstrumentEditors;
    std::vector<SlotKey> openEffectEditors;
};

// The engine slot index of the effect with this uid on track t (-1: the
// master chain), or -1.
int findEffectSlotIndexByName (HostAudioProcessor& engine, int trackIndex, const juce::String& uid);

// Re-keys every track's window by newIndexOf (old index); an index below -1
// closes the window. The master's windows (-1) stay. Message thread.
void remapEditorWindowTracks (PluginEditorWindows& windows, const std::function<int (int)>& newIndexOf);

// Before a sync: every window follows its track (the engine track's uid) to
// that track's index in `state`; the windows of a track `state` no longer
// has close. Run before closeEditorsOfDoomedPlugins. Message thread.
void followTracksOfEditorWindows (const VirodadStore::AppState& state, HostAudioProcessor& engine,
                                  PluginEditorWindows& windows);

// Before a sync: closes every editor whose plug-in instance the sync of
// `state` will destroy, so no window outlives its plug-in. Windows are keyed
// by their track's index in `state`. Message thread.
void closeEditorsOfDoomedPlugins (const VirodadStore::AppState& state, HostAudioProcessor& engine,
                                  PluginEditorWindows& windows);

// What the guard needs of the beats editor.
class BeatsEditorBinding
{
public:
    virtual ~BeatsEditorBinding() = default;
    virtual BeatsEngine* getBoundEngine() const = 0;
    virtual bool hasBindingKey() const = 0;
    virtual juce::int64 getShownContentId() const = 0;
    virtual void setEngine (BeatsEngine* engine) = 0;
    virtual void bindContent (TrackContent* content) = 0;
};

// Before a sync: unbinds the beats editor (may be null) from a beats engine
// or clip that the sync of `state` will remove. Message thread.
void clearStaleBeatsEditorBindings (const VirodadStore::AppState& state, HostAudioProcessor& engine,
                                    BeatsEditorBinding* editor);
} // namespace Virodad
