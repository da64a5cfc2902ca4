/*
 * Runs the shell with the demo project and checks the editor windows of instruments, effects and
 * MIDI effects, from opening to closing. Tests open editors through the shell or through rack
 * intents and read the outcome from the window registry, the store and the engine. A dispatched
 * change reaches the engine's slots as the message loop turns, so tests poll before they touch a
 * slot. Effect windows are registered under track index and slot uid, with -1 for the master, so
 * they survive a moved slot but must be rekeyed or closed when tracks shift.
 */
#include "Common/CrashBreadcrumbs.h"
#include "ShellFakes.h"
#include "shell/ShellTabStrip.h"
#include "app/StartupOptions.h"
#include "PreferencesFromMenu.h"
#include "shell/PluginEditorGuards.h"
#include "shell/ops/PendingInstrumentPrograms.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ops/ShellKeyRouting.h"
#include "shell/ops/TypingPianoKeys.h"
#include "ShellMaker.h"

#include "effecteditors/CompressorInternalEffect.h"
#include "shell/ops/PluginFileScanJob.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effecteditors/RecorderInternalEffect.h"
#include "effecteditors/VisualizerInternalEffect.h"
#include "widgets/UiFrameClock.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/recorder/RecorderEffectProcessor.h"
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/SamplePaste.h"
#include "editors/sample/WaveformComponent.h"
#include "shell/ops/RecorderTakeService.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/EffectStandIns.h"
#include "engine/MidiEffectSlot.h"
#include "engine/PluginStateText.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackIntent.h"
#include "mixer/MixerIntents.h"
#include "mixer/presenter/MixerPresenter.h"
#include "shell/ShellMixer.h"
#include "editors/AppClipboard.h"
#include "shell/EffectDetailWindow.h"
#include "shell/PluginEditorWindow.h"
#include "shell/ops/EffectDetailSlots.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"
#include "widgets/GenericPluginEditor.h"
#include "browser/BrowserModels.h"
#include "browser/BrowserPanel.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/MappedControlHelpers.h"
#include "rack/RackTabComponent.h"
#include "fixtures/clap/TestClapProbe.h"
#include "Common/AppLog.h"
#include "plugins/clap/ClapEntryLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// The floating editor windows of hosted plug-ins in the running window with
// the demo project: the project's test plug-ins and small stand-ins.
namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// An instrument with its own editor (or none) and four programs; remembers
// how it was last prepared.
class EditorInstrument : public VirodadTest::FakePluginInstance
{
public:
    explicit EditorInstrument (bool ownEditor) : own (ownEditor) { name = "Keys Stand-In"; }
    bool hasEditor() const override { return own; }
    // A new editor at each call; the caller owns it, as JUCE expects. Null goes together with
    // hasEditor() being false, which is the case that leads to the generic editor.
    juce::AudioProcessorEditor* createEditor() override { return own ? new Editor (*this) : nullptr; }
    int getNumPrograms() override { return 4; }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override { program = index; }
    // Programs are numbered from 0 and named from 1, so program 2 is called "Program 3". The
    // window title and the queued program tests rely on this offset.
    const juce::String getProgramName (int index) override { return "Program " + juce::String (index + 1); }
    void prepareToPlay (double rate, int block) override
    {
        // The base class keeps the counts and the block size that the tests read; the sample rate
        // is remembered here in addition.
        FakePluginInstance::prepareToPlay (rate, block);
        preparedRate = rate;
    }

    const bool own;
    int program = 0;
    double preparedRate = 0.0;

private:
    struct Editor : juce::AudioProcessorEditor
    {
        // The size is set in the constructor, because a JUCE host reads it from the finished
        // editor to lay out its window.
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (300, 200); }
        void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::instance().background.gradientEnd); }
    };
};

// A hosted MIDI effect with its own editor or none; counts how often it is
// asked whether it has one.
class MidiEffectStandIn : public VirodadTest::FakePluginInstance
{
public:
    // The counter belongs to the test and is held by reference, which lets the const hasEditor()
    // raise it and lets the test read it after the plug-in is gone. It has to outlive the plug-in.
    MidiEffectStandIn (bool ownEditor, int& askedCount) : own (ownEditor), asked (askedCount) { name = "Arp Stand-In"; }
    bool hasEditor() const override
    {
        ++asked;
        return own;
    }
    juce::AudioProcessorEditor* createEditor() override { return own ? new Editor (*this) : nullptr; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

private:
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (240, 160); }
        void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::instance().background.gradientEnd); }
    };
    const bool own;
    int& asked;
};

class EditorWindowsFixture : public VirodadTest::ShellHomeFixture
{
protected:
    // Members are destroyed in reverse order, so the window goes before the device manager and the
    // engine, both of which the shell was built with. The shell pointer owns nothing: the window
    // does.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    juce::DocumentWindow window{"Virodad", juce::Colours::black, 0, true};
    AppShell* shell = nullptr;

    void SetUp() override
    {
        VirodadTest::ShellHomeFixture::SetUp();
        // The palette is one instance for the whole process, so colours set by another test would
        // otherwise reach the pixel checks here.
        ThemePalette::resetToDefaultsForTesting();
        engine.prepareToPlay (48000.0, 256);
        // The unique_ptr gives the shell up because setContentOwned makes the window its owner.
        // The bare pointer is good until TearDown clears the window's content.
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        VIRODAD_DEMO_PROJECT)
                    .release();
        window.setContentOwned (shell, false);
        window.setBounds (0, 0, 1400, 900);
        window.setVisible (true);
        // The demo project arrives while the loop turns; a file path in the state shows that it is
        // there.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getState().filePath.isNotEmpty(); }));
        // Tests address tracks 0, 1 and 2 without checking them again.
        ASSERT_GE (store().getState().tracks.size(), 3u);
    }

    void TearDown() override
    {
        // Editors close first, while the shell and the plug-ins they show still exist. Then the
        // window deletes the shell, and the loop turns so that posted messages are handled before
        // the home folder's fixture ends.
        shell->closeAllEditorWindows();
        window.clearContentComponent();
        pumpMessages (10);
        VirodadTest::ShellHomeFixture::TearDown();
    }

    StateStore& store() { return shell->getStore(); }

    // A recorder added to track 1 and opened in its window, a paste made its
    // take; the take's file.
    void pasteATakeIntoARecorderOnTrackOne (juce::File& written)
    {
        // The position -1 appends, while 0 would insert at the front. The assertions below leave
        // only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        store().dispatch (AddInternalEffectAction{1, "recorder", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
        // The slot comes first and the track second, the reverse of the order in the store's
        // actions: this is slot 0 on track 1.
        shell->ensureEffectEditor (0, 1);
        ASSERT_EQ (windows().effectWindows.size(), 1u);
        auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
        ASSERT_NE (shown, nullptr);
        auto* panel = dynamic_cast<RecorderInternalEffect*> (shown->getView().getEditor());
        ASSERT_NE (panel, nullptr);
        RecorderEffectProcessor* recorder = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&]
                                        {
                                            // The visitor is called with the track index of each
                                            // recorder it meets, and the test keeps the one on
                                            // track 1. It is polled, since the slot can be there
                                            // before its processor.
                                            Virodad::forEachRecorderEffect (engine, [&] (RecorderEffectProcessor& r, int t, int)
                                                                            { if (t == 1) recorder = &r; });
                                            return recorder != nullptr;
                                        }));
        auto audio = std::make_shared<juce::AudioBuffer<float>> (2, 4410);
        // The same sine in both channels, with a peak of 0.5. 4410 samples at 44100 Hz make a take
        // of 0.1 s.
        for (int i = 0; i < audio->getNumSamples(); ++i)
            audio->setSample (0, i, 0.5f * std::sin (0.05f * (float) i)), audio->setSample (1, i, audio->getSample (0, i));
        Virodad::SampleReplaceRequest paste;
        paste.audio = audio;
        paste.sampleRate = 44100.0;
        paste.name = "Pasted";
        auto& editor = panel->getSampleEditor();
        ASSERT_TRUE (editor.onReplaceSampleSource != nullptr);
        editor.onReplaceSampleSource (paste);

        // The recorder's state names the file once the take has one, so an empty path means that
        // the paste is still under way.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return RecorderState::fromVar (recorder->getState()).sampleFilePath.isNotEmpty(); }, 5000));
        written = juce::File (RecorderState::fromVar (recorder->getState()).sampleFilePath);
    }
    Virodad::PluginEditorWindows& windows() { return shell->getEditorWindows(); }

    EditorInstrument* giveInstrument (int track, bool ownEditor)
    {
        // setInstrument takes no track and works on the current one, so the track has to be made
        // current first.
        engine.setCurrentTrack (track);
        engine.setInstrument (std::make_unique<EditorInstrument> (ownEditor));
        auto* t = engine.getTrack (track);
        // Raised by hand, so that the track looks like one whose plug-in was just loaded and still
        // waits for its editor. Opening the editor is expected to clear it.
        t->instrumentLoadingPending.store (true);
        return dynamic_cast<EditorInstrument*> (t->hostedInstrument);
    }

    // Null when nothing is registered for the track, and also when the registered window is of
    // another type. Tests use it both to see a window open and to see it gone.
    Virodad::PluginEditorWindow* instrumentWindow (int track)
    {
        const auto it = windows().instrumentWindows.find (track);
        return it == windows().instrumentWindows.end() ? nullptr
                                                        : dynamic_cast<Virodad::PluginEditorWindow*> (it->second.get());
    }

    // Looked up by uid and not by slot index, so the same call finds the window after the slot has
    // moved within its chain.
    Virodad::PluginEditorWindow* effectWindow (int track, const juce::String& uid)
    {
        const auto it = windows().effectWindows.find ({track, uid});
        return it == windows().effectWindows.end()
                   ? nullptr
                   : dynamic_cast<Virodad::PluginEditorWindow*> (it->second.window.get());
    }

    // The project's test gain plug-in, appended to the track's chain; its engine slot.
    EffectSlot* loadGain (int track) { return loadEffect (track, VIRODAD_TEST_VST3_GAIN); }

    EffectSlot* loadEffect (int track, const char* path)
    {
        // The chain's length before the dispatches is the index of the slot about to be appended:
        // with one effect present, the new one is slot 1. The plug-in is then loaded into that
        // empty slot.
        const int slot = (int) store().getState().tracks[(size_t) track].effects.size();
        store().dispatch (AddEffectAction{track, -1, makeActionUndoInfo ("Add effect slot", true, false)});
        store().dispatch (LoadEffectAction{track, slot, juce::File (path).getFullPathName(), 0,
                                           makeActionUndoInfo ("Load effect", true, false)});
        EffectSlot* loaded = nullptr;
        // The engine's chain can be shorter than the store's until it has caught up, hence the
        // size check before the slot is read. Null is returned when no plug-in has arrived after
        // 20 s.
        pumpMessagesUntil ([&]
        {
            auto* t = engine.getTrack (track);
            loaded = t != nullptr && slot < t->effectSlots.size() && t->effectSlots[slot]->hostedPlugin != nullptr
                         ? t->effectSlots[slot]
                         : nullptr;
            return loaded != nullptr;
        }, 20000);
        return loaded;
    }

    // A hosted MIDI effect slot put straight on the engine track (the audio thread only try-locks).
    MidiEffectSlot* addMidiEffect (int track, std::unique_ptr<juce::AudioPluginInstance> plugin)
    {
        const juce::ScopedLock lock (engine.getEngineLock());
        auto* slot = engine.getTrack (track)->midiEffectSlots.add (new MidiEffectSlot());
        // The store knows nothing of this slot. One fixed uid is enough, because tests take the
        // slot off again before they add the next.
        slot->uid = "midi-standin";
        slot->isBuiltIn = false;
        // The slot's field is a bare pointer, so the unique_ptr has to let go of the plug-in here.
        slot->hostedPlugin = plugin.release();
        return slot;
    }

    // The same lock as for adding. Windows of these slots are closed by the callers first, so no
    // editor is left over a slot that is gone.
    void removeMidiEffects (int track)
    {
        const juce::ScopedLock lock (engine.getEngineLock());
        engine.getTrack (track)->midiEffectSlots.clear();
    }

    Virodad::PluginEditorWindow* midiEffectWindow (int track, const juce::String& uid)
    {
        const auto it = windows().midiEffectWindows.find ({track, uid});
        return it == windows().midiEffectWindows.end() ? nullptr
                                                        : dynamic_cast<Virodad::PluginEditorWindow*> (it->second.get());
    }

    // Goes through the rack's intent, as a click on the slot would. The owner carries the track's
    // id and its index, both read from the store at the time of the call.
    void toggleEditor (int track, Virodad::Rack::RackSlotKind kind, int slot)
    {
        using namespace Virodad::Rack;
        const auto& tracks = store().getState().tracks;
        shell->handleRackIntent (makeSlotIntent<ToggleEditorIntent> (
            RackSlotRef{RackOwner::track (tracks[(size_t) track].trackId, track), kind, {}, slot}));
    }

    void select (int track)
    {
        // The first false in the undo info keeps the selection out of the history, so tests can
        // compare undo labels around it.
        store().dispatch (SelectTracksAction{track, {track}, makeActionUndoInfo ("Select tracks", false, false)});
        pumpMessages (5);
    }
};

