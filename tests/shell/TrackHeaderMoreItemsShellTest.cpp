// More of a track header's doors in the running window, each driven as a user
// drives it: the freeze items, a frozen track's lane menu and a row drag of frozen tracks, the colour of a
// multi-selection, an instrument's modulator source, the pan knob's surround
// panner, and the notice for a new track the mixer's type filter hides.

#include "arrangement/view/TracksArrangementPanel.h"
#include "mixer/panel/SurroundPanContext.h"
#include "shell/ProjectWindowFixture.h"
#include "support/RoutedProjects.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "widgets/ColorPickerPopup.h"
#include "widgets/ThemedDialogContents.h"
#include "widgets/ToastNotification.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Lead is frozen with a stored signature its settings do not give (changed
// since the render); Bass has a clip to render; Robot's vocoder takes a modulator.
juce::String project (const juce::File& render, const juce::String& globalExtra = {})
{
    return juce::String (R"({
  "version": 1, "projectTitle": "Doors", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4 EXTRA},
  "nextContentId": 700, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "frozen": true, "freezeFilePath": "RENDER", "freezeSampleRate": 44100.0, "freezeLengthSeconds": 2.0,
     "freezeSignature": 424242,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 44, "index": 1, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [655]},
    {"trackId": 63, "index": 2, "type": 0, "name": "Robot", "internalInstrumentId": "vocoder",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"contentId": 655, "name": "Line", "kind": 0, "startBeat": 0.0, "lengthBeats": 2.0,
     "notes": [{"pitch": 40, "startBeat": 0.0, "lengthBeats": 1.0, "velocity": 100}]}]
})")
        .replace ("RENDER", render.getFullPathName())
        .replace (" EXTRA", globalExtra);
}

const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);

class TrackHeaderMoreItems : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override { engine.prepareToPlay (44100.0, 512); }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    const VirodadStore::AppState& state() { return shell->getStore().getState(); }
    TrackInfoComponent& header (int track) { return *shell->getArrangementPanel().getHeader (track); }

    void open (const juce::String& globalExtra = {})
    {
        home.createDirectory();
        VirodadTest::RoutedProjects::writeLevelSample (home);
        ASSERT_TRUE (openWindow (project (home.getChildFile ("level.wav"), globalExtra)));
        auto& panel = shell->getArrangementPanel();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (2) != nullptr && panel.getHeader (2)->isShowing(); }, 5000));
        pumpMessages (10);
    }

    // A right-click on the header's name, then the item chosen from the menu that opens.
    void pick (int track, const juce::String& item)
    {
        auto& name = header (track).nameLabel;
        const auto at = name.getLocalBounds().getCentre().toFloat();
        press (name, at, rightButton);
        release (name, at);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
            << item << " not in " << openMenuTexts().joinIntoString ("|");
        ASSERT_TRUE (chooseOpenMenuItem (item));
    }

    juce::StringArray menuOf (juce::Component& c, juce::Point<float> at)
    {
        press (c, at, rightButton);
        release (c, at);
        pumpMessagesUntil ([] { return ! openMenuTexts().isEmpty(); }, 3000);
        auto texts = openMenuTexts();
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (10);
        return texts;
    }

    template <typename T>
    static T* inCallOut()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* t = dynamic_cast<T*> (child))
                        return t;
        return nullptr;
    }
};

// The header's freeze items render and thaw its own track, and a header dragged
// below another keeps showing its own track's freeze mark (the marks are
// remembered per row for a while).
TEST_F (TrackHeaderMoreItems, FreezeItemsActOnTheTrackAndAMovedRowKeepsItsMark)
{
    open();
    ASSERT_EQ (header (0).getFreezeState(), 2) << "Lead: frozen, changed since its render";
    pick (1, "Freeze track");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[1].frozen; }, 20000)) << "Bass was not frozen";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return header (1).getFreezeState() == 1; }, 3000)) << header (1).getFreezeState();
    EXPECT_TRUE (state().tracks[1].freezeFilePath.isNotEmpty());

    // Lead's header dragged below Bass's.
    auto& lead = header (0);
    const auto from = juce::Point<float> (40.0f, (float) lead.getHeight() - 6.0f);
    auto& below = header (1);
    const auto to = lead.getLocalPoint (&below, juce::Point<float> (40.0f, (float) below.getHeight() - 4.0f));
    press (lead, from);
    dragTo (lead, from + juce::Point<float> (0.0f, 8.0f));
    dragTo (lead, to);
    release (lead, to);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[0].trackId == 44; }, 3000)) << "the rows did not move";
    EXPECT_EQ (state().tracks[1].trackId, 71);
    pumpMessages (5);
    EXPECT_EQ (header (0).getFreezeState(), 1) << "Bass's render is current";
    EXPECT_EQ (header (1).getFreezeState(), 2) << "Lead changed since its render";

    pick (1, "Unfreeze track");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! state().tracks[1].frozen; }, 3000));
    EXPECT_TRUE (state().tracks[0].frozen);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return header (1).getFreezeState() == 0; }, 3000));
}

