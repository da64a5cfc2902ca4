#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/view/RulerLaneStack.h"

#include <gtest/gtest.h>

namespace
{
TEST (TracksArrangementPanel, AutomationLaneShownOnlyForAnOpenLaneWithExactlyThatId)
{
    TracksArrangementPanel panel;
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    panel.getLane (0)->automationLanes = {{"volume", false}, {"fx:2:cutoff", true}};
    panel.getLane (1)->automationLanes = {{"pan", true}};

    struct Case
    {
        int track;
        const char* id;
        bool shown;
    };
    const Case cases[]{
        {0, "fx:2:cutoff", true},
        {0, "volume", false},       // present but closed
        {0, "fx:2:Cutoff", false},  // exact ids only
        {0, "fx:2", false},
        {1, "pan", true},
        {1, "fx:2:cutoff", false},  // another track's lane
        {2, "pan", false},          // beyond the rows
        {-1, "pan", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (panel.isAutomationLaneShown (c.track, c.id), c.shown) << c.track << " " << c.id;

    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (1)); // the second row went
    EXPECT_FALSE (panel.isAutomationLaneShown (1, "pan"));
}
} // namespace

namespace
{
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
    return texts;
}

TEST (TracksArrangementPanel, TheEmptyAreaMenuOffersPresetsOnlyWhenThereAreSome)
{
    TracksArrangementPanel panel;
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    EXPECT_EQ (itemTexts (panel.makeEmptyAreaAddTrackMenu (false)).joinIntoString ("|"),
               "Add track...|Load preset... (off)") << "no intent sink: no collapse item";

    std::vector<Virodad::Arrangement::ArrangementIntent> sent;
    panel.onIntent = [&] (const Virodad::Arrangement::ArrangementIntent& i) { sent.push_back (i); };
    EXPECT_EQ (itemTexts (panel.makeEmptyAreaAddTrackMenu (true)).joinIntoString ("|"),
               "Add track...|Load preset...|Collapse all tracks");

    panel.handleEmptyAreaMenuResult (0, {}, {}); // dismissed
    EXPECT_TRUE (sent.empty());
    panel.handleEmptyAreaMenuResult (1, {}, {});
    panel.handleEmptyAreaMenuResult (2, {}, {});
    panel.handleEmptyAreaMenuResult (7, {}, {}); // any other choice adds a track
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_TRUE (std::holds_alternative<Virodad::Arrangement::ShowAddTrackDialogIntent> (sent[0]));
    EXPECT_TRUE (std::holds_alternative<Virodad::Arrangement::ToggleAllTracksCollapsedIntent> (sent[1]));
    EXPECT_TRUE (std::holds_alternative<Virodad::Arrangement::ShowAddTrackDialogIntent> (sent[2]));
}
} // namespace

// The ruler lanes stack under the header in their fixed order; a hidden lane
// takes no room, and the tracks start below the last one shown.
TEST (TracksArrangementPanel, RulerLanesStackUnderTheHeaderAndHiddenOnesTakeNoRoom)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1000, 600);
    auto& lanes = panel.getRulerLanes();
    const auto top = [] (juce::Component& lane) { return lane.getParentComponent()->getParentComponent()->getY(); };
    EXPECT_EQ (top (lanes.markers), 50);
    EXPECT_EQ (top (lanes.signatures), 70);
    EXPECT_EQ (top (lanes.tempo), 92);
    EXPECT_EQ (top (lanes.harmony), 136);
    EXPECT_EQ (panel.getLanesViewport().getY(), 176);
    EXPECT_EQ (lanes.markers.getParentComponent()->getParentComponent()->getX(), panel.infoColumnWidth + 5);

    panel.setRulerLaneVisible (0, false);
    EXPECT_EQ (top (lanes.markers), 30) << "hiding the ruler moves the markers up";
    panel.setRulerLaneVisible (3, false);
    EXPECT_EQ (top (lanes.harmony), 72);
    EXPECT_EQ (panel.getLanesViewport().getY(), 112);
    EXPECT_FALSE (lanes.tempo.isVisible() && lanes.tempo.getParentComponent()->getParentComponent()->isVisible());
    panel.setTempoLaneHeight (900);
    EXPECT_EQ (lanes.getTempoLaneHeight(), 300);

    juce::StringArray names;
    for (const auto& info : lanes.infos())
        names.add (juce::String (info.name) + ":" + info.hideText);
    EXPECT_EQ (names.joinIntoString ("|"), "Ruler:Hide ruler lane|Markers:Hide marker lane|Time signature:Hide time "
                                           "signature lane|Tempo:Hide tempo lane|Harmony:Hide Harmony lane");

    // A lane's own "Hide" item tells the owner which row went.
    int hidden = -1;
    panel.onRulerLaneHidden = [&] (int row) { hidden = row; };
    lanes.markers.onHideRequested();
    EXPECT_EQ (hidden, 1);
    EXPECT_FALSE (panel.isRulerLaneVisible (1));
}