// A plug-in that was just loaded is prepared again when its own editor appears, not for a generic
// one and not after a crash. The pending flag drives this, and as the first opening clears it in
// all three cases, a second opening changes no count.
TEST_F (EditorWindowsFixture, OpeningAnInstrumentEditorPreparesAFreshlyLoadedPluginAgainOnlyWithItsOwnUi)
{
    struct Case
    {
        const char* what;
        bool ownEditor, crashed;
        int prepares;
        bool generic;
    };
    for (const auto& c : {Case{"own editor", true, false, 1, false}, Case{"generic editor", false, false, 0, true},
                          Case{"crashed plug-in", true, true, 0, false}})
    {
        SCOPED_TRACE (c.what);
        auto* plugin = giveInstrument (0, c.ownEditor);
        ASSERT_NE (plugin, nullptr);
        // The flag sits on the track and not on the plug-in, so it can be set after the instrument
        // is in place.
        engine.getTrack (0)->instrumentCrashed.store (c.crashed);
        // Setting the instrument may already have prepared it, so only the difference from here on
        // is judged.
        const int before = plugin->prepares, releasesBefore = plugin->releases;

        toggleEditor (0, Virodad::Rack::RackSlotKind::Instrument, 0);
        auto* shown = instrumentWindow (0);
        ASSERT_NE (shown, nullptr);
        // Track 0 is shown as "Track 1" and program 0 as "Program 1"; the middle part is the
        // plug-in's name.
        EXPECT_EQ (shown->getName(), "Track 1: Keys Stand-In - Program 1");
        EXPECT_EQ (shown->showsGenericEditor(), c.generic);
        EXPECT_FALSE (engine.getTrack (0)->instrumentLoadingPending.load());
        EXPECT_EQ (plugin->prepares - before, c.prepares);
        if (c.prepares > 0)
        {
            EXPECT_EQ (plugin->preparedRate, 48000.0);
            // The fixture prepared the engine with blocks of 256. The second preparation uses 1024
            // with the engine's rate, and one release goes before it.
            EXPECT_EQ (plugin->preparedBlock, 1024);
            EXPECT_EQ (plugin->releases - releasesBefore, 1);
        }

        // Closed and opened again: the pending flag is gone, no second preparation.
        toggleEditor (0, Virodad::Rack::RackSlotKind::Instrument, 0);
        EXPECT_EQ (instrumentWindow (0), nullptr);
        toggleEditor (0, Virodad::Rack::RackSlotKind::Instrument, 0);
        ASSERT_NE (instrumentWindow (0), nullptr);
        EXPECT_EQ (plugin->prepares - before, c.prepares);
        shell->closeAllEditorWindows();
        // Cleared for the next case, which puts another instrument on the same track and must not
        // inherit the crash.
        engine.getTrack (0)->instrumentCrashed.store (false);
    }
}

TEST_F (EditorWindowsFixture, PresetButtonsShowForSeveralProgramsAndStepBackwardsFromTheFirst)
{
    auto* plugin = giveInstrument (0, true);
    toggleEditor (0, Virodad::Rack::RackSlotKind::Instrument, 0);
    auto* shown = instrumentWindow (0);
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (shown->getPreviousPresetButton().isVisible());
    EXPECT_TRUE (shown->getNextPresetButton().isVisible());
    // One step back from program 0 wraps to the last of the four, 3, and one step forward from
    // there wraps to 0 again. triggerClick posts the click, so the loop has to turn before the
    // program is read.
    shown->getPreviousPresetButton().triggerClick();
    pumpMessages (5);
    EXPECT_EQ (plugin->program, 3);
    shown->getNextPresetButton().triggerClick();
    pumpMessages (5);
    EXPECT_EQ (plugin->program, 0);

    // The test gain plug-in has one program and no editor of its own.
    auto* slot = loadGain (1);
    ASSERT_NE (slot, nullptr);
    toggleEditor (1, Virodad::Rack::RackSlotKind::AudioEffect, 0);
    auto* effect = effectWindow (1, slot->uid);
    ASSERT_NE (effect, nullptr);
    // With a single program there is nothing to step through, so the buttons stay hidden. The
    // generic editor is shown because this plug-in has none of its own.
    EXPECT_FALSE (effect->getPreviousPresetButton().isVisible());
    EXPECT_TRUE (effect->showsGenericEditor());
    EXPECT_TRUE (effect->getName().startsWith ("Track 2 FX 1: ")) << effect->getName();
}

TEST_F (EditorWindowsFixture, TheTestClapShowsItsOwnEditorInItsWindow)
{
    auto* slot = loadEffect (1, VIRODAD_TEST_CLAP);
    ASSERT_NE (slot, nullptr);
    shell->ensureEffectEditor (0, 1);
    auto* shown = effectWindow (1, slot->uid);
    ASSERT_NE (shown, nullptr);
    EXPECT_FALSE (shown->showsGenericEditor());
    // Asked in two ways, of the window and of the shell; key routing depends on the shell's
    // answer.
    EXPECT_FALSE (shell->isGenericEditorWindow (shown));
    // The current program follows in the title.
    EXPECT_TRUE (shown->getName().startsWith ("Track 2 FX 1: " + slot->hostedPlugin->getName())) << shown->getName();
    // A window whose editor failed to attach would have no content, or one without a width.
    ASSERT_NE (shown->getContentComponent(), nullptr);
    EXPECT_GT (shown->getContentComponent()->getWidth(), 0);
}

// The plug-in closing its own GUI (its "closed" call to the host) closes the
// window that shows it, as the window's close button would.
TEST_F (EditorWindowsFixture, TheTestClapClosingItsGuiClosesItsEditorWindow)
{
    auto* slot = loadEffect (1, VIRODAD_TEST_CLAP);
    ASSERT_NE (slot, nullptr);
    const auto uid = slot->uid;
    shell->ensureEffectEditor (0, 1);
    ASSERT_NE (effectWindow (1, uid), nullptr);

    // The module the host loaded, mapped once more only to reach its probe.
    void* module = dlopen (VIRODAD_TEST_CLAP, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr);
    auto* probeOf = reinterpret_cast<TestClapProbe* (*)()> (dlsym (module, "virodad_test_clap_probe"));
    ASSERT_NE (probeOf, nullptr);
    // The host pointer that the plug-in's GUI was created with. It is taken from the plug-in's
    // side, so the call below arrives as a real one would.
    const auto* host = probeOf()->guiHost;
    ASSERT_NE (host, nullptr) << "the editor created no GUI";
    const auto* gui = static_cast<const clap_host_gui_t*> (host->get_extension (host, Virodad::Clap::extGui));
    ASSERT_NE (gui, nullptr);
    // True tells the host that the GUI is already destroyed. The window may close on a later turn
    // of the loop, so its end is polled for.
    gui->closed (host, true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return effectWindow (1, uid) == nullptr; }, 3000))
        << "the editor window stayed open";
    dlclose (module);
}

// The slot remembers a yes, so the plug-in is not asked again; a no is asked
// again at the next opening, and such a plug-in gets the generic editor.
TEST_F (EditorWindowsFixture, AMidiEffectEditorAsksItsPluginUntilItSaysYes)
{
    // With an editor the first opening asks and the slot remembers, so two openings cost one
    // question. Without one nothing is remembered and each opening asks, which makes two.
    struct Case
    {
        bool own;
        int askedAfterTwoOpenings;
    };
    for (const auto& c : {Case{true, 1}, Case{false, 2}})
    {
        // Declared before the plug-in that refers to it and alive until the slot has been removed
        // at the end of the round.
        int asked = 0;
        auto* slot = addMidiEffect (1, std::make_unique<MidiEffectStandIn> (c.own, asked));
        for (int opening = 0; opening < 2; ++opening)
        {
            shell->ensureMidiEffectEditor (0, 1);
            auto* shown = midiEffectWindow (1, slot->uid);
            ASSERT_NE (shown, nullptr) << c.own;
            EXPECT_EQ (shown->showsGenericEditor(), !c.own);
            EXPECT_EQ (shell->isGenericEditorWindow (shown), !c.own);
            EXPECT_FALSE (shown->getPreviousPresetButton().isVisible()) << "MIDI effects get no preset buttons";
            // The arguments are slot, shown and track. Hiding the editor removes its window from
            // the registry at once, without a turn of the loop.
            shell->setMidiEffectEditorShown (0, false, 1);
            EXPECT_EQ (midiEffectWindow (1, slot->uid), nullptr);
        }
        EXPECT_EQ (asked, c.askedAfterTwoOpenings) << c.own;
        EXPECT_EQ (slot->hasEditor, c.own);
        // The window closes before its slot is taken off the engine.
        shell->closeAllEditorWindows();
        removeMidiEffects (1);
    }
}

// Opening a hosted MIDI effect's editor, its own or the generic one, leaves a breadcrumb.
TEST_F (EditorWindowsFixture, AMidiEffectEditorLeavesAPluginEditorBreadcrumb)
{
    for (const bool own : {true, false})
    {
        int asked = 0;
        addMidiEffect (1, std::make_unique<MidiEffectStandIn> (own, asked));
        const auto marker = "editor breadcrumb check " + juce::String (own ? "own" : "generic");
        // Both rounds leave the same editor text, so the marker, which differs, separates this
        // opening from earlier ones. Without it the crumb of the first round would satisfy the
        // second.
        CrashReporter::addBreadcrumb (marker);
        shell->ensureMidiEffectEditor (0, 1);
        const auto crumbs = CrashReporter::recentBreadcrumbs();
        int at = -1;
        // A crumb ends with two spaces and its text, so only the end is compared. No break is
        // needed: the latest match wins.
        for (int i = 0; i < crumbs.size(); ++i)
            if (crumbs[i].endsWith ("  " + marker))
                at = i;
        ASSERT_GE (at, 0) << own;
        bool found = false;
        // Only crumbs after the marker count, hence the start at at + 1.
        for (int i = at + 1; i < crumbs.size(); ++i)
            found = found || crumbs[i].endsWith ("  plugin editor: Arp Stand-In");
        EXPECT_TRUE (found) << (own ? "own editor" : "generic editor");
        shell->closeAllEditorWindows();
        removeMidiEffects (1);
    }
}

TEST_F (EditorWindowsFixture, AnEffectEditorIsFoundAgainByItsSlotNameAfterTheSlotMoves)
{
    auto* slot = loadGain (1);
    ASSERT_NE (slot, nullptr);
    const auto uid = slot->uid;
    shell->ensureEffectEditor (0, 1);
    auto* first = effectWindow (1, uid);
    ASSERT_NE (first, nullptr);
    // Opening an editor that is already open must reuse its window and add no second entry.
    shell->ensureEffectEditor (0, 1);
    EXPECT_EQ (windows().effectWindows.size(), 1u);
    EXPECT_EQ (effectWindow (1, uid), first);

    // A built-in effect in front of it: the same window for the slot at its new index.
    store().dispatch (AddInternalEffectAction{1, "eqcurve", 0, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 2; }));
    ASSERT_EQ (engine.getTrack (1)->effectSlots[1]->uid, uid);
    shell->ensureEffectEditor (1, 1);
    EXPECT_EQ (effectWindow (1, uid), first);
    // The list of open editors is kept beside the windows and has to stay in step with them: one
    // entry, although the editor was asked for three times.
    EXPECT_EQ (windows().openEffectEditors.size(), 1u);

    // Closing through its own button forgets it on the next turn of the loop.
    first->closeButtonPressed();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return effectWindow (1, uid) == nullptr; }));
    EXPECT_TRUE (windows().openEffectEditors.empty());

    // Shown and hidden from the rack: the "Rack" tab comes to the front.
    auto& tabs = shell->getBottomTabs();
    // Moves away from the "Rack" tab first, so that its return to the front can be seen.
    tabs.setCurrentTabIndex (tabs.indexOfTab ("EQ"));
    shell->setEffectEditorShown (1, true, 1);
    EXPECT_NE (effectWindow (1, uid), nullptr);
    EXPECT_EQ (tabs.getCurrentTabName(), "Rack");
    shell->setEffectEditorShown (1, false, 1);
    EXPECT_EQ (effectWindow (1, uid), nullptr);

    // Closing everything also closes the "EQ" tab's view.
    shell->ensureEffectEditor (1, 1);
    shell->showEffectDetailTab (1, {});
    ASSERT_NE (shell->getBottomEqView(), nullptr);
    shell->closeAllEditorWindows();
    EXPECT_TRUE (windows().effectWindows.empty());
    EXPECT_EQ (shell->getBottomEqView(), nullptr);
    // indexOfTab gives -1 for a missing name: the tab is removed, not merely left empty.
    EXPECT_LT (tabs.indexOfTab ("EQ"), 0);
}

// Taking an effect out of the rack (remove, delete a selection, cut) closes
// its editor window with it; the editor of the slot that stays stays open.
TEST_F (EditorWindowsFixture, AnEffectTakenOutOfTheRackClosesItsEditorWindow)
{
    using namespace Virodad::Rack;
    // Built at each use, so it reads the track's id from the state of that moment.
    const auto owner = [&] { return RackOwner::track (store().getState().tracks[1].trackId, 1); };
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"remove",
         [&]
         {
             shell->handleRackIntent (
                 makeSlotIntent<RemoveSlotIntent> (RackSlotRef{owner(), RackSlotKind::AudioEffect, {}, 0}));
         }},
        {"delete",
         [&] {
             shell->handleRackIntent (DeleteEffectSlotsIntent{owner(), {0}, RackSlotKind::AudioEffect});
         }},
        {"cut",
         [&] {
             shell->handleRackIntent (CopyEffectSlotsIntent{owner(), {0}, true, RackSlotKind::AudioEffect});
         }},
    };
    for (const auto& [what, takeOut] : cases)
    {
        SCOPED_TRACE (what);
        auto* first = loadGain (1);
        auto* second = loadGain (1);
        ASSERT_TRUE (first != nullptr && second != nullptr);
        // The uids are copied out first. After takeOut the slot that first points to has left the
        // chain, and the pointer must not be followed any more.
        const auto gone = first->uid, kept = second->uid;
        shell->ensureEffectEditor (0, 1);
        shell->ensureEffectEditor (1, 1);
        ASSERT_NE (effectWindow (1, gone), nullptr);
        takeOut();
        ASSERT_EQ (store().getState().tracks[1].effects.size(), 1u);
        // Checked without a turn of the loop: the window closes within the intent and not at the
        // engine's next update.
        EXPECT_EQ (effectWindow (1, gone), nullptr);
        EXPECT_NE (effectWindow (1, kept), nullptr);
        shell->closeAllEditorWindows();
        // Empties the chain for the next case and waits for the engine to follow. Otherwise
        // loadGain, which expects its slot at the store's length 0, could find the old plug-in
        // still in engine slot 0 and return that one.
        shell->handleRackIntent (DeleteEffectSlotsIntent{owner(), {0}, RackSlotKind::AudioEffect});
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.isEmpty(); }));
    }
}

