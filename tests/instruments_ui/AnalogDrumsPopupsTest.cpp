/*
 * Exercises what the drum panel opens on top of itself: the output menu, the EQ pop-ups, the note
 * picker and the performance editor. Menu results are applied through a context made beforehand,
 * so no menu has to be shown; the other pop-ups are real call-out windows, opened by a click and
 * found through the panel's list of open boxes. Clicks and window deletion are asynchronous, so
 * the tests pump messages before looking. A running theme is lifetime: each pop-up belongs to one
 * engine, and the tests replace or destroy that engine, or the panel, while pop-ups and drags are
 * still active.
 */
#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"

#include "PanelTestSupport.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "instrumentpanels/common/NoteNames.h"
#include "widgets/InstrumentEQPopup.h"
#include "widgets/StatusHint.h"

#include <gtest/gtest.h>

namespace
{
using Choice = AnalogDrumsPanel::OutputTargetChoice;

// Binds a panel to a prepared engine and counts notifications. Engine and panel sit behind
// pointers so that a test can destroy either one early and see how the other copes.
struct DrumsRig
{
    DrumsRig()
    {
        ThemePalette::resetToDefaultsForTesting();
        engine->prepare (48000.0, 512);
        panel->setSize (AnalogDrumsPanel::panelWidth, 288);
        panel->onParametersChanged = [this] { ++notifications; };
        panel->bindEngine (engine.get());
    }
    ~DrumsRig()
    {
        // The panel goes first and closes its call-outs while the engine and the home folder still
        // exist; the pumping afterwards lets the pending deletions run before those go too.
        panel.reset();
        VirodadTest::pumpMessages (30); // dismissed call-outs are deleted asynchronously
    }

    std::vector<juce::int64> targets (int voice) const { return engine->getVoiceOutputTargets (voice); }
    // Lists the boxes that count as open. A dismissed box is hidden at once but deleted later, so
    // the visibility check makes it count as closed without any pumping; entries whose box is
    // already deleted yield null and are skipped. The panel must still exist when this is called.
    std::vector<juce::CallOutBox*> openBoxes() const
    {
        std::vector<juce::CallOutBox*> boxes;
        for (auto& t : panel->openCallOuts)
            if (auto* box = t.box.getComponent(); box != nullptr && box->isVisible())
                boxes.push_back (box);
        return boxes;
    }
    // Looks at the content of the last box in the panel's list, which the tests use as the one
    // opened last. Gives null when no box is open, when the box has no child, or when its content
    // is of another type, so callers check the result before using it.
    template <typename Content> Content* lastPopup() const
    {
        auto boxes = openBoxes();
        if (boxes.empty() || boxes.back()->getNumChildComponents() == 0)
            return nullptr;
        return dynamic_cast<Content*> (boxes.back()->getChildComponent (0));
    }

    PanelTest::HomeUnlessGiven home; // first: the engine reads "Init" there and the panel seeds it
    std::unique_ptr<AnalogDrumsEngine> engine = std::make_unique<AnalogDrumsEngine>();
    std::unique_ptr<AnalogDrumsPanel> panel = std::make_unique<AnalogDrumsPanel>();
    int notifications = 0;
};

// Plays a press, one drag and a release on a band's handle. The target is given in the popup's
// coordinates, while mouse events are relative to the handle, so the handle's position is
// subtracted. It is read again for the release because the drag may have moved the handle.
void dragHandle (InstrumentEQPopup& popup, int band, juce::Point<float> to)
{
    auto& handle = *popup.getHandle (band);
    const auto start = handle.getLocalBounds().getCentre().toFloat();
    handle.mouseDown (VirodadTest::mouseEventOn (handle, start));
    handle.mouseDrag (VirodadTest::dragEventOn (handle, start, to - handle.getPosition().toFloat()));
    handle.mouseUp (VirodadTest::mouseEventOn (handle, to - handle.getPosition().toFloat()));
}

// Items of a menu in order: id (0 for headers and separators), text, ticked.
struct Item
{
    int id;
    juce::String text;
    bool ticked;
    // Needed for comparing whole vectors of items, which checks order, ids, texts and ticks in one
    // expectation.
    bool operator== (const Item& o) const { return id == o.id && text == o.text && ticked == o.ticked; }
};
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        // Separators and headers share id 0, so a separator gets the text "---" to tell the two
        // apart in the expected lists.
        items.push_back ({i.itemID, i.isSeparator ? juce::String ("---") : i.text, i.isTicked});
    }
    return items;
}
} // namespace

