/*
 * Drives the beats grid, its container, the kit engine, the pattern reader and the output meter
 * through their public calls, and compares the clip, the engine and the callbacks with what is
 * expected. Rig holds the engine and the clip, and its two bind functions attach a grid or a whole
 * editor and write each callback into one list of texts. Mouse input goes straight to the
 * handlers, while painting goes into an image that can be compared pixel by pixel. Engine hits
 * show up after a block has been rendered, so several tests render between an action and its
 * check.
 */
#include "editors/beats/BeatsEditorContainer.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/TrackContent.h"

#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <limits>

using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;
using namespace BeatsGridGeometry;

namespace
{
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

// Eight drums against three, so a change of kit shows in the number of rows. The position here is
// the index that loadKit and chooseKit take; the kit list's item ids are one higher.
std::vector<DrumKitEntry> twoKits()
{
    return {{"Acoustic", "/kits/a", {"Kick", "Snare", "Closed Hat", "Open Hat", "Clap", "Tom", "Rim", "Crash"}},
            {"Electro", "/kits/e", {"BD", "SD", "HH"}}};
}

// A kit engine with the first kit loaded and a 16-step clip, as the shell binds them.
struct Rig
{
    KitBeatsEngine engine;
    TrackContent clip;
    // One list for both kinds of binding, so a test can check the order and number of reports as
    // well as their content.
    std::vector<juce::String> reports;

    Rig (int steps = 16)
    {
        engine.setKitList (twoKits());
        engine.loadKit (0);
        clip.type = TrackContent::beatsKind;
        clip.beatsStepData->numSteps = steps;
    }

    // Renders a block first, because a queued hit is counted when its voice starts and not when it
    // is queued. The counter adds up over the whole test and is not reset here.
    int hitsOf (int row)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        engine.renderRows (buffer, 64);
        return engine.getHitCounter (row);
    }

    // The lookup is set before the id, which means nothing without it. The resize comes after
    // engine and clip are known, since the height follows the kit's rows and the width the clip's
    // steps.
    void bind (BeatsSequencerGrid& grid)
    {
        grid.contentLookup = [this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
        grid.setEngine (&engine, engine.getAliveFlag());
        grid.setBoundContent (clip.uniqueId);
        grid.resizeToContent();
        grid.onStepChanged = [this] (int r, int s, bool on, float v, float)
        { reports.push_back ("step " + juce::String (r) + "," + juce::String (s) + (on ? " on " : " off ") + juce::String (v, 2)); };
        grid.onGridEdited = [this] { reports.push_back ("grid"); };
    }

    // The callbacks are attached after bindContent, so the list holds what is reported once the
    // editor is bound.
    void bind (BeatsEditorContainer& editor)
    {
        editor.setContentLookup ([this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; });
        editor.setEngine (&engine);
        editor.bindContent (&clip);
        editor.onStepChanged = [this] (juce::int64 id, int r, int s, bool on, float, float)
        {
            reports.push_back ((id == clip.uniqueId ? "step " : "stray ") + juce::String (r) + "," + juce::String (s) +
                               (on ? " on" : " off"));
        };
        // Keeps the step count and the cells of row 0, which end at the first bar character.
        editor.onPatternChanged = [this] (juce::int64, int steps, const juce::String& cells, const juce::String&,
                                          const juce::String&)
        { reports.push_back ("pattern " + juce::String (steps) + " " + cells.upToFirstOccurrenceOf ("|", false, false)); };
        editor.onKitChosen = [this] (juce::int64, const juce::String& name) { reports.push_back ("kit " + name); };
        editor.onKitEdited = [this] (juce::int64) { reports.push_back ("kit edited"); };
    }
};

// Step 2 of 28-pixel cells has its centre at 56 + 14 = 70. Rows and steps are not limited here, so
// tests can also aim outside the grid: step 16 lands at 474, beyond the 457 pixels of a 16-step
// grid.
juce::Point<float> centreOf (int row, int step, int cellWidth = 28)
{
    return {(float)(stepLeft (step, cellWidth) + cellWidth / 2), (float)(row * rowHeight + rowHeight / 2)};
}

// Calls the handlers directly, without hit testing, so a point outside the component still reaches
// it.
void click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = left)
{
    c.mouseDown (mouseEventOn (c, p, mods));
    c.mouseUp (mouseEventOn (c, p, mods));
}

// The image is cleared before painting, so pixels the component leaves untouched are the same in
// every image.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden");
}
} // namespace