// A lane's own menu asks the project whether its track is frozen: the frozen
// Lead's lane offers the refreeze and the unfreeze, Bass's only a freeze, and
// Lead's unfreeze from its lane thaws it and makes its lane offer a freeze.
TEST_F (TrackHeaderMoreItems, AFrozenTracksLaneOffersItsUnfreezeAndThawsIt)
{
    open();
    auto& panel = shell->getArrangementPanel();
    // Empty lane space near the right of what the lanes' view shows.
    const auto emptySpot = [&] (TrackLaneComponent& lane)
    {
        const auto shown = lane.getLocalArea (&panel.getLanesContent(), panel.getLanesViewport().getViewArea());
        return juce::Point<float> ((float) shown.getRight() - 40.0f, lane.getHeight() * 0.5f);
    };
    const auto laneMenu = [&] (int track)
    {
        auto& lane = *panel.getLane (track);
        return menuOf (lane, emptySpot (lane)).joinIntoString ("|");
    };
    struct Case
    {
        int track;
        const char* freezeItem;
        bool unfreeze;
    } cases[] = {{0, "Refreeze track", true}, {1, "Freeze track", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.track);
        const auto texts = laneMenu (c.track);
        EXPECT_TRUE (texts.contains (c.freezeItem)) << texts;
        EXPECT_EQ (texts.contains ("Unfreeze track"), c.unfreeze) << texts;
    }

    auto& lead = *panel.getLane (0);
    const auto at = emptySpot (lead);
    press (lead, at, rightButton);
    release (lead, at);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem ("Unfreeze track") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Unfreeze track"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! state().tracks[0].frozen; }, 3000)) << "Lead was not thawed";
    pumpMessages (5);
    const auto after = laneMenu (0);
    EXPECT_TRUE (after.contains ("Freeze track") && ! after.contains ("Refreeze") && ! after.contains ("Unfreeze")) << after;
}

// Two selected headers: "Change color" and a swatch colour both, as one step.
TEST_F (TrackHeaderMoreItems, ChangeColorPaintsEverySelectedTrackInOneStep)
{
    open();
    click (header (0).nameLabel);
    clickAt (header (2).nameLabel, header (2).nameLabel.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::commandModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return header (0).selected && header (2).selected; }, 3000))
        << header (0).selected << header (1).selected << header (2).selected;
    const auto undoBefore = shell->getStore().getUndoCount();
    const auto bassBefore = state().tracks[1];
    pick (2, "Change color");
    ColorPickerPopup* picker = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (picker = inCallOut<ColorPickerPopup>()) != nullptr; }, 3000)) << "no colour picker";
    clickAt (*picker, ColorPickerPopup::swatchBounds (5, 6).getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[0].colorIndex == 5 || state().tracks[0].customColor.isNotEmpty(); }, 3000))
        << state().tracks[0].colorIndex;
    EXPECT_EQ (state().tracks[2].colorIndex, state().tracks[0].colorIndex);
    EXPECT_EQ (state().tracks[2].customColor, state().tracks[0].customColor);
    EXPECT_EQ (state().tracks[1].colorIndex, bassBefore.colorIndex) << "Bass was not selected";
    EXPECT_EQ (state().tracks[1].customColor, bassBefore.customColor);
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Set track color"))
        << shell->getStore().getUndoLabels().joinIntoString ("|");
}

// The vocoder's header offers its modulator source; a Sub track's does not.
TEST_F (TrackHeaderMoreItems, ModulatorSourceIsOfferedForTheVocoderAndSetsItsSource)
{
    open();
    auto& bassName = header (1).nameLabel;
    const auto bassItems = menuOf (bassName, bassName.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (bassItems.contains ("Replace Instrument...")) << bassItems.joinIntoString ("|");
    EXPECT_FALSE (bassItems.contains ("Modulator source..."));

    pick (2, "Modulator source...");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem ("Bass") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Bass"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return state().tracks[2].instrumentSidechainSourceTrackId == 44; }, 3000))
        << state().tracks[2].instrumentSidechainSourceTrackId;
}

// The pan knob's menu offers the surround panner only with a surround master,
// and the item opens it for that track.
TEST_F (TrackHeaderMoreItems, APanKnobOffersTheSurroundPannerWithASurroundMaster)
{
    for (const bool surround : {false, true})
    {
        SCOPED_TRACE (surround);
        open (surround ? ", \"masterLayout\": 2" : "");
        ASSERT_EQ (state().project.masterLayout != 0, surround);
        auto& knob = header (1).panKnob;
        const auto at = knob.getLocalBounds().getCentre().toFloat();
        const auto items = menuOf (knob, at);
        EXPECT_EQ (items.contains ("Surround panner..."), surround) << items.joinIntoString ("|");
        if (surround)
        {
            press (knob, at, rightButton);
            release (knob, at);
            ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Surround panner...") != nullptr; }, 3000));
            ASSERT_TRUE (chooseOpenMenuItem ("Surround panner..."));
            EXPECT_TRUE (pumpMessagesUntil ([] { return inCallOut<Virodad::SurroundPanContext>() != nullptr; }, 3000))
                << "no surround panner";
            if (auto* panner = inCallOut<Virodad::SurroundPanContext>())
                screenshotOf (*panner->getParentComponent(), "header_surround_panner");
        }
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (10);
        closeShell();
    }
}

// The arrangement's add buttons: a bus track while the mixer's filter shows
// only instrument and audio tracks is announced; an audio track is not.
TEST_F (TrackHeaderMoreItems, ANewTrackTheMixersFilterHidesIsAnnounced)
{
    open (", \"mixerTrackTypeFilter\": 3");
    auto& panel = shell->getArrangementPanel();
    click (panel.getToolbarButton (2)); // "Add audio track"
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks.size() == 4u; }, 3000));
    EXPECT_TRUE (shell->getToast() == nullptr || ! shell->getToast()->isVisible()) << shell->getToast()->getMessage();
    click (panel.getToolbarButton (4)); // "Add bus track"
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks.size() == 5u; }, 3000));
    EXPECT_EQ (state().tracks[4].type, VirodadStore::TrackState::Type::Bus);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getToast() != nullptr; }, 3000)) << "no notice";
    EXPECT_EQ (shell->getToast()->getMessage(), "New bus track is hidden by the track type filter");
}

