// The routing graph in the running window offers a key input wherever the
// engine's slot takes one: an EQ curve as well as a compressor, and an
// instrument that plays from a modulator input. A node's "Sidechain source..."
// lists them, and a choice there sets the slot's key source in the project.

#include "arrangement/view/TracksArrangementPanel.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "mixer/routing/RoutingLayout.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Track ids differ from the indices and follow no order, so code that mixes the two up fails: Kick
// is at index 3 with trackId 12. Vox mixes slots that take a key with one that doesn't, and Kick
// has just a bitcrusher, which gives the case without a key input.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Keys", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 90,
  "tracks": [
    {"trackId": 81, "index": 0, "type": 1, "name": "Vox",
     "effects": [{"uid": "e-1", "isInternal": true, "internalPluginId": "eqcurve", "name": "Curve"},
                 {"uid": "e-2", "isInternal": true, "internalPluginId": "bitcrusher", "name": "Crush"},
                 {"uid": "e-3", "isInternal": true, "internalPluginId": "compressor", "name": "Squash"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 57, "index": 1, "type": 1, "name": "Pad",
     "effects": [{"uid": "e-9", "isInternal": true, "internalPluginId": "eqcurve", "name": "Shape"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 63, "index": 2, "type": 0, "name": "Robot", "internalInstrumentId": "vocoder",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 12, "index": 3, "type": 1, "name": "Kick",
     "effects": [{"uid": "e-5", "isInternal": true, "internalPluginId": "bitcrusher", "name": "Grit"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Opens the project on the routing tab and gives the tests ways to find and click nodes. The
// helpers that use ASSERT must return void, and a failed ASSERT leaves the helper but not the test
// that called it.
class RoutingKeyInputs : public VirodadTest::ProjectWindowFixture
{
protected:
    // Found in the window's component tree by SetUp and not owned here. The node helpers
    // dereference it without a check, so they can't be used before it is set.
    RoutingGraphPanel* graph = nullptr;

    // A click on the arrangement's "Routing" header tab.
    void showRoutingTab()
    {
        // Both variables are filled in by the call below; its result is asserted before the bar is
        // dereferenced.
        juce::Component* bar = nullptr;
        juce::Rectangle<int> tab;
        ASSERT_TRUE (shell->getArrangementPanel().getHeaderTabTarget (true, bar, tab));
        clickAt (*bar, tab.getCentre().toFloat());
    }

    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        showRoutingTab();
        // The panel can exist before its nodes do, so the wait also asks for Kick, the last track
        // of the project. The null check has to come first because node() goes through graph.
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            graph = find<RoutingGraphPanel>();
            return graph != nullptr && node ("Kick") != nullptr;
        }, 5000));
        pumpMessages (30);
    }

    // Finds a node by the text it shows, the first match winning, and returns null when there is
    // none. The pointer refers into the canvas's snapshot, so the tests look nodes up again after
    // the project has changed. A renamed track must be sought under its new name.
    const Virodad::RoutingGraph::Node* node (const juce::String& label) const
    {
        for (const auto& n : graph->getCanvas().getSnapshot().nodes)
            if (n.label == label)
                return &n;
        return nullptr;
    }

    // Lists the nodes as "id=label" for failure messages, which shows whether a node is absent or
    // just named differently.
    std::string labels() const
    {
        juce::StringArray all;
        for (const auto& n : graph->getCanvas().getSnapshot().nodes)
            all.add (n.id + "=" + n.label);
        return all.joinIntoString (", ").toStdString();
    }

    // A right click in the middle of a track's node, as a user opens its menu.
    void rightClickNode (const juce::String& label, const juce::String& waitFor = "Sidechain source...")
    {
        // Opens the menu and returns once the item named by waitFor is there. The default suits
        // nodes with a key input; the tests pass another item when they work on a different part
        // of the menu.
        auto& canvas = graph->getCanvas();
        const auto* n = node (label);
        ASSERT_NE (n, nullptr) << label;
        // Layout bounds are in the graph's own coordinates. The view transform carries them to
        // where the canvas draws the node, so the click still lands when the view is zoomed or
        // scrolled.
        const auto bounds = Virodad::RoutingGraph::layoutBoundsOf (canvas.getLayout(), n->id).toFloat().transformedBy (canvas.viewTransform());
        // JUCE treats a press as a menu click by its popup flag, which on macOS also includes the
        // ctrl key.
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
        press (canvas, bounds.getCentre(), right);
        release (canvas, bounds.getCentre());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (waitFor) != nullptr; }, 3000)) << label;
    }
};

TEST_F (RoutingKeyInputs, NodesOfferAKeyInputWhereTheEnginesSlotsTakeOne)
{
    // Vox and Pad have effects that take a key, Robot takes one through its instrument, and Kick
    // has none.
    const struct { const char* label; bool port; } cases[] = {{"Vox", true}, {"Pad", true}, {"Robot", true}, {"Kick", false}};
    for (const auto& c : cases)
    {
        const auto* n = node (c.label);
        ASSERT_NE (n, nullptr) << c.label << " among " << labels();
        EXPECT_EQ (n->hasSidechainInput, c.port) << c.label;
    }
    screenshot ("routing_key_inputs");
}

TEST_F (RoutingKeyInputs, TheNodeMenuListsTheKeyedSlotsAndAChoiceSetsTheSource)
{
    rightClickNode ("Vox");
    ASSERT_TRUE (chooseOpenMenuItem ("Sidechain source..."));
    // The slots are listed by effect name. Once Squash is there the list is open, so the absence
    // of Crush below means it was left out and not that the menu is late.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Squash") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    EXPECT_NE (openMenuItem ("Curve"), nullptr) << "the EQ curve takes a key";
    EXPECT_EQ (openMenuItem ("Crush"), nullptr) << "the bitcrusher does not";

    // The curve's key: the shell's source menu lists the other tracks.
    ASSERT_TRUE (chooseOpenMenuItem ("Curve"));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Kick") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Kick"));
    // Zero means that no source is set. Waiting for any other value and comparing afterwards makes
    // a wrong track show up as a number instead of a timeout.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[0].effects[0].sidechainSourceTrackId != 0; }, 3000));
    // The stored value is Kick's trackId, 12, and not its index, 3. Effect 0 is Curve, the slot
    // picked in the menu.
    EXPECT_EQ (shell->getStore().getState().tracks[0].effects[0].sidechainSourceTrackId, 12);
    // Menus left open would still offer "Kick", and the wait in the vocoder part could then match
    // the old menu instead of the new one.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (10);

    // The vocoder's only key is its modulator input: the item opens the
    // instrument's source menu at once, and a choice there is its key.
    rightClickNode ("Robot");
    ASSERT_TRUE (chooseOpenMenuItem ("Sidechain source..."));
    // Kick must appear without a slot being picked first, which shows that the list of slots was
    // skipped.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Kick") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Kick"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[2].instrumentSidechainSourceTrackId != 0; }, 3000));
    EXPECT_EQ (shell->getStore().getState().tracks[2].instrumentSidechainSourceTrackId, 12);
}
} // namespace