TEST (BeatsGridGeometry, StepsGapsAndNearestSteps)
{
    // With 28-pixel cells step 3 ends at 112 and step 4 starts at 4 * 28 + 3 = 115. The gap at 112
    // to 114 has no exact step, but 113 is nearer to step 3 and 114 nearer to step 4. Positions
    // outside the grid go to its first or last step.
    struct Case
    {
        int x, exact, nearest;
    };
    // 28-pixel cells, a 3-pixel gap after steps 3, 7, ...
    const Case cases[] = {{0, 0, 0}, {27, 0, 0}, {28, 1, 1}, {111, 3, 3}, {112, -1, 3}, {113, -1, 3},
                          {114, -1, 4}, {115, 4, 4}, {-5, -1, 0}, {10000, -1, 15}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (BeatsSequencerGrid::stepAtX (c.x, 28), c.exact) << c.x;
        EXPECT_EQ (BeatsSequencerGrid::nearestStepAtX (c.x, 28, 16), c.nearest) << c.x;
    }
    // No gap follows the last group, so 16 steps have three gaps and the width is 448 + 9 = 457.
    EXPECT_EQ (gridWidth (16, 28), 16 * 28 + 3 * 3);
    EXPECT_EQ (gridWidth (0, 28), 0);
    EXPECT_EQ (gridWidth (64, 42), 64 * 42 + 15 * 3); // the widest grid: 2,733 pixels
}

TEST (BeatsSequencerGrid, PencilStrokesPaintAuditionAndReportOnce)
{
    Rig rig;
    BeatsSequencerGrid grid;
    rig.bind (grid);
    auto& steps = rig.clip.beatsStepData->steps;
    // The clicks below are aimed by this geometry, so the test stops if it does not hold.
    ASSERT_EQ (grid.getWidth(), gridWidth (16, 28));
    ASSERT_EQ (grid.getHeight(), 8 * rowHeight);

    // A left click on an off cell turns it on, auditions the row and reports one step.
    click (grid, centreOf (1, 2));
    EXPECT_TRUE (steps[1][2]);
    EXPECT_EQ (rig.hitsOf (1), 1);
    ASSERT_EQ (rig.reports, std::vector<juce::String> ({"step 1,2 on 1.00"}));

    // A drag over three more cells: one report for the stroke, no more auditions.
    rig.reports.clear();
    grid.mouseDown (mouseEventOn (grid, centreOf (0, 0), left));
    for (int s = 1; s < 4; ++s)
        grid.mouseDrag (dragEventOn (grid, centreOf (0, 0), centreOf (0, s), left));
    grid.mouseUp (mouseEventOn (grid, centreOf (0, 3), left));
    EXPECT_TRUE (steps[0][0] && steps[0][1] && steps[0][2] && steps[0][3]);
    // The cell under the press sounded its row; the three cells reached by dragging did not.
    EXPECT_EQ (rig.hitsOf (0), 1);
    EXPECT_EQ (rig.reports, std::vector<juce::String> ({"grid"}));

    // A left click on an on cell clears it; a right-button stroke clears too.
    rig.reports.clear();
    click (grid, centreOf (1, 2));
    click (grid, centreOf (0, 1), right);
    EXPECT_FALSE (steps[1][2]);
    EXPECT_FALSE (steps[0][1]);
    // A cleared cell is reported with velocity 0.00.
    EXPECT_EQ (rig.reports, std::vector<juce::String> ({"step 1,2 off 0.00", "step 0,1 off 0.00"}));

    // Gaps, steps beyond the count and a stroke that changes nothing report nothing.
    rig.reports.clear();
    // One pixel left of step 4 is inside the gap. The pencil needs an exact hit and does not go to
    // the nearest step. The other clicks aim past the 16 steps, past the 8 rows, and with the
    // clearing button at a cell that is already off.
    click (grid, {(float)stepLeft (4, 28) - 1.0f, 10.0f});
    click (grid, centreOf (0, 16));
    click (grid, centreOf (9, 0));
    click (grid, centreOf (2, 5), right);
    EXPECT_TRUE (rig.reports.empty());
}