TEST (AnalogDrumsOutputMenu, ListsEveryDestinationWithItsTickAndLeavesEmptyBlocksOut)
{
    DrumsRig r;
    // With no destinations set, the menu has just its two fixed entries and neither of the section
    // headers.
    EXPECT_EQ (itemsOf (r.panel->makeVoiceOutputMenu (2)),
               (std::vector<Item>{{100, "Instrument Output", true}, {101, "Master", false}}));
    r.panel->setOutputTargetChoices ({{7001, "Drum Bus"}, {7002, "Reverb Bus"}}, {{9001, "Out 3/4"}});
    // Target 0 is the master and 7002 the second bus. Menu ids are a base plus the list index, so
    // that bus appears as 200 + 1 = 201, and the audio outputs count from 400.
    r.engine->setVoiceOutputTargets (2, {0, 7002});
    EXPECT_EQ (itemsOf (r.panel->makeVoiceOutputMenu (2)),
               (std::vector<Item>{{100, "Instrument Output", false},
                                  {101, "Master", true},
                                  {0, "---", false},
                                  {0, "Send to Bus Track", false},
                                  {200, "Drum Bus", false},
                                  {201, "Reverb Bus", true},
                                  {0, "---", false},
                                  {0, "Send to Audio Interface", false},
                                  {400, "Out 3/4", false}}));
}

TEST (AnalogDrumsOutputMenu, TickingAndUntickingWalksTheVoiceBetweenDestinations)
{
    DrumsRig r;
    struct Step
    {
        int item;
        std::vector<juce::int64> expected;
    };
    // Master joins the instrument output; the instrument output leaves; the
    // master leaves too, and the emptied list falls back to the instrument output.
    const Step steps[] = {{101, {-1, 0}}, {100, {0}}, {101, {-1}}, {101, {-1, 0}}};
    // Goes up by one per step, so a toggle that reports twice or not at all fails at the step
    // where it happens.
    int expectedNotifications = 0;
    for (const auto& step : steps)
    {
        // The context is built anew for each step, as if the menu were opened again, while the
        // voice's targets carry over from the step before.
        AnalogDrumsPanel::applyOutputMenuResult (r.panel->makeOutputMenuContext (4), step.item);
        EXPECT_EQ (r.targets (4), step.expected) << "item " << step.item;
        EXPECT_EQ (r.notifications, ++expectedNotifications);
    }
    EXPECT_EQ (r.targets (3), (std::vector<juce::int64>{-1})); // other voices untouched
}

TEST (AnalogDrumsOutputMenu, APresetSavedFromThePanelCarriesNoRouting)
{
    DrumsRig r;
    r.panel->toggleVoiceOutputTarget (6, 0);
    // Makes sure the full state does hold the routing; otherwise its absence from the preset state
    // would prove nothing.
    ASSERT_TRUE (r.engine->getState().hasProperty ("voiceOutputTargets"));
    const auto saved = r.panel->presetBar.getCurrentState();
    EXPECT_TRUE (saved.isObject());
    EXPECT_FALSE (saved.hasProperty ("voiceOutputTargets"));
    auto full = r.engine->getState().getDynamicObject()->clone();
    full->removeProperty ("voiceOutputTargets");
    EXPECT_EQ (juce::JSON::toString (saved), juce::JSON::toString (juce::var (full.get()))) << "everything else is kept";
}