// The automation picker's "CC number..." asks for a controller number; the
// answer names the lane shown, anything but digits is ignored.
TEST_F (TrackHeaderMoreItems, TheControllerNumberPromptShowsThatControllersLane)
{
    open();
    using Prompt = Virodad::ThemedDialog::detail::TextInputDialogContent;
    const auto prompt = []() -> Prompt* {
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* c = dynamic_cast<Prompt*> (w->getContentComponent()); c != nullptr && w->getName() == "MIDI CC lane")
                    return c;
        return nullptr;
    };
    const auto lanes = [&] {
        juce::StringArray ids;
        for (const auto& l : state().tracks[1].automationLanes)
            if (l.enabled)
                ids.add (l.parameterId);
        return ids;
    };
    const struct { const char* text; const char* lane; } cases[] = {
        {"1", "instrument:midi:modwheel"}, {" 12 ", "instrument:midi:cc:12"}, {"300", "instrument:midi:cc:127"},
        {"00007", "instrument:midi:cc:7"}, {"7a", nullptr}, {"-3", nullptr}, {"  ", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto before = lanes();
        click (header (1).automationButton);
        AutomationParamSelectorComponent* picker = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (picker = AutomationParamSelectorComponent::getOpenPicker()) != nullptr && picker->isShowing(); }, 3000));
        auto& viewport = picker->getViewport();
        int rowY = -1;
        for (int y = 0; y < viewport.getViewedComponent()->getHeight() && rowY < 0; ++y)
            if (const int e = picker->entryAt (10, y); e >= 0 && picker->getEntries()[(size_t) e].label == "CC number...")
                rowY = y + 3;
        ASSERT_GE (rowY, 0) << "no CC item";
        viewport.setViewPosition (0, std::max (0, rowY - 10));
        clickAt (*viewport.getViewedComponent(), {10.0f, (float) rowY});
        Prompt* box = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (box = prompt()) != nullptr; }, 3000)) << "no prompt";
        EXPECT_EQ (box->editor.getText(), "74");
        box->editor.setText (c.text, juce::sendNotification);
        click (box->okButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return prompt() == nullptr; }, 3000));
        pumpMessages (5);
        auto expected = before;
        if (c.lane != nullptr)
            expected.addIfNotAlreadyThere (c.lane);
        EXPECT_EQ (lanes(), expected) << lanes().joinIntoString ("|");
    }
}

// A right press on a header's meter column opens the strip-meter menu under
// its heading; a choice there reaches every header.
TEST_F (TrackHeaderMoreItems, TheMeterColumnsMenuSetsEveryHeadersStripMeters)
{
    open();
    const auto shownAnywhere = [] (const juce::String& title)
    {
        std::function<bool (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* h = c.getAccessibilityHandler(); h != nullptr && h->getTitle() == title)
                return true;
            for (auto* child : c.getChildren())
                if (walk (*child))
                    return true;
            return false;
        };
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (walk (*juce::Desktop::getInstance().getComponent (i)))
                return true;
        return false;
    };
    auto& strip = header (1);
    const auto at = juce::Point<float> ((float) strip.getWidth() - 10.0f, (float) strip.getHeight() * 0.5f);
    press (strip, at, rightButton);
    release (strip, at);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("VU") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    EXPECT_TRUE (shownAnywhere ("Track strip meters")) << "no heading";
    EXPECT_NE (openMenuItem ("Peak + RMS"), nullptr);
    ASSERT_TRUE (chooseOpenMenuItem ("VU"));
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE (pumpMessagesUntil ([&] { return header (t).getStripMeterMode() == Virodad::StripMeterMode::vu; }, 3000)) << t;
}
} // namespace