TEST (BeatsSequencerGrid, RepeatPeriodAndValueTools)
{
    Rig rig;
    BeatsSequencerGrid grid;
    rig.bind (grid);
    auto& data = *rig.clip.beatsStepData;
    data.velocity[2][5] = 0.0f; // a stored velocity of 0 becomes 1 when painted on

    // A period of 4 copies the press on step 1 to steps 5, 9 and 13.
    grid.setRepeatPeriod (4);
    click (grid, centreOf (2, 1));
    for (int s : {1, 5, 9, 13})
        EXPECT_TRUE (data.steps[2][s]) << s;
    EXPECT_FLOAT_EQ (data.velocity[2][5], 1.0f);
    EXPECT_EQ (rig.reports, std::vector<juce::String> ({"grid"})); // the repeat copies make it several cells

    // Repeating is switched off so that each press below changes a single step.
    grid.setRepeatPeriod (0);
    grid.setTool (BeatsSequencerGrid::velocityTool);
    const float top = (float)(2 * rowHeight), bottom = (float)(3 * rowHeight) - 1.0f;
    grid.mouseDown (mouseEventOn (grid, {centreOf (2, 1).x, top}, left));
    grid.mouseUp (mouseEventOn (grid, {centreOf (2, 1).x, top}, left));
    EXPECT_FLOAT_EQ (data.velocity[2][1], 1.0f);
    grid.mouseDown (mouseEventOn (grid, {centreOf (2, 5).x, bottom}, left));
    grid.mouseUp (mouseEventOn (grid, {centreOf (2, 5).x, bottom}, left));
    EXPECT_FLOAT_EQ (data.velocity[2][5], 0.05f);
    // The velocity tool changes lit steps and does not light new ones.
    click (grid, centreOf (3, 3)); // an off cell: nothing
    EXPECT_FALSE (data.steps[3][3]);

    grid.setTool (BeatsSequencerGrid::panTool);
    // Step 9 was lit by the repeated click above. The top line of the row is pan +1.
    grid.mouseDown (mouseEventOn (grid, {centreOf (2, 9).x, top}, left));
    grid.mouseUp (mouseEventOn (grid, {centreOf (2, 9).x, top}, left));
    EXPECT_FLOAT_EQ (data.pan[2][9], 1.0f);
}

TEST (BeatsSequencerGrid, RectanglesCopyPasteDeleteAndCommands)
{
    Rig rig;
    BeatsSequencerGrid grid;
    rig.bind (grid);
    auto& data = *rig.clip.beatsStepData;
    // Three steps with a quieter one in the middle, so the paste can be seen to carry velocities
    // along with the steps.
    for (int s : {0, 1, 2})
        data.steps[0][s] = true;
    data.velocity[0][1] = 0.5f;

    // No selection: delete and cut answer false; copy takes the whole grid.
    EXPECT_FALSE (grid.getCommands().execute ("beats.deleteSteps").succeeded);
    EXPECT_FALSE (grid.getCommands().execute ("beats.cut").succeeded);

    // Ctrl+drag with the pencil selects steps 0-2 of row 0 instead of painting.
    const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    // The command modifier is Ctrl on Windows and Linux and Cmd on macOS.
    grid.mouseDown (mouseEventOn (grid, centreOf (0, 0), ctrl));
    grid.mouseDrag (dragEventOn (grid, centreOf (0, 0), centreOf (0, 2), ctrl));
    grid.mouseUp (mouseEventOn (grid, centreOf (0, 2), ctrl));
    EXPECT_TRUE (grid.isCellSelected (0, 2));
    EXPECT_FALSE (grid.isCellSelected (0, 3));
    EXPECT_TRUE (grid.getCommands().execute ("beats.copy").succeeded);

    // Pasting at step 14 of 16 writes steps 14 and 15 only.
    grid.clearSelection();
    grid.setTool (BeatsSequencerGrid::selectTool);
    // A click with the select tool selects this one cell, and the paste starts there.
    grid.mouseDown (mouseEventOn (grid, centreOf (4, 14), left));
    grid.mouseUp (mouseEventOn (grid, centreOf (4, 14), left));
    rig.reports.clear();
    EXPECT_TRUE (grid.getCommands().execute ("beats.paste").succeeded);
    EXPECT_TRUE (data.steps[4][14] && data.steps[4][15]);
    // Copied step 1, the one at 0.5, lands on 14 + 1 = 15. Copied step 2 would land on 16 and is
    // dropped.
    EXPECT_FLOAT_EQ (data.velocity[4][15], 0.5f);
    EXPECT_EQ (rig.reports, std::vector<juce::String> ({"grid"}));

    // The selected cell is deleted by the key.
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (data.steps[4][14]);
    // The selection is still the clicked cell and not the pasted block, so step 15 stays.
    EXPECT_TRUE (data.steps[4][15]);

    // A repeated rectangle over steps 0-1 selects 4-5, 8-9 and 12-13 as well.
    grid.setRepeatPeriod (4);
    // The row's remainders by 4 are 0 and 1 for the dragged steps, which is what the loop below
    // tests for all 16.
    grid.mouseDown (mouseEventOn (grid, centreOf (1, 0), left));
    grid.mouseDrag (dragEventOn (grid, centreOf (1, 0), centreOf (1, 1), left));
    grid.mouseUp (mouseEventOn (grid, centreOf (1, 1), left));
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (grid.isCellSelected (1, s), s % 4 < 2) << s;

    // Without a clip every command answers false.
    grid.setBoundContent (0);
    EXPECT_FALSE (grid.getCommands().execute ("beats.selectAll").succeeded);
}

