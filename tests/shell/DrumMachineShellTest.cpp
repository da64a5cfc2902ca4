/*
 * Drives drum instruments in the running window and checks that edits made on their panels arrive
 * in the store, the undo history, the audio engine and the saved project. Both fixtures load an
 * instrument on the track at index 1, select that track, open the Rack tab and wait until the
 * panel shows, so a test body starts with a usable panel. Panels are looked up in the rack chain
 * on request, since a refresh or a load may replace them. Store changes reach panels and engine
 * through the message loop, so most checks pump messages until a condition holds instead of
 * reading at once.
 */
#include "ShellFakes.h"
#include "shell/ShellTabStrip.h"
#include "ShellMaker.h"
#include "shell/ProjectLifecycleController.h"

#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/sfz/SfzInstrumentPanel.h"
#include "widgets/InstrumentEQPopup.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "Common/TrackColourThemes.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;

// The running window with the demo project and a drum machine on track 2,
// shown in the Rack tab.
class DrumMachineShell : public VirodadTest::DemoShellWindowFixture
{
protected:
    // The ASSERTs matter here: after a fatal failure in SetUp, GoogleTest skips the test body,
    // which uses panel() without a null check.
    void SetUp() override
    {
        ASSERT_TRUE (openDemoWindow());
        ASSERT_GE (store().getState().tracks.size(), 2u);
        store().dispatch (LoadInternalInstrumentAction{1, "analogdrums", {}, makeActionUndoInfo ("Load instrument", true, false)});
        store().dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel() != nullptr && panel()->isShowing(); }));
    }

    StateStore& store() { return shell->getStore(); }

    // Finds the panel by its type, whatever its place in the chain, and gives null while no slot
    // holds one. The pointer is not owned by the caller.
    AnalogDrumsPanel* panel()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* drums = dynamic_cast<AnalogDrumsPanel*> (chain.getHost (i)->getInstrumentPanel()))
                return drums;
        return nullptr;
    }

    // Reads the store's copy, not the panel's. Call it only once the panel has stored its state:
    // indexing a juce::var by number needs a real array behind it.
    juce::var storedTargets (int voice)
    {
        return store().getState().tracks[1].internalInstrumentState["voiceOutputTargets"][voice];
    }
};

// A bus track added to the project shows in the voices' output menus; a
// voice sent there is one "Update internal instrument" step that undo takes back.
TEST_F (DrumMachineShell, BusTracksReachTheVoiceOutputMenuAndARoutingIsOneUndoStep)
{
    store().dispatch (AddTrackAction{(int) TrackState::Type::Bus, -1, store().nextEntityId(), {}, "Drum Bus", -1,
                                     makeActionUndoInfo ("Add track", true, false)});
    // The new track is expected at the end of the list, so its id is read back from there.
    const auto busId = store().getState().tracks.back().trackId;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        const auto& buses = panel()->busTrackTargets;
        return std::any_of (buses.begin(), buses.end(), [busId] (const auto& b) { return b.id == busId; });
    }));
    const auto& buses = panel()->busTrackTargets;
    // This is the position in the panel's own list of buses, not the track's index; the menu
    // numbers its bus items from busTrackItemBase by that position, so the first bus has the base
    // itself as its item id.
    const int index = (int) (std::find_if (buses.begin(), buses.end(), [busId] (const auto& b) { return b.id == busId; })
                             - buses.begin());

    // Counted after the bus track was added, so that step is not mistaken for the routing's.
    const auto undoBefore = store().getUndoCount();
    // Hands over the chosen item id directly, so no menu has to be opened. The panel shows the new
    // route at once, while the undo step arrives only after messages have run.
    AnalogDrumsPanel::applyOutputMenuResult (panel()->makeOutputMenuContext (0), AnalogDrumsPanel::busTrackItemBase + index);
    EXPECT_TRUE (panel()->isVoiceRoutedTo (0, busId));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    // The pick adds to the voice's targets instead of replacing them: the default -1 stays in
    // front of the bus. The true argument puts the JSON on one line, which the text comparison
    // relies on.
    EXPECT_EQ (juce::JSON::toString (storedTargets (0), true), "[-1, " + juce::String (busId) + "]");

    store().dispatch (UndoAction{});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !panel()->isVoiceRoutedTo (0, busId); }));
    EXPECT_TRUE (panel()->isVoiceRoutedTo (0, -1));
}

