/*
 * Exercises the functions that run on the next project state before the sync applies it: closing
 * plug-in windows, unbinding the beats editor and moving windows along with their tracks. Each
 * test gives the engine the old plug-ins or beats engine and the state the wanted ones, calls a
 * guard and looks at which windows or bindings are left. Only the test of the freed engine runs
 * the real sync as well, because there the order matters: guard first, then sync. The others
 * compare engine and state without changing the engine through them.
 */
#include "shell/PluginEditorGuards.h"
#include "sync/StateStoreSync.h"

#include <gtest/gtest.h>

using namespace Virodad;
using namespace VirodadStore;

namespace
{
// Engine side of a comparison: the chain owns the new slot, so the returned pointer is good only
// while the slot stays in it.
EffectSlot* addEffect (juce::OwnedArray<EffectSlot>& chain, const juce::String& uid, const juce::String& path)
{
    auto* slot = chain.add (new EffectSlot());
    slot->uid = uid;
    slot->description.fileOrIdentifier = path;
    return slot;
}

// State side of the same comparison. A slot keeps its plug-in when both uid and path match what
// addEffect put in the engine.
EffectSlotState hostedState (const juce::String& uid, const juce::String& path)
{
    EffectSlotState s;
    s.uid = uid;
    s.pluginPath = path;
    return s;
}

// Stands in for the real editor and counts the calls the guard makes. Each setEngine call raises
// `unbound`, whatever pointer it gets, so a needless rebind to the same engine would show up too.
struct FakeBeatsEditor : BeatsEditorBinding
{
    BeatsEngine* engine = nullptr;
    juce::int64 shown = 0;
    int unbound = 0, contentCleared = 0;
    BeatsEngine* getBoundEngine() const override { return engine; }
    bool hasBindingKey() const override { return engine != nullptr; }
    juce::int64 getShownContentId() const override { return shown; }
    void setEngine (BeatsEngine* e) override
    {
        engine = e;
        ++unbound;
    }
    void bindContent (TrackContent*) override
    {
        shown = 0;
        ++contentCleared;
    }
};
} // namespace