TEST (AnalogDrumsOutputMenu, AResultSelectsFromTheListsTheMenuWasBuiltWith)
{
    DrumsRig r;
    r.panel->setOutputTargetChoices ({{7001, "Drum Bus"}, {7002, "Reverb Bus"}}, {{9001, "Out 3/4"}});
    // Holds copies of both destination lists. After the lists change below, 201 must still mean
    // 7002, although index 1 of the new bus list is 7001, and 400 must still mean 9001, although
    // the new audio list is empty.
    const auto context = r.panel->makeOutputMenuContext (1);
    // A bus track added while the menu is open shifts nothing in it.
    r.panel->setOutputTargetChoices ({{7005, "New Bus"}, {7001, "Drum Bus"}, {7002, "Reverb Bus"}}, {});
    AnalogDrumsPanel::applyOutputMenuResult (context, 201);
    AnalogDrumsPanel::applyOutputMenuResult (context, 400);
    EXPECT_EQ (r.targets (1), (std::vector<juce::int64>{-1, 7002, 9001}));
    EXPECT_EQ (r.notifications, 2);

    // Dismissal, ids outside the copied lists and unknown ids do nothing.
    for (const int result : {0, 202, 401, 150, 99, -3})
        AnalogDrumsPanel::applyOutputMenuResult (context, result);
    EXPECT_EQ (r.targets (1), (std::vector<juce::int64>{-1, 7002, 9001}));
    EXPECT_EQ (r.notifications, 2);

    // A menu opened for an engine that is gone, or for one the panel no longer shows, stays silent.
    auto other = std::make_unique<AnalogDrumsEngine>();
    // The first engine is still alive but no longer shown. Choosing Master from its old menu must
    // change neither that engine nor the newly bound one.
    r.panel->bindEngine (other.get());
    AnalogDrumsPanel::applyOutputMenuResult (context, 101);
    EXPECT_EQ (r.targets (1), (std::vector<juce::int64>{-1, 7002, 9001}));
    EXPECT_EQ (other->getVoiceOutputTargets (1), (std::vector<juce::int64>{-1}));
    const auto contextOfOther = r.panel->makeOutputMenuContext (1);
    // Here the engine behind the context is destroyed, so applying the result has to notice that
    // before it reaches for the engine.
    other.reset();
    AnalogDrumsPanel::applyOutputMenuResult (contextOfOther, 101);
    EXPECT_EQ (r.notifications, 2);
}

class AnalogDrumsEqPopups : public ::testing::Test
{
protected:
    // Call-outs need a working desktop. A fatal failure in SetUp makes GoogleTest skip the test
    // body, so no test runs without one.
    void SetUp() override { ASSERT_TRUE (VirodadTest::prepareDesktopForWindows()); }
    // Constructed with the fixture object, before SetUp runs, and destroyed after TearDown.
    DrumsRig r;
};

TEST_F (AnalogDrumsEqPopups, TheVoiceEqShowsTheVoiceAndADragWritesOnlyItsEqValues)
{
    auto mix = r.engine->getVoiceEq (3);
    mix.gain = 0.6f;
    mix.pan = -0.25f;
    mix.eqHpFreq = 80.0f;
    mix.eq2Gain = 4.5f;
    mix.eqLpFreq = 12000.0f;
    r.engine->setVoiceEq (3, mix);
    // Read back from the engine, so the comparisons below use what it stored and not what was
    // passed in.
    const auto before = r.engine->getVoiceEq (3);

    r.panel->strips[3].eqButton.triggerClick();
    // The click is only posted by triggerClick, so the box exists after messages have been pumped.
    VirodadTest::pumpMessages (20);
    auto* popup = r.lastPopup<InstrumentEQPopup>();
    ASSERT_NE (popup, nullptr);
    const auto& bands = popup->getBands();
    // The five bands are in a fixed order: band 0 shows the high-pass with kind 0, band 2 a gain
    // band with kind 1, and band 4 the low-pass with kind 2.
    EXPECT_EQ (bands[0].kind, 0);
    EXPECT_FLOAT_EQ (bands[0].frequency, before.eqHpFreq);
    EXPECT_EQ (bands[2].kind, 1);
    EXPECT_FLOAT_EQ (bands[2].gain, before.eq2Gain);
    EXPECT_EQ (bands[4].kind, 2);
    EXPECT_FLOAT_EQ (bands[4].frequency, before.eqLpFreq);

    const auto graph = popup->getGraphArea();
    // Takes the low-pass handle to the middle of the graph, to the left of its 12 kHz start, so
    // the frequency must fall.
    dragHandle (*popup, 4, {graph.getX() + graph.getWidth() * 0.5f, graph.getY() + 10.0f});
    const auto after = r.engine->getVoiceEq (3);
    EXPECT_LT (after.eqLpFreq, before.eqLpFreq);
    EXPECT_FLOAT_EQ (after.eqLpFreq, popup->getBands()[4].frequency);
    EXPECT_GE (r.notifications, 1);
    // Nothing but the low-pass values moved: gain, pan and the other bands are as they were.
    auto expected = before;
    // Both low-pass values are taken over from the result, because a drag that also moves
    // vertically may change the Q. After that, any remaining difference is a value the drag should
    // have left alone.
    expected.eqLpFreq = after.eqLpFreq;
    expected.eqLpQ = after.eqLpQ;
    // Comparing the complete JSON texts covers every value the conversion writes, without naming
    // each one here.
    EXPECT_EQ (juce::JSON::toString (instrumentElementMixToVar (after)), juce::JSON::toString (instrumentElementMixToVar (expected)));
    EXPECT_EQ (r.engine->getVoiceEq (2).eqLpFreq, 20000.0f);
}