// A drag across a cell of the modulation matrix is one undo step; undo shows
// on the open editor.
TEST_F (DrumMachineShell, AMatrixDragIsOneUndoStepAndUndoShowsInTheOpenEditor)
{
    // triggerClick only posts the click, so the editor does not exist until messages have been
    // pumped.
    panel()->modMatrixButton.triggerClick();
    AnalogDrumsPerformanceEditor* editor = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        editor = panel()->performanceEditor.get();
        return editor != nullptr && editor->isShowing();
    }));
    auto& m = editor->getMatrix();
    const auto start = m.cellBounds (0, 3).getCentre();
    const auto undoBefore = store().getUndoCount();
    m.mouseDown (VirodadTest::mouseEventOn (m, start));
    // Twelve moves of 4 pixels each end 48 pixels above the start, the same point at which the
    // button is released.
    for (int i = 1; i <= 12; ++i)
        m.mouseDrag (VirodadTest::dragEventOn (m, start, start.translated (0.0f, -4.0f * (float) i)));
    m.mouseUp (VirodadTest::mouseEventOn (m, start.translated (0.0f, -48.0f)));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    // The wait above ends as soon as the first step appears. Pumping on gives a second, late step
    // the chance to show before the count is checked again.
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    // The cell starts at 0, as the undo below confirms. In the save test a 30 pixel drag gives
    // 0.4; at that rate 48 pixels give 0.64.
    EXPECT_GT (m.getDepth (0, 3), 0.5f);
    EXPECT_TRUE (shell->getStatusLabel().getText().startsWith ("Mod matrix: Mod wheel > Drum level "))
        << shell->getStatusLabel().getText();

    store().dispatch (UndoAction{});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        // The editor is fetched again and must still be open, so the value seen comes from a
        // refresh and not from reopening it.
        auto* open = panel()->performanceEditor.get();
        return open != nullptr && open->getMatrix().getDepth (0, 3) == 0.0f;
    }));
}

// A stored drum machine state that is a JSON array, not an object, leaves the
// running drum machine's sound as it was.
TEST_F (DrumMachineShell, AnArrayInPlaceOfTheStateLeavesTheSoundAsItWas)
{
    auto* drums = engine.getTrack (1)->builtInInstrument;
    ASSERT_NE (drums, nullptr);
    // getState returns a juce::var around a shared object, so setting the property through
    // getDynamicObject changes what edited holds.
    auto edited = drums->getState();
    edited.getDynamicObject()->setProperty ("masterVolume", 1.5);
    store().dispatch (SetInternalInstrumentStateAction{1, edited, makeActionUndoInfo ("Update internal instrument", true, true)});
    // Shows first that a proper object does reach the running instrument; without this, the
    // unchanged volume at the end would prove nothing.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (double) drums->getState()["masterVolume"] == 1.5; }));

    juce::Array<juce::var> notAnObject{1, 2, 3};
    store().dispatch (SetInternalInstrumentStateAction{1, juce::var (notAnObject),
                                                       makeActionUndoInfo ("Update internal instrument", true, true)});
    // No change is expected, so there is no condition to wait for; a fixed stretch of pumping
    // gives the array time to arrive.
    VirodadTest::pumpMessages (200);
    // Comes before the next use of drums: had the instrument been replaced, the old pointer could
    // no longer be read.
    ASSERT_EQ (engine.getTrack (1)->builtInInstrument, drums);
    EXPECT_EQ ((double) drums->getState()["masterVolume"], 1.5);
}
} // namespace

