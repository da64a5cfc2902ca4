// The header's automation picker rows and choices, and the automation mode popup.

#include "arrangement/lanes/AutomationModePopup.h"
#include "arrangement/headers/TrackInfoComponent.h"

#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "widgets/AutomationParamSelectorComponent.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::AutomatableParam;

// Flattens the rows into one string, so a single comparison covers order, headings and flags. Each
// row reads heading/label, followed by "+" when it has automation, "*" when its lane is shown and
// "#" when it is a clip row. "CLIP - INSTRUMENT - SUB/Cutoff+*#" is thus a clip row with
// automation whose lane is visible.
juce::String rowsText (const std::vector<Virodad::TrackAutomationOption>& rows)
{
    juce::StringArray a;
    for (const auto& r : rows)
        a.add ((r.heading.isNotEmpty() ? r.heading + "/" : juce::String()) + r.label + (r.hasAutomation ? "+" : "")
               + (r.shown ? "*" : "") + (r.isClip ? "#" : ""));
    return a.joinIntoString ("|");
}

TEST (TrackAutomationOptions, SectionsHeadingsAndActions)
{
    // The two flags stand for automation on the track and in the clip. Cutoff has only the second,
    // so its track row carries no "+" while its clip row does. Mix is listed before Drive on
    // purpose: as text "10" sorts before "2", but the rows must come out by slot number, with
    // headings counting from one (Effect:2 becomes EFFECT 3, Effect:10 becomes EFFECT 11).
    const std::vector<AutomatableParam> params{
        {"track:volume", "Volume", "Track", {}, true, false, {}},
        {"cutoff", "Cutoff", "Instrument", "Sub", false, true, {}}, // the mod wheel below keeps "Show all" offered
        {"fx10:mix", "Mix", "Effect:10", "Delay", true, false, {}},
        {"fx2:drive", "Drive", "Effect:2", "Tube", false, false, {}},
        {"cc:1", "Mod wheel", "MIDI CC", {}, true, false, {}},
    };
    struct Case
    {
        const char* name;
        std::vector<AutomatableParam> params;
        std::set<juce::String> automation, visibleTrack, visibleClip;
        int kind;
        bool master, clipSelected, cc;
        const char* expected;
    };
    // With no parameters the builder falls back to Volume and Pan, and the automation set supplies
    // Pan's "+". "Hide all automation" appears only in the cases where some lane is visible, and
    // "CC number..." only where the last flag is on. Kind 3 suppresses the clip sections even
    // though a clip is selected.
    const Case cases[] = {
        {"no parameters: volume and pan", {}, {"pan"}, {}, {}, 0, false, false, false, "TRACK/Volume|TRACK/Pan+|Show all automation"},
        {"groups sorted, effects by slot, other groups left out", params, {}, {"track:volume", "fx10:mix"}, {}, 0, false, false, true,
         "TRACK/Volume+*|INSTRUMENT - SUB/Cutoff|EFFECT 3 - TUBE/Drive|EFFECT 11 - DELAY/Mix+*|Show all automation|Hide all automation|CC number..."},
        {"a selected clip adds the clip sections", params, {}, {"track:volume", "fx10:mix"}, {"cutoff"}, 0, false, true, false,
         "TRACK/Volume+*|INSTRUMENT - SUB/Cutoff|EFFECT 3 - TUBE/Drive|EFFECT 11 - DELAY/Mix+*|CLIP - INSTRUMENT - SUB/Cutoff+*#|CLIP - EFFECT 3 - TUBE/Drive#|CLIP - EFFECT 11 - DELAY/Mix#|Show all automation|Hide all automation"},
        {"no clip sections on a bus", params, {}, {}, {}, 3, false, true, false,
         "TRACK/Volume+|INSTRUMENT - SUB/Cutoff|EFFECT 3 - TUBE/Drive|EFFECT 11 - DELAY/Mix+|Show all automation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (rowsText (Virodad::buildAutomationOptions (c.params, c.automation, c.visibleTrack, c.visibleClip, c.kind,
                                                              c.master, c.clipSelected, c.cc)),
                   juce::String (c.expected))
            << c.name;
}

// Runs each offered row through the choice handler and compares the resulting calls in order, so
// it covers both the rows a header builds from its own state and the callback each row leads to.
TEST (TrackAutomationOptions, ChoicesReachTheHeadersCallbacks)
{
    TrackInfoComponent header (4, false);
    std::vector<juce::String> calls;
    header.getAutomatableParams = [] (int)
    {
        return std::vector<AutomatableParam>{{"track:volume", "Volume", "Track", {}, true, false, {}},
                                             {"cutoff", "Cutoff", "Instrument", "Sub", true, true, {}}};
    };
    // Cutoff's track lane counts as already visible, which is why "show all" skips it and reports
    // only Volume and the clip's Cutoff. Choosing the Cutoff row itself still calls the show
    // callback.
    header.visibleTrackLaneIds = {"cutoff"};
    header.hasSelectedClip = true;
    header.onShowTrackAutomationLane = [&calls] (int t, const juce::String& id) { calls.push_back ("track " + juce::String (t) + " " + id); };
    header.onShowClipAutomationLane = [&calls] (int t, const juce::String& id) { calls.push_back ("clip " + juce::String (t) + " " + id); };
    header.onSetAutomationLanesVisible = [&calls] (int t, bool on) { calls.push_back ("visible " + juce::String (t) + (on ? " on" : " off")); };
    header.onAddMidiCcAutomation = [&calls] (int t) { calls.push_back ("cc " + juce::String (t)); };

    // The recording callbacks never touch visibleTrackLaneIds, so choosing Volume first does not
    // make it visible, and the later "show all" row reports it a second time.
    for (const auto& row : header.automationOptions())
        header.handleAutomationChoice (row);
    juce::StringArray a;
    for (auto& c : calls)
        a.add (c);
    // Rows: Volume, Cutoff, clip Cutoff, show all (volume, clip cutoff), hide all, CC.
    EXPECT_EQ (a.joinIntoString ("; "),
               "track 4 track:volume; track 4 cutoff; clip 4 cutoff; track 4 track:volume; clip 4 cutoff; visible 4 off; cc 4");
}