// The rack's instrument slot takes the instrument off through the shell's
// removal: its editor window closes with it.
TEST_F (EditorWindowsFixture, AnInstrumentRemovedInTheRackClosesItsEditorWindow)
{
    using namespace Virodad::Rack;
    giveInstrument (0, true);
    toggleEditor (0, RackSlotKind::Instrument, 0);
    ASSERT_NE (instrumentWindow (0), nullptr);
    const auto& tracks = store().getState().tracks;
    shell->handleRackIntent (makeSlotIntent<RemoveSlotIntent> (
        RackSlotRef{RackOwner::track (tracks[0].trackId, 0), RackSlotKind::Instrument, {}, 0}));
    // No turn of the loop lies between the intent and this check, so the window must close as part
    // of the removal.
    EXPECT_EQ (instrumentWindow (0), nullptr);
}

TEST_F (EditorWindowsFixture, ActivatingAnEditorSelectsItsTrackOnceWithoutAnUndoStep)
{
    auto* slot = loadGain (2);
    ASSERT_NE (slot, nullptr);
    // Another track is selected first, and the labels are read after that, so what follows is the
    // effect of the editor alone.
    select (0);
    const auto undoBefore = store().getUndoLabels();
    shell->ensureEffectEditor (0, 2);
    auto* shown = effectWindow (2, slot->uid);
    ASSERT_NE (shown, nullptr);
    shell->selectTrackOfEditorWindow (shown);
    pumpMessages (5);
    EXPECT_EQ (store().getState().editorView.selectedTrackIndices, std::vector<int> {2});
    EXPECT_EQ (store().getUndoLabels(), undoBefore);

    // Already the only selected track: nothing is dispatched.
    const auto generation = shell->getStateGeneration();
    shell->selectTrackOfEditorWindow (shown);
    EXPECT_EQ (shell->getStateGeneration(), generation);

    // The window's own activation goes the same way.
    select (0);
    // The main window takes the activation first, because the editor reacts to becoming active and
    // would not notice a call that changes nothing.
    window.toFront (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shown->isActiveWindow(); }, 3000));
    shown->toFront (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        // Another test's window on a shared display can take the activation away again: ask once more.
        if (!shown->isActiveWindow())
            shown->toFront (true);
        return store().getState().editorView.selectedTrackIndices == std::vector<int> {2};
    }, 3000)) << "active: " << shown->isActiveWindow();
}

// The gain plug-in has no editor of its own and so gets the generic one, while the instrument
// draws its own and may want the keys for itself. The same key is typed into both windows, and the
// piano's octave tells which window passed it on.
TEST_F (EditorWindowsFixture, PianoKeysPlayOnlyFromAGenericParameterEditor)
{
    auto* slot = loadGain (1);
    ASSERT_NE (slot, nullptr);
    shell->ensureEffectEditor (0, 1);
    auto* generic = effectWindow (1, slot->uid);
    giveInstrument (0, true);
    shell->toggleInstrumentEditor (0);
    auto* own = instrumentWindow (0);
    ASSERT_NE (generic, nullptr);
    ASSERT_NE (own, nullptr);
    ASSERT_TRUE (shell->isKeyboardPianoEnabled());
    EXPECT_TRUE (shell->isGenericEditorWindow (generic));
    EXPECT_FALSE (shell->isGenericEditorWindow (own));
    // Any component may be passed; one that is no editor window counts as not generic.
    EXPECT_FALSE (shell->isGenericEditorWindow (shell));

    // "x" raises the piano's octave when it reaches the piano.
    auto& piano = shell->getTypingPiano();
    const int octave = piano.getOctave();
    // The user brings a window to the front, then types.
    auto typeInto = [] (Virodad::PluginEditorWindow& target)
    {
        target.toFront (true);
        target.grabKeyboardFocus();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return target.isActiveWindow(); }, 3000));
        ASSERT_NE (target.getPeer(), nullptr);
        // Sent through the native peer, so the key runs through focus and key listeners as a typed
        // one does, not straight into the shell.
        target.getPeer()->handleKeyPress (juce::KeyPress ('x'));
    };
    typeInto (*own);
    EXPECT_EQ (piano.getOctave(), octave);
    typeInto (*generic);
    EXPECT_EQ (piano.getOctave(), octave + 1);
    // Leaves the piano as it was found: no note held and the octave back down by one.
    piano.releaseAllHeldKeys();
    piano.shiftOctave (-1);
}

// A plug-in file picked for a track that has a built-in instrument: one step
// swaps it, arms the track, and brings up the new instrument's editor.
TEST_F (EditorWindowsFixture, AReplacedInstrumentOpensItsEditorInOneStep)
{
    const int track = 1; // the demo's built-in bass
    ASSERT_EQ (engine.getTrack (track)->kind, 0);
    ASSERT_TRUE (engine.getTrack (track)->builtInInstrumentId.isNotEmpty());
    const auto steps = store().getUndoLabels().size();

    // A file the catalogue does not know is looked inside by the scanner program first.
    Virodad::PluginFileScanJob::setScannerFile (juce::File (VIRODAD_SCANNER_STANDIN));
    shell->loadPluginFromFile (juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName(), true, 0, track, 0);
    const bool loaded = pumpMessagesUntil ([&] { return engine.getTrack (track)->hostedInstrument != nullptr; }, 20000);
    // Set back before anything is asserted. The scanner file is static, so a failed assertion
    // ahead of this line would hand it on to later tests.
    Virodad::PluginFileScanJob::setScannerFile ({});
    ASSERT_TRUE (loaded);
    EXPECT_TRUE (engine.getTrack (track)->builtInInstrumentId.isEmpty());
    // Swap and arming share one step: the history grows by exactly one label, not by one for each
    // change.
    ASSERT_EQ (store().getUndoLabels().size(), steps + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Replace instrument");
    EXPECT_TRUE (store().getState().tracks[(size_t) track].armed);
    // No extra wait is needed: the editor is expected to be there by the time the engine holds the
    // new instrument.
    auto* shown = instrumentWindow (track);
    ASSERT_NE (shown, nullptr) << "the new instrument's editor comes up";
    EXPECT_TRUE (shown->getName().startsWith ("Track 2: " + engine.getTrack (track)->hostedInstrument->getName()))
        << shown->getName();
}

// A plug-in instrument picked for a track waits for the editor that comes up
// with it: one with its own editor is prepared again once that exists, and
// the engine expects no editor for a later load that opens none.
TEST_F (EditorWindowsFixture, APickedInstrumentWaitsForItsOwnEditorAndIsPreparedAgainWithIt)
{
    // The log goes to a file in the test's home, to be searched below. The previous file is
    // restored before the first assertion, so a failure cannot leave later tests writing there.
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = home.getChildFile ("instrument-editor.log");
    Virodad::AppLog::setLogFile (log);
    const int track = 1;
    // Of the test file's plug-ins only this one draws its own editor.
    const int ownEditor = Virodad::Clap::clapPluginUid ("org.virodad.test.gain");

    shell->loadPluginFromFile (juce::File (VIRODAD_TEST_CLAP).getFullPathName(), true, 0, track, ownEditor);
    const bool loaded = pumpMessagesUntil ([&] { return engine.getTrack (track)->hostedInstrument != nullptr; }, 20000);
    Virodad::AppLog::setLogFile (previousLog);
    ASSERT_TRUE (loaded);
    EXPECT_EQ (engine.getTrack (track)->hostedInstrument->getPluginDescription().uniqueId, ownEditor);
    auto* shown = instrumentWindow (track);
    ASSERT_NE (shown, nullptr);
    EXPECT_FALSE (shown->showsGenericEditor());
    EXPECT_FALSE (engine.getTrack (track)->instrumentLoadingPending.load()) << "the editor exists";
    // The engine's expectation covers a load that will open an editor. Left on, it would make the
    // next load without one wait for a window that does not come.
    EXPECT_FALSE (engine.expectInstrumentEditor.load()) << "only while the shell loads one itself";
    const auto text = log.loadFileAsString();
    // Exactly one: none would mean that the plug-in kept its preparation from before the editor
    // existed, and two that it was prepared again needlessly.
    int reprepared = 0;
    for (const auto& line : juce::StringArray::fromLines (text))
        reprepared += line.contains ("[PluginLoad] >>> re-prepare after editor") ? 1 : 0;
    EXPECT_EQ (reprepared, 1) << text;
}

// The routing menus as the rack slot, the routing graph and the mixer ask for
// them: a plug-in without extra buses says so, an input menu without a device
// offers only the automatic inputs, and a built-in bass has no modulator input.
TEST_F (EditorWindowsFixture, TheRackAndTheMixersRoutingMenusOpenTheShellsMenus)
{
    // This fake instrument declares no extra outputs, which is the case that the first two doors
    // below ask about. Track 1 keeps the demo's built-in instrument for the modulator door.
    ASSERT_NE (giveInstrument (0, false), nullptr);
    ASSERT_TRUE (engine.getTrack (1)->builtInInstrumentId.isNotEmpty());
    // The item texts of the open pop-ups (a disabled item too, which screen readers skip).
    const auto openItems = [&]
    {
        juce::StringArray titles;
        // A std::function, because the lambda calls itself. It takes the title of each component
        // that has an accessibility handler and then goes down into its children.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* handler = c.getAccessibilityHandler())
                titles.add (handler->getTitle());
            for (auto* child : c.getChildren())
                walk (*child);
        };
        auto& desktop = juce::Desktop::getInstance();
        // Open menus are desktop components of their own beside the main window, so every one
        // except the main window is searched.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &window)
                walk (*c);
        return titles;
    };
    namespace M = Virodad::Mixer;
    const auto idOf = [&] (int track) { return store().getState().tracks[(size_t) track].trackId; };
    const juce::Rectangle<int> area (300, 300, 20, 20);
    auto& mixer = shell->getMixer().getPresenter();
    // Each way into a menu with a text that it must show. The menus are told apart by that text,
    // and the name is used for the failure trace.
    struct Door
    {
        const char* what;
        std::function<void()> open;
        const char* item;
    };
    const Door doors[] = {
        {"rack outputs",
         [&]
         {
             using namespace Virodad::Rack;
             auto outputs = makeSlotIntent<ShowInstrumentOutputsIntent> (
                 RackSlotRef{RackOwner::track (idOf (0), 0), RackSlotKind::Instrument, {}, 0});
             outputs.anchor = area;
             shell->handleRackIntent (outputs);
         },
         "This instrument has no extra output buses"},
        {"graph outputs", [&] { mixer.handleIntent (M::RoutingShowInstrumentOutputsMenuIntent{idOf (0), area}); },
         "This instrument has no extra output buses"},
        {"mixer input", [&] { mixer.handleIntent (M::ShowAudioInputMenuIntent{1, area}); }, "No active audio inputs"},
        {"graph modulator source", [&] { mixer.handleIntent (M::RoutingShowSidechainSourceMenuIntent{idOf (1), -1, area}); },
         "This instrument has no modulator input"}};
    for (const auto& door : doors)
    {
        SCOPED_TRACE (door.what);
        door.open();
        // The menus come up as the loop turns, so the texts are collected afresh at each try.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return openItems().contains (door.item); }, 3000))
            << openItems().joinIntoString (", ");
        // Closed before the next door opens. The first two doors expect the same text, so a menu
        // left open from one would satisfy the other.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
    }
}

TEST_F (EditorWindowsFixture, WindowsFollowTheirTrackWhenATrackAboveGoesAndCloseWithTheirOwn)
{
    auto* slot = loadGain (2);
    ASSERT_NE (slot, nullptr);
    const auto uid = slot->uid;
    shell->ensureEffectEditor (0, 2);
    // A SafePointer turns null when its component is deleted, so it shows both that the window
    // lives on under a new key and, later, that it is gone.
    juce::Component::SafePointer<juce::Component> shown (effectWindow (2, uid));
    ASSERT_NE (shown, nullptr);

    // Track 0 goes, so track 2 becomes track 1, and the key {2, uid} has to become {1, uid} for
    // the same window. The engine is awaited, since the slot must be back at its new index.
    store().dispatch (RemoveTrackAction{0, 0, makeActionUndoInfo ("Delete track", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1) != nullptr && engine.getTrack (1)->effectSlots.size() == 1
                                                 && engine.getTrack (1)->effectSlots[0]->uid == uid; }));
    EXPECT_EQ (effectWindow (1, uid), shown.getComponent());
    EXPECT_EQ (effectWindow (2, uid), nullptr);
    EXPECT_EQ (windows().openEffectEditors, (std::vector<Virodad::PluginEditorWindows::SlotKey> {{1, uid}}));

    // Now the window's own track goes, and the window with it instead of passing to the track that
    // takes index 1.
    store().dispatch (RemoveTrackAction{1, 0, makeActionUndoInfo ("Delete track", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown == nullptr; }));
    EXPECT_TRUE (windows().effectWindows.empty());
}