TEST (BeatsEditorContainer, ContentEditorFaceAndStepButtons)
{
    // 62 steps are two short of the limit, so adding a group of four has to stop at 64.
    Rig rig (62);
    BeatsEditorContainer editor;
    editor.setSize (1100, 400);
    EXPECT_EQ (editor.getEditorId(), "beatseditor");
    EXPECT_TRUE (editor.handlesKind (3));
    EXPECT_FALSE (editor.handlesKind (1));
    EXPECT_FALSE (editor.hasLoopRange());
    rig.bind (editor);
    EXPECT_EQ (editor.getContent(), rig.clip.uniqueId);
    EXPECT_EQ (editor.getNumRowControls(), 8);
    EXPECT_EQ (editor.getKitList().getNumItems(), 2);
    EXPECT_EQ (editor.getKitList().getSelectedId(), 1);

    // The click is posted as a message, so the loop must run before the step count can change.
    editor.getAddStepsButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    editor.changeStepCount (4);
    EXPECT_EQ (rig.clip.beatsStepData->numSteps, 64);
    EXPECT_EQ (editor.getGrid().getWidth(), gridWidth (64, 28));
    // Written directly into the clip: 6 - 4 would be 2, which is held at 4, and the second call
    // stays there.
    rig.clip.beatsStepData->numSteps = 6;
    editor.changeStepCount (-4);
    editor.changeStepCount (-4);
    EXPECT_EQ (rig.clip.beatsStepData->numSteps, 4);
    // The button press, the call with +4 and the two calls with -4.
    ASSERT_EQ (rig.reports.size(), 4u); // every press reports, even at a limit
    EXPECT_EQ (rig.reports.back(), "pattern 4 0000");

    // A grid click reaches the owner with the clip's id.
    rig.reports.clear();
    click (editor.getGrid(), centreOf (3, 1));
    EXPECT_EQ (rig.reports, std::vector<juce::String> ({"step 3,1 on"}));

    // Another clip's removal changes nothing; the bound clip's unbinds.
    editor.contentRemoved (rig.clip.uniqueId + 1000);
    editor.contentRemoved (0);
    EXPECT_EQ (editor.getContent(), rig.clip.uniqueId);
    editor.contentRemoved (rig.clip.uniqueId);
    EXPECT_EQ (editor.getContent(), 0);
    editor.setContent (424242); // unknown: nothing bound
    EXPECT_EQ (editor.getContent(), 0);
}

