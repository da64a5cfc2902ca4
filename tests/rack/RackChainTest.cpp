/*
 * Drives one rack chain component through its public surface and checks where cells land, what
 * they show and which intents leave it. A small harness owns the chain, records the intents it
 * sends and catches its menus instead of opening them, so a test can read the items and answer
 * later. A test builds a view model, shows it, acts by click, drag, drop or direct call, and then
 * reads the chain's state or the recorded intents. Hosts are numbered from left to right across
 * MIDI effects, the instrument and audio effects, while slot indices count within one kind. Many
 * tests show a changed model again, to separate updates applied in place from a full rebuild.
 */
#include "RackTestModels.h"

#include "effecteditors/EffectEditorFactories.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"

#include "support/MouseEvents.h"

#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace RackTest;

namespace
{
// Its callbacks capture this, so a Chain must stay where it was constructed: a copy or a move
// would leave them writing to the old object.
struct Chain
{
    RackChainComponent chain;
    // Grows for the life of the harness and is not cleared between steps, so a count in a test
    // covers everything sent since construction.
    std::vector<RackIntent> sent;
    Chain (int width = 1600, int height = 340)
    {
        chain.setSize (width, height);
        chain.onIntent = [this] (const RackIntent& i) { sent.push_back (i); };
        // Stands in for a real popup: it stores the item texts, with " (off)" after a disabled
        // one, and leaves out separators. The callback is kept in pendingMenu, so a test picks an
        // item by calling it with the item's id.
        chain.showMenu = [this] (juce::PopupMenu& m, juce::Rectangle<int>, std::function<void (int)> done) {
            menuItems.clear();
            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
                if (!it.getItem().isSeparator)
                    menuItems.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
            pendingMenu = std::move (done);
        };
    }
    juce::StringArray menuItems;
    std::function<void (int)> pendingMenu;
    void show (const RackViewModel& v)
    {
        chain.setViewModel (v);
        // Showing a model does not change the component's size, so layout is run by hand here.
        // Without it, positions read straight after show() could still belong to the model before.
        chain.resized();
    }
    template <typename T>
    std::vector<T> sentOf() const
    {
        // Filters by type and keeps the order of sending, so index 0 is the oldest intent of that
        // type and intents of other types do not shift it.
        return intentsOf<T> (sent);
    }
};
} // namespace

// An empty view model must leave the controls in existence but hidden: the meter and the front
// insert button are dereferenced here without a null check.
TEST (RackChain, NoRackShowsNothingButItsText)
{
    Chain c;
    c.show ({});
    EXPECT_EQ (c.chain.getContentWidth(), 24);
    EXPECT_EQ (c.chain.getHostCount(), 0);
    EXPECT_FALSE (c.chain.getAppendButton (RackSlotKind::AudioEffect).isVisible());
    EXPECT_FALSE (c.chain.getAppendButton (RackSlotKind::MidiEffect).isVisible());
    EXPECT_FALSE (c.chain.getInstrumentMeter()->isVisible());
    EXPECT_FALSE (c.chain.getFrontInsertButton (RackSlotKind::AudioEffect)->isVisible());
}

// Fixes the pixel layout at the harness's default 340 px height. Cells are 128 px wide with 22 px
// between them, so the second starts at 30 + 128 + 22 = 180. The meter is 280 px high, which is
// 340 less 30 above and 30 below.
TEST (RackChain, AudioTrackGeometry)
{
    Chain c;
    c.show (audioTrack (2));
    EXPECT_EQ (c.chain.slotStartX (0), 30);
    EXPECT_EQ (c.chain.getHost (0)->getX(), 30);
    EXPECT_EQ (c.chain.getHost (1)->getX(), 30 + 128 + 22);
    const auto* meter = c.chain.getInstrumentMeter();
    EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (12, 30, 14, 280));
    const auto* front = c.chain.getFrontInsertButton (RackSlotKind::AudioEffect);
    EXPECT_TRUE (front->isVisible());
    // Compares centres because the widths may differ: the meter spans 12 to 26, so both centres
    // lie at x = 19.
    EXPECT_EQ (front->getBounds().getCentreX(), meter->getBounds().getCentreX());
    EXPECT_TRUE (c.chain.getInsertButtonAfter (RackSlotKind::AudioEffect, 0)->isVisible());
    // The last slot has no insert button after it; the append button takes that place, one 22 px
    // gap to its right.
    EXPECT_FALSE (c.chain.getInsertButtonAfter (RackSlotKind::AudioEffect, 1)->isVisible());
    EXPECT_EQ (c.chain.getAppendButton (RackSlotKind::AudioEffect).getX(), c.chain.getHost (1)->getRight() + 22);

    c.chain.getInsertButtonAfter (RackSlotKind::AudioEffect, 0)->triggerClick();
    c.chain.getAppendButton (RackSlotKind::AudioEffect).triggerClick();
    front->onClick();
    // triggerClick() posts its click as a message, so the loop has to run before those two intents
    // exist. The front button's onClick is called directly and has already sent its own.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto adds = c.sentOf<AddSlotIntent>();
    ASSERT_EQ (adds.size(), 3u);
    std::vector<int> indices;
    for (const auto& a : adds)
        indices.push_back (a.insertIndex);
    // The direct call arrives ahead of the two posted clicks, so the order of sending says nothing
    // about position. Sorted, the set must be 0 from the front button, 1 from the one after slot
    // 0, and 2 from the append button.
    std::sort (indices.begin(), indices.end());
    EXPECT_EQ (indices, (std::vector<int>{0, 1, 2}));
}