// "track.move" closes the plug-in editor windows first (they are kept by track index); a move to the
// same place closes nothing.
TEST_F (EditorWindowsFixture, MovingATrackByCommandClosesThePluginEditorWindows)
{
    auto* slot = loadGain (2);
    ASSERT_NE (slot, nullptr);
    const auto uid = slot->uid;
    shell->ensureEffectEditor (0, 2);
    juce::Component::SafePointer<juce::Component> shown (effectWindow (2, uid));
    ASSERT_NE (shown, nullptr);

    // From 2 to 2 is accepted but changes no index, so the windows keep valid keys and may stay.
    auto reply = shell->executeControlCommand ("track.move", juce::JSON::parse (R"({"trackIndex": 2, "toIndex": 2})"));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (effectWindow (2, uid), shown.getComponent()) << "nothing moved";

    // The "EQ" tab's view goes with the windows.
    shell->showEffectDetailTab (1, {});
    ASSERT_NE (shell->getBottomEqView(), nullptr);
    // The reply and the closed windows are checked without a turn of the loop: the command closes
    // them before it returns.
    reply = shell->executeControlCommand ("track.move", juce::JSON::parse (R"({"trackIndex": 2, "toIndex": 0})"));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (shown, nullptr);
    EXPECT_EQ (shell->getBottomEqView(), nullptr);
    EXPECT_LT (shell->getBottomTabs().indexOfTab ("EQ"), 0);
    EXPECT_TRUE (windows().effectWindows.empty());
    EXPECT_TRUE (windows().openEffectEditors.empty());
    // Waits until the engine has the track at index 0. An earlier look could miss a window that is
    // opened again when the engine catches up.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (0) != nullptr && engine.getTrack (0)->effectSlots.size() == 1
                                                 && engine.getTrack (0)->effectSlots[0]->uid == uid; }));
    EXPECT_EQ (effectWindow (0, uid), nullptr) << "no window reappears on the track's new index";
}

// A project load closes every editor of the old project's tracks, the "EQ"
// tab's view among them.
TEST_F (EditorWindowsFixture, LoadingAProjectClosesTheEditorWindowsAndTheEqView)
{
    auto* slot = loadGain (1);
    ASSERT_NE (slot, nullptr);
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    shell->showEffectDetailTab (1, {});
    ASSERT_NE (shell->getBottomEqView(), nullptr);

    // Loading the same file again is enough: the tracks are replaced even though the new project
    // looks like the old one.
    const auto path = juce::File (VIRODAD_DEMO_PROJECT).getFullPathName();
    auto params = juce::var (new juce::DynamicObject());
    params.getDynamicObject()->setProperty ("path", path);
    const auto reply = shell->executeControlCommand ("project.load", params);
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_TRUE (windows().effectWindows.empty());
    EXPECT_EQ (shell->getBottomEqView(), nullptr);
    EXPECT_LT (shell->getBottomTabs().indexOfTab ("EQ"), 0);
    // The reply comes while the load is still going on. It is waited out, so that the fixture does
    // not take the shell down in the middle of it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getProjectController().isLoading(); }, 10000));
}

TEST_F (EditorWindowsFixture, AMovedWindowIsWhereTheSamePluginOpensOnAnotherTrack)
{
    // Two slots with different uids on different tracks hold the same plug-in, so a shared
    // position can only come from the plug-in and not from the slot.
    auto* one = loadGain (0);
    auto* two = loadGain (2);
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);
    shell->ensureEffectEditor (0, 0);
    auto* first = effectWindow (0, one->uid);
    ASSERT_NE (first, nullptr);
    first->setWindowPosition (310, 220);
    pumpMessages (5);
    shell->ensureEffectEditor (0, 2);
    auto* second = effectWindow (2, two->uid);
    ASSERT_NE (second, nullptr);
    // The first window is still open at the remembered place. The second opens right on it,
    // without waiting for the first to close.
    EXPECT_EQ (second->getWindowPosition(), juce::Point<int> (310, 220));
}

// Built-in effects' windows too: one moved while it stays open is where the
// next window of the same effect opens.
TEST_F (EditorWindowsFixture, AMovedDetailWindowIsWhereTheSameEffectOpensOnAnotherTrack)
{
    for (int track : {1, 2})
        store().dispatch (AddInternalEffectAction{track, "gain", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return engine.getTrack (1)->effectSlots.size() == 1 && engine.getTrack (2)->effectSlots.size() == 1; }));
    // Built-in effects open in detail windows, so the lookup casts to the floating window type
    // that offers the position calls. Null when no window is registered.
    const auto detailWindow = [&] (int track) -> ::FloatingPluginWindow* {
        const auto it = windows().effectWindows.find ({track, engine.getTrack (track)->effectSlots[0]->uid});
        return it == windows().effectWindows.end() ? nullptr
                                                   : dynamic_cast<::FloatingPluginWindow*> (it->second.window.get());
    };
    shell->ensureEffectEditor (0, 1);
    auto* first = detailWindow (1);
    ASSERT_NE (first, nullptr);
    first->setWindowPosition (330, 240);
    pumpMessages (5);
    shell->ensureEffectEditor (0, 2);
    auto* second = detailWindow (2);
    ASSERT_NE (second, nullptr);
    // Two windows, one per slot: the second must take over the position, not the window.
    EXPECT_NE (second, first);
    EXPECT_EQ (second->getWindowPosition(), juce::Point<int> (330, 240));
    shell->closeAllEditorWindows();
}