namespace
{
// A click on the graph's "Audio Inputs" node brings the Inputs tab.
// A node's menu as the user works it: its items for the kind of track, Mute
// reaching the project, "MIDI input..." opening the track's input menu,
// "Output to..." adding a target, and "Rename..." storing the trimmed name
// (a name of blanks only changes nothing).
TEST_F (RoutingKeyInputs, TheNodeMenuMutesRoutesRenamesAndOpensTheInputMenu)
{
    // The written return type keeps this a reference; without it the lambda would copy the whole
    // track list. Calling it anew each time reads the state as it is at that moment.
    const auto& tracks = [this]() -> const std::vector<VirodadStore::TrackState>& { return shell->getStore().getState().tracks; };
    // Waits for "Mute", since this test is about the general items and not the key input.
    rightClickNode ("Robot", "Mute");
    const auto robotMenu = openMenuTexts();
    for (const char* item : {"Output to...", "Send MIDI to...", "MIDI input...", "Mute", "Solo", "Record arm",
                             "Input monitoring", "Rename...", "Color...", "Show in rack", "Delete track"})
        EXPECT_TRUE (robotMenu.contains (item)) << item << " not in " << robotMenu.joinIntoString ("|");
    EXPECT_FALSE (robotMenu.contains ("Audio input...")) << "an instrument has no audio input";
    screenshotOf (*openMenuWindow ("Mute"), "routing-node-menu");
    ASSERT_TRUE (chooseOpenMenuItem ("MIDI input..."));
    EXPECT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Any device") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (20);

    rightClickNode ("Pad", "Mute");
    EXPECT_TRUE (openMenuTexts().contains ("Audio input..."));
    // The project stores no mute for Pad, so the item starts without a tick. The same item is read
    // again after the choice.
    EXPECT_FALSE (openMenuItem ("Mute")->getCurrentState().isChecked());
    ASSERT_TRUE (chooseOpenMenuItem ("Mute"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks()[1].mute; }, 3000));
    // Track 0 is Vox: muting Pad must not reach its neighbour.
    EXPECT_FALSE (tracks()[0].mute);
    pumpMessages (20);
    rightClickNode ("Pad", "Mute");
    EXPECT_TRUE (openMenuItem ("Mute")->getCurrentState().isChecked()) << "the tick follows the project";
    ASSERT_TRUE (chooseOpenMenuItem ("Output to..."));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("None (sidechain only)") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    // Pad's stored target list is [0], which the menu shows as a ticked "Master Bus".
    EXPECT_TRUE (openMenuItem ("Master Bus")->getCurrentState().isChecked());
    ASSERT_TRUE (chooseOpenMenuItem ("None (sidechain only)"));
    // Choosing no output is stored as the target -1. The search finds it at any position, so the
    // check doesn't depend on what else the list holds.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto& targets = tracks()[1].effectOutputBusTargets;
        return std::find (targets.begin(), targets.end(), (juce::int64) -1) != targets.end();
    }, 3000));
    pumpMessages (20);

    using Prompt = Virodad::ThemedDialog::detail::TextInputDialogContent;
    // Runs the whole rename from right click to closed window with the given text. It returns
    // after further pumping, so a caller can check a name that should have stayed the same.
    const auto rename = [this] (const juce::String& typed)
    {
        rightClickNode ("Pad", "Rename...");
        ASSERT_TRUE (chooseOpenMenuItem ("Rename..."));
        Prompt* prompt = nullptr;
        juce::DocumentWindow* window = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            // Walks the top-level windows from the last to the first and stops at a visible one
            // whose content is a text prompt. The content type decides, so a project window or
            // other dialog is passed over. Both pointers are set together.
            for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0 && prompt == nullptr;)
                if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); w != nullptr && w->isShowing())
                    if ((prompt = dynamic_cast<Prompt*> (w->getContentComponent())) != nullptr)
                        window = w;
            return prompt != nullptr;
        }, 3000));
        EXPECT_EQ (window->getName(), "Rename track");
        EXPECT_EQ (prompt->prompt.getText(), "Track name:");
        // The second call also meets this check, so it confirms that the blank name left "Pad" in
        // place.
        EXPECT_EQ (prompt->editor.getText(), shell->getStore().getState().tracks[1].name) << "the stored name";
        prompt->editor.setText (typed);
        // OK deletes the window: watch it through a pointer that is cleared with it.
        juce::Component::SafePointer<juce::DocumentWindow> shown (window);
        click (prompt->okButton);
        // Ends when the window is gone or hidden. The null test comes first because the pointer is
        // cleared on deletion.
        pumpMessagesUntil ([&] { return shown == nullptr || !shown->isShowing(); }, 3000);
        pumpMessages (20);
    };
    // Three blanks trim to nothing, so the stored name has to stay "Pad".
    rename ("   ");
    EXPECT_EQ (tracks()[1].name, "Pad");
    rename ("  Strings  ");
    // The blanks on both sides are dropped before storing: "  Strings  " becomes "Strings". The
    // graph's node must then take the new label too.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks()[1].name == "Strings"; }, 3000)) << tracks()[1].name;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return node ("Strings") != nullptr; }, 3000)) << labels();
}

