/*
 * Gives the mixer tests a real store and engine with a presenter on top, and writes down what the
 * presenter does to the outside. Intents go in through send(); store changes come back as entries
 * in actions, and calls to the shell come back as short texts in calls, automation, statusTexts or
 * messages. The presenter is made on first use, so a test can still change state or hooks before
 * it exists. The hooks and the store's subscriber point into the Rig, so a Rig has to stay where
 * it was constructed.
 */
#pragma once

#include "engine/HostAudioProcessor.h"
#include "mixer/presenter/MixerPresenter.h"
#include "store/Action.h"
#include "store/ActionKinds.h"
#include "store/StateStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace MixerTest
{
// One dispatched action as the store saw it.
struct Recorded
{
    VirodadStore::Action action;
    juce::String label;
    bool recordsUndo = false;
    bool mergeable = false;
};

// A store with a project of `tracks` tracks, a recorder of what reaches it,
// a presenter with every required hook filled by a recorder of calls.
struct Rig
{
    // A trackCount of 0 is allowed and leaves a project with just the master.
    explicit Rig (int trackCount = 4)
    {
        auto state = VirodadStore::makeDefaultAppState (trackCount);
        store.replaceState (state, true);
        // Subscribed after the state is in place, and lasting for the whole life of the Rig.
        // Actions a test dispatches itself are recorded too, not only those of the presenter.
        store.subscribeToActions ([this] (const VirodadStore::Action& a, const auto&, const auto&) {
            const auto& head = VirodadStore::getActionUndoInfo (a);
            actions.push_back ({a, head.label, head.recordsUndo, head.mergeable});
        });
        // These are addresses of members, so a later change to rig.engine or rig.palette is
        // visible through the hooks without setting them again.
        hooks.engine = &engine;
        hooks.store = &store;
        hooks.trackPalette = &palette;
        // Each hook below keeps its own copy of this small lambda; the copy holds only the Rig's
        // address, so all of them append to the same list in call order.
        auto note = [this] (const juce::String& what) { calls.add (what); };
        hooks.setMasterChannelSelected = [note] (bool b) { note ("master selected " + juce::String (b ? 1 : 0)); };
        hooks.selectTrack = [note] (int i) { note ("select " + juce::String (i)); };
        hooks.clearClipSelection = [note] { note ("clear clips"); };
        hooks.refreshRack = [note] { note ("refresh rack"); };
        hooks.publishState = [note] (const auto&) { note ("publish"); };
        hooks.deleteTrack = [note] (int i) { note ("delete " + juce::String (i)); };
        hooks.deleteSelectedTracks = [note] { note ("delete selected"); };
        hooks.showAddMasterEffectMenu = [note] { note ("add master effect"); };
        hooks.showAddEffectMenu = [note] { note ("add effect"); };
        hooks.showRackTab = [note] (int i) { note ("rack tab " + juce::String (i)); };
        hooks.selectMasterInRack = [note] { note ("master in rack"); };
        hooks.focusInsertSlot = [note] (int i) { note ("focus slot " + juce::String (i)); };
        hooks.showAudioInputMenu = [note] (int i, auto) { note ("audio menu " + juce::String (i)); };
        hooks.showMidiInputMenu = [note] (int i, auto) { note ("midi menu " + juce::String (i)); };
        hooks.showTrackColorPicker = [note] (int i, auto) { note ("colour " + juce::String (i)); };
        hooks.showTrackIconPicker = [note] (int i, auto) { note ("icon " + juce::String (i)); };
        // Only the number of tracks is written down, not which ones: three tracks give "colours
        // 3".
        hooks.showMultiTrackColorPicker = [note] (const auto& v, auto) { note ("colours " + juce::String ((int)v.size())); };
        hooks.showMultiTrackIconPicker = [note] (const auto& v, auto) { note ("icons " + juce::String ((int)v.size())); };
        hooks.loadTrackPreset = [note] (int i, const juce::File&) { note ("preset " + juce::String (i)); };
        hooks.recordParameterAutomation = [this] (int t, const juce::String& id, float v) {
            automation.push_back ({t, id, v});
        };
        hooks.showStatusMessage = [this] (const juce::String& s) { statusTexts.add (s); };
        hooks.showMessage = [this] (const juce::String& title, const juce::String& text) { messages.add (title + ": " + text); };
        // Twelve distinct opaque greys, from 0xff101010 at index 0 to 0xffc0c0c0 at index 11, so a
        // colour found in a strip tells which palette entry it came from.
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = juce::Colour ((juce::uint32)(0xff000000u | (juce::uint32)(0x101010 * (i + 1))));
    }

    Virodad::MixerPresenter& presenter()
    {
        if (made == nullptr)
            made = std::make_unique<Virodad::MixerPresenter> (hooks);
        return *made;
    }
    void send (const Virodad::Mixer::MixerIntent& intent) { presenter().handleIntent (intent); }
    const VirodadStore::AppState& state() const { return store.getState(); }

    struct Automation
    {
        int track;
        juce::String id;
        float value;
    };

    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    std::array<juce::Colour, 12> palette{};
    Virodad::MixerPresenter::ShellHooks hooks;
    // Declared after the engine, store, palette and hooks it works with, so that it is destroyed
    // before them.
    std::unique_ptr<Virodad::MixerPresenter> made;
    std::vector<Recorded> actions;
    std::vector<Automation> automation;
    juce::StringArray calls, statusTexts, messages;
};
} // namespace MixerTest
