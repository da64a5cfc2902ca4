// The rack's routing target, effect editor button and knob automation in the
// running window, with a project written here: a synth lead sent to a bus.

#include "shell/ProjectWindowFixture.h"

#include "rack/RackChainComponent.h"
#include "rack/RackIntent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "plugins/PluginCatalog.h"
#include "shell/PluginEditorGuards.h"
#include "support/DesktopChild.h"
#include "widgets/EffectSelectorComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace
{
using namespace Virodad::Rack;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Two ways of naming a track meet here: bus targets hold trackIds (Lead sends to 6200, which is
// Verb), while the tests select and read tracks by index, so Verb is 0 and Lead is 1. Moving or
// renumbering Lead also means changing leadSlot() and the places that read tracks[1].
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Sends", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 300, "nextTrackId": 7000,
  "tracks": [
    {"trackId": 6200, "index": 0, "type": 3, "name": "Verb",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 31, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effects": [{"uid": "5e1f0000000000000000000000000a77", "name": "Tone", "isInternal": true,
                  "internalPluginId": "eqcurve"}],
     "effectOutputBusTargets": [6200], "effectOutputBusSendLevels": [1.0], "contentIds": []}]
})";

// Starts without a window: a test opens the project through openLeadsRack() and then works on
// Lead, the track at index 1, with its one instrument and one effect.
class RackIntentDoors : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty on purpose of order: the override keeps the base SetUp from running, and the
    // window opens later from within the test body.
    void SetUp() override {}
    void TearDown() override
    {
        // Editor windows go first, while the shell that owns the list of them still exists. The
        // null check covers a test that ended before a shell was made.
        if (shell != nullptr)
            shell->closeAllEditorWindows();
        ProjectWindowFixture::TearDown();
    }

    // Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value and so need
    // a void function. A failed step is therefore recorded and the function still returns the
    // rack.
    RackTabComponent& openLeadsRack()
    {
        EXPECT_TRUE (openWindow (project));
        shell->selectTrack (1);
        EXPECT_TRUE (shell->selectBottomTabByName ("Rack"));
        auto& rack = shell->getRackTab();
        // Selecting the track and the tab is not enough: the rack's view model follows later,
        // through messages. Waiting for owner index 1 and a filled effect list keeps a test from
        // reading the rack of another track or an unfilled one.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().owner.trackIndex == 1
                                                     && !rack.getViewModel().audioSlots.empty(); }, 5000));
        // A few more messages run after the view model is right, so that work still queued can
        // finish before a test takes positions or component pointers.
        pumpMessages (10);
        return rack;
    }
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
    RackSlotRef leadSlot (RackSlotKind kind, int slot) const
    {
        // The pair 31, 1 is Lead's trackId and its index in the project above; both must stay in
        // step with that text.
        return RackSlotRef{RackOwner::track (31, 1), kind, {}, slot};
    }
};

// A double click on the rack's output goes to the bus it feeds: the bus is the
// selected track everywhere, the engine's current track included.
TEST_F (RackIntentDoors, GoingToTheRoutingTargetSelectsThatTrack)
{
    auto& rack = openLeadsRack();
    // Guards the premise of the test: without a target there is nothing for the double click to go
    // to.
    ASSERT_FALSE (rack.getViewModel().outputTargets.empty());
    auto& output = rack.getOutputPanel();
    ASSERT_TRUE (output.isShowing());
    // A spot of the panel itself below its header (its fader lies over part of it).
    std::optional<juce::Point<int>> spot;
    // Searches upwards from the bottom edge and stops at the first hit. For a panel 200 high it
    // tries y = 198, 194 and so on down to 30, with x = 2, 5, 8 along each row. getComponentAt
    // gives the innermost component at a point, so equality with the panel means that no child
    // would take the click.
    for (int y = output.getHeight() - 2; y >= 30 && !spot; y -= 4)
        for (int x = 2; x < output.getWidth() - 1 && !spot; x += 3)
            if (window.getComponentAt (window.getLocalPoint (&output, juce::Point<int> (x, y))) == &output)
                spot = juce::Point<int> (x, y);
    ASSERT_TRUE (spot.has_value()) << "the output panel is covered";
    doubleClickAt (output, spot->toFloat());
    // Index 0 is Verb, the track whose id 6200 stands in Lead's bus targets. Lead was at index 1,
    // so the value can only become 0 by following the send.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getCurrentTrackIndex() == 0; }, 3000)) << "the rack stayed on Lead";
    EXPECT_EQ (engine.currentTrackIndex.load(), 0);
    // Compares the whole list, so a bus merely added to the selection beside Lead would fail.
    EXPECT_EQ (state().editorView.selectedTrackIndices, std::vector<int> ({0}));
    // The rack catches up with the selection through messages, hence another wait where the two
    // checks above read at once.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rack.getViewModel().owner.trackIndex == 0; }, 3000));
}