TEST_F (AnalogDrumsEqPopups, TheMasterEqOpensOnTheEnginesBandsAndWritesThemBack)
{
    r.panel->masterEqButton.triggerClick();
    VirodadTest::pumpMessages (20);
    auto* popup = r.lastPopup<InstrumentEQPopup>();
    ASSERT_NE (popup, nullptr);
    InstrumentEqSettings shown;
    ASSERT_TRUE (r.engine->getMasterEq (shown));
    for (int i = 0; i < 5; ++i)
    {
        // Engine types 0 and 2 keep their number as the band kind; whatever else the engine holds
        // is shown as kind 1.
        EXPECT_EQ (popup->getBands()[(size_t) i].kind, shown.bands[i].type == 0 || shown.bands[i].type == 2 ? shown.bands[i].type : 1);
        EXPECT_FLOAT_EQ (popup->getBands()[(size_t) i].frequency, shown.bands[i].frequency);
    }
    const auto graph = popup->getGraphArea();
    // Ends 8 px below the top edge of the graph, where the gain must come out above 6. The
    // frequency may move as well and is not checked.
    dragHandle (*popup, 2, {graph.getCentreX(), graph.getY() + 8.0f});
    InstrumentEqSettings written;
    ASSERT_TRUE (r.engine->getMasterEq (written));
    EXPECT_GT (written.bands[2].gain, 6.0f);
    EXPECT_FLOAT_EQ (written.bands[2].gain, popup->getBands()[2].gain);
    EXPECT_GE (r.notifications, 1);
}

