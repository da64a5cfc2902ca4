/*
 * Drives a MidiRouterMidiEffect panel directly and checks its state, its texts and its output
 * rows. A state given through setState is taken silently, while edits such as commitNoteBound,
 * chooseAddOutputItem, removeOutput or a combo box choice publish through onStateChanged, which
 * Reports records. Routes change at once, but after a removal the rows are rebuilt later by a
 * message, so those tests pump messages before they count rows again.
 */
#include "effecteditors/MidiRouterMidiEffect.h"
#include "support/MessagePump.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// attach stores a callback that captures this, so a Reports has to stay at the same address for as
// long as the panel may publish. last() reads states.back() and therefore needs at least one
// recorded state.
struct Reports
{
    std::vector<juce::var> states;
    void attach (MidiRouterMidiEffect& panel)
    {
        panel.onStateChanged = [this] (const juce::var& s) { states.push_back (s); };
    }
    MidiRouterState last() const { return MidiRouterState::fromVar (states.back()); }
};

juce::var stateJson (const char* json) { return juce::JSON::parse (juce::String (json)); }
} // namespace

TEST (MidiRouterEditor, FilterSummaries)
{
    MidiRouterMidiEffect panel;
    EXPECT_EQ (panel.describeMessageFilter(), "All messages");
    panel.setAllMessageKinds (false);
    EXPECT_EQ (panel.describeMessageFilter(), "No messages (muted)");
    // With the other seven kinds off, a lone enabled kind is called by its name; enabling kind 4
    // as well switches the text to a count out of eight. The button carries the same text.
    panel.toggleMessageKind (7);
    EXPECT_EQ (panel.describeMessageFilter(), "Program Change only");
    panel.toggleMessageKind (4);
    EXPECT_EQ (panel.describeMessageFilter(), "2 of 8 message types");
    EXPECT_EQ (panel.getFilterButton().getButtonText(), "2 of 8 message types");
}

TEST (MidiRouterEditor, BoundsNeverCrossAndReadSwapped)
{
    MidiRouterMidiEffect panel;
    Reports r;
    r.attach (panel);
    // Bounds that arrive swapped are put in order on reading, 100 and 20 becoming 20 to 100, and
    // the correction isn't published.
    panel.setState (stateJson (R"({"noteRangeLow": 100, "noteRangeHigh": 20})"));
    EXPECT_EQ (panel.getRouterState().noteRangeLow, 20);
    EXPECT_EQ (panel.getRouterState().noteRangeHigh, 100);
    EXPECT_TRUE (r.states.empty());
    panel.setState (stateJson (R"({"noteRangeLow": 0, "noteRangeHigh": 80})"));
    // A bound moved past the other takes it along: low 90 against high 80 gives 90 to 90, and high
    // 10 then pulls low down to 10.
    panel.commitNoteBound (true, 90);
    EXPECT_EQ (r.last().noteRangeLow, 90);
    EXPECT_EQ (r.last().noteRangeHigh, 90);
    EXPECT_FALSE (r.last().consumeInput); // range edits leave it
    panel.commitNoteBound (false, 10);
    EXPECT_EQ (r.last().noteRangeLow, 10);

    // Note 60 reads C4 or C3 by a process-wide setting. The button follows a change without
    // another edit, and the test ends on C4 so that tests running later don't inherit C3.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    panel.commitNoteBound (true, 60);
    EXPECT_EQ (panel.getLowNoteButton().getButtonText(), "C4");
    Virodad::NoteNaming::setOctaveNumbering ("C3");
    EXPECT_EQ (panel.getLowNoteButton().getButtonText(), "C3");
    Virodad::NoteNaming::setOctaveNumbering ("C4");
}

TEST (MidiRouterEditor, AddMenuMarksAddedAndEmptyLists)
{
    MidiRouterMidiEffect panel;
    Reports r;
    r.attach (panel);
    auto rows = panel.addOutputMenuRows();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].text, "No destinations available");
    EXPECT_FALSE (rows[0].enabled);

    panel.setAvailableTargets ({{"t1", "Bass"}, {"t2", ""}}, {{"dev1", "Synth Out"}});
    // Item 1 is the first track and item 1000 the first MIDI output, so the two lists use separate
    // id ranges. Adding a destination also turns consumeInput on.
    panel.chooseAddOutputItem (1);
    ASSERT_EQ (panel.getRowCount(), 1);
    EXPECT_TRUE (r.last().consumeInput);
    rows = panel.addOutputMenuRows();
    juce::StringArray texts;
    // A # marks a disabled row. The two headings and the added track carry one; the # that stands
    // alone between two bars is the separator, which has no text.
    for (const auto& row : rows)
        texts.add (row.text + (row.enabled ? "" : "#"));
    EXPECT_EQ (texts.joinIntoString ("|"), "Tracks#|Bass (already added)#|(unnamed track)|#|MIDI outputs#|Synth Out");
    panel.chooseAddOutputItem (1); // refused: already there
    EXPECT_EQ (panel.getRowCount(), 1);
    panel.chooseAddOutputItem (2);
    panel.chooseAddOutputItem (1000);
    rows = panel.addOutputMenuRows();
    EXPECT_EQ (rows.back().text, "All destinations already added");
}