TEST (RackChain, InstrumentTrackGeometry)
{
    {
        Chain c;
        c.show (instrumentTrack (0, 0));
        EXPECT_EQ (c.chain.getHost (0)->getX(), 60);
        // With no MIDI effects the append button fills the space before the instrument: it covers
        // x 12 to 56, and y 140 to 200 is centred on the 340 px height. The instrument then starts
        // at 60 instead of 30.
        EXPECT_EQ (c.chain.getAppendButton (RackSlotKind::MidiEffect).getBounds(), juce::Rectangle<int> (12, 140, 44, 60));
        EXPECT_FALSE (c.chain.getFrontInsertButton (RackSlotKind::MidiEffect)->isVisible());
        EXPECT_EQ (c.chain.slotStartX (0), 60);
    }
    {
        Chain c;
        c.show (instrumentTrack (2, 1));
        EXPECT_EQ (c.chain.getHost (0)->getX(), 30);
        EXPECT_EQ (c.chain.getFrontInsertButton (RackSlotKind::MidiEffect)->getX(), 8);
        // Hosts 0 and 1 are the MIDI effects, 2 is the instrument and 3 the audio effect. The step
        // from the last MIDI effect to the instrument is 70 px, not the usual 22, so code that
        // adds up cell positions has to treat it apart.
        EXPECT_EQ (c.chain.getHost (2)->getX(), c.chain.getHost (1)->getRight() + 70);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ (c.chain.slotStartX (p), c.chain.getHost (p)->getX()) << p;
    }
}

// Checks both ends of the height range. With the 30 px margins of the 340 px layout, a height of
// 500 would leave 440, but slots stop at 320. A height of 30 would leave less than nothing, and
// the meter still has to be at least 20 px high.
TEST (RackChain, TallChainsKeepSlotsAt320)
{
    Chain c (1600, 500);
    c.show (audioTrack (1));
    EXPECT_EQ (c.chain.getHost (0)->getHeight(), 320);
    Chain low (1600, 30);
    low.show (audioTrack (1));
    EXPECT_GE (low.chain.getAudioMeter (0)->getHeight(), 20);
}

// The insertion index changes at a slot's middle, and the middle depends on the slot's own width.
// The narrow cell runs from 30 to 130, as the next one starts at 152 after a 22 px gap, so its
// middle is 80: x = 79 inserts before it and x = 80 after it. At 300 the pointer is past the
// middle of the wide cell too, which gives 2.
TEST (RackChain, InsertionIndexFromSlotWidths)
{
    // Declared before the chain and therefore destroyed after it, so the test editors outlast the
    // panels the chain holds.
    TestEditors editors;
    Chain c;
    auto v = audioTrack (0);
    v.audioSlots = {audioSlot (v.owner, 0, "test_narrow"), audioSlot (v.owner, 1, "test_wide")};
    c.show (v);
    EXPECT_EQ (c.chain.slotStartX (0), 30);
    EXPECT_EQ (c.chain.slotStartX (1), 152);
    EXPECT_EQ (c.chain.insertionIndexAt (79, RackSlotKind::AudioEffect), 0);
    EXPECT_EQ (c.chain.insertionIndexAt (80, RackSlotKind::AudioEffect), 1);
    EXPECT_EQ (c.chain.insertionIndexAt (300, RackSlotKind::AudioEffect), 2);
}

// Guards the split between cheap updates and rebuilds. Keeping the same host and panel objects
// matters because a rebuild would throw away what the user is doing in a panel, and a repeated
// state hand-over could overwrite an edit in progress.
TEST (RackChain, InPlaceUpdateKeepsHostsAndPanels)
{
    TestEditors editors;
    Chain c;
    auto v = audioTrack (0);
    v.audioSlots = {audioSlot (v.owner, 0, "test_narrow"), audioSlot (v.owner, 1)};
    auto* state = new juce::DynamicObject();
    state->setProperty ("cutoff", 1000);
    // The var shares ownership of the reference-counted object, so copies of the view model still
    // point to this one state object. That lets the following ticks show the same state again.
    v.audioSlots[0].internalState = juce::var (state);
    c.show (v);
    auto* host0 = c.chain.getHost (0);
    auto* host1 = c.chain.getHost (1);
    auto* editor = dynamic_cast<CountingEditor*> (host0->getPanel());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->setStateCount, 1);
    // Taken after the first show, which builds the hosts itself, so the checks below measure the
    // difference from here and not an absolute count.
    const int rebuilds = c.chain.getRebuildCount();

    // Names, colours, meters and the same state object: applied in place, no new state.
    for (int tick = 0; tick < 5; ++tick)
    {
        v.audioSlots[1].name = "Renamed " + juce::String (tick);
        v.audioSlots[1].colour = juce::Colour (0xff112233 + (juce::uint32) tick);
        v.audioSlots[1].levelLeft = 0.1f * (float) tick;
        v.audioSlots[1].mix = 0.5f;
        c.show (v);
    }
    EXPECT_EQ (c.chain.getRebuildCount(), rebuilds);
    EXPECT_EQ (c.chain.getHost (0), host0);
    EXPECT_EQ (c.chain.getHost (1), host1);
    EXPECT_EQ (host0->getPanel(), editor);
    EXPECT_EQ (editor->setStateCount, 1);
    EXPECT_EQ (host1->getShownName(), "Renamed 4");
    // The pushed mix moved the knob without an intent coming back.
    EXPECT_DOUBLE_EQ (host1->sidebar.mixKnob.getValue(), 0.5);
    EXPECT_TRUE (c.sentOf<SetAudioEffectMixIntent>().empty());

    // A new state object is handed over once.
    auto* next = new juce::DynamicObject();
    next->setProperty ("cutoff", 2000);
    v.audioSlots[0].internalState = juce::var (next);
    c.show (v);
    // The second show with the same object must add nothing: the count goes from 1 to 2, not to 3.
    c.show (v);
    EXPECT_EQ (editor->setStateCount, 2);

    // Edits in the panel leave as the slot's state intent.
    editor->onStateChanged (juce::var (5));
    ASSERT_EQ (c.sentOf<SetInternalPluginStateIntent>().size(), 1u);
    EXPECT_EQ (c.sentOf<SetInternalPluginStateIntent>()[0].slotIndex, 0);

    // Another built-in device in the slot rebuilds the chain.
    v.audioSlots[0].internalPluginId = "test_wide";
    c.show (v);
    EXPECT_EQ (c.chain.getRebuildCount(), rebuilds + 1);
    // The panel is fetched from the chain again, because host and editor pointers taken before a
    // rebuild must not be relied on after it.
    EXPECT_NE (dynamic_cast<CountingEditor*> (c.chain.getHost (0)->getPanel()), nullptr);
}