TEST (BeatsEditorContainer, KitChoiceRowsGainAndEngineLifetime)
{
    Rig rig;
    BeatsEditorContainer editor;
    editor.setSize (1100, 400);
    rig.bind (editor);

    editor.chooseKit (0); // already active: nothing
    EXPECT_TRUE (rig.reports.empty());
    editor.chooseKit (1);
    EXPECT_EQ (rig.reports, std::vector<juce::String> ({"kit Electro"}));
    EXPECT_EQ (editor.getNumRowControls(), 3);
    // Row controls follow the new kit at once, so index 2 is now its last drum.
    EXPECT_EQ (editor.getRowControl (2)->nameLabel.getText(), "HH");
    EXPECT_EQ ((int)rig.engine.toKitJson()["numTracks"], 3);

    // A row knob writes the engine row and its stored state, and reports the edit.
    rig.reports.clear();
    // The synchronous notification runs the knob's listeners before the next line reads the
    // engine.
    editor.getRowControl (1)->volumeKnob.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.engine.getRowParams (1).volume.load(), 0.25f);
    EXPECT_FLOAT_EQ ((float)rig.engine.toKitJson()["drumTracks"][1]["volume"], 0.25f);
    EXPECT_EQ (rig.reports, std::vector<juce::String> ({"kit edited"}));

    // The gain knob: -100 dB shows "-inf dB" and silences, -99.9 dB does not.
    editor.getGainKnob().setValue (-100.0, juce::sendNotificationSync);
    EXPECT_EQ (editor.getGainKnob().getTextFromValue (-100.0), "-inf dB");
    EXPECT_EQ (editor.getGainKnob().getTextFromValue (-99.9), "-99.9 dB");
    EXPECT_EQ (rig.engine.getOutputGainLinear(), 0.0f);
    editor.getGainKnob().setValue (-6.0, juce::sendNotificationSync);
    // -6 dB is 10 to the power of -6 / 20, about 0.501.
    EXPECT_NEAR (rig.engine.getOutputGainLinear(), 0.501f, 0.001f);

    // A hit flashes the row's plate; the flash ends 180 ms later.
    rig.engine.triggerVoice (0, 1.0f, 0.0f, 0);
    juce::AudioBuffer<float> rendered (2, 64);
    rig.engine.renderRows (rendered, 64); // a step's hit counts when its voice starts
    editor.tick();
    EXPECT_GT (editor.getRowControl (0)->getLastHitTime(), 0.0);
    // Moves the hit 200 ms into the past, beyond the 180 ms of the flash, so the test does not
    // have to wait.
    editor.getRowControl (0)->setLastHitTime (juce::Time::getMillisecondCounterHiRes() - 200.0);
    editor.tick();
    EXPECT_EQ (editor.getRowControl (0)->getLastHitTime(), 0.0);
}

TEST (BeatsEditorContainer, AnEngineDestroyedFirstCountsAsNone)
{
    TrackContent clip;
    clip.type = TrackContent::beatsKind;
    BeatsEditorContainer editor;
    editor.setSize (900, 300);
    editor.setContentLookup ([&] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; });
    {
        // The inner block ends the engine's life while the editor and the clip live on.
        KitBeatsEngine engine;
        engine.setKitList (twoKits());
        engine.loadKit (0);
        editor.setEngine (&engine);
        editor.bindContent (&clip);
        EXPECT_EQ (editor.getBoundEngine(), &engine);
    }
    EXPECT_EQ (editor.getBoundEngine(), nullptr);
    editor.tick(); // stops its timer, touches nothing
    click (editor.getGrid(), centreOf (0, 0));
    // The clip still exists, but without an engine the click does not write to it.
    EXPECT_FALSE (clip.beatsStepData->steps[0][0]);
    (void)paintOf (editor);
}

TEST (BeatsEditorGolden, SixteenAndSixtyFourSteps)
{
    for (const int steps : {16, 64})
    {
        Rig rig (steps);
        auto& data = *rig.clip.beatsStepData;
        // Row 0 is lit on each fourth step and row 1 on steps 4, 12 and so on. Row 2 takes every
        // second step at two velocities, so the image shows bars of different height.
        for (int s = 0; s < steps; s += 4)
            data.steps[0][s] = true;
        for (int s = 4; s < steps; s += 8)
            data.steps[1][s] = true;
        for (int s = 0; s < steps; s += 2)
        {
            data.steps[2][s] = true;
            data.velocity[2][s] = s % 4 == 0 ? 1.0f : 0.45f;
        }
        // Gives step 14 for both counts.
        data.steps[4][14 % steps] = true;
        BeatsEditorContainer editor;
        editor.setSize (steps == 16 ? 900 : 1600, 320);
        rig.bind (editor);
        // Changes the button's look without telling the listeners, as the image is all that
        // matters here.
        editor.getRowControl (2)->muteButton.setToggleState (true, juce::dontSendNotification);
        editor.getRowControl (1)->setHighlighted (true);
        const auto image = paintOf (editor);
        const auto name = "beatsEditor" + juce::String (steps) + ".png";
        // When the variable names a folder, the picture is stored there before the comparison, so
        // it can be looked at even if the comparison fails.
        if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); shots.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (shots).getChildFile (name));
            // The stream opens an existing file at its end, so it is moved back to the start and
            // cut off to replace the old picture.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile (name)));
    }
}