// A built-in effect slot that never got a name is named when its window
// opens, as a plug-in's slot is: a master slot takes its stored twin's name,
// a track slot a fresh one, and the window is found again under that name.
TEST_F (EditorWindowsFixture, ABuiltInSlotWithoutANameGetsOneWhenItsWindowOpens)
{
    // One slot on a track and one in the master chain, because the two find their names in
    // different ways.
    store().dispatch (AddInternalEffectAction{1, "gain", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    store().dispatch (AddMasterEffectAction{true, "gain", "Gain", juce::Colour (0xff808080), {}, -1, {},
                                            makeActionUndoInfo ("Add master effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return engine.getTrack (1)->effectSlots.size() == 1 && engine.masterEffectSlots.size() == 1; }));
    const auto storedMasterName = store().getState().project.masterEffects[0].uid;
    ASSERT_TRUE (storedMasterName.isNotEmpty());

    struct Case
    {
        int track;
        EffectSlot* slot;
    };
    for (const auto& c : {Case{1, engine.getTrack (1)->effectSlots[0]}, Case{-1, engine.masterEffectSlots[0]}})
    {
        // Clears the name in the engine alone. The store keeps its uid, and that is where the
        // master slot is expected to get its name back from.
        c.slot->uid.clear();
        shell->ensureEffectEditor (0, c.track);
        const auto name = c.slot->uid;
        // A name made on the spot has 32 characters, the length of a juce::Uuid written out in
        // hex: 16 bytes with two digits each.
        if (c.track == -1)
            EXPECT_EQ (name, storedMasterName);
        else
            EXPECT_EQ (name.length(), 32) << name;
        const auto it = windows().effectWindows.find ({c.track, name});
        ASSERT_NE (it, windows().effectWindows.end()) << c.track;
        auto* first = it->second.window.get();
        ASSERT_NE (dynamic_cast<Virodad::EffectDetailWindow*> (first), nullptr);
        // The second opening finds the slot already named. A new name here would miss the
        // registered key and produce a second window.
        shell->ensureEffectEditor (0, c.track);
        EXPECT_EQ (c.slot->uid, name);
        EXPECT_EQ (windows().effectWindows.find ({c.track, name})->second.window.get(), first) << "one window per slot";
    }
    shell->closeAllEditorWindows();
}

// A built-in effect's window holds the whole of its view inside its frame.
TEST_F (EditorWindowsFixture, ADetailWindowHoldsItsWholeViewInsideItsFrame)
{
    store().dispatch (AddInternalEffectAction{1, "compressor", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* window = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (window, nullptr);
    pumpMessages (5);
    auto& view = window->getView();
    // Squeezed, then the panel's layout changes: the window grows back around all of the view.
    window->setSize (120, 90);
    ASSERT_TRUE (view.onEditorLayoutChanged != nullptr);
    view.onEditorLayoutChanged();
    // The width has a floor of 360 even when the panel prefers less: a preferred 300 still asks
    // for 360, a preferred 500 asks for 500.
    EXPECT_GE (view.getWidth(), juce::jmax (360, view.preferredWidth()));
    EXPECT_GE (view.getHeight(), view.preferredHeight());
    shell->closeAllEditorWindows();
}

// A built-in effect's window is no popped-out tab: keys that reach the shell
// from it while the main window is not active edit nothing in the project
// (Delete there used to delete the arrangement's selected clips, Ctrl+A to
// select them all). From the main window the same Delete still deletes.
TEST_F (EditorWindowsFixture, KeysFromABuiltInEffectsWindowLeaveTheArrangementAlone)
{
    store().dispatch (AddInternalEffectAction{1, "gain", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = windows().effectWindows.begin()->second.window.get();
    ASSERT_NE (shown, nullptr);
    ASSERT_FALSE (store().getState().contents.empty());
    // The selection gives Delete something to remove. Without it the clip count would stay the
    // same for the wrong reason.
    SelectContentAction select;
    select.contentId = store().getState().contents.begin()->first;
    store().dispatch (select);
    pumpMessages (20);

    shell->handleMainWindowActiveChanged (false); // the effect's window has the focus
    // The KeyListener form of keyPressed also takes the component that the key came from, which is
    // how the shell can tell this window from its own.
    auto& listener = static_cast<juce::KeyListener&> (*shell);
    const auto clips = store().getState().contents.size();
    const auto labels = store().getUndoLabels();
    // Delete, Backspace and select-all, with commandModifier standing for Ctrl outside macOS and
    // for Cmd on it.
    for (const auto& key : {juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey),
                            juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)})
    {
        // False means the key was not taken, so the window that sent it could still use it.
        EXPECT_FALSE (listener.keyPressed (key, shown)) << key.getTextDescription();
        pumpMessages (5);
        EXPECT_EQ (store().getState().contents.size(), clips) << key.getTextDescription();
        EXPECT_EQ (store().getUndoLabels(), labels) << key.getTextDescription();
    }

    // The counterpart to the loop above: with the main window active again, the same key from the
    // shell itself removes the clip. This proves that it was selected all along.
    shell->handleMainWindowActiveChanged (true);
    EXPECT_TRUE (listener.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), shell));
    pumpMessages (5);
    EXPECT_LT (store().getState().contents.size(), clips) << "from the main window Delete deletes the selection";
}

TEST_F (EditorWindowsFixture, ARecordersDetailWindowNamesItsTrackAndSendsTakesThroughTheShell)
{
    store().dispatch (AddInternalEffectAction{1, "recorder", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* recorder = dynamic_cast<RecorderInternalEffect*> (shown->getView().getEditor());
    ASSERT_NE (recorder, nullptr);
    ASSERT_TRUE (recorder->trackNameProvider != nullptr);
    // The panel asks for the name through a callback, so the name is compared with what the
    // shell's own function gives for track 1.
    EXPECT_EQ (recorder->trackNameProvider(), Virodad::recorderSourceName (store().getState(), 1));
    EXPECT_TRUE (recorder->onSendTakeToTrack != nullptr);
    EXPECT_TRUE (recorder->onSendExcerptToTrack != nullptr);
    // Without a take nothing is placed and nothing is dispatched.
    const auto labels = store().getUndoLabels();
    // Called directly, as the panel's buttons would. Both must cope with a recorder that holds no
    // take and return without adding a step.
    recorder->onSendTakeToTrack();
    recorder->onSendExcerptToTrack();
    pumpMessages (5);
    EXPECT_EQ (store().getUndoLabels(), labels);
}

// The recorder's take editor, with nothing recorded, says so in its compact
// look (a small grey text), unlike the main sample editor's empty state.
TEST_F (EditorWindowsFixture, ARecordersEmptyTakeEditorSpeaksInTheCompactStyle)
{
    store().dispatch (AddInternalEffectAction{1, "recorder", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* panel = dynamic_cast<RecorderInternalEffect*> (shown->getView().getEditor());
    ASSERT_NE (panel, nullptr);
    auto& take = panel->getSampleEditor();
    // The picture taken below needs a laid-out view; before that the text has no room to be drawn
    // in.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return take.isShowing() && take.getWidth() > 100; }, 3000));
    pumpMessages (10);
    EXPECT_TRUE (take.isCompactStyle());
    EXPECT_EQ (take.getEmptyStateText(), "Press the record button and play");
    EXPECT_FALSE (shell->getSampleEditor().isCompactStyle());
    EXPECT_EQ (shell->getSampleEditor().getEmptyStateText(), "Select a sample clip to view waveform");

    // The text in the compact grey, no more than 12-px type high.
    const auto picture = take.createComponentSnapshot (take.getLocalBounds(), true);
    // A default juce::Colour is transparent black with brightness 0, so the first lit pixel
    // replaces it. The brightest pixel stands for the text colour, since the edges of letters are
    // blended with the background.
    juce::Colour brightest;
    // An empty range to begin with: top at the picture's height and bottom at -1. If no pixel is
    // brighter than 0.3, bottom stays below top and the assertion reports the missing text.
    int top = picture.getHeight(), bottom = -1;
    // The rows above 33 are left out of the search, so what is drawn up there counts neither for
    // the colour nor for the height.
    for (int y = 33; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            if (c.getBrightness() > brightest.getBrightness())
                brightest = c;
            if (c.getBrightness() > 0.3f)
                top = juce::jmin (top, y), bottom = juce::jmax (bottom, y);
        }
    ASSERT_GE (bottom, top) << "no text over the empty take";
    // The three channels are compared one by one with a tolerance of 6, which leaves room for
    // blending at the letters' edges.
    EXPECT_NEAR (brightest.getRed(), 0x8c, 6);
    EXPECT_NEAR (brightest.getGreen(), 0x8c, 6);
    EXPECT_NEAR (brightest.getBlue(), 0x8c, 6);
    // bottom - top = 14 means 15 lit rows at most, enough for 12-px letters with parts above and
    // below the line.
    EXPECT_LE (bottom - top, 14) << "the text is larger than the compact 12-px type";
    // A picture is written only when the variable names a folder, so a normal run leaves no file
    // behind.
    if (const auto* folder = std::getenv ("VIRODAD_SCREENSHOTS"))
    {
        const auto file = juce::File (folder).getChildFile ("recorder-empty-take.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shown->createComponentSnapshot (shown->getLocalBounds()), out);
    }
}

// The take's own editor acts on the recorder: its File menu clears the
// take, and a gain-handle drag is heard before the mouse comes up.
TEST_F (EditorWindowsFixture, ARecordersTakeEditorClearsTheTakeAndIsHeardWhileItsGainIsDragged)
{
    store().dispatch (AddInternalEffectAction{1, "recorder", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* panel = dynamic_cast<RecorderInternalEffect*> (shown->getView().getEditor());
    ASSERT_NE (panel, nullptr);
    RecorderEffectProcessor* recorder = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&]
                                    {
                                        Virodad::forEachRecorderEffect (engine, [&] (RecorderEffectProcessor& r, int t, int)
                                                                        { if (t == 1) recorder = &r; });
                                        return recorder != nullptr;
                                    }));
    auto& editor = panel->getSampleEditor();

    // A paste into the empty take view becomes the take.
    auto audio = std::make_shared<juce::AudioBuffer<float>> (2, 4410);
    for (int i = 0; i < audio->getNumSamples(); ++i)
        audio->setSample (0, i, 0.5f * std::sin (0.05f * (float) i)), audio->setSample (1, i, audio->getSample (0, i));
    Virodad::SampleReplaceRequest paste;
    paste.audio = audio;
    paste.sampleRate = 44100.0;
    paste.name = "Pasted";
    ASSERT_TRUE (editor.onReplaceSampleSource != nullptr);
    editor.onReplaceSampleSource (paste);
    // Two conditions: the recorder must hold audio, and the editor must show that same take by its
    // id. The second can come later than the first.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder->hasTakeAudio() && editor.getContent() == recorder->getTakeId(); }));

    Virodad::ClipHandleValues dragged;
    dragged.gain = 0.25f;
    ASSERT_TRUE (editor.getWaveformView().onHandleDrag != nullptr);
    // The last argument is false while the drag is still going on. The recorder's gain follows at
    // once, and no turn of the loop or release is needed before it is read.
    editor.getWaveformView().onHandleDrag (Virodad::dragGain, dragged, false);
    EXPECT_FLOAT_EQ (recorder->getPlaybackGain(), 0.25f);

    juce::StringArray items;
    const auto fileMenu = editor.makeFileMenu();
    // The item is looked up by its id and its text compared, which makes sure that the 6 passed to
    // handleFileMenu below is the clearing item and not another one.
    for (juce::PopupMenu::MenuItemIterator it (fileMenu, false); it.next();)
        if (it.getItem().itemID == 6)
            items.add (it.getItem().text);
    ASSERT_EQ (items, juce::StringArray ("New (clear)"));
    editor.handleFileMenu (6);
    pumpMessages (5);
    EXPECT_FALSE (recorder->hasTakeAudio());
    EXPECT_EQ (editor.getContent(), 0);
    // Clearing removes the audio and the editor's content id falls back to 0, but the recorder
    // keeps the name it had.
    EXPECT_EQ (RecorderState::fromVar (recorder->getState()).name, "Pasted");
}

// A recorder's take goes into the project's "Samples" folder under a name no
// file there has yet (a project opened again already holds takes named like
// the new one), and shows among the project's samples in the browser.
TEST_F (EditorWindowsFixture, ARecordersTakeNeverWritesOverAFileAlreadyInTheProject)
{
    ASSERT_TRUE (shell->ensureProjectSampleFolders());
    const auto samples = shell->getSamplesFolder();
    ASSERT_TRUE (samples.createDirectory());
    std::vector<juce::File> older;
    // Occupies "Pasted_r1.wav" to "Pasted_r8.wav", names of the kind a new take would get. Each
    // holds its own text, so a file written over is found by its content even if its name is
    // unchanged.
    for (int n = 1; n <= 8; ++n)
    {
        older.push_back (samples.getChildFile ("Pasted_r" + juce::String (n) + ".wav"));
        ASSERT_TRUE (older.back().replaceWithText ("an earlier take " + juce::String (n)));
    }

    juce::File written;
    // The helper stops at its first fatal failure, which alone would not stop the test. The macro
    // does, so written is not used while it is still empty.
    ASSERT_NO_FATAL_FAILURE (pasteATakeIntoARecorderOnTrackOne (written));
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (written.getParentDirectory(), samples);
    for (int n = 0; n < (int) older.size(); ++n)
    {
        EXPECT_NE (written, older[(size_t) n]);
        // The texts count from 1 and the vector from 0, so entry 0 must read "an earlier take 1".
        EXPECT_EQ (older[(size_t) n].loadFileAsString(), "an earlier take " + juce::String (n + 1)) << older[(size_t) n].getFileName();
    }
    const auto listed = shell->getBrowserPanel().getProjectSamplesModel();
    ASSERT_NE (listed, nullptr);
    // The browser's list is filled as the loop turns, so the file is searched for again at each
    // try. The model is shared, so the list seen here is the one on display.
    EXPECT_TRUE (pumpMessagesUntil ([&]
                                    { return std::find (listed->samples.begin(), listed->samples.end(), written) != listed->samples.end(); }))
        << "the take is among the project's samples";
    for (const auto& f : older)
        f.deleteFile();
}

// The recording bit depth chosen in the preferences after the window opened is
// the depth of the next recorder take.
TEST_F (EditorWindowsFixture, ARecordersTakeIsWrittenAtTheBitDepthChosenSinceTheWindowOpened)
{
    {
        // The dialog lives in this inner block and is gone before the recorder is opened, so the
        // new depth has to come from the stored preference and not from an open dialog.
        auto open = VirodadTest::openPreferencesFromMenu (*shell, "sampleRecording");
        ASSERT_NE (open.dialog, nullptr);
        auto* choice = open.dialog->findRow<PreferencesDialog::ThemedChoicePropertyComponent> (0);
        ASSERT_NE (choice, nullptr);
        auto& combo = choice->getCombo();
        // The depth is chosen by the start of its text, so the order and the ids of the entries do
        // not matter. The synchronous notification makes the choice take effect within the call.
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i).startsWith ("16"))
                combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
        pumpMessages (10);
    }
    juce::File written;
    ASSERT_NO_FATAL_FAILURE (pasteATakeIntoARecorderOnTrackOne (written));
    juce::WavAudioFormat wav;
    // The reader takes the stream over, and true has it deleted also when opening fails. A file
    // that is no WAV gives null.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (written.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr) << written.getFullPathName();
    EXPECT_EQ (reader->bitsPerSample, 16u);
}

// A visualizer's display in its window is fed and drawn on every n-th tick of
// its 30 Hz clock when the window asks for fewer frames (the frame divisor).
TEST_F (EditorWindowsFixture, AVisualizersDisplayFollowsTheFrameDivisor)
{
    store().dispatch (AddInternalEffectAction{1, "visualizer", -1, juce::JSON::parse (R"({"displayMode": 0})"),
                                              makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* panel = dynamic_cast<VisualizerInternalEffect*> (shown->getView().getEditor());
    ASSERT_NE (panel, nullptr);
    // Waits until the display is showing and has been fed once, so the counts below measure the
    // divisor and not a display still hidden.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->canvas.isShowing() && panel->canvas.getPulls() > 0; }, 3000))
        << "the waveform display is fed";
    // The divisor is shared by the whole process, so it is saved here and put back after the last
    // check.
    const int saved = Virodad::animationDivider.load();
    // Every third of six ticks gives 6 / 3 = 2 feeds, and a divisor of 1 feeds on all 3 ticks. The
    // tick counts are multiples of the divisor, so it does not matter where in its cycle the
    // display starts.
    for (const auto& [divisor, ticks, fed] : {std::tuple{3, 6, 2}, std::tuple{1, 3, 3}})
    {
        Virodad::animationDivider.store (divisor);
        const int before = panel->canvas.getPulls();
        // The ticks are called by hand without turning the loop, so the real clock cannot add any
        // in between.
        for (int i = 0; i < ticks; ++i)
            panel->onClockTick();
        EXPECT_EQ (panel->canvas.getPulls() - before, fed) << "divisor " << divisor;
    }
    Virodad::animationDivider.store (saved);
}

TEST_F (EditorWindowsFixture, ADetailWindowsMixAndPanKeepTheSlotsOtherProperties)
{
    store().dispatch (AddInternalEffectAction{1, "gain", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    // A copy of the slot as it was. The later one is a reference into the new state, so the two
    // can differ.
    const auto before = store().getState().tracks[1].effects[0];
    shell->ensureEffectEditor (0, 1);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* sidebar = shown->getView().getEditor()->getSlotSidebar();
    ASSERT_NE (sidebar, nullptr);

    // Each knob sends its change at once. The pan is set after the mix and must not put the old
    // mix back, which a slot rebuilt from an outdated copy would do.
    sidebar->mixKnob.setValue (0.25, juce::sendNotificationSync);
    sidebar->panKnob.setValue (-0.5, juce::sendNotificationSync);
    pumpMessages (5);
    const auto& after = store().getState().tracks[1].effects[0];
    EXPECT_FLOAT_EQ (after.mixLevel, 0.25f);
    EXPECT_FLOAT_EQ (after.pan, -0.5f);
    // Name and colour are not among the knobs, so they have to come through both changes as they
    // were.
    EXPECT_EQ (after.name, before.name);
    EXPECT_EQ (after.color, before.color);
    EXPECT_EQ (store().getUndoLabels()[0], "Set effect properties");
}

namespace
{
// The texts of a menu's items in order, without separators and without going into submenus. Ticked
// items are appended to the second list when one is given; the list is not cleared first, so a
// caller that reuses it has to do so.
juce::StringArray menuTexts (const juce::PopupMenu& menu, juce::StringArray* ticked = nullptr)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (!it.getItem().isSeparator)
        {
            texts.add (it.getItem().text);
            if (ticked != nullptr && it.getItem().isTicked)
                ticked->add (it.getItem().text);
        }
    return texts;
}
} // namespace

// The EQ's external key button opens the sidechain menu from its detail
// window and from the bottom "EQ" tab, wherever the slot went since.
TEST_F (EditorWindowsFixture, AnEqDetailViewsExternalKeyButtonOpensTheSidechainMenu)
{
    // A gain goes in first, so the EQ sits at slot 1 and has a place to move to later.
    store().dispatch (AddInternalEffectAction{1, "gain", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    store().dispatch (AddInternalEffectAction{1, "eqcurve", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 2; }));
    shell->ensureEffectEditor (1, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* eq = dynamic_cast<EQCurveInternalEffect*> (shown->getView().getEditor());
    ASSERT_NE (eq, nullptr);
    auto& ext = eq->getBandRow().extButton;
    ASSERT_TRUE (ext.onRightClick != nullptr);
    ext.onRightClick();
    // dismissAllActiveMenus returns true when there was a menu to close, so one call both proves
    // that the menu opened and clears it for the next step.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu opened";
    pumpMessages (5);

    // Moved to the front: the menu still opens, for the slot at its new place.
    store().dispatch (MoveEffectAction{1, 1, 0, makeActionUndoInfo ("Move effect", true, false)});
    pumpMessages (5);
    ASSERT_EQ (store().getState().tracks[1].effects[0].internalPluginId, "eqcurve");
    // The same button in the same window. Its callback must look the slot up again, as the index
    // it was opened with, 1, now belongs to the gain.
    ext.onRightClick();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (5);
    EXPECT_EQ (shown->getView().trackIndex, 1);

    // Gone from every chain: the window closes with its slot.
    store().dispatch (RemoveEffectAction{1, 0, makeActionUndoInfo ("Remove effect", true, false)});
    EXPECT_TRUE (pumpMessagesUntil ([&] { return windows().effectWindows.empty(); }, 3000));
}

// A compressor opened in its own window keeps its EXT button, which offers
// the slot's sidechain sources as in the rack.
TEST_F (EditorWindowsFixture, ACompressorsDetailWindowShowsItsSidechainButton)
{
    store().dispatch (AddInternalEffectAction{1, "compressor", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* compressor = dynamic_cast<CompressorInternalEffect*> (shown->getView().getEditor());
    ASSERT_NE (compressor, nullptr);
    pumpMessages (5);
    auto& ext = compressor->extButton;
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("compressor-window.png"));
        // A FileOutputStream writes on at the end of an existing file. Going back to 0 and cutting
        // the rest makes room for a fresh picture.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shown->getView().createComponentSnapshot (shown->getView().getLocalBounds()), out);
    }
    ASSERT_TRUE (ext.isVisible());
    EXPECT_FALSE (ext.getBounds().isEmpty());
    ext.triggerClick();
    // triggerClick posts its click and the menu opens later, so closing is tried until there was a
    // menu to close.
    EXPECT_TRUE (pumpMessagesUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 3000)) << "the menu opened";
    pumpMessages (5);
}

namespace
{
// Goes through the tree depth first and lists a component ahead of its own children. The search
// goes on below a match, so nested ones are found too.
template <typename Kind>
void collectChildrenOfKind (juce::Component& parent, std::vector<Kind*>& out)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Kind*> (child))
            out.push_back (found);
        collectChildrenOfKind<Kind> (*child, out);
    }
}

// The parent itself is not tested, only what lies beneath it. The pointers are good for as long as
// the components exist, so callers search again after the editor may have been rebuilt.
template <typename Kind>
std::vector<Kind*> findChildrenOfKind (juce::Component& parent)
{
    std::vector<Kind*> out;
    collectChildrenOfKind (parent, out);
    return out;
}
} // namespace

// The compressor's engine buttons take controller links: a value of a half
// or more picks the button's engine, below a half goes back to Opto; either
// reaches the project's effect state.
TEST_F (EditorWindowsFixture, ACompressorsEngineButtonsFollowAControllerLink)
{
    // This state has no "optoVersion", and the panel is expected to take such a state for the
    // older engine and to show the "Legacy" button for it.
    const auto legacy = juce::JSON::parse (R"({"mode": 0, "peakReduction": 0.3, "gainDb": 12.0})");
    store().dispatch (AddInternalEffectAction{1, "compressor", -1, legacy, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* compressor = dynamic_cast<CompressorInternalEffect*> (shown->getView().getEditor());
    ASSERT_NE (compressor, nullptr);
    pumpMessages (5);
    // Finds a button by its text and casts it sideways to the interface of controls that accept a
    // link. Null means either no such button or one that takes no link.
    auto linked = [&] (const juce::String& text) -> MappedControlHelpers::KeyboardMappedControl* {
        for (auto* b : findChildrenOfKind<juce::TextButton> (*compressor))
            if (b->getButtonText() == text)
                return dynamic_cast<MappedControlHelpers::KeyboardMappedControl*> (b);
        return nullptr;
    };
    // Reads the state from the store at each call. The -1 passed as default below is no valid
    // mode, so a missing property cannot pass for mode 0.
    auto stored = [&] { return store().getState().tracks[1].effects[0].internalState; };
    for (const char* name : {"Legacy", "Opto", "VCA"})
        ASSERT_NE (linked (name), nullptr) << name << " takes a controller link";
    EXPECT_TRUE (linked ("Legacy")->getComponent()->isVisible()) << "the stored state keeps the older engine";

    linked ("VCA")->setValueFromMapping (1.0, 1.0, true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored().getProperty ("mode", -1) == 1; }));

    // A value below a half switches the VCA button off, and the mode goes from 1 back to 0. That
    // is also the number the older engine had, so the version has to be checked as well.
    linked ("VCA")->setValueFromMapping (0.0, 0.0, true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored().getProperty ("mode", -1) == 0; }));
    // The default of 1 makes a state without the property fail here.
    EXPECT_EQ ((int) stored().getProperty ("optoVersion", 1), 2) << "Opto, not the older engine";
    pumpMessages (5);
    // Once the state holds the newer version, the button for the older engine has no more use and
    // disappears.
    EXPECT_FALSE (linked ("Legacy")->getComponent()->isVisible());
}

// The option buttons of the mode rows take controller links, and their reset
// (a link value below a half, or "Reset" in their link menu) puts the mode
// back to its default and reaches the project's effect state.
TEST_F (EditorWindowsFixture, ModeButtonsOfTheEffectWindowsResetThroughTheirLinks)
{
    // One mode row per entry: the effect with its starting state, the button to reset, the
    // property behind it, and that property's value before and after. The phaser's "12", for
    // instance, takes "stages" from 12 to 6.
    struct Case
    {
        const char* type;
        const char* state;
        const char* button;
        const char* key;
        int before, after;
    };
    const Case cases[] = {
        {"phaser", R"({"mode": 2, "stages": 12})", "Both", "mode", 2, 0},
        {"phaser", R"({"mode": 2, "stages": 12})", "12", "stages", 12, 6},
        {"jchorus", R"({"mode": 3})", "I+II", "mode", 3, 1},
        {"maximize", R"({"mode": 2})", "Mode 2", "mode", 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.button);
        // Effects of earlier cases stay in the chain, so the new one's index is the length before
        // the dispatch: 0, 1, 2 and 3 for the four cases.
        const int slot = (int) store().getState().tracks[1].effects.size();
        store().dispatch (AddInternalEffectAction{1, c.type, -1, juce::JSON::parse (c.state),
                                                  makeActionUndoInfo ("Add effect", true, false)});
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) engine.getTrack (1)->effectSlots.size() == slot + 1; }));
        shell->ensureEffectEditor (slot, 1);
        pumpMessages (5);
        // The window of the effect just added: an earlier case's window of the same type stays open.
        const auto uid = store().getState().tracks[1].effects[(size_t) slot].uid;
        juce::Component* editor = nullptr;
        // The key's second part is the slot's uid, which tells the two phaser windows apart. The
        // type is compared too, so a window that shows the wrong panel is not accepted.
        for (auto& [key, entry] : windows().effectWindows)
            if (auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (entry.window.get()); shown != nullptr && key.second == uid)
                if (auto* e = dynamic_cast<InternalEffectComponent*> (shown->getView().getEditor());
                    e != nullptr && e->getEffectTypeId() == c.type)
                    editor = e;
        ASSERT_NE (editor, nullptr);
        MappedControlHelpers::KeyboardMappedControl* linked = nullptr;
        for (auto* b : findChildrenOfKind<juce::TextButton> (*editor))
            if (b->getButtonText() == c.button)
                linked = dynamic_cast<MappedControlHelpers::KeyboardMappedControl*> (b);
        ASSERT_NE (linked, nullptr) << "takes a controller link";
        auto stored = [&] { return (int) store().getState().tracks[1].effects[(size_t) slot].internalState.getProperty (c.key, -1); };
        // Makes sure that the starting state arrived; otherwise the value after the reset could be
        // nothing but the default.
        ASSERT_EQ (stored(), c.before);
        // The link's low value stands for the reset. The button is on at this point, so the mode
        // has to fall back to the default instead of staying where it is.
        linked->setValueFromMapping (0.0, 0.0, true);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return stored() == c.after; })) << stored();
        EXPECT_FALSE (dynamic_cast<juce::Button*> (linked->getComponent())->getToggleState()) << "the button lets go";
    }
}