// The slot's editor button opens the effect's window and, pressed again,
// closes it; an open request (the panel's own "open in window") only opens.
TEST_F (RackIntentDoors, TheEditorButtonClosesTheEffectsOpenWindow)
{
    auto& rack = openLeadsRack();
    // Slot 0 is the "Tone" effect, the one effect in Lead's chain.
    auto* host = rack.getChain().findSlotHost (RackSlotKind::AudioEffect, 0);
    ASSERT_NE (host, nullptr);
    // Kept as a reference because the checks below must see windows come and go; a copy would stay
    // at its first size.
    const auto& windows = shell->getEditorWindows().effectWindows;
    // Presses with a real mouse click when the button is on show. Otherwise, for instance when it
    // is scrolled out of view, the handler is called directly, so the toggle is tested in either
    // case.
    const auto press = [&]
    {
        if (host->openPluginButton.isShowing())
            clickAt (host->openPluginButton, host->openPluginButton.getLocalBounds().getCentre().toFloat());
        else
            host->openPluginButton.onClick();
        pumpMessages (10);
    };
    press();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return windows.size() == 1; }, 3000)) << "no window opened";
    press();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return windows.empty(); }, 3000)) << "the window stayed open";

    auto open = makeSlotIntent<ToggleEditorIntent> (leadSlot (RackSlotKind::AudioEffect, 0));
    // Turns the toggle into a request to open. The second press left no window, so request 0 takes
    // the count from 0 to 1, and request 1 finds the window open and must leave the count at 1.
    open.ensureOpen = true;
    for (int i = 0; i < 2; ++i)
    {
        shell->handleRackIntent (open);
        pumpMessages (10);
        EXPECT_EQ (windows.size(), 1u) << "request " << i;
    }
}

// "Add track automation" on a knob shows the lane; asked again, hides it.
TEST_F (RackIntentDoors, AutomateOnAKnobTogglesItsLane)
{
    openLeadsRack();
    auto automate = makeSlotIntent<AddAutomationIntent> (leadSlot (RackSlotKind::AudioEffect, 0));
    automate.parameterId = "track:volume";
    // A lane that does not exist and a lane that exists but is disabled both count as hidden. The
    // volume lane is accepted under either spelling of its id, and the first match decides.
    const auto laneShown = [&]
    {
        for (const auto& lane : state().tracks[1].automationLanes)
            if (lane.parameterId == "track:volume" || lane.parameterId == "volume")
                return lane.enabled;
        return false;
    };
    // The third round matters as much as the second: it shows that a lane hidden by the toggle can
    // be brought back by the same request.
    for (const bool shown : {true, false, true})
    {
        shell->handleRackIntent (automate);
        pumpMessages (5);
        EXPECT_EQ (laneShown(), shown);
        // Showing and hiding go under the same undo label, so the check holds in every round.
        EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Toggle automation lane");
    }
}
} // namespace