// A send wire's menu as the user works it: the "Level" submenu ticks the
// wire's level and sets another, and "Set level..." asks in the "Send level"
// prompt, reading a percent sign and blanks; text it cannot use changes nothing.
TEST_F (RoutingKeyInputs, TheSendWiresMenuAndPromptSetItsLevel)
{
    auto& canvas = graph->getCanvas();
    // Reads Pad's first send level, which belongs to its first target, the master. The value is
    // fetched from the store on each call.
    const auto level = [this] { return shell->getStore().getState().tracks[1].effectOutputBusSendLevels[0]; };
    // Looks up the node and its wire on each call, since a changed level gives the wire new data.
    // An absent edge or click point stops here with a message instead of dereferencing an empty
    // optional.
    const auto rightClickWire = [&]
    {
        const auto* pad = node ("Pad");
        ASSERT_NE (pad, nullptr);
        const auto edge = canvas.findEdge (pad->id, "master", Virodad::RoutingGraph::EdgeRole::mainOutput);
        ASSERT_TRUE (edge.has_value()) << labels();
        const auto at = canvas.edgeClickPoint (*edge);
        ASSERT_TRUE (at.has_value());
        const auto local = *at; // already where the canvas shows it
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
        press (canvas, local, right);
        release (canvas, local);
        time += 600; // the next right click is not the second of a double click
        ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Set level...") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    };
    using Prompt = Virodad::ThemedDialog::detail::TextInputDialogContent;
    // Enters text in the level prompt opened from the wire's menu. shownFirst is what the editor
    // must hold beforehand, a percentage without its sign: a level of 0.25 reads "25".
    const auto answerPrompt = [&] (const juce::String& typed, const juce::String& shownFirst)
    {
        ASSERT_TRUE (chooseOpenMenuItem ("Set level..."));
        Prompt* prompt = nullptr;
        juce::DocumentWindow* window = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0 && prompt == nullptr;)
                if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); w != nullptr && w->isShowing())
                    if ((prompt = dynamic_cast<Prompt*> (w->getContentComponent())) != nullptr)
                        window = w;
            return prompt != nullptr;
        }, 3000));
        EXPECT_EQ (window->getName(), "Send level");
        EXPECT_EQ (prompt->prompt.getText(), "Level (0-100%):");
        EXPECT_EQ (prompt->editor.getText(), shownFirst);
        prompt->editor.setText (typed);
        click (prompt->okButton);
        pumpMessagesUntil ([&] { return DialogTest::openDialogs().empty(); }, 3000);
        // A late store change gets time to arrive here. The check after "-5" expects no change and
        // would otherwise pass too early.
        pumpMessages (200);
    };

    ASSERT_FLOAT_EQ (level(), 1.0f);
    rightClickWire();
    ASSERT_TRUE (chooseOpenMenuItem ("Level"));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("25%") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    EXPECT_TRUE (openMenuItem ("100%")->getCurrentState().isChecked());
    EXPECT_FALSE (openMenuItem ("25%")->getCurrentState().isChecked());
    ASSERT_TRUE (chooseOpenMenuItem ("25%"));
    // Compared with a tolerance, as levels are floats: 0.25 is exact in binary, but 0.6 further
    // down is not.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (level() - 0.25f) < 1e-6f; }, 3000)) << level();
    // The graph draws the new level before the user looks at the wire again.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        // Store and drawing are checked separately, because the next right click works from the
        // wire that the canvas holds.
        const auto edge = canvas.findEdge (node ("Pad")->id, "master", Virodad::RoutingGraph::EdgeRole::mainOutput);
        return edge.has_value() && std::abs (edge->level - 0.25f) < 1e-6f;
    }, 3000));

    rightClickWire();
    // The blanks and the sign are ignored, leaving 60, which is stored as 0.6.
    answerPrompt (" 60 % ", "25");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (level() - 0.6f) < 1e-6f; }, 3000)) << level();
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto edge = canvas.findEdge (node ("Pad")->id, "master", Virodad::RoutingGraph::EdgeRole::mainOutput);
        return edge.has_value() && std::abs (edge->level - 0.6f) < 1e-6f;
    }, 3000));
    rightClickWire();
    // The prompt opens with "60" from the 0.6 set before. The level must neither drop to 0 nor
    // become 0.05 as if the sign were skipped.
    answerPrompt ("-5", "60");
    EXPECT_NEAR (level(), 0.6f, 1e-6f) << "a minus sign changes nothing";
}