namespace
{
// The first match in depth-first order, or null. The search stops there, so it suits a panel that
// has one such child.
template <typename Kind>
Kind* findChildOfKind (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Kind*> (child))
            return found;
        if (auto* deeper = findChildOfKind<Kind> (*child))
            return deeper;
    }
    return nullptr;
}

// Draws the whole component anew at a scale of 1, so x and y are its own pixels. It shows the
// state at the time of the call, which is why the button's state is set just before it.
// Transparency is kept, so a half-clear wash can be measured.
juce::Colour pixelOf (juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
}
} // namespace

// The multiband window's add-band button and its band's listen button as the
// user sees them: a filled add button whose press darkens it and whose plus
// is white; a listen button that is a faint dark wash while off and a deep
// accent while on.
TEST_F (EditorWindowsFixture, TheMultibandWindowsAddAndListenButtonsLookAsTheyShould)
{
    // One band gives the window one listen button, so the first one found is the right one.
    const auto bands = juce::JSON::parse (R"({"numBands": 1, "bands": [{"low": 200.0, "high": 2000.0}]})");
    store().dispatch (AddInternalEffectAction{1, "multiband", -1, bands, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    pumpMessages (5);
    auto* add = findChildOfKind<EQAddBandButton> (shown->getView());
    auto* listen = findChildOfKind<EQListenButton> (shown->getView());
    ASSERT_NE (add, nullptr);
    ASSERT_NE (listen, nullptr);
    // The widths make sure that the sampled columns, 0, 3 and the middle, are separate places on
    // the button.
    ASSERT_GE (add->getWidth(), 12);
    ASSERT_GE (listen->getWidth(), 12);
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("multiband-window.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shown->getView().createComponentSnapshot (shown->getView().getLocalBounds()), out);
    }

    const auto& palette = ThemePalette::instance();
    const int h = add->getHeight() / 2;
    EXPECT_EQ (pixelOf (*add, 0, h).getAlpha(), 255) << "filled to its edge";
    const auto plus = pixelOf (*add, add->getWidth() / 2, h);
    // White at 85 % over the button's background leaves 15 % of that background: with a red of 40,
    // 0.85 * 255 + 0.15 * 40 = 222.75. The tolerance covers rounding.
    EXPECT_NEAR (plus.getRed(), 0.85f * 255 + 0.15f * palette.button.background.getRed(), 3.0f);
    EXPECT_NEAR (plus.getRed(), plus.getBlue(), 2) << "white";
    // Column 3 is inside the filled area but off the plus in the middle, so it shows the fill
    // itself.
    const auto idle = pixelOf (*add, 3, h);
    // Held down only for the picture and let go straight after, so that no later drawing shows it
    // pressed. No click is sent by this.
    add->setState (juce::Button::buttonDown);
    const auto pressed = pixelOf (*add, 3, h);
    add->setState (juce::Button::buttonNormal);
    EXPECT_LT (pressed.getBrightness(), idle.getBrightness()) << "a press darkens";

    listen->setToggleState (false, juce::dontSendNotification);
    const auto off = pixelOf (*listen, 1, listen->getHeight() / 2);
    // 0.55 * 255 is about 140: the wash lets the panel behind it shine through, while the lit
    // state below must be opaque at 255.
    EXPECT_NEAR (off.getAlpha(), 0.55f * 255, 3.0f);
    EXPECT_NEAR (off.getRed(), 0x15, 2);
    // Without a notification the button changes its looks alone, and the band is not really
    // soloed.
    listen->setToggleState (true, juce::dontSendNotification);
    const auto on = pixelOf (*listen, 1, listen->getHeight() / 2);
    listen->setToggleState (false, juce::dontSendNotification);
    const auto lit = palette.accent.primary.darker (0.35f);
    EXPECT_EQ (on.getAlpha(), 255);
    EXPECT_NEAR (on.getRed(), lit.getRed(), 2);
    EXPECT_NEAR (on.getGreen(), lit.getGreen(), 2);
    EXPECT_NEAR (on.getBlue(), lit.getBlue(), 2);
}

TEST_F (EditorWindowsFixture, ADetailWindowsSidechainMenuKeysTheSlotWhereItIsNow)
{
    store().dispatch (AddInternalEffectAction{1, "gain", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    store().dispatch (AddInternalEffectAction{1, "multiband", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 2; }));
    shell->ensureEffectEditor (1, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    auto* multiband = dynamic_cast<MultibandInternalEffect*> (shown->getView().getEditor());
    ASSERT_NE (multiband, nullptr);
    ASSERT_TRUE (multiband->onSidechainSourceMenu != nullptr);
    EXPECT_FALSE (multiband->isSidechainActive());

    // The menu lists none and the other tracks, none ticked while no key is set.
    const auto& tracks = store().getState().tracks;
    juce::StringArray ticked;
    // The arguments are track and slot. The texts are collected together with the ticked ones,
    // which show the key currently chosen.
    const auto texts = menuTexts (shell->buildSidechainSourceMenu (1, 1), &ticked);
    // "None" and every track but the slot's own: with n tracks that is 1 + (n - 1) = n items.
    ASSERT_EQ (texts.size(), (int) tracks.size());
    EXPECT_EQ (texts[0], "None");
    EXPECT_EQ (ticked, juce::StringArray ("None"));
    // A track without a name appears as "Track 2" for index 1, so that is the text to look for in
    // that case.
    EXPECT_FALSE (texts.contains (tracks[1].name.isNotEmpty() ? tracks[1].name : "Track 2")) << "not its own track";

    multiband->onSidechainSourceMenu ({200, 200, 40, 20});
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu opened";
    pumpMessages (5);

    // The slot moves to the front; a key chosen now lands on it there.
    store().dispatch (MoveEffectAction{1, 1, 0, makeActionUndoInfo ("Move effect", true, false)});
    pumpMessages (5);
    multiband->onSidechainSourceMenu ({200, 200, 40, 20});
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (5);
    // Item ids are 1 for "None" and 100 plus the track index for a track, so 102 picks track 2.
    // What gets stored is that track's id, which still fits after tracks have moved.
    shell->setEffectSidechainSource (1, 0, 100 + 2);
    const auto& keyed = store().getState().tracks[1].effects[0];
    EXPECT_EQ (keyed.sidechainSourceTrackId, store().getState().tracks[2].trackId);
    EXPECT_EQ (store().getUndoLabels()[0], "Set effect sidechain source");
    // The choice goes from the store to the engine before the panel sees it, so the panel is
    // polled.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return multiband->isSidechainActive(); }));
    // Emptied by hand, because menuTexts appends to the list and "None" is still in it from the
    // first menu.
    ticked.clear();
    menuTexts (shell->buildSidechainSourceMenu (1, 0), &ticked);
    EXPECT_EQ (ticked.size(), 1);
    EXPECT_NE (ticked[0], "None");

    // Items that choose nothing leave the history alone; "None" clears the key.
    const auto steps = store().getUndoLabels();
    // Id 0 is what a menu closed without a choice returns, 50 belongs to no item, 199 would be
    // track 99, and slot 7 does not exist. None of the four may dispatch anything.
    shell->setEffectSidechainSource (1, 0, 0);
    shell->setEffectSidechainSource (1, 0, 50);
    shell->setEffectSidechainSource (1, 0, 100 + 99);
    shell->setEffectSidechainSource (1, 7, 1);
    EXPECT_EQ (store().getUndoLabels(), steps);
    shell->setEffectSidechainSource (1, 0, 1);
    EXPECT_EQ (store().getState().tracks[1].effects[0].sidechainSourceTrackId, 0);
    // A track of -1 means the master, and slot 5 is missing. Both give an empty menu instead of
    // one whose items lead nowhere.
    EXPECT_EQ (shell->buildSidechainSourceMenu (-1, 0).getNumItems(), 0) << "master keys are not chosen here";
    EXPECT_EQ (shell->buildSidechainSourceMenu (1, 5).getNumItems(), 0);
}

TEST_F (EditorWindowsFixture, TheRacksSidechainRequestOpensTheSameMenu)
{
    using namespace Virodad::Rack;
    store().dispatch (AddInternalEffectAction{2, "multiband", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (2)->effectSlots.size() == 1; }));
    const auto owner = RackOwner::track (store().getState().tracks[2].trackId, 2);
    auto request = makeSlotIntent<ShowSidechainSourceMenuIntent> (RackSlotRef{owner, RackSlotKind::AudioEffect, {}, 0});
    request.anchor = {300, 300, 30, 20};
    shell->handleRackIntent (request);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (5);
    // The same request for a slot that is not there. The false further down tells that no menu was
    // open, not that closing one failed.
    request.slotIndex = 3; // no such slot
    shell->handleRackIntent (request);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (EditorWindowsFixture, ADetailWindowFollowsAReplacedProcessorAndClosesWhenItsSlotIsGone)
{
    store().dispatch (AddInternalEffectAction{1, "gain", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    // Watches the window without owning it, so its deletion can be told from a mere change of its
    // content.
    juce::Component::SafePointer<juce::Component> window (shown);
    auto* editor = shown->getView().getEditor();
    auto* slot = engine.getTrack (1)->effectSlots[0];
    // The panel reads from the processor that runs in the engine. This link has to be renewed
    // whenever the slot gets another processor.
    EXPECT_EQ (editor->getLiveProcessor(), slot->builtInProcessor.get());

    // The engine swaps the processor without a store change: the view asks to be bound again.
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("gain");
    ASSERT_NE (entry, nullptr);
    {
        // Built before the lock is taken, so the lock is held for the swap alone and the audio
        // side is kept out as briefly as possible.
        auto fresh = entry->processorFactory();
        const juce::ScopedLock lock (engine.getEngineLock());
        slot->builtInProcessor = std::move (fresh);
    }
    auto* replaced = slot->builtInProcessor.get();
    // The window stays and only its binding changes, so the editor pointer taken earlier can still
    // be used here.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getLiveProcessor() == replaced; }));
    EXPECT_NE (window, nullptr);

    // The slot goes from the engine alone: the window closes at its next reload request.
    {
        // The store still lists the effect, so the window cannot learn of the removal from there.
        // It must notice that the engine no longer has the slot.
        const juce::ScopedLock lock (engine.getEngineLock());
        engine.getTrack (1)->effectSlots.clear();
    }
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window == nullptr; }));
    EXPECT_TRUE (windows().effectWindows.empty());
}

TEST_F (EditorWindowsFixture, APendingProgramReachesTheTracksHostedInstrument)
{
    // "program-3" counts from 1 and so means program index 2. The second request, for track 1, has
    // an empty program id and stays queued to the end, since that track gets no hosted instrument
    // here.
    shell->queueInstrumentProgram (2, 0, "program-3");
    shell->queueInstrumentProgram (1, 1, {});
    shell->applyPendingInstrumentPrograms();
    EXPECT_TRUE (shell->getPendingInstrumentPrograms().isPending (2)) << "no hosted instrument yet";

    auto* keys = giveInstrument (2, false);
    ASSERT_NE (keys, nullptr);
    // Applying again is harmless for requests that are still waiting: it delivers those whose
    // track now has a hosted instrument and leaves the others.
    shell->applyPendingInstrumentPrograms();
    EXPECT_EQ (keys->program, 2);
    EXPECT_FALSE (shell->getPendingInstrumentPrograms().isPending (2));
    // Delivering one track's program must not drop the request of another.
    EXPECT_TRUE (shell->getPendingInstrumentPrograms().isPending (1));
}

// The window applies kept programs itself: after a state change, and again
// while the plug-in has not arrived (it is set here without a store change).
TEST_F (EditorWindowsFixture, AProgramKeptForATrackReachesThePlugInThatArrivesLater)
{
    shell->queueInstrumentProgram (2, 0, "program-3");
    // The selection itself does not matter; it is a state change that makes the shell try the
    // queue once while the plug-in is still missing.
    store().dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
    pumpMessages (20);
    EXPECT_TRUE (shell->getPendingInstrumentPrograms().isPending (2)) << "no hosted instrument yet";
    // No dispatch and no direct call follow, so the program can only arrive if the shell tries
    // again by itself.
    auto* keys = giveInstrument (2, false);
    ASSERT_NE (keys, nullptr);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return keys->program == 2; }, 3000)) << keys->program;
    EXPECT_FALSE (shell->getPendingInstrumentPrograms().isPending (2));
}

