/*
 * Runs one long scenario per built-in instrument against a real window, store and engine. The test
 * adds the instrument through the store, waits until both the panel and the engine have it, then
 * plays a note, drags a knob, undoes, redoes, saves and reopens. The stored state as JSON text is
 * the yardstick throughout: it is compared after undo, after redo and after reopening. Panels may
 * be rebuilt along the way, so knobs are remembered by index and looked up again. Most steps
 * finish through the message queue, which is why waits stand between an action and its check.
 */
#include "ShellMaker.h"
#include "shell/ShellTabStrip.h"
#include "shell/ProjectLifecycleController.h"

#include "effects/editors/PresetFolders.h"
#include "engine/support/EngineBuilder.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "shell/ShellMixer.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

// Each built-in instrument tried as a new user would in the running window:
// added to a track, shown in the rack, played, a knob dragged on its panel,
// the edit undone and redone, the project saved and reopened.
namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The note commands in peakAfterNote() spell this index out in their JSON, so the two have to
// change together.
constexpr int track = 1;

struct Trial
{
    const char* id;
    bool soundsWithoutContent; // false where a sample, a tone, theme files or water are needed first
    bool hasFactoryInit = false; // its "Init" preset is written by the panel itself; else it writes no preset
};

class RackInstrumentTrial : public VirodadTest::DemoShellWindowFixture, public ::testing::WithParamInterface<Trial>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openDemoWindow());
        engine.prepareToPlay (48000.0, 512);
        ASSERT_GT (store().getState().tracks.size(), (size_t) track);
    }

    StateStore& store() { return shell->getStore(); }

    // Returns the first instrument panel that is on screen, or null while it is not built or the
    // Rack tab is hidden. The test waits on that null.
    juce::Component* panel()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* host = chain.getHost (i))
                if (auto* p = host->getInstrumentPanel(); p != nullptr && p->isShowing())
                    return p;
        return nullptr;
    }

    juce::String storedState() { return juce::JSON::toString (store().getState().tracks[track].internalInstrumentState, true); }

    // Asks the engine rather than the store, since the store can name an instrument before the
    // engine has built it.
    bool engineHas (const juce::String& id)
    {
        auto* t = engine.getTrack (track);
        return t != nullptr && t->builtInInstrument != nullptr && t->builtInInstrumentId == id;
    }

    // Every knob and slider of the panel, children in order.
    static void collectKnobs (juce::Component& root, std::vector<juce::Slider*>& out)
    {
        // A slider goes in before its own descendants, so the same panel layout gives the same
        // order each time. The index that knobAt() takes relies on this.
        for (auto* child : root.getChildren())
        {
            if (auto* knob = dynamic_cast<juce::Slider*> (child))
                out.push_back (knob);
            collectKnobs (*child, out);
        }
    }

    // Searches the panel afresh on each call, so no pointer outlives a rebuilt panel. Gives null
    // when there is no panel or the index is past the end.
    juce::Slider* knobAt (size_t index)
    {
        std::vector<juce::Slider*> knobs;
        if (auto* p = panel())
            collectKnobs (*p, knobs);
        return index < knobs.size() ? knobs[index] : nullptr;
    }

    // The first knob a user would reach for: showing, enabled, continuous, with room to turn up.
    size_t firstTurnableKnob()
    {
        // Needs a showing panel, as the result of panel() is used unchecked here.
        std::vector<juce::Slider*> knobs;
        collectKnobs (*panel(), knobs);
        // A stepped knob counts as continuous from 32 steps up: 0 to 127 by 1 passes, 0 to 7 by 1
        // does not. The value must also lie below three quarters of the range, so on 0 to 1 a knob
        // at 0.7 is taken and one at 0.8 skipped, which leaves the drag room to raise it. With no
        // match the result is the knob count, which knobAt() turns into null.
        for (size_t i = 0; i < knobs.size(); ++i)
            if (auto* k = knobs[i]; k->isShowing() && k->isEnabled() && k->getWidth() > 8
                                    && (k->getInterval() <= 0.0 || (k->getMaximum() - k->getMinimum()) / k->getInterval() >= 32.0)
                                    && k->getValue() < k->getMaximum() - 0.25 * (k->getMaximum() - k->getMinimum()))
                return i;
        return knobs.size();
    }

    // Gives the peak while the note is held, or -1 if a sample is not finite. A real peak cannot
    // be negative, so the two never mix. At 48 kHz the 60 blocks are 30720 samples, or 0.64 s. The
    // 8 blocks after the note-off only let the engine handle it and are not measured.
    float peakAfterNote()
    {
        shell->executeControlCommand ("midi.noteOn", juce::JSON::parse (R"({"note": 60, "velocity": 110, "trackIndex": 1})"));
        const auto out = VirodadTest::renderBlocks (engine, 60, 512);
        shell->executeControlCommand ("midi.noteOff", juce::JSON::parse (R"({"note": 60, "trackIndex": 1})"));
        VirodadTest::renderBlocks (engine, 8, 512);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (! std::isfinite (out.getSample (ch, i)))
                    return -1.0f;
        return out.getMagnitude (0, out.getNumSamples());
    }

    // Kept for looking at when VIRODAD_SCREENSHOT_DIR names a folder.
    void keepScreenshot (const juce::String& name)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {});
        if (dir.isEmpty())
            return;
        const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
        juce::FileOutputStream out (juce::File (dir).getChildFile (name + ".png"));
        if (out.openedOk())
        {
            // JUCE opens an existing file for appending, so without the rewind and truncate a
            // second run would add its image behind the old one.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
};