// The counterpart of a pushed value: a knob change sent with notification has to leave as an
// intent. The notification is synchronous, so the intents are there without running the message
// loop.
TEST (RackChain, UserKnobMovesSendMixAndPan)
{
    Chain c;
    c.show (audioTrack (1));
    auto* host = c.chain.getHost (0);
    host->sidebar.mixKnob.setValue (0.25, juce::sendNotificationSync);
    host->sidebar.panKnob.setValue (-0.5, juce::sendNotificationSync);
    ASSERT_EQ (c.sentOf<SetAudioEffectMixIntent>().size(), 1u);
    EXPECT_FLOAT_EQ (c.sentOf<SetAudioEffectMixIntent>()[0].mix, 0.25f);
    EXPECT_FLOAT_EQ (c.sentOf<SetAudioEffectPanIntent>()[0].pan, -0.5f);
    EXPECT_EQ (host->sidebar.mixKnob.parameterId, "slot_mix");
}

TEST (RackChain, SelectionByCtrlAndShiftClicks)
{
    Chain c;
    c.show (audioTrack (6));
    const auto click = [&] (int i, juce::ModifierKeys mods) {
        auto& h = *c.chain.getHost (i);
        // The press carries the left button as well as the keyboard modifiers, and the release
        // carries the modifiers alone, as the button is up by then. Both are at the same point, so
        // the gesture counts as a click and not a drag.
        h.mouseDown (VirodadTest::mouseEventOn (h, {60.0f, 150.0f}, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        h.mouseUp (VirodadTest::mouseEventOn (h, {60.0f, 150.0f}, mods));
    };
    const auto selected = [&] {
        std::vector<int> out;
        for (const auto& s : c.chain.getSelection())
            out.push_back (s.slotIndex);
        return out;
    };
    click (1, juce::ModifierKeys::ctrlModifier);
    click (3, juce::ModifierKeys::ctrlModifier);
    click (2, juce::ModifierKeys::ctrlModifier);
    // Ctrl clicks keep the order of clicking, hence 1, 3, 2. The shift click that follows returns
    // the range in slot order, 1 to 4.
    EXPECT_EQ (selected(), (std::vector<int>{1, 3, 2}));
    click (4, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selected(), (std::vector<int>{1, 2, 3, 4}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (c.chain.getHost (i)->isSelected(), i >= 1 && i <= 4) << i;
    // A ctrl click on a selected slot takes it out and leaves the others as they were; a plain
    // click then replaces the whole selection.
    click (3, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (selected(), (std::vector<int>{1, 2, 4}));
    click (5, {});
    EXPECT_EQ (selected(), (std::vector<int>{5}));
    EXPECT_EQ (c.sentOf<SelectSlotIntent>().size(), 6u); // every click is passed on

    // The selection survives an in-place refresh and drops slots that went.
    c.show (audioTrack (6));
    EXPECT_EQ (selected(), (std::vector<int>{5}));
    // Three slots leave indices 0 to 2, so the selected slot 5 no longer exists and must not
    // linger in the selection.
    c.show (audioTrack (3));
    EXPECT_TRUE (selected().empty());
}

// A selection holds slots of one kind. Two audio effects are picked first; adding a MIDI effect,
// even with the flag that extends a selection, drops both and leaves the MIDI effect alone.
TEST (RackChain, SelectionAcrossChainsAndTheInstrument)
{
    Chain c;
    c.show (instrumentTrack (2, 2));
    c.chain.applySelection (c.chain.getViewModel().audioSlots[0].ref(), true, false);
    c.chain.applySelection (c.chain.getViewModel().audioSlots[1].ref(), true, false);
    c.chain.applySelection (c.chain.getViewModel().midiSlots[1].ref(), true, false);
    ASSERT_EQ (c.chain.getSelection().size(), 1u);
    EXPECT_EQ (c.chain.getSelection()[0].slotKind, RackSlotKind::MidiEffect);
    // Selecting the instrument clears the effect selection and is still passed on. The count of 1
    // also shows that the three direct applySelection() calls sent no intent of their own; sending
    // belongs to the intent handler.
    c.chain.handleSlotIntent (makeSlotIntent<SelectSlotIntent> (c.chain.getViewModel().instrument->ref()));
    EXPECT_TRUE (c.chain.getSelection().empty());
    EXPECT_EQ (c.sentOf<SelectSlotIntent>().size(), 1u);
}

TEST (RackChain, MenuIndicesFollowTheSelection)
{
    Chain c;
    c.show (audioTrack (4));
    // A reference into the chain's own view model, valid here because no other model is shown
    // during the test.
    const auto& slots = c.chain.getViewModel().audioSlots;
    c.chain.applySelection (slots[0].ref(), false, false);
    c.chain.applySelection (slots[2].ref(), true, false);
    EXPECT_EQ (c.chain.menuSlotIndices (slots[2].ref()), (std::vector<int>{0, 2}));
    // A menu opened on a selected slot acts on the whole selection; opened on a slot outside it,
    // on that slot alone.
    EXPECT_EQ (c.chain.menuSlotIndices (slots[3].ref()), (std::vector<int>{3}));

    // The numbers are item ids: 1 cuts, 3 pastes and 5 deletes. Cut and delete use the index list
    // passed in, while paste goes by the clicked slot and lands right after it, so slot 2 gives
    // insert index 3.
    c.chain.applyAudioSlotMenuResult (1, slots[2].ref(), {}, {0, 2});
    c.chain.applyAudioSlotMenuResult (3, slots[2].ref(), {}, {0, 2});
    c.chain.applyAudioSlotMenuResult (5, slots[2].ref(), {}, {0, 2});
    ASSERT_EQ (c.sentOf<CopyEffectSlotsIntent>().size(), 1u);
    EXPECT_TRUE (c.sentOf<CopyEffectSlotsIntent>()[0].cut);
    EXPECT_EQ (c.sentOf<PasteEffectSlotsIntent>()[0].insertIndex, 3);
    EXPECT_EQ (c.sentOf<DeleteEffectSlotsIntent>()[0].slotIndices, (std::vector<int>{0, 2}));
    c.chain.applyRackMenuResult (3, c.chain.getViewModel().owner, {}, RackSlotKind::AudioEffect,
                                 RackSlotKind::AudioEffect, false);
    // The background menu has no clicked slot to paste after, so the intent carries -1 instead of
    // a position.
    EXPECT_EQ (c.sentOf<PasteEffectSlotsIntent>()[1].insertIndex, -1);
    // Ids are not positions in the menu: "Collapse all" is the sixth item but has id 7, and
    // "Select all" is fifth with id 6. The last argument says that everything is collapsed
    // already, so the intent asks for the opposite, collapsed = false.
    c.chain.applyRackMenuResult (7, c.chain.getViewModel().owner, {}, RackSlotKind::AudioEffect,
                                 RackSlotKind::AudioEffect, true);
    ASSERT_EQ (c.sentOf<ToggleAllCollapsedIntent>().size(), 1u);
    EXPECT_FALSE (c.sentOf<ToggleAllCollapsedIntent>()[0].collapsed);
    c.chain.applyRackMenuResult (6, c.chain.getViewModel().owner, {}, RackSlotKind::AudioEffect,
                                 RackSlotKind::AudioEffect, false);
    // All four slots are still there after the cut and delete above. The chain just sends
    // requests; its slots change when a new view model is shown.
    EXPECT_EQ (c.chain.getSelection().size(), 4u);
}

TEST (RackChain, RightClickOnAnUnselectedSlotSelectsItAlone)
{
    Chain c;
    c.show (audioTrack (3));
    const auto& slots = c.chain.getViewModel().audioSlots;
    c.chain.applySelection (slots[0].ref(), false, false);
    c.chain.applySelection (slots[1].ref(), true, false);
    auto& h = *c.chain.getHost (2);
    // The press alone changes the selection and opens the menu; no release is needed. Selection
    // has to come first, as the menu's actions work on the slots selected when it opens.
    h.mouseDown (VirodadTest::mouseEventOn (h, {60.0f, 150.0f}, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (c.chain.getSelection().size(), 1u);
    EXPECT_EQ (c.chain.getSelection()[0].slotIndex, 2);
    EXPECT_EQ (c.menuItems.joinIntoString ("|"), "Cut|Copy|Paste (off)|Replace effect...|Delete|Select all");
    // Answers the caught menu with the id of Delete. The intent must name slot 2 alone, not slots
    // 0 and 1, which were selected before the right click.
    c.pendingMenu (5);
    ASSERT_EQ (c.sentOf<DeleteEffectSlotsIntent>().size(), 1u);
    EXPECT_EQ (c.sentOf<DeleteEffectSlotsIntent>()[0].slotIndices, (std::vector<int>{2}));

    // The background menu: nothing selected disables Cut, Copy and Delete; master refuses MIDI pastes.
    auto master = audioTrack (2);
    master.owner = RackOwner::master();
    master.isMaster = true;
    // The new owner and the shorter chain leave nothing of the old selection, which is why Cut,
    // Copy and Delete come up disabled below.
    c.show (master);
    c.chain.clipboardKind = [] { return 5; };
    c.chain.showRackContextMenu ({});
    EXPECT_EQ (c.menuItems.joinIntoString ("|"), "Cut (off)|Copy (off)|Paste (off)|Delete (off)|Select all|Collapse all");
    c.chain.clipboardKind = [] { return 4; };
    c.chain.showRackContextMenu ({});
    EXPECT_EQ (c.menuItems[2], "Paste");
}

TEST (RackChain, DraggingASlotSendsAMove)
{
    Chain c;
    c.show (audioTrack (4));
    auto& h = *c.chain.getHost (0);
    // Mouse positions are relative to the dragged cell, so the cell's own x is subtracted. With
    // cells starting at 30, 180, 330 and 480, the pointer is at 458 + 10 = 468 in the chain: past
    // the third cell's middle at 394 and short of the fourth's at 544, which gives drop index 3.
    const auto targetX = (float) (c.chain.getHost (2)->getRight() + 10 - h.getX()); // past the third slot's middle
    h.mouseDown (VirodadTest::mouseEventOn (h, {60.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier));
    h.mouseDrag (VirodadTest::dragEventOn (h, {60.0f, 150.0f}, {targetX, 150.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (c.chain.getDropIndex(), 3);
    EXPECT_NEAR (h.getAlpha(), 0.7f, 0.01f);
    h.mouseUp (VirodadTest::dragEventOn (h, {60.0f, 150.0f}, {targetX, 150.0f}));
    // -1 means that no drop is pending; the release must clear the marker as well as send the
    // move.
    EXPECT_EQ (c.chain.getDropIndex(), -1);
    ASSERT_EQ (c.sentOf<MoveSlotIntent>().size(), 1u);
    EXPECT_EQ (c.sentOf<MoveSlotIntent>()[0].slotIndex, 0);
    // The target is counted with the dragged slot still in place: 3 is the gap after the third
    // cell, so whoever carries out the move has to allow for the slot's removal from index 0.
    EXPECT_EQ (c.sentOf<MoveSlotIntent>()[0].toIndex, 3);

    // Small moves and drops on its own place send none.
    auto& g = *c.chain.getHost (1);
    g.mouseDown (VirodadTest::mouseEventOn (g, {60.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier));
    g.mouseDrag (VirodadTest::dragEventOn (g, {60.0f, 150.0f}, {65.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier));
    g.mouseUp (VirodadTest::dragEventOn (g, {60.0f, 150.0f}, {65.0f, 150.0f}));
    g.mouseDown (VirodadTest::mouseEventOn (g, {60.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier));
    // A real drag this time, 60 px to x = 300 in the chain. That is past this cell's middle at 244
    // but before the next one's at 394, so the drop index would be 2, the gap right behind the
    // slot itself, and nothing would move.
    g.mouseDrag (VirodadTest::dragEventOn (g, {60.0f, 150.0f}, {120.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier));
    g.mouseUp (VirodadTest::dragEventOn (g, {60.0f, 150.0f}, {120.0f, 150.0f}));
    EXPECT_EQ (c.sentOf<MoveSlotIntent>().size(), 1u);
}

TEST (RackChain, BrowserDrops)
{
    const auto drag = [] (juce::var description, int x) {
        return juce::DragAndDropTarget::SourceDetails (description, nullptr, {x, 100});
    };
    // Builds the description a browser item carries. A null path or a void preset index leaves the
    // property out altogether, so the chain's handling of absent properties is tested and not that
    // of empty values.
    const auto item = [] (const char* type, const char* path, juce::var presetIndex = {}) {
        auto* o = new juce::DynamicObject();
        o->setProperty ("type", type);
        if (path != nullptr)
            o->setProperty ("path", path);
        o->setProperty ("name", "Dev");
        if (!presetIndex.isVoid())
            o->setProperty ("presetIndex", presetIndex);
        return juce::var (o);
    };
    {
        Chain c;
        c.show (audioTrack (2));
        EXPECT_FALSE (c.chain.isInterestedInDragSource (drag (item ("midi-effect", "x"), 10)));
        EXPECT_TRUE (c.chain.isInterestedInDragSource (drag (item ("effect", "x"), 10)));
        // A description that is plain text and not an object must be refused without failing.
        EXPECT_FALSE (c.chain.isInterestedInDragSource (drag (juce::var ("text"), 10)));
        c.chain.itemDragMove (drag (item ("effect", "x"), c.chain.getHost (1)->getRight()));
        EXPECT_EQ (c.chain.getDropIndex(), 2);
        // x = 31 is just inside the first cell, which starts at 30, and well left of its middle,
        // so the insert index is 0.
        c.chain.itemDropped (drag (item ("effect", "internal-effect:gain"), 31));
        EXPECT_EQ (c.chain.getDropIndex(), -1);
        // An item without a path sends nothing, so the count below stays at 1.
        c.chain.itemDropped (drag (item ("effect", nullptr), 31));
        const auto drops = c.sentOf<DropBrowserPluginIntent>();
        ASSERT_EQ (drops.size(), 1u);
        EXPECT_EQ (drops[0].path, "internal-effect:gain");
        EXPECT_EQ (drops[0].insertIndex, 0);
        // The item had no preset index and no uid, so the intent carries the defaults, -1 and 0.
        EXPECT_EQ (drops[0].presetIndex, -1);
        EXPECT_EQ (drops[0].uid, 0);
        EXPECT_EQ (drops[0].slotKind, RackSlotKind::AudioEffect);
    }
    {
        Chain c;
        c.show (instrumentTrack (1, 1));
        c.chain.itemDragMove (drag (item ("instrument", "x"), 300));
        c.chain.itemDropped (drag (item ("instrument", "/p/synth.so", 3), 300));
        const auto drops = c.sentOf<DropBrowserPluginIntent>();
        ASSERT_EQ (drops.size(), 1u);
        EXPECT_EQ (drops[0].slotKind, RackSlotKind::Instrument);
        // A track has one instrument place, so the index is 0 wherever the pointer is; the item's
        // type, not the position, decides the slot kind.
        EXPECT_EQ (drops[0].insertIndex, 0);
        EXPECT_EQ (drops[0].presetIndex, 3);
    }
}

TEST (RackChain, HostedCellButtonsAndIds)
{
    Chain c;
    auto v = instrumentTrack (1, 4);
    // More than one output group gives the instrument cell its button for mapping outputs.
    v.instrument->outputGroupCount = 2;
    c.show (v);
    auto* midi = c.chain.getHost (0);
    auto* inst = c.chain.getHost (1);
    EXPECT_TRUE (midi->openPluginButton.isVisible());
    EXPECT_TRUE (inst->mapOutputsButton.isVisible());
    EXPECT_EQ (inst->sidebar.mixKnob.parameterId, "instrument-post-volume");
    EXPECT_EQ (inst->sidebar.mixKnob.getMappingId(), "instrument/track/7/post-volume");
    // Host 5 is audio effect 3: one MIDI effect and the instrument come before it. Ids are built
    // from the index within the kind, not from the host number.
    auto* fx3 = c.chain.getHost (5);
    EXPECT_EQ (fx3->sidebar.panKnob.getMappingId(), "effect:3/pan");
    fx3->sidebar.mixKnob.onAddTrackAutomation ("slot_mix");
    ASSERT_EQ (c.sentOf<AddAutomationIntent>().size(), 1u);
    // The knob reports its bare id and the chain adds the slot's prefix. Automation ids join the
    // parts with a colon, mapping ids with a slash, so the two are not interchangeable.
    EXPECT_EQ (c.sentOf<AddAutomationIntent>()[0].parameterId, "effect:3:slot_mix");

    inst->openPluginButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (c.sentOf<ToggleEditorIntent>().size(), 1u);
    EXPECT_TRUE (c.sentOf<ToggleEditorIntent>()[0].ensureOpen);
    // The label changes on the click itself, before another view model is shown.
    EXPECT_EQ (inst->openPluginButton.getButtonText(), "Hide plugin");

    inst->sidebar.onCollapseClicked();
    EXPECT_FALSE (inst->mapOutputsButton.isVisible());
    c.show (v); // the hosted instrument keeps the user's collapse
    EXPECT_TRUE (inst->isCollapsed());

    v.audioSlots[0].loadFailed = true;
    c.show (v);
    EXPECT_FALSE (c.chain.getHost (2)->openPluginButton.isVisible());
}

// A plug-in cell keeps a detail line of its device (name, then its level,
// gain and pan, or its notes): a change of it alone redraws the cell.
TEST (RackChain, PlugInCellsKeepADetailLinePerKind)
{
    Chain c;
    auto v = instrumentTrack (1, 2);
    v.audioSlots[0].deviceName = "Comp X";
    v.audioSlots[0].dynamicsOutputDb = -3.0f;
    // A level of -60 dB is the bottom of the range and reads "-inf", not "-60.0".
    v.audioSlots[1].dynamicsOutputDb = -60.0f; // no device name: the file's name
    v.instrument->outputGainDb = -6.5f;
    v.instrument->outputPan = 0.25f;
    // Two entries of the note table above zero make "2 active notes"; the values themselves do not
    // appear in the text.
    v.midiSlots[0].activity.notes[1][60] = 0.5f;
    v.midiSlots[0].activity.notes[1][64] = 0.7f;
    c.show (v);
    struct Case
    {
        RackSlotKind kind;
        int index;
        const char* detail;
    };
    const Case cases[] = {
        {RackSlotKind::AudioEffect, 0, "Comp X\nOut -3.0 dB"},
        {RackSlotKind::AudioEffect, 1, "fx1\nOut -inf dB"},
        {RackSlotKind::Instrument, 0, "VST\nGain -6.5 dB  Pan 0.25"},
        {RackSlotKind::MidiEffect, 0, "midi0\n2 active notes"},
    };
    for (const auto& k : cases)
    {
        auto* host = c.chain.findSlotHost (k.kind, k.index);
        ASSERT_NE (host, nullptr) << k.detail;
        EXPECT_EQ (host->getDetailText(), juce::String (k.detail));
    }

    // With no notes held, the line falls back to the number of monitor events. For the failed
    // effect, "Load failed" takes the place of the level although one is still set.
    v.midiSlots[0].activity = {};
    v.midiSlots[0].monitorEvents.resize (3);
    v.audioSlots[0].loadFailed = true;
    v.instrument->instrumentKind = 0;
    c.show (v);
    EXPECT_EQ (c.chain.findSlotHost (RackSlotKind::MidiEffect, 0)->getDetailText(), "midi0\n3 events");
    EXPECT_EQ (c.chain.findSlotHost (RackSlotKind::AudioEffect, 0)->getDetailText(), "Comp X\nLoad failed");

    // Only the level moved: the line follows it.
    v.audioSlots[0].loadFailed = false;
    c.show (v);
    auto* comp = c.chain.findSlotHost (RackSlotKind::AudioEffect, 0);
    v.audioSlots[0].dynamicsOutputDb = -12.0f;
    c.show (v);
    EXPECT_EQ (comp->getDetailText(), "Comp X\nOut -12.0 dB");

    // No name and no file: the kind's own word.
    v.audioSlots[1].pluginPath = {};
    v.midiSlots[0].pluginPath = {};
    v.midiSlots[0].monitorEvents.clear();
    c.show (v);
    EXPECT_EQ (c.chain.findSlotHost (RackSlotKind::AudioEffect, 1)->getDetailText(), "Audio effect\nOut -inf dB");
    // With neither notes nor events there is no second line, and no trailing line break either.
    EXPECT_EQ (c.chain.findSlotHost (RackSlotKind::MidiEffect, 0)->getDetailText(), "MIDI effect");
}

// A hosted instrument never takes its collapsed flag from the view model,
// not on the first update either; a built-in effect shown without a panel
// offers "Open plugin" as a hosted one does, a built-in MIDI effect not.
TEST (RackChain, AHostedInstrumentFoldsOnlyByTheUsersClick)
{
    Chain c;
    auto v = instrumentTrack (0, 1);
    v.instrument->collapsed = true;
    // An id with no editor behind it: the slot counts as built in but gets no panel, so the cell
    // is drawn like a hosted one.
    v.audioSlots[0] = audioSlot (v.owner, 0, "no-such-effect");
    c.show (v);
    auto* inst = c.chain.findSlotHost (RackSlotKind::Instrument, 0);
    ASSERT_NE (inst, nullptr);
    EXPECT_FALSE (inst->isCollapsed());
    EXPECT_TRUE (inst->openPluginButton.isVisible());
    auto* fx = c.chain.findSlotHost (RackSlotKind::AudioEffect, 0);
    ASSERT_NE (fx, nullptr);
    ASSERT_EQ (fx->getPanel(), nullptr);
    EXPECT_TRUE (fx->openPluginButton.isVisible());

    v.audioSlots[0].collapsed = true;
    c.show (v);
    // The same cell pointer is read after the update, so the fold is applied in place. The
    // instrument, whose flag was set from the start, must still be open.
    EXPECT_TRUE (fx->isCollapsed()) << "an effect follows the view model";
    EXPECT_FALSE (inst->isCollapsed());
}

// A hosted effect that failed to load shows its message in a tinted box from
// 9 px below the cell's top, right of the title column; the top row carries
// no second copy of the name.
TEST (RackChain, AFailedPluginsMessageBoxStartsNearTheTop)
{
    Chain c;
    auto v = audioTrack (1);
    v.audioSlots[0].loadFailed = true;
    v.audioSlots[0].loadError = "Missing file";
    c.show (v);
    auto* host = c.chain.getHost (0);
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (host->getPanel(), nullptr) << "the plug-in case draws the cell itself";
    const auto image = host->createComponentSnapshot (host->getLocalBounds(), true, 1.0f);
    // Tests for a tint and not an exact colour, so a change of theme shade does not break it: red
    // has to exceed green and blue by more than 20.
    const auto reddish = [] (juce::Colour p) { return p.getRed() > p.getGreen() + 20 && p.getRed() > p.getBlue() + 20; };
    // Samples near both ends of the box, at y = 12, 3 px below its top edge. The snapshot has
    // scale 1, so image pixels match the cell's coordinates.
    for (const int x : {40, host->getWidth() - 14})
    {
        SCOPED_TRACE (x);
        EXPECT_TRUE (reddish (image.getPixelAt (x, 12))) << image.getPixelAt (x, 12).toDisplayString (true);
    }
}

// The instrument's output gain and pan as the engine applied them (gain
// normalised over -60..20 dB) mark the sidebar's knobs where they differ from
// the stored values; -1 or the stored value itself marks nothing.
TEST (RackChain, TheInstrumentsAppliedGainAndPanMarkItsKnobs)
{
    Chain c;
    auto v = instrumentTrack (0, 0);
    v.instrument->outputGainDb = -6.0f;
    v.instrument->outputPan = 0.0f;
    struct Case
    {
        const char* name;
        float gain, pan, gainProportion, panProportion; // -1: no marker
    };
    const float zeroDb = 24.0f / 36.0f; // the knob spans -24..12 dB
    // Traced through the two scales: at rest, 54/80 is -60 + 54 = -6 dB, the stored gain, and pan
    // 0.5 is the centre, so nothing is marked. 0.75 is 0 dB, which the knob shows at (0 + 24) / 36
    // = 0.667. 0.1 is -52 dB, below the knob's -24 dB, and is held at 0. Pan needs no conversion.
    for (const auto& k : {Case{"none", -1.0f, -1.0f, -1.0f, -1.0f}, Case{"at rest", 54.0f / 80.0f, 0.5f, -1.0f, -1.0f},
                          Case{"moved", 0.75f, 0.25f, zeroDb, 0.25f}, Case{"below the knob", 0.1f, 1.0f, 0.0f, 1.0f}})
    {
        SCOPED_TRACE (k.name);
        v.instrument->engineValueA = k.gain;
        v.instrument->engineValueB = k.pan;
        c.show (v);
        auto* inst = c.chain.getHost (0);
        ASSERT_NE (inst, nullptr);
        EXPECT_NEAR (inst->sidebar.mixKnob.getPendingProportion(), k.gainProportion, 1e-3f);
        EXPECT_NEAR (inst->sidebar.panKnob.getPendingProportion(), k.panProportion, 1e-3f);
    }
}

TEST (RackChain, CellPicturesAreRedrawnOnlyWhenTheyChange)
{
    Chain c;
    auto v = audioTrack (2);
    c.show (v);
    juce::Image image (juce::Image::ARGB, 1600, 340, true);
    const auto paint = [&] {
        juce::Graphics g (image);
        c.chain.paintEntireComponent (g, false);
    };
    paint();
    auto* host = c.chain.getHost (1);
    // The first paint has filled the cell's picture by now; later checks count redraws from this
    // number.
    const int drawn = host->getBodyRenderCount();
    for (int tick = 0; tick < 3; ++tick)
    {
        v.audioSlots[1].levelLeft = 0.2f * (float) tick;
        c.show (v);
        paint();
    }
    // The level moved three times, yet the picture was reused: a meter has to be drawn apart from
    // the cached body, or each meter tick would cost a full redraw.
    EXPECT_EQ (host->getBodyRenderCount(), drawn);
    v.audioSlots[1].name = "Renamed";
    c.show (v);
    paint();
    EXPECT_EQ (host->getBodyRenderCount(), drawn + 1);

    // The sidebar colour preference is part of the picture: each change redraws it once.
    Virodad::setSlotSidebarColourMode ("Individual");
    paint();
    // The second paint must find the picture up to date: two paints after one change of mode add
    // one redraw, not two.
    paint();
    EXPECT_EQ (host->getBodyRenderCount(), drawn + 2);
    Virodad::setSlotSidebarGlobalColour (juce::Colour (0xff203040));
    Virodad::setSlotSidebarColourMode ("Global");
    // Colour and mode both changed since the last paint, but redrawing happens at paint time, so
    // the two changes together cost one redraw.
    paint();
    EXPECT_EQ (host->getBodyRenderCount(), drawn + 3);
    // The colour is kept outside the chain, so the palette's default is put back for tests that
    // run later in the same process.
    Virodad::setSlotSidebarGlobalColour (ThemePalette::instance().rackSidebarDefault);
}

// The three menus carry exactly the separators their layouts have: none in the
// MIDI-effect and background menus, and in the audio-effect menu only the ones
// that set off "Sidechain source..." and "Open in window".
TEST (RackChain, MenusHaveOnlyTheirOwnSeparators)
{
    Chain c;
    juce::StringArray items;
    // Replaces the harness's own catcher, which skips separators. This one writes them as "---"
    // and ignores whether an item is enabled, so disabled items appear here without " (off)".
    c.chain.showMenu = [&] (juce::PopupMenu& m, juce::Rectangle<int>, std::function<void (int)>) {
        items.clear();
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            items.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
    };
    auto v = instrumentTrack (1, 1);
    v.audioSlots[0].isInternal = true;
    // This built-in effect is what brings "Open in window" and the separator before it into the
    // audio menu.
    v.audioSlots[0].internalPluginId = "eqcurve";
    v.midiSlots[0].isInternal = true;
    c.show (v);

    auto audio = makeSlotIntent<ShowSlotContextMenuIntent> (c.chain.getViewModel().audioSlots[0].ref());
    c.chain.showSlotContextMenu (audio);
    EXPECT_EQ (items.joinIntoString ("|"), "Cut|Copy|Paste|Replace effect...|Delete|Select all|---|Open in window");

    auto midi = makeSlotIntent<ShowSlotContextMenuIntent> (c.chain.getViewModel().midiSlots[0].ref());
    c.chain.showSlotContextMenu (midi);
    EXPECT_EQ (items.joinIntoString ("|"), "Cut|Copy|Paste|Replace MIDI effect|Reset to defaults|Delete|Select all");

    c.chain.showRackContextMenu ({10, 10, 1, 1});
    EXPECT_EQ (items.joinIntoString ("|"), "Cut|Copy|Paste|Delete|Select all|Collapse all");
}

// The second and later slots that show one device under one name carry the
// chain's instance number after the panel's title ("Filter 2"); the first keeps
// the bare name.
TEST (RackChain, BuiltInPanelsShowTheirInstanceNumberInTheTitle)
{
    // The editors have to be registered before the model is shown, because the panels are created
    // then; otherwise the null checks below would fail.
    registerBuiltInEffectEditors();
    Chain c (1800, 260);
    auto v = instrumentTrack (0, 0);
    for (int i = 0; i < 2; ++i)
    {
        v.audioSlots.push_back (audioSlot (v.owner, i, "filter"));
        v.audioSlots.back().instanceNumber = i + 1;
    }
    auto m = midiSlot (v.owner, 0);
    m.isInternal = true;
    m.pluginPath = {};
    m.internalPluginId = "midi_arpeggiator";
    // The single MIDI slot is given number 3, which shows that the title takes the number from the
    // view model and does not count the panels in the chain.
    m.instanceNumber = 3;
    v.midiSlots.push_back (m);
    c.show (v);

    // Returns null both when no cell exists and when its panel is missing or of another type, so
    // the assertions below cover all these cases.
    auto panelOf = [&] (RackSlotKind kind, int index) -> ModulatableSlotComponent* {
        if (auto* h = c.chain.findSlotHost (kind, index))
            return dynamic_cast<ModulatableSlotComponent*> (h->getPanel());
        return nullptr;
    };
    auto* first = panelOf (RackSlotKind::AudioEffect, 0);
    auto* second = panelOf (RackSlotKind::AudioEffect, 1);
    auto* midi = panelOf (RackSlotKind::MidiEffect, 0);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (first->numberedTitle ("Filter"), "Filter");
    EXPECT_EQ (second->numberedTitle ("Filter"), "Filter 2");
    EXPECT_EQ (midi->numberedTitle ("Arp"), "Arp 3");

    // Runs when the variable names a folder; a normal run writes no file.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("rack-instance-numbers.png"));
        // A JUCE file stream opens an existing file at its end, so a second run would append to
        // the old picture. Going back to the start and truncating replaces it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (c.chain.createComponentSnapshot (c.chain.getLocalBounds(), true, 1.0f), out);
    }
}

// The instrument's modulators reach its own effects and, last, the sidebar's volume and pan.
TEST (RackChain, TheInstrumentsModulationTargetsEndWithItsSidebarKnobs)
{
    Chain c;
    RackInstrumentPanel* bound = nullptr;
    // Set before the first show, as the panel is bound while the chain builds its cells.
    c.chain.onInstrumentPanelBound = [&bound] (RackInstrumentPanel& p, const InstrumentSlotViewModel&) { bound = &p; };
    auto v = instrumentTrack (0, 2);
    v.instrument->instrumentKind = 2;
    v.instrument->internalInstrumentId = "test_instrument";
    c.show (v);
    ASSERT_NE (bound, nullptr);
    ASSERT_TRUE (bound->getModulationTargets);
    const auto roots = bound->getModulationTargets();
    // Guards the indexing below: two effects and two knobs make at least four entries, and the
    // last two are read from the end so that further entries in between do not matter.
    ASSERT_GE (roots.size(), 4u);
    EXPECT_EQ (roots[roots.size() - 2], &bound->sidebar.mixKnob);
    EXPECT_EQ (roots.back(), &bound->sidebar.panKnob);
    // Host 0 is the instrument, so host 1 is its first effect. The target is the effect's panel
    // where it has one, else the cell itself.
    EXPECT_EQ (roots[1], c.chain.getHost (1)->getPanel() != nullptr ? c.chain.getHost (1)->getPanel() : c.chain.getHost (1));
}