TEST (PluginEditorGuards, EditorsCloseOnlyWhenTheSyncWillDestroyTheirPlugin)
{
    HostAudioProcessor engine;
    auto state = makeDefaultAppState (2);
    engine.getTrack (0)->loadedInstrumentPath = "/synth.vst3";
    // Track 1 has one path loaded and another wanted, so its instrument is due to be replaced;
    // track 0 has the same path on both sides.
    engine.getTrack (1)->loadedInstrumentPath = "/old.vst3";
    state.tracks[0].instrumentPluginPath = "/synth.vst3";
    state.tracks[1].instrumentPluginPath = "/new.vst3";

    auto& fx = engine.getTrack (0)->effectSlots;
    addEffect (fx, "other", "/x.vst3");
    addEffect (fx, "moved", "/chorus.vst3");
    addEffect (fx, "removed", "/delay.vst3");
    // The order is swapped against the engine: "moved" is slot 1 there and slot 0 here. Matching
    // by position would wrongly close its window, so this pins matching by uid. "removed" has no
    // entry at all.
    state.tracks[0].effects = {hostedState ("moved", "/chorus.vst3"), hostedState ("other", "/x.vst3")};
    addEffect (engine.masterEffectSlots, "m", "/limit.vst3");
    // Same uid but another path: the slot survives while its plug-in does not, so the uid alone
    // must not keep a window open.
    state.project.masterEffects = {hostedState ("m", "/limit2.vst3")};

    auto* midi = engine.getTrack (1)->midiEffectSlots.add (new MidiEffectSlot());
    midi->uid = "arp";
    midi->isBuiltIn = false;
    midi->description.fileOrIdentifier = "/arp.clap";
    MidiEffectSlotState arp;
    arp.uid = "arp";
    arp.pluginPath = "/arp.clap";
    state.tracks[1].midiEffects = {arp};

    PluginEditorWindows windows;
    windows.instrumentWindows[0] = std::make_unique<juce::Component>();
    windows.instrumentWindows[1] = std::make_unique<juce::Component>();
    // The state has only tracks 0 and 1, so a window keyed 5 has no track to belong to and must
    // close.
    windows.instrumentWindows[5] = std::make_unique<juce::Component>();
    windows.openInstrumentEditors = {0, 1, 5};
    windows.effectWindows[{0, "moved"}].window = std::make_unique<juce::Component>();
    windows.effectWindows[{0, "removed"}].window = std::make_unique<juce::Component>();
    // This uid is in neither chain and the entry has no window. It shows a built-in's detail, with
    // no hosted plug-in to outlive, so the guard must leave it.
    windows.effectWindows[{0, "gone-builtin"}].showsBuiltInDetail = true;
    // Track index -1 in the key stands for the master chain.
    windows.effectWindows[{-1, "m"}].window = std::make_unique<juce::Component>();
    windows.openEffectEditors = {{0, "moved"}, {0, "removed"}, {-1, "m"}};
    windows.midiEffectWindows[{1, "arp"}] = std::make_unique<juce::Component>();

    closeEditorsOfDoomedPlugins (state, engine, windows);
    EXPECT_EQ (windows.instrumentWindows.size(), 1u);
    EXPECT_EQ (windows.instrumentWindows.count (0), 1u) << "same plug-in: only its state may change";
    EXPECT_EQ (windows.openInstrumentEditors, std::vector<int>{0});
    EXPECT_EQ (windows.effectWindows.count ({0, "moved"}), 1u);
    EXPECT_EQ (windows.effectWindows.count ({0, "removed"}), 0u);
    EXPECT_EQ (windows.effectWindows.count ({0, "gone-builtin"}), 1u);
    EXPECT_EQ (windows.effectWindows.count ({-1, "m"}), 0u) << "the master slot's plug-in is replaced";
    EXPECT_EQ (windows.openEffectEditors, (std::vector<PluginEditorWindows::SlotKey>{{0, "moved"}}));
    EXPECT_EQ (windows.midiEffectWindows.size(), 1u);

    // Only the path changes under the same uid, so the window kept by the first call must go in
    // this second one.
    state.tracks[1].midiEffects[0].pluginPath = "/other.clap";
    closeEditorsOfDoomedPlugins (state, engine, windows);
    EXPECT_TRUE (windows.midiEffectWindows.empty());
}

TEST (PluginEditorGuards, TheBeatsEditorLetsGoOfWhatTheSyncRemoves)
{
    HostAudioProcessor engine;
    auto state = makeDefaultAppState (2);
    BeatsEngine beats;
    engine.getTrack (1)->beatsEngine = &beats;
    state.tracks[1].type = TrackState::Type::Drums;
    ContentState clip;
    clip.id = 9;
    state.contents[9] = clip;

    FakeBeatsEditor editor;
    // The fields are set directly, not through setEngine and bindContent, so both counters still
    // start at zero.
    editor.engine = &beats;
    editor.shown = 9;
    clearStaleBeatsEditorBindings (state, engine, &editor);
    EXPECT_EQ (editor.unbound, 0);
    EXPECT_EQ (editor.contentCleared, 0);

    state.tracks[1].type = TrackState::Type::Instrument; // the sync drops its beats engine
    state.contents.clear();
    clearStaleBeatsEditorBindings (state, engine, &editor);
    EXPECT_EQ (editor.unbound, 1);
    EXPECT_EQ (editor.engine, nullptr);
    EXPECT_EQ (editor.contentCleared, 1);
    // With no beats editor open the guard is given null and must simply return.
    clearStaleBeatsEditorBindings (state, engine, nullptr);
    // `beats` is declared after `engine` and so destroyed before it; the track must not be left
    // pointing at it.
    engine.getTrack (1)->beatsEngine = nullptr;
}

