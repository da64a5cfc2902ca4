// Selecting tracks by their headers in the running window: a plain click
// moves record-arming to the clicked track (bus tracks are never armed) as one
// undo step, a click with a modifier leaves arming alone, and only a click on
// an instrument track's name brings its rack forward.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Clicks headers and name labels in a single window and checks after each click which tracks are
// armed, which bottom tab is in front and whether the header is selected. The project has one
// track each of instrument, audio, drums and bus, in rows 0 to 3, with Vox armed at the start.
// Arming carries over from one step to the next, while the tab is reset each time, so the order of
// the steps matters.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Arming", "global": {"bpm": 112.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 95,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 33, "index": 1, "type": 1, "name": "Vox", "armed": true,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 58, "index": 2, "type": 2, "name": "Kit",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 12, "index": 3, "type": 3, "name": "Group", "contentIds": []}],
  "contents": []
})";

class TrackHeaderSelection : public VirodadTest::ProjectWindowFixture
{
protected:
    TrackInfoComponent* headerOf (int track)
    {
        auto& panel = shell->getArrangementPanel();
        if (! pumpMessagesUntil ([&] { return panel.getHeader (track) != nullptr && panel.getHeader (track)->isShowing(); }, 5000))
            return nullptr;
        return panel.getHeader (track);
    }

    // Returns the first direct child label with exactly this text, or nullptr when there is none.
    juce::Label* nameLabelOf (TrackInfoComponent& header, const juce::String& name)
    {
        for (auto* child : header.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText() == name)
                return l;
        return nullptr;
    }

    // Joins the armed names in track order, so one comparison also catches extra or missing
    // arming: two armed tracks would give "Lead,Vox", none an empty string.
    juce::String armedTracks()
    {
        juce::StringArray names;
        for (const auto& t : shell->getStore().getState().tracks)
            if (t.armed)
                names.add (t.name);
        return names.joinIntoString (",");
    }
};

TEST_F (TrackHeaderSelection, APlainClickMovesArmingAndOnlyAnInstrumentsNameShowsItsRack)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_EQ (armedTracks(), "Vox");
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    struct Step
    {
        const char* what;
        int track;
        bool onName;
        juce::ModifierKeys mods;
        // The whole armed set after the step, including what earlier steps left. The bus and shift
        // clicks expect "Kit" because the drums click before them armed it.
        const char* armedAfter;
        const char* tabAfter;
    };
    const std::vector<Step> steps{
        {"plain click on the drums track's header", 2, false, {}, "Kit", "Mixer"},
        {"plain click on the bus track's header", 3, false, {}, "Kit", "Mixer"},
        {"shift click on the audio track's header", 1, false, shift, "Kit", "Mixer"},
        {"plain click on the instrument track's header", 0, false, {}, "Lead", "Mixer"},
        {"click on the audio track's name", 1, true, {}, "Vox", "Mixer"},
        {"click on the instrument track's name", 0, true, {}, "Lead", "Rack"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Puts the Mixer in front before every click, so "Mixer" afterwards means the click left
        // the tab alone and "Rack" means it switched.
        shell->selectBottomTabByName ("Mixer");
        pumpMessages (10);
        auto* header = headerOf (step.track);
        ASSERT_NE (header, nullptr);
        const auto name = shell->getStore().getState().tracks[(size_t) step.track].name;
        if (step.onName)
        {
            auto* label = nameLabelOf (*header, name);
            ASSERT_NE (label, nullptr);
            clickAt (*label, label->getLocalBounds().getCentre().toFloat(), step.mods);
        }
        else
        {
            // The bottom right corner keeps the click off the name label, whose click is the
            // separate case above.
            clickAt (*header, {header->getWidth() - 6.0f, header->getHeight() - 4.0f}, step.mods);
        }
        // A fixed pump, since some steps expect no change: waiting for a condition that already
        // holds would end before an unwanted change could appear.
        pumpMessages (20);
        EXPECT_EQ (armedTracks(), juce::String (step.armedAfter));
        EXPECT_EQ (shell->getCurrentBottomTabName(), juce::String (step.tabAfter));
        EXPECT_TRUE (header->selected);
    }

    // The arming a selection brought is one undo step of its own.
    ASSERT_EQ (shell->getStore().getUndoLabels()[0], "Track selected");
    // The last two steps armed Vox, then Lead. One undo must give Vox; no undo, or undoing both
    // steps, would give Lead.
    key ('z', juce::ModifierKeys::ctrlModifier);
    pumpMessages (20);
    EXPECT_EQ (armedTracks(), "Vox");
}
} // namespace