namespace
{
// The chain's "+" picker names its two sections and says when a search
// finds nothing.
TEST_F (RackIntentDoors, TheEffectPickerNamesItsSectionsAndSaysWhenNothingMatches)
{
    auto& rack = openLeadsRack();
    // triggerClick() posts the click as a message and returns before it is handled, so the picker
    // has to be waited for and not looked up straight away.
    rack.getChain().getAppendButton (RackSlotKind::AudioEffect).triggerClick();
    auto* picker = VirodadTest::waitForDesktopChild<EffectSelectorComponent>();
    ASSERT_NE (picker, nullptr);
    const auto headers = [&]
    {
        // Entries of kind 0 are the section headings. They are gathered afresh on each call from
        // what the picker lists at that moment.
        juce::StringArray found;
        for (const auto& e : picker->getEntries())
            if (e.kind == 0)
                found.add (e.label);
        return found;
    };
    ASSERT_FALSE (picker->getEntries().empty());
    EXPECT_EQ (picker->getEntries().front().kind, 0);
    EXPECT_EQ (picker->getEntries().front().label, "INTERNAL EFFECTS");
    // Whether plug-ins are listed depends on the catalogue in use, so the expected headings are
    // worked out from the options: with at least one option of kind 2 there are two sections,
    // otherwise one.
    const bool anyPlugin = std::any_of (picker->getOptions().begin(), picker->getOptions().end(),
                                        [] (const auto& o) { return o.kind == 2; });
    EXPECT_EQ (headers(), anyPlugin ? juce::StringArray ("INTERNAL EFFECTS", "PLUGIN EFFECTS")
                                    : juce::StringArray ("INTERNAL EFFECTS"));

    // The second argument makes the text box send its change notice. Without it the text would
    // change silently and the list would not be filtered.
    picker->getSearchBox().setText ("qqzxv nothing like it", true);
    // The list follows once typing pauses.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return picker->getEntries().size() == 1; }, 3000));
    EXPECT_EQ (picker->getEntries()[0].label, "(no matches)");
    juce::PopupMenu::dismissAllActiveMenus();
    // Counts down so that the index stays valid should a box leave the desktop during the loop.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    // dismiss() only posts a message, so the boxes go away while these messages run and are not
    // left to the next test.
    pumpMessages (10);
}
} // namespace