TEST_F (EditorWindowsFixture, SelectingATrackTakesTheRackOffTheMasterAndIgnoresMissingTracks)
{
    shell->setRackShowsMaster (true);
    shell->refreshRackView();
    const int count = (int) store().getState().tracks.size();
    const auto undos = store().getUndoCount();
    // With n tracks the indices end at n - 1, so n is the first one missing. The rack has to stay
    // on the master.
    shell->selectTrack (count); // no such track
    EXPECT_TRUE (shell->rackPresenterFlag());
    // Flag, current index and selection are read without a turn of the loop: all three change
    // within the call.
    shell->selectTrack (1);
    EXPECT_FALSE (shell->rackPresenterFlag());
    EXPECT_EQ (shell->getCurrentTrackIndex(), 1);
    EXPECT_EQ (store().getState().editorView.selectedTrackIndices, std::vector<int> ({1}));
    EXPECT_EQ (store().getUndoCount(), undos) << "selection makes no undo step";
}

TEST_F (EditorWindowsFixture, TheBypassAllButtonShowsOnlyOverATracksRackAndFollowsTheMasterSwitch)
{
    juce::Button* bypass = nullptr;
    // Found by its tooltip among the shell's direct children.
    for (auto* child : shell->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getTooltip() == "Bypass all effects on this track")
            bypass = b;
    ASSERT_NE (bypass, nullptr);
    auto& tabs = shell->getBottomTabs();
    shell->selectTrack (1);
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    ASSERT_EQ (shell->getCurrentBottomTabName(), "Rack");
    EXPECT_TRUE (bypass->isVisible());
    EXPECT_EQ (bypass->getWidth(), 24);
    EXPECT_EQ (bypass->getHeight(), 20);
    // The tabs' bounds cut down to the height of the bar: the button must lie wholly within that
    // strip and not over the rack below it.
    EXPECT_TRUE (tabs.getBounds().withHeight (tabs.getTabBarDepth()).contains (bypass->getBounds()));

    // The master's rack has no such switch; the same choice twice changes nothing.
    shell->setRackShowsMaster (true);
    EXPECT_TRUE (shell->rackPresenterFlag());
    EXPECT_FALSE (bypass->isVisible());
    // Setting the same value again must neither toggle the switch nor bring the button back.
    shell->setRackShowsMaster (true);
    EXPECT_FALSE (bypass->isVisible());
    shell->setRackShowsMaster (false);
    EXPECT_FALSE (shell->rackPresenterFlag());
    EXPECT_TRUE (bypass->isVisible());

    // Track 1 is still selected, so the tab alone decides here: the button belongs to the rack.
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    EXPECT_FALSE (bypass->isVisible());
}

TEST_F (EditorWindowsFixture, HeldTypingPianoNotesEndWhenTheFocusMovesIntoATextField)
{
    juce::TextEditor field;
    // The field is a local variable placed into the shell for the test, so it is taken out again
    // before the end.
    shell->addAndMakeVisible (field);
    field.setBounds (10, 300, 120, 24);
    shell->grabKeyboardFocus();
    auto& piano = shell->getTypingPiano();
    int key = 0;
    // Takes the first letter that plays a note instead of relying on a key layout. Z, X, C and V
    // are passed over: X, for one, shifts the octave and plays nothing.
    for (int k = 'A'; k <= 'Z' && key == 0; ++k)
        if (k != 'Z' && k != 'X' && k != 'C' && k != 'V' && piano.isPianoKey (k, 0))
            key = k;
    ASSERT_NE (key, 0);
    ASSERT_TRUE (piano.keyDown (key, 0));
    // Adds up the held counts of all 128 MIDI notes, so the result does not depend on which note
    // the key plays in the current octave.
    const auto heldNotes = [&]
    {
        int n = 0;
        for (int note = 0; note < 128; ++note)
            n += piano.heldCount (note);
        return n;
    };
    ASSERT_EQ (heldNotes(), 1);
    // The key's release would reach the field, not the piano: the note ends now.
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    // Read straight after the focus moved: the note has to end with the change of focus and not
    // with some later poll of the keyboard.
    EXPECT_EQ (heldNotes(), 0);
    shell->removeChildComponent (&field);
}

// A piano key pressed in a built-in effect's detail window plays its note at
// once, as in the main window, and the window's key is taken.
TEST_F (EditorWindowsFixture, APianoKeyInAnEffectDetailWindowPlaysAtOnce)
{
    // Switched on explicitly, so that the result does not hang on the setting the shell started
    // with.
    shell->setKeyboardPianoEnabled (true);
    store().dispatch (AddInternalEffectAction{1, "gain", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);

    auto& piano = shell->getTypingPiano();
    int key = 0;
    for (int k = 'A'; k <= 'Z' && key == 0; ++k)
        if (k != 'Z' && k != 'X' && k != 'C' && k != 'V' && piano.isPianoKey (k, 0))
            key = k;
    ASSERT_NE (key, 0);
    const auto heldNotes = [&]
    {
        int n = 0;
        for (int note = 0; note < 128; ++note)
            n += piano.heldCount (note);
        return n;
    };
    ASSERT_EQ (heldNotes(), 0);
    // The window is passed as the source of the key, and true means that the key was taken and
    // goes no further.
    EXPECT_TRUE (static_cast<juce::KeyListener&> (*shell).keyPressed (juce::KeyPress (key), shown));
    // The recorded stage tells which part of the key routing took the key; being taken alone could
    // also come from a shortcut.
    EXPECT_EQ (shell->getLastKeyStage(), Virodad::ShellKeyStage::typingPiano);
    // No turn of the loop comes in between, so the note is already held when keyPressed returns.
    EXPECT_EQ (heldNotes(), 1);
    // No key release follows for the simulated press, so the note is ended by hand.
    piano.releaseAllHeldKeys();
}

// -1 is the master, and a track without a name is called by its position, 2 + 1 = "Track 3". With
// three tracks, 3 lies just past the end and -2 means nothing, so both give an empty name.
TEST (RecorderSourceName, NamesTheMasterATrackOrNothing)
{
    auto state = makeDefaultAppState (3);
    state.tracks[0].name = "Vocals";
    state.tracks[2].name = {};
    struct Case
    {
        int track;
        const char* name;
    };
    for (const auto& c : {Case{-1, "Master"}, Case{0, "Vocals"}, Case{2, "Track 3"}, Case{3, ""}, Case{-2, ""}})
        EXPECT_EQ (Virodad::recorderSourceName (state, c.track), c.name) << c.track;
}

// Works on the registry alone, without a shell: plain components take the place of windows, and
// watchers show which of them were deleted.
TEST (EditorWindowRegistry, RemovingATrackForgetsItsWindowsAndMovesTheOnesBelowUp)
{
    Virodad::PluginEditorWindows windows;
    juce::Component::SafePointer<juce::Component> gone, kept, master;
    // The watcher is set before the component is handed over, so it can report a deletion that
    // happens inside the registry.
    auto make = [] (juce::Component::SafePointer<juce::Component>& watch)
    {
        auto c = std::make_unique<juce::Component>();
        watch = c.get();
        return c;
    };
    windows.instrumentWindows[0] = std::make_unique<juce::Component>();
    windows.instrumentWindows[2] = make (gone);
    windows.instrumentWindows[3] = make (kept);
    windows.effectWindows[{-1, "m"}].window = make (master);
    windows.effectWindows[{2, "x"}].window = std::make_unique<juce::Component>();
    windows.effectWindows[{4, "y"}].window = std::make_unique<juce::Component>();
    windows.midiEffectWindows[{3, "z"}] = std::make_unique<juce::Component>();
    windows.openInstrumentEditors = {0, 2, 3};
    windows.openEffectEditors = {{-1, "m"}, {2, "x"}, {4, "y"}};

    // The function gives each old index its new one: 0 stays, 3 becomes 2, 4 becomes 3. The
    // removed track returns -2, because -1 is taken by the master, which has to pass through
    // unchanged.
    Virodad::remapEditorWindowTracks (windows, [] (int i) { return i == 2 ? -2 : i > 2 ? i - 1 : i; });

    EXPECT_EQ (gone, nullptr);
    EXPECT_NE (kept, nullptr);
    EXPECT_NE (master, nullptr);
    EXPECT_EQ (windows.instrumentWindows.size(), 2u);
    // Index 2 held the removed window and now holds the one from index 3. Moving entries one by
    // one in the same map could overwrite or delete the wrong one, so the very component is
    // compared.
    EXPECT_EQ (windows.instrumentWindows[2].get(), kept.getComponent());
    EXPECT_EQ (windows.effectWindows.count ({-1, "m"}), 1u);
    EXPECT_EQ (windows.effectWindows.count ({3, "y"}), 1u);
    EXPECT_EQ (windows.effectWindows.size(), 2u);
    EXPECT_EQ (windows.midiEffectWindows.count ({2, "z"}), 1u);
    // The lists of open editors follow the same mapping: 2 drops out and 3 becomes 2, which leaves
    // 0 and 2.
    EXPECT_EQ (windows.openInstrumentEditors, (std::vector<int> {0, 2}));
    EXPECT_EQ (windows.openEffectEditors, (std::vector<Virodad::PluginEditorWindows::SlotKey> {{-1, "m"}, {3, "y"}}));
}
} // namespace