TEST (KitBeatsEngineRender, AuditionHitsReachTheRenderWithoutAllocatingOrLocking)
{
    KitBeatsEngine engine;
    engine.setKitList (twoKits());
    engine.loadKit (0);
    juce::AudioBuffer<float> buffer (2, 128);
    for (int i = 0; i < 40; ++i) // more than the queue holds: the rest are dropped
        engine.queueTrigger (i % 8, 0.5f, 0.0f);
    // Done before the checker exists, so this call is not part of what is measured.
    engine.setRowValue (3, "volume", 0.1f);
    {
        // Watches the allocations and locks made in this block. The audio buffer was made earlier
        // for that reason.
        VirodadTest::RealtimeChecker checker;
        for (int block = 0; block < 4; ++block)
        {
            engine.renderRows (buffer, 128);
            // Each of these voices starts in the render of the following round, so the fourth
            // needs the extra render after the loop.
            engine.triggerVoice (block, 1.0f, 0.0f, 17);
        }
        engine.renderRows (buffer, 128); // the last step's voice starts here
        // The counts are taken before the check, so that building a failure text cannot add to
        // them.
        const auto counts = checker.counts();
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    }
    int hits = 0;
    for (int r = 0; r < 8; ++r)
        hits += engine.getHitCounter (r);
    // 40 hits were queued and 31 kept. The four triggered directly do not go through that queue's
    // limit, which makes 35.
    EXPECT_EQ (hits, 31 + 4); // the queue keeps 31 hits
    EXPECT_FLOAT_EQ (engine.getRowParams (3).volume.load(), 0.1f);
}

TEST (DrumPatterns, ReadAndApplyByRowName)
{
    std::vector<DrumPattern> patterns;
    DrumPatterns::readPatternText (R"({"patterns": [
        {"name": "Init", "steps": {"Kick": "1000100010001000", "Snare": "00001"}},
        {"name": "Fill", "length": 70, "steps": {"Kick": "11"}, "velocities": {"Kick": "0.5, x"}, "pans": {"Kick": "-3,0.25"}},
        {"steps": {"Nobody": "1"}}]})", patterns, false);
    // The third pattern has neither a name nor a length and is still added, with defaults for
    // both.
    ASSERT_EQ (patterns.size(), 3u);
    EXPECT_EQ (patterns[0].length, 16);
    EXPECT_EQ (patterns[2].name, "Pattern");
    EXPECT_EQ (patterns[2].length, 4); // 1 step rounded up to a group

    // A length beyond the int range is held at its end, not whatever the conversion gives.
    std::vector<DrumPattern> huge;
    // 9e9 is above the largest int, 2,147,483,647.
    DrumPatterns::readPatternText (R"({"patterns": [{"name": "Huge", "length": 9e9, "steps": {"Kick": "1"}}]})", huge, false);
    ASSERT_EQ (huge.size(), 1u);
    EXPECT_EQ (huge[0].length, std::numeric_limits<int>::max());

    // Replacing by name ignores case; junk adds nothing.
    DrumPatterns::readPatternText (R"({"patterns": [{"name": "init", "steps": {"Kick": "1"}}]})", patterns, true);
    DrumPatterns::readPatternText (R"([1, 2])", patterns, true);
    DrumPatterns::readPatternText (R"({"patterns": 7})", patterns, true);
    ASSERT_EQ (patterns.size(), 3u);
    EXPECT_EQ (patterns[0].name, "init");

    TrackContent clip;
    DrumPatterns::applyPattern (patterns[1], {"Kick", "Snare"}, *clip.beatsStepData);
    // A reference to the clip's own steps, so it also shows the second pattern applied further
    // down.
    const auto& g = *clip.beatsStepData;
    // The file's length of 70 ends as 64 steps in the clip.
    EXPECT_EQ (g.numSteps, 64);
    EXPECT_TRUE (g.steps[0][0] && g.steps[0][1] && !g.steps[0][2]);
    EXPECT_FLOAT_EQ (g.velocity[0][0], 0.5f);
    EXPECT_FLOAT_EQ (g.velocity[0][1], 1.0f); // "x" is the default
    // The pan of -3 is held at -1.
    EXPECT_FLOAT_EQ (g.pan[0][0], -1.0f);
    EXPECT_FLOAT_EQ (g.pan[0][1], 0.25f);
    EXPECT_EQ (g.patternName, "Fill");

    // An off step keeps velocity 1 and pan 0 whatever the lists hold there.
    DrumPattern sparse;
    sparse.name = "Sparse";
    sparse.length = 4;
    sparse.steps["Kick"] = "1010";
    sparse.velocities["Kick"] = "0.5,0.3,0.7,0.2";
    sparse.pans["Kick"] = "0.1,-0.4,0.2,0.6";
    // The clip still holds the earlier pattern, in which step 1 was lit with pan 0.25. The checks
    // below therefore also show that old values are replaced.
    DrumPatterns::applyPattern (sparse, {"Kick"}, *clip.beatsStepData);
    for (int j : {1, 3})
    {
        EXPECT_FALSE (g.steps[0][j]);
        EXPECT_FLOAT_EQ (g.velocity[0][j], 1.0f) << j;
        EXPECT_FLOAT_EQ (g.pan[0][j], 0.0f) << j;
    }
    EXPECT_FLOAT_EQ (g.velocity[0][2], 0.7f);
    EXPECT_FLOAT_EQ (g.pan[0][2], 0.2f);
}