TEST_F (AnalogDrumsEqPopups, PopUpsCloseWithTheirEngineAndAStalePopUpWritesNothing)
{
    r.panel->masterEqButton.triggerClick();
    r.panel->strips[0].eqButton.triggerClick();
    VirodadTest::pumpMessages (20);
    // Both boxes have to be open at the same time. The last one belongs to voice 0, which is why
    // the stale drag below is checked against that voice's low-pass.
    ASSERT_EQ (r.openBoxes().size(), 2u);
    auto* popup = r.lastPopup<InstrumentEQPopup>();
    ASSERT_NE (popup, nullptr);
    // Turns null when the content is deleted, which makes it usable both for reaching the stale
    // popup and for waiting until it has gone.
    juce::Component::SafePointer<juce::Component> kept (popup);

    // Another engine bound: the pop-ups of the first close, and one still around writes nothing.
    auto second = std::make_unique<AnalogDrumsEngine>();
    r.panel->bindEngine (second.get());
    // Holds without pumping, because closing hides the boxes at once; their contents may live on
    // until messages run, and that is the gap tested next.
    EXPECT_TRUE (r.openBoxes().empty());
    if (auto* stale = dynamic_cast<InstrumentEQPopup*> (kept.getComponent()))
    {
        const auto graph = stale->getGraphArea();
        dragHandle (*stale, 4, {graph.getCentreX(), graph.getCentreY()});
        // 20000 is the untouched low-pass value. Neither the old engine nor the new one may take
        // the drag of a popup whose binding has ended.
        EXPECT_EQ (r.engine->getVoiceEq (0).eqLpFreq, 20000.0f);
        EXPECT_EQ (second->getVoiceEq (0).eqLpFreq, 20000.0f);
    }
    EXPECT_EQ (r.notifications, 0);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return kept == nullptr; }));

    // A pop-up opened for the bound engine stays through a rebinding to it and closes when it goes.
    r.panel->showVoiceEqPopup (5, r.panel->getScreenBounds());
    ASSERT_EQ (r.openBoxes().size(), 1u);
    // Binding the engine that is already bound must not count as a change of engine, so the box
    // stays open.
    r.panel->bindEngine (second.get());
    EXPECT_EQ (r.openBoxes().size(), 1u);
    // The panel is not told about this. Its next tick has to find out that the engine is gone and
    // close the box.
    second.reset();
    r.panel->tickNow();
    EXPECT_TRUE (r.openBoxes().empty());

    // Without a live engine nothing opens; a voice outside the kit opens nothing either.
    r.panel->showMasterEqPopup();
    r.panel->showPerformanceEditor();
    // A live engine is bound first, so that the two calls below are refused for their voice
    // numbers, 10 and -1, and not for want of an engine. The kit's voices run from 0 to 9.
    r.panel->bindEngine (r.engine.get());
    r.panel->showVoiceEqPopup (10, {});
    r.panel->showVoiceEqPopup (-1, {});
    EXPECT_TRUE (r.openBoxes().empty());

    // The panel's destruction closes what it opened.
    r.panel->showVoiceEqPopup (1, r.panel->getScreenBounds());
    // The box is remembered here because openBoxes reads the panel's list and cannot be called
    // once the panel is destroyed.
    juce::Component::SafePointer<juce::CallOutBox> box (r.openBoxes().front());
    r.panel.reset();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return box == nullptr; }));
}

using PanelTest::openNotePicker;

// The strip's note button opens the picker with the other voices' notes
// marked; a note the engine plays while it is open picks it for the voice.
TEST_F (AnalogDrumsEqPopups, TheNotePickerMarksTheOtherVoicesAndAPlayedNotePicks)
{
    auto& strip = r.panel->strips[2];
    strip.noteButton.triggerClick();
    NoteSelector* picker = nullptr;
    // The predicate also stores the picker it finds, so the pointer is valid for use as soon as
    // the wait succeeds.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (picker = openNotePicker()) != nullptr; }));
    // Collected in voice order with voice 2 left out; the comparison is between vectors, so the
    // keyboard must mark the notes in this order too.
    std::vector<int> others;
    for (int v = 0; v < AnalogDrumsEngine::strips; ++v)
        if (v != 2)
            others.push_back (r.engine->voiceNote[(size_t) v]);
    EXPECT_EQ (picker->getKeyboard().markedNotes, others);

    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    // Rendering lets the engine take in note 45. The picker learns of it in its own tick, and the
    // choice reaches the voice while messages are pumped.
    r.engine->render (out, midi);
    picker->tick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return r.engine->voiceNote[2] == 45; }));
    EXPECT_EQ (strip.noteButton.getButtonText(), midiNoteName (45));
    EXPECT_EQ (r.notifications, 1);
    if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    // Waits until the picker has gone, so that it cannot be found by a later test that looks for
    // an open one.
    VirodadTest::pumpMessagesUntil ([] { return openNotePicker() == nullptr; });
}