TEST_F (RoutingKeyInputs, AClickOnTheAudioInputsNodeShowsTheInputsTab)
{
    // Another tab is chosen first, so that the Inputs tab showing at the end can be put down to
    // the click.
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    pumpMessages (5);
    ASSERT_NE (shell->getCurrentBottomTabName(), "Inputs");
    auto& canvas = graph->getCanvas();
    const auto* n = node ("Audio Inputs");
    ASSERT_NE (n, nullptr) << labels();
    // The same step from layout to canvas coordinates as for a right click on a track, here for a
    // plain click.
    const auto at = Virodad::RoutingGraph::layoutBoundsOf (canvas.getLayout(), n->id).toFloat().transformedBy (canvas.viewTransform()).getCentre();
    clickAt (canvas, at);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getCurrentBottomTabName() == "Inputs"; }, 3000))
        << shell->getCurrentBottomTabName();
}
} // namespace

#include "engine/EffectStandIns.h"

namespace
{
// A hosted instrument with a second stereo output and a bus to send it to.
constexpr const char* outputsProject = R"({
  "version": 1, "projectTitle": "Outs", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 90,
  "tracks": [
    {"trackId": 44, "index": 0, "type": 3, "name": "Verb",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 71, "index": 1, "type": 0, "name": "Multi", "instrumentPluginPath": "/nowhere/Multi.vst3",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Reuses the helpers with a different project. SetUp repeats the steps of its parent instead of
// calling it, because the parent would open its own project and wait for Kick.
class RoutingInstrumentOutputs : public RoutingKeyInputs
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (outputsProject));
        showRoutingTab();
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            graph = find<RoutingGraphPanel>();
            return graph != nullptr && node ("Multi") != nullptr;
        }, 5000)) << labels();
        pumpMessages (30);
    }
};