TEST (DrumPatterns, ALengthIsTheLongestStepTextInWholeBeatsUnlessTheFileGivesOne)
{
    const auto bar = [] (int n) { return juce::String::repeatedString ("1", n); };
    // 13 and 20 steps give 20, already a multiple of 4, while 13 and 14 give 16. Without steps the
    // length is 32. A length in the file wins even when it is shorter than the text, as 12 against
    // 13 steps. An element that is no object still gives a default pattern.
    const struct
    {
        juce::String element;
        juce::String name;
        int length;
    } cases[]{
        {"{\"name\": \"A\", \"steps\": {\"Kick\": \"" + bar (13) + "\", \"Hat\": \"" + bar (20) + "\"}}", "A", 20},
        {"{\"name\": \"B\", \"steps\": {\"Kick\": \"" + bar (13) + "\", \"Hat\": \"" + bar (14) + "\"}}", "B", 16},
        {"{\"name\": \"C\"}", "C", 32},
        {"{\"name\": \"D\", \"steps\": {\"Kick\": \"" + bar (13) + "\"}, \"length\": 12}", "D", 12},
        {"7", "Pattern", 32},
    };
    for (const auto& c : cases)
    {
        std::vector<DrumPattern> patterns;
        DrumPatterns::readPatternText ("{\"patterns\": [" + c.element + "]}", patterns, false);
        ASSERT_EQ (patterns.size(), 1u) << c.element;
        EXPECT_EQ (patterns[0].name, c.name) << c.element;
        EXPECT_EQ (patterns[0].length, c.length) << c.element;
    }
}

TEST (DrumPatterns, VelocityAndPanTextsReadIntoStepValues)
{
    // Each comma starts a new value, so the empty place between two commas counts as a step.
    // Velocities read as 0.5, then 1 for "x" and for the empty one, 2 held at 1, -1 held at 0.05
    // and 1e-1 as 0.1; "0x10" and the missing eighth give 1. For pans, -3 is held at -1 and
    // missing values are 0.
    DrumPattern p;
    p.velocities["Kick"] = "0.5, x,, 2,-1, 1e-1,0x10";
    p.pans["Kick"] = "-3, 0.25, +0.5";
    using V = std::vector<float>;
    const struct
    {
        V got, expected;
    } cases[]{
        {DrumPattern::velocityValues (p, "Kick", 8), V{0.5f, 1, 1, 1, 0.05f, 0.1f, 1, 1}},
        {DrumPattern::panValues (p, "Kick", 5), V{-1, 0.25f, 0.5f, 0, 0}},
        {DrumPattern::velocityValues (p, "Snare", 3), V{1, 1, 1}},
        {DrumPattern::panValues (p, "kick", 2), V{0, 0}}, // names match exactly
        {DrumPattern::panValues (p, "Kick", 0), V{}},
    };
    for (const auto& c : cases)
    {
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ (c.got.size(), c.expected.size());
        for (size_t i = 0; i < c.got.size(); ++i)
            EXPECT_FLOAT_EQ (c.got[i], c.expected[i]) << i;
    }
}

TEST (BeatsOutputMeter, RepaintsOnlyWhenTheShownPeaksMoveAndDrawsBothBars)
{
    BeatsOutputMeter meter;
    meter.setSize (24, 32);
    // The time is passed in, so the test moves the clock itself and does not wait.
    const double t = 1000.0;
    EXPECT_FALSE (meter.setLevels (0.0f, 0.0f, t)) << "silence stays silent";
    EXPECT_TRUE (meter.setLevels (1.0f, 0.0f, t));
    EXPECT_FALSE (meter.setLevels (1.0f, 0.0f, t + 10.0)) << "held within its 50 ms";
    const auto image = paintOf (meter);
    // Bars 5 wide, 2 apart, inside (6, 4, 12, 24): the left one lit to the top, the right one dark.
    const auto left = image.getPixelAt (8, 6), right = image.getPixelAt (15, 6);
    // The left bar covers x 6 to 10 and the right one x 13 to 17, so 8 and 15 are their middle
    // columns. Row 6 is just below the top at 4, where a full level still reaches.
    EXPECT_GT (left.getBrightness(), right.getBrightness() + 0.2f);
    // A level of 1.0 is 0 dB, and at the same moment it has not yet decayed.
    EXPECT_GT (meter.getState().left.decayedPeakDb (t), -1.0f);
}