// A track chosen from its arrangement header stays chosen when an effect is
// then added from the rack (the next state change used to select the old track).
TEST_F (EditorWindowsFixture, AnEffectAddedFromTheRackKeepsTheTrackSelected)
{
    using namespace Virodad::Rack;
    ASSERT_EQ (store().getState().editorView.selectedTrackIndices, std::vector<int> ({0}));
    // Sent as the arrangement's own intent, not as a store action, so the selection takes the path
    // of a click on a header.
    shell->getArrangementPanel().sendIntent (
        Virodad::Arrangement::SelectTrackIntent{1, store().getState().tracks[1].trackId});
    EXPECT_EQ (store().getState().editorView.selectedTrackIndices, std::vector<int> ({1}));
    // The store has the new selection at once, while the shell's current track follows with the
    // loop. Adding the effect before that would test a state still on its way.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getCurrentTrackIndex() == 1; }));
    const auto owner = RackOwner::track (store().getState().tracks[1].trackId, 1);
    shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, "internal-effect:compressor",
                                                     "Compressor", 1});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    // Gives the state changes that the new effect sets off time to be handled, as one of them
    // could select another track.
    pumpMessages (50);
    EXPECT_EQ (store().getState().editorView.selectedTrackIndices, std::vector<int> ({1}));
    EXPECT_EQ (shell->getCurrentTrackIndex(), 1);
}

// A copied plug-in slot carries what the running plug-in holds now, not the
// state the project stored when it was loaded; a paste stores that state.
TEST_F (EditorWindowsFixture, ACopiedPluginSlotTakesItsRunningStateAndAPasteStoresIt)
{
    using namespace Virodad::Rack;
    const int track = 1;
    auto* slot = loadGain (track);
    ASSERT_NE (slot, nullptr);
    auto* plugin = slot->hostedPlugin;
    auto params = plugin->getParameters();
    ASSERT_FALSE (params.isEmpty());
    // Changes the running plug-in without a dispatch, so the state saved in the store is now out
    // of date.
    params[0]->setValueNotifyingHost (0.123f);
    const auto stored = store().getState().tracks[(size_t) track].effects.back().pluginStateBase64;
    // loadGain appends, so the slot is the last one in the chain.
    const int index = (int) store().getState().tracks[(size_t) track].effects.size() - 1;
    const auto owner = RackOwner::track (store().getState().tracks[(size_t) track].trackId, track);

    shell->handleRackIntent (CopyEffectSlotsIntent{owner, {index}, false, RackSlotKind::AudioEffect});
    const auto& copied = appClipboard().effectSlots;
    ASSERT_EQ (copied.size(), 1u);
    EXPECT_NE (copied[0].pluginStateBase64, stored) << "the running state, not the stored one";
    // Compared with a state taken from the plug-in at this moment, so the copy must be complete
    // and not just different from the stored one.
    EXPECT_EQ (copied[0].pluginStateBase64, pluginStateToBase64 (plugin));

    // The pasted slot carries the copied state into the store.
    shell->handleRackIntent (PasteEffectSlotsIntent{owner, -1, RackSlotKind::AudioEffect});
    const auto& chain = store().getState().tracks[(size_t) track].effects;
    // One more than before: the chain had index + 1 slots, so the paste makes index + 2.
    ASSERT_EQ ((int) chain.size(), index + 2);
    EXPECT_EQ (chain.back().pluginStateBase64, copied[0].pluginStateBase64);
}

TEST_F (EditorWindowsFixture, TheCurrentTrackCommandOpensAndClosesOnlyThatTracksInstrumentWindow)
{
    ASSERT_NE (giveInstrument (0, true), nullptr);
    ASSERT_NE (giveInstrument (2, true), nullptr);
    select (2);
    // Set directly, so that the command does not depend on when the engine follows the selection
    // made in the store.
    engine.currentTrackIndex = 2;
    shell->openCurrentTrackInstrumentEditor();
    EXPECT_NE (instrumentWindow (2), nullptr);
    EXPECT_EQ (instrumentWindow (0), nullptr);
    // The second call finds the window open and closes it, which makes the command a toggle. Track
    // 0 has an instrument with an editor too, and its window must not open.
    shell->openCurrentTrackInstrumentEditor();
    EXPECT_EQ (instrumentWindow (2), nullptr);
    shell->closeAllEditorWindows();
}

// A hosted effect with a second input bus takes a key: its rack slot offers
// "Sidechain source..." (the rack reads the engine's slot), one without does not.
TEST_F (EditorWindowsFixture, TheRackKnowsWhichHostedEffectsTakeAKeyInput)
{
    auto* slot = loadGain (1);
    ASSERT_NE (slot, nullptr);
    shell->selectTrack (1);
    auto& rack = shell->getRackTab();
    // -1 while the rack shows no audio slot, otherwise 0 or 1 for the last one. The -1 keeps an
    // empty rack from passing for an effect without a key.
    const auto hostedKey = [&] {
        const auto& slots = rack.getViewModel().audioSlots;
        return slots.empty() ? -1 : (int) slots.back().hostedSidechainInput;
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return hostedKey() == 0; }, 3000)) << "one stereo input: no key";

    // The same slot hosting a plug-in that declares a sidechain bus; the loaded one is put back after.
    auto keyed = std::make_unique<VirodadTest::FakePluginInstance> (
        VirodadTest::FakePluginInstance::Buses()
            .withInput ("Input", juce::AudioChannelSet::stereo())
            .withInput ("Sidechain", juce::AudioChannelSet::stereo())
            .withOutput ("Output", juce::AudioChannelSet::stereo()));
    auto* track = engine.getTrack (1);
    juce::AudioPluginInstance* loaded = nullptr;
    {
        // The engine's lock is taken first and the chain's spin lock second, in the same order
        // when the plug-in is put back. Taking them the other way round in one place could lock
        // two threads against each other.
        const juce::ScopedLock lock (engine.getEngineLock());
        const juce::SpinLock::ScopedLockType chain (track->effectChainLock);
        // The slot borrows the new plug-in, which the test still owns, and the exchange hands back
        // the loaded one for later.
        loaded = std::exchange (slot->hostedPlugin, keyed.get());
    }
    // An expectation and not an assertion: a failure must still reach the block below, or the slot
    // would keep a pointer to a plug-in that is deleted at the end of the test.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return hostedKey() == 1; }, 3000)) << "the rack never learnt of the key input";
    {
        const juce::ScopedLock lock (engine.getEngineLock());
        const juce::SpinLock::ScopedLockType chain (track->effectChainLock);
        slot->hostedPlugin = loaded;
    }
    EXPECT_TRUE (pumpMessagesUntil ([&] { return hostedKey() == 0; }, 3000));
}

namespace
{
// A built-in effect opened in its own window behaves as a plug-in's window:
// it hides while the main window is hidden and comes back with it, and with
// "pluginWindowsDetached" off it opens inside the main window.
TEST_F (EditorWindowsFixture, ABuiltInEffectsWindowFollowsTheMainWindowAndTheAttachSetting)
{
    store().dispatch (AddInternalEffectAction{1, "multiband", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    // Opens the editor and returns its window, or null when none is registered. It is used again
    // after the setting changes, because the first window is gone by then.
    const auto open = [&]
    {
        shell->ensureEffectEditor (0, 1);
        return windows().effectWindows.empty()
                   ? nullptr
                   : dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    };
    auto* shown = open();
    ASSERT_NE (shown, nullptr);
    ASSERT_FALSE (shown->isAttached());
    ASSERT_TRUE (shown->isVisible());
    // Hides the main window the way the desktop would and expects the effect's window to follow
    // without being closed: the same pointer is used when it comes back.
    window.setVisible (false);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !shown->isVisible(); }, 3000)) << "left on screen without its main window";
    window.setVisible (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shown->isVisible(); }, 3000)) << "not back with the main window";

    shell->setPluginWindowsDetached (false, false);
    // Switching the mode closes what is open instead of converting it, so the old pointer must not
    // be used after this line.
    EXPECT_TRUE (windows().effectWindows.empty()) << "the windows of the other mode stay";
    shown = open();
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (shown->isAttached()) << "the setting does not reach the window";
    shell->closeAllEditorWindows();
    // Back to separate windows, so that the changed setting does not outlast the test.
    shell->setPluginWindowsDetached (true, false);
}
// A built-in effect's own window in front plays the typing piano as a generic
// parameter editor does, and a key let go there is polled, so no note sticks.
TEST_F (EditorWindowsFixture, PianoKeysPlayFromABuiltInEffectsDetailWindow)
{
    store().dispatch (AddInternalEffectAction{1, "eqcurve", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    ASSERT_FALSE (shown->isAttached());
    ASSERT_TRUE (shell->isKeyboardPianoEnabled());

    auto& piano = shell->getTypingPiano();
    const int octave = piano.getOctave();
    shown->toFront (true);
    // The view takes the focus, so the key sent to the window's peer has a component to arrive at.
    shown->getView().grabKeyboardFocus();
    // Asks for the front again at each try, since the desktop may refuse a single request or give
    // the activation to another window.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        if (!shown->isActiveWindow())
            shown->toFront (true);
        return shown->isActiveWindow();
    }, 3000));
    ASSERT_NE (shown->getPeer(), nullptr);
    // The main window has given up the activation to it.
    shell->handleMainWindowActiveChanged (false);
    // With its main window inactive the shell has to poll the keyboard, as it may not be told of a
    // key released elsewhere. The window it finds in front is the one whose keys count.
    EXPECT_TRUE (shell->isTypingPianoPollingWanted());
    EXPECT_EQ (shell->findTypingPianoFocusWindow(), shown);
    shown->getPeer()->handleKeyPress (juce::KeyPress ('x'));
    // The octave key is used because its effect stays readable and no note has to be released
    // afterwards.
    EXPECT_EQ (piano.getOctave(), octave + 1);
    piano.shiftOctave (-1);
    shell->handleMainWindowActiveChanged (true);
}

// A text field focused in a floating window keeps the keys: the poll asks for
// that window in front and is told no, and typing goes to the field.
TEST_F (EditorWindowsFixture, ATextFieldInAFloatingWindowKeepsTheKeysFromThePianosPoll)
{
    store().dispatch (AddInternalEffectAction{1, "eqcurve", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    shell->ensureEffectEditor (0, 1);
    ASSERT_EQ (windows().effectWindows.size(), 1u);
    auto* shown = dynamic_cast<Virodad::EffectDetailWindow*> (windows().effectWindows.begin()->second.window.get());
    ASSERT_NE (shown, nullptr);
    // Declared here and placed into the effect's view, so it must be taken out again before the
    // test returns.
    juce::TextEditor field;
    field.setBounds (4, 4, 120, 24);
    shown->getView().addAndMakeVisible (field);
    shown->toFront (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        if (!shown->isActiveWindow())
            shown->toFront (true);
        return shown->isActiveWindow();
    }, 3000));
    shell->handleMainWindowActiveChanged (false);
    ASSERT_EQ (shell->findTypingPianoFocusWindow(), shown);
    auto& piano = shell->getTypingPiano();

    shown->getView().grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown->getView().hasKeyboardFocus (true); }, 2000));
    // The same question is answered with yes while the view itself has the focus, so the later no
    // comes from the text field and not from the window.
    EXPECT_TRUE (shell->shouldRouteKeysToTypingPiano (shell->findTypingPianoFocusWindow())) << "the window's own keys";

    field.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return field.hasKeyboardFocus (false); }, 2000));
    EXPECT_FALSE (shell->shouldRouteKeysToTypingPiano (shell->findTypingPianoFocusWindow())) << "the field has the keys";
    const int octave = piano.getOctave();
    ASSERT_NE (shown->getPeer(), nullptr);
    // The third argument is the text character. A text field inserts that and not the key code, so
    // without it nothing would be typed.
    shown->getPeer()->handleKeyPress (juce::KeyPress ('x', {}, 'x'));
    EXPECT_EQ (field.getText(), "x");
    // X would have raised the octave if the piano had heard it.
    EXPECT_EQ (piano.getOctave(), octave);
    shown->getView().removeChildComponent (&field);
    shell->handleMainWindowActiveChanged (true);
}
} // namespace