// The node menu's "Instrument outputs..." shows the shell's menu of the
// plug-in's extra outputs, and a target chosen there is stored for that output.
TEST_F (RoutingInstrumentOutputs, TheNodeMenuRoutesTheInstrumentsExtraOutput)
{
    // The stored file is not on this machine: the track's engine slot gets a stand-in with two outputs.
    engine.setCurrentTrack (1);
    // The order of the outputs matters: the first is the main one, and "Room mics" after it
    // becomes the first extra output.
    auto multi = std::make_unique<VirodadTest::FakePluginInstance> (VirodadTest::FakePluginInstance::Buses()
                                                                       .withOutput ("Main", juce::AudioChannelSet::stereo())
                                                                       .withOutput ("Room mics", juce::AudioChannelSet::stereo()));
    multi->name = "Multi";
    // The call names no track, so the instrument goes to the current one, which is why track 1 was
    // selected before. Ownership passes to the engine and multi is empty from here on.
    engine.setInstrument (std::move (multi));
    pumpMessages (10);

    rightClickNode ("Multi", "Instrument outputs...");
    ASSERT_TRUE (chooseOpenMenuItem ("Instrument outputs..."));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Room mics") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Room mics"));
    // The menu adds "Bus" to the name of the track "Verb".
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Verb Bus") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    EXPECT_NE (openMenuItem ("None"), nullptr);
    ASSERT_TRUE (chooseOpenMenuItem ("Verb Bus"));
    // Returns a copy of the lists on each call, so the wait below sees later changes.
    const auto stored = [&] { return shell->getStore().getState().tracks[1].instrumentAuxOutputTargets; };
    // The outer list may be empty until a target is stored, so it is checked before its first
    // entry is read.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! stored().empty() && ! stored()[0].empty(); }, 3000)) << "nothing stored";
    // Entry 0 is the first extra output, as the main one isn't counted here. The value is Verb's
    // trackId, 44, and not its index, 0.
    EXPECT_EQ (stored()[0], std::vector<juce::int64> {44}) << "the bus's track id";
}
} // namespace