TEST (BeatsEditorContainer, KitPatternsFillEmptyClipsAndAChosenPatternReplacesSteps)
{
    // Just the unique name is used; a folder is made under it and deleted at the end.
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();
    folder.getChildFile ("patterns.json")
        .replaceWithText (R"({"patterns": [{"name": "Init", "steps": {"BD": "1010"}}, {"name": "Busy", "steps": {"SD": "11111111"}}, {"name": "init", "steps": {"BD": "0001"}}]})");
    Rig rig;
    auto kits = twoKits();
    // Set before the list goes to the engine, so that the second kit points at the patterns file.
    kits[1].folder = folder.getFullPathName();
    rig.engine.setKitList (kits);
    BeatsEditorContainer editor;
    editor.setSize (900, 300);
    rig.bind (editor);
    EXPECT_EQ (editor.getPatternList().getNumItems(), 0); // the first kit has no patterns

    editor.chooseKit (1);
    // The two spellings of "init" are one pattern, and the later text wins: "0001" lights step 3
    // of BD. The list is left with "init" and "Busy".
    EXPECT_EQ (editor.getPatternList().getText(), "init"); // the last "init"
    EXPECT_TRUE (rig.clip.beatsStepData->steps[0][3]);
    // Choosing the kit filled the clip, which had no lit steps, and cut it to the pattern's 4
    // steps.
    EXPECT_EQ (rig.reports.back(), "pattern 4 0001");
    EXPECT_EQ (rig.clip.beatsStepData->patternName, "init") << "the clip keeps the name of the pattern it was given";

    // The clip is no longer empty, yet an explicit choice replaces its steps. "Busy" lights SD
    // alone, so row 0, the part kept in the log, is all zeros.
    editor.getPatternList().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.reports.back(), "pattern 8 00000000");
    EXPECT_TRUE (rig.clip.beatsStepData->steps[1][7]);
    EXPECT_EQ (rig.clip.beatsStepData->patternName, "Busy");
    folder.deleteRecursively();
}

TEST (BeatsEditorGrid, CellsChangedBehindItsBackPaintAsAFreshGridPaintsThem)
{
    // The grid keeps its drawn cells; a store sync or undo writes the clip
    // directly, so every paint must show what the clip holds now.
    Rig rig (16);
    BeatsSequencerGrid grid;
    rig.bind (grid);
    auto& data = *rig.clip.beatsStepData;
    // Lit before the first paint, so the grid already has drawn cells in store when the changes
    // begin.
    data.steps[0][0] = data.steps[1][5] = true;
    (void)paintOf (grid);

    // The changes build on each other: each round starts from the clip and grid left by the one
    // before. They cover cells, velocity, tool, pan, selection, cell width and step count.
    const auto changes = [&] (int i)
    {
        switch (i)
        {
            case 0: data.steps[0][0] = false; data.steps[2][3] = true; break;
            case 1: data.velocity[1][5] = 0.3f; break;
            case 2: grid.setTool (BeatsSequencerGrid::velocityTool); break;
            case 3: data.pan[1][5] = -0.6f; grid.setTool (BeatsSequencerGrid::panTool); break;
            case 4: grid.selectAll(); break;
            case 5: grid.setCellWidth (42); break;
            default: data.numSteps = 8; grid.resizeToContent(); break;
        }
    };
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (i);
        changes (i);
        // A new grid has nothing stored, so its picture shows what the clip holds now. Tool and
        // cell width belong to the grid and not to the clip, so they are copied over.
        BeatsSequencerGrid fresh;
        rig.bind (fresh);
        fresh.setTool (grid.getTool());
        fresh.setCellWidth (grid.getCellWidth());
        // The selection made in round 4 lasts through the later rounds, so the new grid needs it
        // as well.
        if (i >= 4)
            fresh.selectAll();
        const auto shown = paintOf (grid), expected = paintOf (fresh);
        // Pixels can be compared one by one when both images have the same size.
        ASSERT_EQ (shown.getBounds(), expected.getBounds());
        EXPECT_EQ (VirodadTest::differingPixels (shown, expected), 0);
    }
}