TEST_P (RackInstrumentTrial, AddPlayEditUndoSaveAndReopen)
{
    const juce::String id = GetParam().id;
    store().dispatch (LoadInternalInstrumentAction{track, id, {}, makeActionUndoInfo ("Load instrument", true, false)});
    store().dispatch (SelectTracksAction{track, {track}, makeActionUndoInfo ("Select track", false, false)});
    // Taken before any messages are pumped, so an undo step that the panel adds while starting up
    // shows as a difference later.
    const auto undoAfterAdding = store().getUndoCount();
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel() != nullptr && engineHas (id); })) << id;
    pumpMessages (300);
    keepScreenshot ("trial-" + id);
    if (GetParam().hasFactoryInit)
    {
        // A new instrument starts from "Init", which the store holds as the track's state.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return store().getState().tracks[track].internalInstrumentState["presetName"] == "Init"; }))
            << id << ": " << storedState();
        EXPECT_EQ (store().getUndoCount(), undoAfterAdding) << id << ": the first preset is part of adding the instrument";
    }
    else
    {
        EXPECT_FALSE (getInternalEffectPresetFolder (id).exists()) << id << " wrote presets of its own";
    }

    const auto heard = peakAfterNote();
    std::cout << id << " peak after a note: " << heard << std::endl;
    ASSERT_GE (heard, 0.0f) << id << ": the output holds a NaN or an infinity";
    if (GetParam().soundsWithoutContent)
    {
        // 1.0e-3 is about -60 dB below full scale, so faint residue does not pass as sound.
        EXPECT_GT (heard, 1.0e-3f) << id << " is silent after a note";
    }

    // A knob dragged up: one undo step, and the track's stored state follows.
    const auto index = firstTurnableKnob();
    auto* knob = knobAt (index);
    ASSERT_NE (knob, nullptr) << id;
    const auto knobName = knob->getName();
    const auto before = storedState();
    const auto valueBefore = knob->getValue();
    const auto undoBefore = store().getUndoCount();
    // The drag goes right and up together, so it raises horizontal, vertical and rotary sliders
    // alike. Eight moves of (4, -6) end at (32, -48), the point where the button is released.
    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    knob->mouseDown (VirodadTest::mouseEventOn (*knob, centre));
    for (int i = 1; i <= 8; ++i)
        knob->mouseDrag (VirodadTest::dragEventOn (*knob, centre, centre.translated (4.0f * (float) i, -6.0f * (float) i)));
    knob->mouseUp (VirodadTest::mouseEventOn (*knob, centre.translated (32.0f, -48.0f)));
    const auto edited = knob->getValue();
    EXPECT_GT (edited, valueBefore) << id << " " << knobName;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; })) << id << " " << knobName;
    // The wait above ends as soon as the count is right. Pumping on and counting again catches a
    // second step that arrives late.
    pumpMessages (100);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1) << id << ": one drag, one step";
    const auto editedState = storedState();
    EXPECT_NE (editedState, before) << id;

    // Undo reaches the open panel; redo brings the edit back.
    store().dispatch (UndoAction{});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedState() == before; })) << id;
    // The store going back is not enough: the panel's knob has to follow it, and it is looked up
    // anew in case the panel was rebuilt.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return knobAt (index) != nullptr && std::abs (knobAt (index)->getValue() - valueBefore) < 1.0e-6; }))
        << id << " " << knobName << " shows another value after undo than " << valueBefore;
    store().dispatch (RedoAction{});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedState() == editedState; })) << id;

    const auto file = home.getChildFile ("trial-" + id + ".kelv");
    auto& controller = shell->getProjectController();
    // Stands in for the file dialog and answers at once with the test's file, so saving does not
    // wait for a user.
    controller.dialogs.runChooser = [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen) { chosen (file); };
    shell->saveProjectAs();
    // The file can exist before the save is complete, so the cleared dirty flag is awaited as
    // well.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return file.existsAsFile() && ! store().getState().isDirty; })) << id;

    shell->openProjectFile (file);
    // The engine already had this instrument before the reopening, so engineHas() alone would
    // prove nothing. It counts only together with the finished load and the file path.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return ! controller.isLoading() && store().getState().filePath == file.getFullPathName() && engineHas (id);
    })) << id;
    EXPECT_EQ (storedState(), editedState) << id;
    // Compares what the instrument itself reports, so a state that reached the store but not the
    // engine fails here.
    EXPECT_EQ (juce::JSON::toString (engine.getTrack (track)->builtInInstrument->getState(), true), editedState) << id;
    store().dispatch (SelectTracksAction{track, {track}, makeActionUndoInfo ("Select track", false, false)});
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel() != nullptr; })) << id;
    pumpMessages (100);
    auto* reopened = knobAt (index);
    ASSERT_NE (reopened, nullptr) << id;
    EXPECT_EQ (reopened->getName(), knobName) << id;
    // The allowance scales with the knob: 1.0e-4 of the range is 0.01 on a knob from 0 to 100.
    EXPECT_NEAR (reopened->getValue(), edited, 1.0e-4 * (reopened->getMaximum() - reopened->getMinimum())) << id;
    keepScreenshot ("trial-" + id + "-reopened");
}

// GoogleTest does not accept hyphens in parameter names, so they are taken out: "zezar-ezozo"
// becomes "zezarezozo". Rows without a third value leave hasFactoryInit false.
INSTANTIATE_TEST_SUITE_P (PanelsOfTheRack, RackInstrumentTrial,
                          ::testing::Values (Trial{"zezar-ezozo", true, true}, Trial{"durediv", true}, Trial{"ambient", false},
                                             Trial{"water", false}, Trial{"robot", true, true}, Trial{"vocoder", true},
                                             Trial{"slicer", false}),
                          [] (const auto& info) { return juce::String (info.param.id).removeCharacters ("-").toStdString(); });
} // namespace