// The guard runs before the sync, which then frees the engine the editor
// showed: the editor has let go of it by then.
TEST (PluginEditorGuards, TheBeatsEditorIsUnboundBeforeTheSyncFreesItsEngine)
{
    HostAudioProcessor engine;
    StateStoreSync sync (engine);
    sync.instrumentLifecycle().setDrumKitLister (
        [] {
            return std::vector<DrumKitEntry>{{"808 kit", "/kits/808", {}}};
        });
    auto state = makeDefaultAppState (1);
    state.tracks[0].type = TrackState::Type::Drums;
    sync.syncToEngine (state);
    ASSERT_NE (engine.getTrack (0)->beatsEngine, nullptr);

    FakeBeatsEditor editor;
    editor.engine = engine.getTrack (0)->beatsEngine;
    // A volume change keeps the beats engine, so neither the guard nor the sync may disturb the
    // binding.
    state.tracks[0].volume = 0.5f; // the engine stays
    clearStaleBeatsEditorBindings (state, engine, &editor);
    sync.syncToEngine (state);
    EXPECT_EQ (editor.engine, engine.getTrack (0)->beatsEngine);

    state.tracks[0].type = TrackState::Type::Audio;
    // Must come before the sync: once the sync has freed the beats engine, the editor would hold a
    // dangling pointer.
    clearStaleBeatsEditorBindings (state, engine, &editor);
    EXPECT_EQ (editor.engine, nullptr);
    sync.syncToEngine (state);
    EXPECT_EQ (engine.getTrack (0)->beatsEngine, nullptr);
}

// A window follows its track, so it is checked against that track's next
// state: with a track above removed and its own instrument replaced in the
// same step, it closes instead of outliving the plug-in it shows.
TEST (PluginEditorGuards, AWindowIsCheckedAgainstItsOwnTrackAfterATrackAboveGoes)
{
    HostAudioProcessor engine;
    const juce::StringArray uids {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
    {
        engine.getTrack (i)->uid = uids[i];
        engine.getTrack (i)->loadedInstrumentPath = "/synth.vst3";
    }
    auto state = makeDefaultAppState (2);
    // Track "a" is gone, so "b" moves from index 1 to 0 and "c" from 2 to 1. Only "b" wants a
    // different instrument.
    state.tracks[0].trackUid = "b";
    state.tracks[0].instrumentPluginPath = "/other.vst3";
    state.tracks[1].trackUid = "c";
    state.tracks[1].instrumentPluginPath = "/synth.vst3";

    PluginEditorWindows windows;
    // A SafePointer turns null when its component is deleted, which tells a window that was closed
    // from one that was merely moved to another key.
    juce::Component::SafePointer<juce::Component> ofB, ofC;
    auto make = [] (juce::Component::SafePointer<juce::Component>& watch)
    {
        auto window = std::make_unique<juce::Component>();
        watch = window.get();
        return window;
    };
    windows.instrumentWindows[1] = make (ofB);
    windows.instrumentWindows[2] = make (ofC);
    windows.openInstrumentEditors = {1, 2};

    // Re-keying goes first: b's window moves from 1 to 0 and c's from 2 to 1. Without it, b's
    // window would still sit at 1 and be held against c's state, whose path is unchanged, and so
    // stay open.
    followTracksOfEditorWindows (state, engine, windows);
    closeEditorsOfDoomedPlugins (state, engine, windows);

    EXPECT_EQ (ofB, nullptr);
    ASSERT_NE (ofC, nullptr);
    ASSERT_EQ (windows.instrumentWindows.size(), 1u);
    EXPECT_EQ (windows.instrumentWindows.begin()->first, 1);
    EXPECT_EQ (windows.instrumentWindows.begin()->second.get(), ofC.getComponent());
    EXPECT_EQ (windows.openInstrumentEditors, std::vector<int> {1});
}