TEST (AutomationModePopup, MarksTheCurrentModeLaysOutRowsAndReportsClicks)
{
    Virodad::AutomationModePopup latch (2);
    ASSERT_EQ (latch.getNumRows(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (latch.getRow (i)->selected, i == 2);
    EXPECT_EQ (latch.getRow (2)->getName(), "Latch");
    EXPECT_EQ (latch.getHeader().getBounds(), juce::Rectangle<int> (8, 10, 344, 18));
    // Rows are 42 high with a gap of 4, so they start at 34, 80, 126 and 172, and the last one
    // ends at 214.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (latch.getRow (i)->getBounds(), juce::Rectangle<int> (8, 34 + 46 * i, 344, 42));

    // A mode outside 0 to 3 selects no row; it is not clamped to the nearest one.
    Virodad::AutomationModePopup none (7);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (none.getRow (i)->selected);
    std::vector<int> chosen;
    none.onModeChosen = [&chosen] (int m) { chosen.push_back (m); };
    // triggerClick only posts a message, so nothing is reported until the dispatch loop below has
    // run. The second click on the same row must be reported too: choosing the current mode again
    // is not swallowed.
    none.getRow (1)->triggerClick();
    none.getRow (1)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (chosen, (std::vector<int>{1, 1}));
    // The popup moves the mark to the clicked row itself; the callback here only records the
    // number.
    EXPECT_TRUE (none.getRow (1)->selected);
    EXPECT_FALSE (none.getRow (0)->selected);

    // Too short: the label and the first rows only.
    none.setSize (360, 100);
    // Row 0 fits whole at 34 to 76. Row 1 starts at 80 and is cut to the 20 pixels left of the
    // 100. Row 2 would start at 126, past the end, and gets height 0 rather than a negative one.
    EXPECT_EQ (none.getRow (0)->getHeight(), 42);
    EXPECT_EQ (none.getRow (1)->getHeight(), 20);
    EXPECT_EQ (none.getRow (2)->getHeight(), 0);
}

TEST (AutomationModePopup, Golden)
{
    Virodad::AutomationModePopup popup (1);
    juce::Image image (juce::Image::ARGB, popup.getWidth(), popup.getHeight(), true);
    {
        juce::Graphics g (image);
        // An opaque ground goes down first, so translucent parts of the popup blend with a known
        // colour and the stored image stays comparable.
        g.fillAll (juce::Colour (0xff1b1f27));
        popup.paintEntireComponent (g, false);
    }
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, folder.getChildFile ("automationModePopup.png")));
}
// R, L, FX and A show what the owner sets: a click reports, it flips nothing.
// (A clicked A went dark while its lanes were still shown.)
TEST (TrackInfoComponent, ClicksOnTheStateSwitchesReportWithoutFlippingThem)
{
    TrackInfoComponent header (2, false);
    header.setSize (300, 60);
    header.setTrackKind (1);
    // The A button's state is derived from this list when it is refreshed, so the list has to be
    // filled before the call.
    header.visibleTrackLaneIds = {"volume"};
    header.refreshAutomationButton();
    int racks = 0, monitors = 0;
    header.onOpenRack = [&racks] (int) { ++racks; };
    header.onMonitorChanged = [&monitors] (int, bool) { ++monitors; };
    // A click as the button takes it, off screen: its own click path. A opens
    // its picker, which is closed again so that it takes no later test's mouse.
    const auto click = [] (juce::Button& b)
    {
        b.triggerClick();
        VirodadTest::pumpMessages (20);
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                box->dismiss();
        VirodadTest::pumpMessages (50);
    };

    click (header.automationButton);
    EXPECT_TRUE (header.automationButton.getToggleState()) << "its lanes are still shown";
    click (header.fxButton);
    EXPECT_EQ (racks, 1);
    // Opening the rack does not light FX, because nothing here told the header that a rack is
    // showing.
    EXPECT_FALSE (header.fxButton.getToggleState());
    click (header.monitorButton);
    EXPECT_EQ (monitors, 1);
    EXPECT_TRUE (header.monitorButton.getToggleState()) << "monitoring as the header now shows it";
    click (header.armButton);
    // No onArmToggled is set, yet the header becomes armed: it keeps that state itself, and R
    // shows it.
    EXPECT_TRUE (header.isArmed());
    EXPECT_TRUE (header.armButton.getToggleState());

    header.visibleTrackLaneIds.clear();
    header.refreshAutomationButton();
    // The opposite case: with no lane visible, a click must not light A even though it opens the
    // picker.
    click (header.automationButton);
    EXPECT_FALSE (header.automationButton.getToggleState());
    EXPECT_EQ (AutomationParamSelectorComponent::getOpenPicker(), nullptr);
}
} // namespace