namespace
{
// The picker groups the built-in effects under their categories in text
// order, "Other" last, and marks a plug-in of one name found in two formats
// with its format.
TEST_F (RackIntentDoors, TheEffectPickerGroupsBuiltInsAndNamesTheFormatsOfTwins)
{
    auto& rack = openLeadsRack();
    // Supplies an unused path, which is then made into a directory to hold the catalogue.
    juce::TemporaryFile catalogueFolder;
    ASSERT_TRUE (catalogueFolder.getFile().createDirectory());
    // The folder is a setting shared by the whole process, so it is changed before the database is
    // written and before the picker reads it, and put back once the picker has been looked for.
    Virodad::PluginCatalog::setFolder (catalogueFolder.getFile());
    // "Grit" and "grit " differ in case and in a trailing space, yet must count as one name in two
    // formats. The two Echo Box entries share both name and format and differ in their folder
    // alone.
    ASSERT_TRUE (Virodad::PluginCatalog::writeDatabaseText (
        R"({"dbVersion": 3, "plugins": [{"path": "/p/Grit.vst3", "name": "Grit", "type": "Effect"},
                                       {"path": "/p/grit.clap", "name": "grit ", "type": "Effect"},
                                       {"path": "/p/Echo Box.vst3", "name": "Echo Box", "type": "Effect"},
                                       {"path": "/p/Other/Echo Box.vst3", "name": "Echo Box", "type": "Effect"}]})"));
    rack.getChain().getAppendButton (RackSlotKind::AudioEffect).triggerClick();
    EffectSelectorComponent* picker = nullptr;
    // The picker sits one level below a desktop component, so the direct children of each are
    // searched. The search repeats while messages run, since the click is handled later.
    const bool opened = pumpMessagesUntil ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && picker == nullptr; ++i)
            if (auto* box = juce::Desktop::getInstance().getComponent (i))
                for (auto* child : box->getChildren())
                    if (auto* p = dynamic_cast<EffectSelectorComponent*> (child))
                        picker = p;
        return picker != nullptr;
    }, 3000);
    // Comes before the assertion because a failed ASSERT leaves the test at once and would skip
    // the reset.
    Virodad::PluginCatalog::setFolder ({});
    ASSERT_TRUE (opened);

    juce::StringArray categories;
    int itemsBeforeFirstCategory = 0;
    // Walks the rows in display order: kind 0 is a section, 1 a category, 2 an effect. It stops at
    // the plug-in section, as the grouping rule concerns the built-ins alone.
    for (const auto& e : picker->getEntries())
    {
        if (e.kind == 0 && e.label == "PLUGIN EFFECTS")
            break;
        if (e.kind == 1)
            categories.add (e.label);
        else if (e.kind == 2 && categories.isEmpty())
            ++itemsBeforeFirstCategory;
    }
    EXPECT_EQ (itemsBeforeFirstCategory, 0) << "every built-in sits under a category";
    // With fewer categories the order check below would have little or nothing to compare.
    ASSERT_GE (categories.size(), 3);
    for (int i = 1; i < categories.size(); ++i)
    {
        // Every other name must sort strictly after the one before it, so a category listed twice
        // fails too. With Delay, Dynamics, Other, the first pair is compared and "Other" is passed
        // over, its place being checked separately.
        if (categories[i] != "Other")
        {
            EXPECT_LT (categories[i - 1].compare (categories[i]), 0) << categories.joinIntoString (", ");
        }
    }
    if (categories.contains ("Other"))
    {
        EXPECT_EQ (categories[categories.size() - 1], "Other");
    }
    EXPECT_TRUE (categories.contains ("Dynamics")) << categories.joinIntoString (", ");

    // Keyed by path because the names are not unique here. getItemTag() takes an index into the
    // options, not a row of the entries, which also contain headings.
    std::map<juce::String, juce::String> tags;
    for (int i = 0; i < (int) picker->getOptions().size(); ++i)
        if (picker->getOptions()[(size_t) i].kind == 2)
            tags[picker->getOptions()[(size_t) i].path] = picker->getItemTag (i);
    EXPECT_EQ (tags["/p/Grit.vst3"], "VST3");
    EXPECT_EQ (tags["/p/grit.clap"], "CLAP");
    EXPECT_EQ (tags["/p/Echo Box.vst3"], "") << "two copies of one format need no tag";
    EXPECT_EQ (tags["/p/Other/Echo Box.vst3"], "");
    screenshotOf (*picker, "effect-picker-groups");

    juce::PopupMenu::dismissAllActiveMenus();
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    pumpMessages (10);
}
} // namespace

namespace
{
// A MIDI plug-in chosen in the picker keeps the uid that picks it out of a
// file holding several.
TEST_F (RackIntentDoors, AChosenMidiPluginKeepsItsUid)
{
    openLeadsRack();
    const auto file = home.getChildFile ("Arp Plug.clap");
    // Puts a file at the path the catalogue entry names, so the entry points at something that
    // exists.
    ASSERT_TRUE (file.replaceWithText ("a stand-in bundle"));
    juce::TemporaryFile catalogueFolder;
    ASSERT_TRUE (catalogueFolder.getFile().createDirectory());
    Virodad::PluginCatalog::setFolder (catalogueFolder.getFile());
    ASSERT_TRUE (Virodad::PluginCatalog::writeDatabaseText (
        R"({"dbVersion": 3, "plugins": [{"path": ")" + file.getFullPathName()
        + R"(", "name": "Arp Plug", "type": "MidiEffect", "uid": 5150}]})"));
    shell->showMidiEffectSelectionPopup ({600, 400, 20, 20});
    Virodad::PluginCatalog::setFolder ({});
    EffectSelectorComponent* picker = nullptr;
    // No messages are pumped before this search: the call above has to have put its box on the
    // desktop by the time it returns.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && picker == nullptr; ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* p = dynamic_cast<EffectSelectorComponent*> (child))
                    picker = p;
    ASSERT_NE (picker, nullptr);
    // Stays at -1 when the name is not listed, which the assertion below turns into a failure
    // before the index is used.
    int option = -1;
    for (int i = 0; i < (int) picker->getOptions().size(); ++i)
        if (picker->getOptions()[(size_t) i].name == "Arp Plug")
            option = i;
    ASSERT_GE (option, 0);
    picker->selectItem (option);
    // The effect lands on track 1 because openLeadsRack() selected Lead. That track starts with no
    // MIDI effects, so a filled list means the choice has arrived.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !state().tracks[1].midiEffects.empty(); }, 3000));
    const auto added = state().tracks[1].midiEffects.back();
    EXPECT_EQ (added.pluginPath, file.getFullPathName());
    // The number written in the catalogue text must come through the picker into the store
    // unchanged.
    EXPECT_EQ (added.pluginUniqueId, 5150);
    pumpMessages (10);
}
} // namespace

