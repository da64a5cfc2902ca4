#include "shell/ops/ShellKeyRouting.h"
#include "ShellFakes.h"
#include "shell/ShellTabStrip.h"
#include "ShellMaker.h"
#include "shell/ProjectLifecycleController.h"
#include "dialogs/AddTrackDialog.h"
#include "shell/ops/TypingPianoKeys.h"

#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/sampler/SamplerPanel.h"
#include "instrumentpanels/sub/SubPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;

// A new user's first minutes with each built-in instrument, in the running
// window: a track added through the add-track dialog's choice, a note played
// (the typing keyboard, or the drum panel's preview), a knob dragged with the
// pointer, Ctrl+Z, then the edit again, saved and the project reopened.
class BuiltInInstrumentTrial : public VirodadTest::DemoShellWindowFixture
{
protected:
    StateStore& store() { return shell->getStore(); }

    juce::Component* shownPanel()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* p = chain.getHost (i)->getInstrumentPanel(); p != nullptr && p->isShowing())
                return p;
        return nullptr;
    }

    juce::ComponentPeer& peer() { return *window.getPeer(); }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, ++time);
        juce::ModifierKeys::currentModifiers = {};
    }

    // Press on the centre, move `up` pixels upwards (down when negative) in steps, release.
    void dragVertically (juce::Component& target, float up)
    {
        const auto start = window.getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat());
        const auto left = juce::ModifierKeys::leftButtonModifier;
        send (start, {});
        send (start, left);
        for (int step = 1; step <= 8; ++step)
            send (start.translated (0.0f, -up * (float) step / 8.0f), left);
        send (start.translated (0.0f, -up), {});
        VirodadTest::pumpMessages (50);
    }

    void click (juce::Component& target)
    {
        const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat());
        send (at, {});
        send (at, juce::ModifierKeys::leftButtonModifier);
        send (at, {});
    }

    // A key as the window hands it to the shell when the shell holds the
    // focus (a bare X server gives no window the focus).
    bool typeKey (const juce::KeyPress& key) { return shell->keyPressed (key); }

    // Peak of the master output over a few blocks, as the audio device would take them.
    float renderedPeak (int blocks = 16)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
        }
        return peak;
    }

    juce::String instrumentState (int track) const
    {
        return juce::JSON::toString (shell->getStore().getState().tracks[(size_t) track].internalInstrumentState, true);
    }

    // A picture of the rack for a person to look at, when asked for.
    void saveScreenshot (const juce::String& name)
    {
        const auto* folder = std::getenv ("VIRODAD_TRIAL_SCREENSHOTS");
        if (folder == nullptr)
            return;
        juce::File file = juce::File (folder).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        auto& tabs = shell->getBottomTabs(); // the rack with the panel
        juce::PNGImageFormat().writeImageToStream (
            window.createComponentSnapshot (window.getLocalArea (&tabs, tabs.getLocalBounds())), out);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

struct Trial
{
    const char* id;
    std::function<bool (juce::Component*)> isItsPanel;
    std::function<juce::Component* (juce::Component&)> knob; // the control a user drags
    bool playsFromTheTypingKeyboard;
};

TEST_F (BuiltInInstrumentTrial, EachInstrumentIsAddedPlayedEditedUndoneSavedAndReopened)
{
    ASSERT_TRUE (openDemoWindow());
    engine.prepareToPlay (48000.0, 512);
    window.toFront (true);
    shell->handleMainWindowActiveChanged (true); // what the window manager's activation does
    const Trial trials[] = {
        {"synth", [] (auto* p) { return dynamic_cast<SynthPanel*> (p) != nullptr; },
         [] (juce::Component& p) -> juce::Component* { return &static_cast<SynthPanel&> (p).cutoff; }, true},
        {"sub", [] (auto* p) { return dynamic_cast<SubPanel*> (p) != nullptr; },
         [] (juce::Component& p) -> juce::Component* { return &static_cast<SubPanel&> (p).cutoff; }, true},
        {"terrain", [] (auto* p) { return dynamic_cast<TerrainInstrumentPanel*> (p) != nullptr; },
         [] (juce::Component& p) -> juce::Component* { return &static_cast<TerrainInstrumentPanel&> (p).cutoff; }, true},
        {"analogdrums", [] (auto* p) { return dynamic_cast<AnalogDrumsPanel*> (p) != nullptr; },
         [] (juce::Component& p) -> juce::Component* { return &static_cast<AnalogDrumsPanel&> (p).strips[1].levelKnob; },
         false},
        {"sampler", [] (auto* p) { return dynamic_cast<SamplerPanel*> (p) != nullptr; },
         [] (juce::Component& p) -> juce::Component* { return &static_cast<SamplerPanel&> (p).cutoff; }, true},
    };
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    shell->setKeyboardPianoEnabled (true);

    std::vector<std::pair<int, juce::String>> editedStates;
    for (const auto& trial : trials)
    {
        SCOPED_TRACE (trial.id);
        AddTrackDialog::TrackConfig config;
        config.trackType = (int) TrackState::Type::Instrument;
        config.name = juce::String ("Try ") + trial.id;
        config.nameEdited = true;
        config.instrumentKind = 1;
        config.internalInstrumentId = trial.id;
        const int track = (int) store().getState().tracks.size();
        shell->addTrackFromDialog (config);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            return (int) store().getState().tracks.size() == track + 1 && engine.getTrack (track) != nullptr
                   && engine.getTrack (track)->builtInInstrument != nullptr;
        }));
        store().dispatch (SelectTracksAction{track, {track}, makeActionUndoInfo ("Select track", false, false)});
        juce::Component* panel = nullptr;
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            panel = shownPanel();
            return trial.isItsPanel (panel);
        })) << "no panel of the instrument is shown in the rack";
        // Past the store's merge window, so the "Init" load stays a step of its own.
        VirodadTest::pumpMessages (shell->getStore().getMergeWindowMs() + 200);
        saveScreenshot (juce::String ("trial_") + trial.id + "_added");
        if (auto* terrain = dynamic_cast<TerrainInstrumentPanel*> (panel))
        {
            // Its factory presets were written on first use; the new instrument starts from "Init".
            EXPECT_EQ (terrain->presetBar.getEntries().size(), 5u);
            EXPECT_EQ (terrain->presetBar.getSelectedPresetName(), "Init");
        }
        // The others write their "Init" on first use too: a fresh home shows it named.
        if (auto* synth = dynamic_cast<SynthPanel*> (panel))
        {
            EXPECT_EQ (synth->presetBar.getSelectedPresetName(), "Init");
        }
        if (auto* sub = dynamic_cast<SubPanel*> (panel))
        {
            EXPECT_EQ (sub->presetBar.getSelectedPresetName(), "Init");
        }
        if (auto* drums = dynamic_cast<AnalogDrumsPanel*> (panel))
        {
            EXPECT_EQ (drums->presetBar.getSelectedPresetName(), "Init");
        }

        // A note: the typing keyboard's "q" key (C), or the drum panel's preview.
        renderedPeak (2);
        if (trial.playsFromTheTypingKeyboard)
        {
            EXPECT_TRUE (typeKey (juce::KeyPress ('q')));
            ASSERT_EQ (shell->getLastKeyStage(), Virodad::ShellKeyStage::typingPiano) << (int) shell->getLastKeyStage();
        }
        else
        {
            click (static_cast<AnalogDrumsPanel*> (panel)->strips[0].nameLabel);
        }
        EXPECT_GT (renderedPeak(), 1.0e-3f) << "the note was not heard";
        shell->getTypingPiano().releaseAllHeldKeys();
        renderedPeak (40);

        // One drag is one undo step, "Update internal instrument".
        const auto fresh = instrumentState (track);
        const auto undoBefore = store().getUndoCount();
        auto* knob = dynamic_cast<juce::Slider*> (trial.knob (*panel));
        ASSERT_NE (knob, nullptr);
        const double shownBefore = knob->getValue();
        dragVertically (*knob, -60.0f);
        ASSERT_NE (knob->getValue(), shownBefore) << "the drag did not move the knob";
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
        VirodadTest::pumpMessages (100);
        EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
        EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
        EXPECT_NE (instrumentState (track), fresh);
        saveScreenshot (juce::String ("trial_") + trial.id + "_edited");

        // Ctrl+Z: the store, the engine and the open panel go back.
        EXPECT_TRUE (typeKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return knob->getValue() == shownBefore; }))
            << "the panel still shows " << knob->getValue();
        EXPECT_EQ (instrumentState (track), fresh);

        dragVertically (*knob, -30.0f); // some knobs start at their top
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return instrumentState (track) != fresh; }));
        VirodadTest::pumpMessages (100);
        editedStates.emplace_back (track, instrumentState (track));
    }

    const auto file = home.getChildFile ("trial.kelv");
    auto& controller = shell->getProjectController();
    controller.dialogs.runChooser = [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen) { chosen (file); };
    shell->saveProjectAs();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return file.existsAsFile() && !store().getState().isDirty; }));
    shell->openProjectFile (file);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        return !controller.isLoading() && store().getState().filePath == file.getFullPathName()
               && engine.getTrack (editedStates.back().first) != nullptr
               && engine.getTrack (editedStates.back().first)->builtInInstrument != nullptr;
    }));
    for (size_t i = 0; i < editedStates.size(); ++i)
    {
        const auto& [track, state] = editedStates[i];
        SCOPED_TRACE (trials[i].id);
        EXPECT_EQ (instrumentState (track), state);
        EXPECT_EQ (juce::JSON::toString (engine.getTrack (track)->builtInInstrument->getState(), true), state);
        store().dispatch (SelectTracksAction{track, {track}, makeActionUndoInfo ("Select track", false, false)});
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return trials[i].isItsPanel (shownPanel()); }));
        VirodadTest::pumpMessages (200);
        saveScreenshot (juce::String ("trial_") + trials[i].id + "_reopened");
    }
}
} // namespace

namespace
{
// Scripts reach the shown terrain panel's controls by "instrument/terrain/<name>"
// and its view by ".../viewport", in the window's coordinates.
TEST_F (BuiltInInstrumentTrial, TerrainPathsResolveToTheShownPanelsControlsAndView)
{
    ASSERT_TRUE (openDemoWindow());
    store().dispatch (LoadInternalInstrumentAction{1, "terrain", {}, makeActionUndoInfo ("Load instrument", true, false)});
    store().dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    TerrainInstrumentPanel* terrain = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (terrain = dynamic_cast<TerrainInstrumentPanel*> (shownPanel())) != nullptr; }));

    juce::Rectangle<float> area;
    juce::Component* found = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("instrument/terrain/morph", area, &found));
    EXPECT_EQ (found, &terrain->morph);
    EXPECT_EQ (area, shell->getLocalArea (&terrain->morph, terrain->morph.getLocalBounds()).toFloat());
    ASSERT_TRUE (shell->resolveUiTarget ("instrument/terrain/viewport", area, &found));
    EXPECT_EQ (area, shell->getLocalArea (terrain, terrain->viewArea).toFloat());
    EXPECT_FALSE (shell->resolveUiTarget ("instrument/terrain/nothing", area, &found));
}
} // namespace