namespace
{
// Edits made on the panel and its pop-ups survive saving and reopening the project.
TEST_F (DrumMachineShell, PanelAndPopUpEditsSurviveSaveAndReopen)
{
    auto* drums = panel();
    AnalogDrumsPanel::applyOutputMenuResult (drums->makeOutputMenuContext (4), AnalogDrumsPanel::masterItem);
    // The synchronous notification runs the knob's handlers before the next line.
    drums->strips[4].levelKnob.setValue (0.3, juce::sendNotificationSync);
    drums->showVoiceEqPopup (4, drums->getScreenBounds());
    auto* popup = dynamic_cast<InstrumentEQPopup*> (drums->openCallOuts.back().box->getChildComponent (0));
    ASSERT_NE (popup, nullptr);
    const auto graph = popup->getGraphArea();
    // Ten pixels below the top of the graph means a strong boost. The exact gain is read back from
    // the engine and kept for the comparison after reopening, so the test fixes only a lower bound
    // of 6.
    popup->moveBandTo (2, {graph.getCentreX(), graph.getY() + 10.0f});
    auto* engineDrums = dynamic_cast<AnalogDrumsEngine*> (engine.getTrack (1)->builtInInstrument);
    ASSERT_NE (engineDrums, nullptr);
    const float eqGain = engineDrums->getVoiceEq (4).eq2Gain;
    EXPECT_GT (eqGain, 6.0f);
    drums->showPerformanceEditor();
    auto* editor = drums->performanceEditor.get();
    ASSERT_NE (editor, nullptr);
    auto& m = editor->getMatrix();
    const auto start = m.cellBounds (2, 5).getCentre();
    m.mouseDown (VirodadTest::mouseEventOn (m, start));
    m.mouseDrag (VirodadTest::dragEventOn (m, start, start.translated (0.0f, -30.0f)));
    m.mouseUp (VirodadTest::mouseEventOn (m, start.translated (0.0f, -30.0f)));
    const float dragged = AnalogDrumsEngine::readMatrixCell (engineDrums->getPerformanceMatrix(), 2, 5);
    EXPECT_NEAR (dragged, 0.4f, 1.0e-4f);
    // This cell must start away from zero, or the reset below would change nothing and the zero
    // found after reopening would say nothing about saving.
    ASSERT_NE (AnalogDrumsEngine::readMatrixCell (engineDrums->getPerformanceMatrix(), 0, 4), 0.0f);
    m.handleCellMenuResult (0, 4, 1); // "Reset" from the cell menu
    // Lets the panel's pending edits reach the store before the project is saved.
    VirodadTest::pumpMessages (100);

    const auto file = home.getChildFile ("drums.kelv");
    auto& controller = shell->getProjectController();
    // Stands in for the file dialog by answering at once with the test's file, so saving runs
    // through without a window waiting for a user.
    controller.dialogs.runChooser = [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen) { chosen (file); };
    shell->saveProjectAs();
    // The file's existence alone is not enough, as it may be there before the save is complete;
    // the cleared dirty flag is awaited too.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return file.existsAsFile() && !store().getState().isDirty; }));

    shell->openProjectFile (file);
    // The conditions are tested in order, so the engine is not looked at while the project is
    // still loading.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        return !controller.isLoading() && store().getState().filePath == file.getFullPathName()
               && dynamic_cast<AnalogDrumsEngine*> (engine.getTrack (1)->builtInInstrument) != nullptr;
    }));
    // Fetched anew, because the load may have replaced the instrument that engineDrums points to.
    auto* reopened = dynamic_cast<AnalogDrumsEngine*> (engine.getTrack (1)->builtInInstrument);
    // Here -1 is the untouched default output and 0 the master, added by the menu pick at the
    // start of the test.
    EXPECT_EQ (reopened->getVoiceOutputTargets (4), (std::vector<juce::int64>{-1, 0}));
    EXPECT_NEAR (reopened->voiceParams[4].gain, 0.3f, 1.0e-4f);
    EXPECT_NEAR (reopened->getVoiceEq (4).eq2Gain, eqGain, 1.0e-3f);
    EXPECT_NEAR (AnalogDrumsEngine::readMatrixCell (reopened->getPerformanceMatrix(), 2, 5), 0.4f, 1.0e-4f);
    // Compared exactly: the reset zero has to win over the non-zero value this cell starts with.
    EXPECT_EQ (AnalogDrumsEngine::readMatrixCell (reopened->getPerformanceMatrix(), 0, 4), 0.0f);
}
} // namespace

namespace
{
// A track-colour theme chosen while the drum panel is shown recolours its
// strips at once: the first strip takes the theme's first colour, the last its twelfth.
TEST_F (DrumMachineShell, AColourThemeRecoloursTheShownStrips)
{
    // With two themes in a row, the second pass has to replace colours that the first one set. No
    // messages are pumped before the checks, so the recolouring must happen within the call.
    for (const char* theme : {"Neon Pulse", "Grayscale"})
    {
        SCOPED_TRACE (theme);
        shell->setTrackMixerColorTheme (theme, false);
        const auto colours = Virodad::trackColorThemeColours (theme);
        auto& first = panel()->strips.front();
        EXPECT_EQ (first.getAccentColour(), colours[0]);
        EXPECT_EQ (panel()->strips.back().getAccentColour(), colours[11]);
        // The knob's fill is the strip's colour with its saturation multiplied by 1.35, not the
        // plain theme colour.
        EXPECT_EQ (first.levelKnob.findColour (juce::Slider::rotarySliderFillColourId),
                   colours[0].withMultipliedSaturation (1.35f));
    }
    shell->setTrackMixerColorTheme ("It's Logical", false);
}
} // namespace