// Turning a modulator's knob sends its state on every move: the moves of one
// gesture fold into one undo step, as a device's own knob does.
TEST_F (RackIntentDoors, AModulatorKnobDragIsOneUndoStep)
{
    openLeadsRack();
    for (const auto kind : {RackSlotKind::Instrument, RackSlotKind::AudioEffect})
    {
        SCOPED_TRACE (kind == RackSlotKind::Instrument ? "instrument" : "effect");
        // Read again for each kind, so the effect's moves must add a step of their own. Were they
        // folded into the instrument's step just before, the count would not rise.
        const auto before = shell->getStore().getUndoCount();
        // Three moves with rates 0.1, 0.2 and 0.3, with no messages in between, stand for one
        // drag; the undo count must rise by 1, not 3.
        for (int step = 1; step <= 3; ++step)
        {
            auto move = makeSlotIntent<SetModulatorStateIntent> (leadSlot (kind, 0));
            // The object is reference counted: the var made from it below takes ownership, so it
            // needs no delete.
            auto* slot = new juce::DynamicObject();
            slot->setProperty ("rate", 0.1 * step);
            move.state = juce::Array<juce::var>{juce::var (slot)};
            shell->handleRackIntent (move);
        }
        EXPECT_EQ (shell->getStore().getUndoCount(), before + 1);
    }
}

// A tutorial's "rack/slot/N" names the chain's effect slot N, not the Nth
// slot counted over the instrument; "/mute" is that slot's mute button.
TEST_F (RackIntentDoors, ARackSlotAnchorNamesTheEffectSlot)
{
    auto& rack = openLeadsRack();
    auto* effect = rack.getChain().findSlotHost (RackSlotKind::AudioEffect, 0);
    ASSERT_NE (effect, nullptr);
    // The instrument has to be present for the test to tell the two ways of counting apart:
    // counted over it, slot 0 would be the instrument and slot 1 the effect.
    ASSERT_NE (rack.getChain().findSlotHost (RackSlotKind::Instrument, 0), nullptr);

    juce::Rectangle<float> area;
    juce::Component* component = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("rack/slot/0", area, &component));
    EXPECT_EQ (component, effect);
    // The area is given in the shell's coordinates, so the slot's own bounds are converted before
    // they are compared.
    EXPECT_EQ (area, shell->getLocalArea (effect, effect->getLocalBounds()).toFloat());
    EXPECT_FALSE (shell->resolveUiTarget ("rack/slot/1", area, &component)) << "the lead has one effect";
    // The mute anchor is checked only when the slot has such a button on show.
    if (auto* mute = AppShell::findShowingComponentByName (*effect, "MuteButton"))
    {
        ASSERT_TRUE (shell->resolveUiTarget ("rack/slot/0/mute", area, &component));
        EXPECT_EQ (component, mute);
    }
}