class AnalogDrumsPerformance : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (VirodadTest::prepareDesktopForWindows()); }
    // The handler is shared by the whole program, and one test installs a lambda that refers to a
    // local list. It is cleared after the test body, before the rig is destroyed, so a hint given
    // during that destruction cannot reach the dead list.
    void TearDown() override { Virodad::statusHintHandler() = nullptr; }

    // Opens the editor by a click on the panel's button. Gives null if it did not open, so callers
    // assert on the result first.
    AnalogDrumsPerformanceEditor* open()
    {
        r.panel->modMatrixButton.triggerClick();
        VirodadTest::pumpMessages (20);
        return r.lastPopup<AnalogDrumsPerformanceEditor>();
    }

    // A press on a cell, dragged upward in steps; the release only when asked.
    static void dragCell (AnalogDrumsPerformanceEditor& editor, int row, int column, int steps, bool release = true)
    {
        auto& m = editor.getMatrix();
        const auto start = m.cellBounds (row, column).getCentre();
        m.mouseDown (VirodadTest::mouseEventOn (m, start));
        for (int i = 1; i <= steps; ++i)
            m.mouseDrag (VirodadTest::dragEventOn (m, start, start.translated (0.0f, -3.0f * (float) i)));
        if (release)
            m.mouseUp (VirodadTest::mouseEventOn (m, start.translated (0.0f, -3.0f * (float) steps)));
    }
    // Reads the amount from the engine and not from the editor, so the checks see what was really
    // written.
    float cell (int row, int column) const
    {
        return AnalogDrumsEngine::readMatrixCell (r.engine->getPerformanceMatrix(), row, column);
    }

    DrumsRig r;
};

TEST_F (AnalogDrumsPerformance, ACellDragWritesAsItGoesAndReportsOnceAtRelease)
{
    juce::StringArray hints;
    Virodad::statusHintHandler() = [&hints] (const juce::String& text) { hints.add (text); };
    auto* editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (r.panel->performanceEditor.get(), editor);

    dragCell (*editor, 0, 0, 10, false);
    // Ten steps of 3 px make 30 px, and 150 px would cover a span of 2, so the cell holds 30 / 150
    // * 2 = 0.4 before the button is released.
    EXPECT_NEAR (cell (0, 0), 30.0f / 150.0f * 2.0f, 1.0e-4f);
    EXPECT_EQ (r.notifications, 0);
    auto& m = editor->getMatrix();
    // The release ends the drag and raises its single notification, however many drag events came
    // before it.
    m.mouseUp (VirodadTest::mouseEventOn (m, m.cellBounds (0, 0).getCentre()));
    EXPECT_EQ (r.notifications, 1);
    ASSERT_FALSE (hints.isEmpty());
    EXPECT_EQ (hints[hints.size() - 1], "Mod matrix: Mod wheel > Drum pitch " + AnalogDrumsEngine::formatMatrixAmount (0, cell (0, 0)));

    // A reset from the cell menu reports at once.
    m.handleCellMenuResult (0, 0, 1);
    EXPECT_EQ (cell (0, 0), 0.0f);
    EXPECT_EQ (r.notifications, 2);

    // An outside change (undo, a preset) shows at the next tick.
    auto cells = r.engine->getPerformanceMatrix();
    AnalogDrumsEngine::writeMatrixCell (cells, 2, 3, -0.5f);
    // Written behind the editor's back; getDepth then tells whether the grid followed after the
    // tick.
    r.engine->setPerformanceMatrix (cells);
    r.panel->tickNow();
    EXPECT_FLOAT_EQ (m.getDepth (2, 3), -0.5f);
}

TEST_F (AnalogDrumsPerformance, PolyPressureCannotReachTheMasterDestinations)
{
    auto* editor = open();
    ASSERT_NE (editor, nullptr);
    // Row 3 is poly pressure and columns 4 and 5 are the master destinations, so two of the 24
    // cells are locked.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ (AnalogDrumsPerformanceEditor::isCellEditable (row, column), !(row == 3 && column >= 4));
    for (const int column : {4, 5})
    {
        // In an editable cell these 60 px would give 0.8; here the cell has to stay at 0.
        dragCell (*editor, 3, column, 20);
        EXPECT_EQ (cell (3, column), 0.0f);
    }
    dragCell (*editor, 3, 3, 20);
    EXPECT_GT (cell (3, 3), 0.0f);
    // The drag on (3, 3) accounts for this one, so the two drags on locked cells reported nothing.
    EXPECT_EQ (r.notifications, 1);
}