TEST (MidiRouterEditor, MissingDestinationsAndQuietRestores)
{
    MidiRouterMidiEffect panel;
    Reports r;
    r.attach (panel);
    panel.setAvailableTargets ({{"t1", "Bass"}}, {});
    const auto json = stateJson (
        R"({"instanceId": "x", "outputs": [{"type": 0, "targetId": "gone", "targetName": "Old Lead"}, {"type": 0, "targetId": "t1", "targetName": "Bass"}]})");
    panel.setState (json);
    ASSERT_EQ (panel.getRowCount(), 2);
    const int builds = panel.getRowBuildCount();
    auto& box = panel.getRow (0)->destinationBox;
    // A route whose target isn't in the list keeps its row and its stored name. Its entry is
    // selected but disabled, so it can be seen but not picked again.
    EXPECT_EQ (box.getText(), "(missing: Old Lead)");
    EXPECT_FALSE (box.isItemEnabled (box.getSelectedId()));
    panel.setState (json);
    EXPECT_EQ (panel.getRowBuildCount(), builds);
    EXPECT_TRUE (r.states.empty());

    // Choosing the destination another row has is refused; the box goes back.
    panel.getRow (0)->destinationBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (panel.getRouterState().outputs[0].targetId, "gone");
    EXPECT_EQ (panel.getRow (0)->destinationBox.getText(), "(missing: Old Lead)");
    EXPECT_TRUE (r.states.empty());

    // Box ids are one above the stored channel: id 5 stores remapChannel 4, and in the next test a
    // stored 3 shows as id 4.
    panel.getRow (1)->channelBox.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (r.last().outputs[1].remapChannel, 4);
    EXPECT_TRUE (r.last().consumeInput);
    // The route is gone from the published state at once; the row goes when the posted rebuild has
    // run.
    panel.removeOutput (0);
    EXPECT_EQ (r.last().outputs.size(), 1u);
    VirodadTest::pumpMessagesUntil ([&panel] { return panel.getRowCount() == 1; });
    EXPECT_EQ (panel.getRowCount(), 1);
}

// Between a removal and the later row rebuild the rows outnumber the routes:
// a new target list then refreshes only the rows that still have one.
TEST (MidiRouterEditor, TargetsChangingBeforeTheRowsFollowARemoval)
{
    MidiRouterMidiEffect panel;
    panel.setAvailableTargets ({{"t1", "Bass"}}, {{"dev", "USB MIDI"}});
    panel.setState (stateJson (
        R"({"instanceId": "x", "outputs": [{"type": 0, "targetId": "t1"}, {"type": 1, "targetId": "dev", "remapChannel": 3}]})"));
    ASSERT_EQ (panel.getRowCount(), 2);
    panel.removeOutput (0);
    ASSERT_EQ (panel.getRowCount(), 2); // the rows follow asynchronously
    panel.setAvailableTargets ({{"t1", "Bass"}, {"t2", "Lead"}}, {{"dev", "USB MIDI"}});
    // Route 0 is now the former second one, so row 0 shows USB MIDI and channel id 4 although it
    // was built for Bass.
    EXPECT_EQ (panel.getRow (0)->destinationBox.getText(), "USB MIDI");
    EXPECT_EQ (panel.getRow (0)->channelBox.getSelectedId(), 4);
    EXPECT_EQ (panel.getRow (1)->destinationBox.getText(), "USB MIDI"); // left for the rebuild
    VirodadTest::pumpMessagesUntil ([&panel] { return panel.getRowCount() == 1; });
    EXPECT_EQ (panel.getRow (0)->destinationBox.getText(), "USB MIDI");
}

TEST (MidiRouterEditor, Screenshot)
{
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        // The inner block destroys the panel while the look is still alive and still the default;
        // the default is cleared after that, before the look itself goes out of scope.
        MidiRouterMidiEffect panel;
        panel.setAvailableTargets ({{"t1", "Bass"}, {"t2", "Lead"}}, {{"dev", "USB MIDI"}});
        panel.setState (stateJson (R"({"noteRangeLow": 36, "noteRangeHigh": 96, "sendPitchBend": false,
            "outputs": [{"type": 0, "targetId": "t1"}, {"type": 1, "targetId": "dev", "remapChannel": 10}, {"type": 0, "targetId": "gone", "targetName": "Pads"}]})"));
        panel.setBounds (0, 0, 335, 320);
        juce::Image image (juce::Image::ARGB, 335, 320, true);
        {
            juce::Graphics g (image);
            panel.paintEntireComponent (g, false);
        }
        if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile ("midi_router.png"));
            // FileOutputStream opens an existing file at its end, so without the rewind and
            // truncate a second run would append to the old picture.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        EXPECT_EQ (panel.getRow (2)->destinationBox.getText(), "(missing: Pads)");
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// A row added while the slot is bypassed looks bypassed like the panel's other buttons.
TEST (MidiRouterEditor, ARowAddedWhileBypassedTakesTheMutedLook)
{
    MidiRouterMidiEffect panel;
    // Bypass is set before the row exists, so the row has to take it on when it is built.
    panel.setBypassed (true);
    panel.setAvailableTargets ({{"t1", "Bass"}}, {});
    panel.chooseAddOutputItem (1);
    ASSERT_EQ (panel.getRowCount(), 1);
    auto* row = panel.getRow (0);
    EXPECT_TRUE ((bool) row->removeButton.getProperties()["virodadMutedLook"]);
    EXPECT_TRUE ((bool) row->enabledToggle.getProperties()["virodadMutedLook"]);
    EXPECT_FALSE (row->destinationBox.isEnabled());
}