namespace
{
// The SFZ drum kit on track 2 in the Rack tab: its group strips route to the
// project's bus tracks, which the panel learns from every refresh.
class SfzPanelShell : public VirodadTest::DemoShellWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openDemoWindow());
        ASSERT_GE (store().getState().tracks.size(), 2u);
        store().dispatch (LoadInternalInstrumentAction{1, "drums", {}, makeActionUndoInfo ("Load instrument", true, false)});
        store().dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel() != nullptr && panel()->isShowing(); }));
    }

    StateStore& store() { return shell->getStore(); }

    // May be null for a while after another instrument is loaded, which is why waits that follow a
    // load test for null first.
    SfzInstrumentPanel* panel()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* sfz = dynamic_cast<SfzInstrumentPanel*> (chain.getHost (i)->getInstrumentPanel()))
                return sfz;
        return nullptr;
    }

    // Builds the first strip's output menu afresh on each call, so it reflects the buses the panel
    // knows at that moment. Having no strips counts as not offered, which keeps index 0 valid
    // while a refresh rebuilds them. The iterator's true argument makes it search sub-menus too.
    bool menuOffers (const juce::String& text)
    {
        if (panel()->getStrips().empty())
            return false;
        const auto menu = panel()->buildOutputMenu (0); // the iterator keeps a reference
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return true;
        return false;
    }
};

TEST_F (SfzPanelShell, BusTracksReachTheGroupOutputMenusAndTheirTooltipsAndLeaveWithTheirTrack)
{
    ASSERT_FALSE (panel()->getStrips().empty()) << "the kit shows one strip per group";
    store().dispatch (AddTrackAction{(int) TrackState::Type::Bus, -1, store().nextEntityId(), {}, "Kit", -1,
                                     makeActionUndoInfo ("Add track", true, false)});
    const auto busId = store().getState().tracks.back().trackId;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return menuOffers ("Kit Bus"); }));
    EXPECT_EQ (panel()->targetName (busId), "Kit Bus");

    // A strip sent there names the bus in its tooltip. The panel may build its
    // strips anew on a refresh, so each look finds the strip again.
    const auto tooltip = [this] { return panel()->getStrips().empty() ? juce::String() : panel()->getStrips()[0]->name.getTooltip(); };
    // The tooltip is read straight after this, without pumping, so the toggle has to update it
    // within the call.
    panel()->toggleStripTarget (0, busId);
    EXPECT_TRUE (tooltip().contains ("Kit Bus")) << tooltip();

    // Renamed, the bus is renamed in the tooltip too; removed, it leaves the menu
    // (a bus track is offered under its name and " Bus").
    store().dispatch (SetTrackNameAction{(int) store().getState().tracks.size() - 1, "Drums",
                                         makeActionUndoInfo ("Rename track", true, false)});
    // The bus is still the last track, so the rename above and the removal below both address it
    // by the list's size minus one.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return tooltip().contains ("Drums Bus"); })) << tooltip();
    store().dispatch (RemoveTrackAction{(int) store().getState().tracks.size() - 1, 0,
                                        makeActionUndoInfo ("Delete track", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !menuOffers ("Drums Bus"); }));
}

// The strips' "Vol" and "Pan" captions are 8 pixels high; with the piano, whose
// groups get a level knob each, the knob captions are 9.
TEST_F (SfzPanelShell, TheStripAndGroupKnobCaptionsHaveTheirFontHeights)
{
    // Without a strip the loop below would pass without having checked anything.
    ASSERT_FALSE (panel()->getStrips().empty());
    for (const auto& strip : panel()->getStrips())
    {
        EXPECT_EQ (strip->levelCaption.getText(), "Vol");
        EXPECT_FLOAT_EQ (strip->levelCaption.getFont().getHeight(), 8.0f);
        EXPECT_EQ (strip->panCaption.getText(), "Pan");
        EXPECT_FLOAT_EQ (strip->panCaption.getFont().getHeight(), 8.0f);
    }
    // With VIRODAD_SCREENSHOT_DIR set, the panels as drawn go there.
    const auto shot = [] (juce::Component& c, const char* name)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {});
        if (dir.isEmpty())
            return;
        const auto target = juce::File (dir).getChildFile (name);
        // A juce::FileOutputStream appends to a file that exists, so an older picture has to go
        // first or the new one would land behind its bytes.
        target.deleteFile();
        juce::FileOutputStream out (target);
        juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds(), false), out);
    };
    shot (*panel(), "sfz-strips.png");

    store().dispatch (LoadInternalInstrumentAction{1, "piano", {}, makeActionUndoInfo ("Load instrument", true, false)});
    // The kit and the piano use the same panel class, so finding a panel does not show that the
    // piano has arrived; its group knobs do. Their presence also ensures that the loop below has
    // something to check.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return panel() != nullptr && panel()->isShowing() && !panel()->getGroupKnobs().empty(); }));
    for (const auto& knob : panel()->getGroupKnobs())
        EXPECT_FLOAT_EQ (knob->caption.getFont().getHeight(), 9.0f) << knob->caption.getText();
    shot (*panel(), "sfz-group-knobs.png");
}
} // namespace