TEST_F (AnalogDrumsPerformance, ACutOffDragReportsOnceWhenThePanelRebindsOrGoes)
{
    auto* editor = open();
    ASSERT_NE (editor, nullptr);
    // Left without a release, so the drag is still running when the panel changes engines. The
    // rebinding has to report it, or the edit already written would go unannounced.
    dragCell (*editor, 1, 4, 8, false);
    auto other = std::make_unique<AnalogDrumsEngine>();
    r.panel->bindEngine (other.get());
    EXPECT_EQ (r.notifications, 1);
    EXPECT_TRUE (r.openBoxes().empty());
    // What is left of it edits nothing and shows disabled.
    if (auto* stale = r.panel->performanceEditor.get())
    {
        stale->refresh();
        EXPECT_FALSE (stale->isEnabled());
        dragCell (*stale, 0, 1, 8);
        EXPECT_EQ (AnalogDrumsEngine::readMatrixCell (other->getPerformanceMatrix(), 0, 1), 0.0f);
    }
    EXPECT_EQ (r.notifications, 1);

    // A release that never comes is noticed at the next tick; the late release adds nothing.
    editor = open();
    ASSERT_NE (editor, nullptr);
    dragCell (*editor, 1, 1, 8, false);
    r.panel->tickNow();
    EXPECT_EQ (r.notifications, 2);
    auto& m = editor->getMatrix();
    // The tick has already ended and reported this drag, so the release that follows must not
    // report it again.
    m.mouseUp (VirodadTest::mouseEventOn (m, m.cellBounds (1, 1).getCentre()));
    EXPECT_EQ (r.notifications, 2);

    // The call-out closed under a drag (a click elsewhere, the program leaving the front).
    juce::Component::SafePointer<juce::Component> gone (editor);
    dragCell (*editor, 1, 2, 8, false);
    editor->findParentComponentOfClass<juce::CallOutBox>()->dismiss();
    // Once the editor has been deleted, the drag it was in must have been reported, and just once.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return gone == nullptr; }));
    EXPECT_EQ (r.notifications, 3);

    editor = open();
    ASSERT_NE (editor, nullptr);
    dragCell (*editor, 2, 0, 8, false);
    // The counter belongs to the rig and outlives the panel, so the notification sent during the
    // panel's destruction can still be counted.
    r.panel.reset();
    EXPECT_EQ (r.notifications, 4);
}

TEST_F (AnalogDrumsPerformance, GroupHiHatsFindsAFreeChokeGroupOrStaysOff)
{
    auto* editor = open();
    ASSERT_NE (editor, nullptr);
    auto& toggle = editor->getGroupHatsButton();
    EXPECT_EQ (toggle.getButtonText(), "Group hi-hats");

    // Voices 5, 6 and 7 are the hats. With 1 and 2 taken, the first free choke group is 3. Hats
    // that already share group 5 keep it and still report one edit. When other voices occupy 1 to
    // 7, no group is left, so the hats stay at 0 and nothing is reported.
    struct Case
    {
        const char* name;
        std::array<std::uint8_t, 10> groups;
        bool grouped;
        std::uint8_t hatGroup; // after switching on; 0: left as they were
        int notifications;
    };
    const Case cases[] = {
        {"free groups", {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, true, 3, 1},
        {"already grouped", {0, 0, 0, 0, 0, 5, 5, 5, 0, 0}, true, 5, 1},
        {"all taken", {1, 2, 3, 4, 5, 0, 0, 0, 6, 7}, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        auto kit = r.engine->getKitSettings();
        kit.chokeGroups = c.groups;
        r.engine->setKitSettings (kit);
        editor->refresh();
        const int before = r.notifications;
        EXPECT_EQ (toggle.isEnabled(), c.name != juce::String ("all taken") || AnalogDrumsEngine::areHatsGrouped (kit)) << c.name;
        // The state is set silently and the handler called directly, so it also runs in the case
        // where the button is disabled. The handler must then switch the toggle back off itself
        // when no group is free.
        toggle.setToggleState (true, juce::dontSendNotification);
        toggle.onClick();
        EXPECT_EQ (toggle.getToggleState(), c.grouped) << c.name;
        EXPECT_EQ (r.notifications - before, c.notifications) << c.name;
        const auto after = r.engine->getKitSettings();
        for (const int hat : {5, 6, 7})
            EXPECT_EQ (after.chokeGroups[(size_t) hat], c.grouped ? c.hatGroup : c.groups[(size_t) hat]) << c.name;
    }
}

TEST_F (AnalogDrumsPerformance, TheRowsShowTheLiveControllerLevels)
{
    auto* editor = open();
    ASSERT_NE (editor, nullptr);
    juce::AudioBuffer<float> out (2, 256);
    // Sends messages at the start of one block, renders it and ticks the panel, so that the rows
    // show the result as soon as this returns.
    auto play = [&] (std::initializer_list<juce::MidiMessage> messages) {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        r.engine->render (out, midi);
        r.panel->tickNow();
    };
    std::vector<juce::MidiMessage> pressures;
    // One pressure message per voice: 89 on voice 3 and 25 on the others. The poly pressure row
    // must show the highest, 89 / 127, and not the last one received.
    for (int v = 0; v < AnalogDrumsEngine::strips; ++v)
        pressures.push_back (juce::MidiMessage::aftertouchChange (1, r.engine->voiceNote[(size_t) v], v == 3 ? 89 : 25));
    juce::MidiBuffer midi;
    for (const auto& m : pressures)
        midi.addEvent (m, 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    // A wheel value of 0 is the bottom of the 14-bit range, whose centre is 8192, so the row reads
    // -1. Controller 1 at 127 reads 1, and channel pressure 64 reads 64 / 127.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 0);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 64), 0);
    r.engine->render (out, midi);
    r.panel->tickNow();
    const auto& m = editor->getMatrix();
    EXPECT_NEAR (m.getSourceValue (0), 1.0f, 1.0e-6f);
    EXPECT_NEAR (m.getSourceValue (1), -1.0f, 1.0e-6f);
    EXPECT_NEAR (m.getSourceValue (2), 64.0f / 127.0f, 1.0e-6f);
    EXPECT_NEAR (m.getSourceValue (3), 89.0f / 127.0f, 1.0e-6f);

    play ({juce::MidiMessage::controllerEvent (1, 121, 0)}); // reset all controllers
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ (m.getSourceValue (row), 0.0f) << row;
}

TEST (AnalogDrumsPerformanceEditor, GoldenImageAndSize)
{
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    AnalogDrumsEngine engine;
    auto cells = engine.getPerformanceMatrix();
    AnalogDrumsEngine::writeMatrixCell (cells, 0, 0, 0.5f);
    AnalogDrumsEngine::writeMatrixCell (cells, 1, 4, -0.75f);
    AnalogDrumsEngine::writeMatrixCell (cells, 3, 3, 1.0f);
    engine.setPerformanceMatrix (cells);
    // The editor is built without a panel: the first callback always answers true and the second
    // does nothing.
    AnalogDrumsPerformanceEditor editor (&engine, [] { return true; }, [] {});
    editor.setLookAndFeel (&look);
    // The grid's cells are 27 x 21 and the labels fit beside and above them.
    const auto& m = editor.getMatrix();
    EXPECT_FLOAT_EQ (m.cellBounds (0, 0).getWidth(), 27.0f);
    EXPECT_FLOAT_EQ (m.cellBounds (0, 0).getHeight(), 21.0f);
    // At least 32 px have to remain to the left of the first cell and above it, since the row and
    // column labels are drawn there.
    EXPECT_GE (m.cellBounds (0, 0).getX(), 32.0f);
    EXPECT_GE (m.cellBounds (0, 0).getY(), 32.0f);
    EXPECT_GE (editor.getGroupHatsButton().getHeight(), 20);
    EXPECT_LE (editor.getGroupHatsButton().getBottom(), editor.getHeight());
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff101010)); // the EQ call-outs' ground
        // Paints the editor together with its child components, so the grid and the button are
        // both in the compared picture.
        editor.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (image, PanelTest::goldenFile ("drumsPerformanceEditor.png")));
    // Detaches the look before either object is destroyed; a component must not be left pointing
    // at a deleted one.
    editor.setLookAndFeel (nullptr);
}
