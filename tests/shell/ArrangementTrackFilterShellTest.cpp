// The arrangement's track-type filter in the running window: each choice of
// the filter button's menu hides or shows that type's rows (the master row
// goes with the bus type), the store keeps the set, and the last shown type
// cannot be taken away.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Filter", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 77,
  "tracks": [
    {"trackId": 52, "index": 0, "type": 2, "name": "Kit",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 8, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 61, "index": 2, "type": 3, "name": "Group", "contentIds": []},
    {"trackId": 30, "index": 3, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

juce::Button* buttonWithTooltip (juce::Component& c, const juce::String& tip)
{
    if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->isShowing() && b->getTooltip() == tip)
        return b;
    for (auto* child : c.getChildren())
        if (auto* found = buttonWithTooltip (*child, tip))
            return found;
    return nullptr;
}

class ArrangementTrackFilter : public VirodadTest::ProjectWindowFixture
{
protected:
    // The names of the rows shown, the master row as "Master".
    juce::String shownRows()
    {
        auto& panel = shell->getArrangementPanel();
        juce::StringArray names;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* h = dynamic_cast<TrackInfoComponent*> (&c); h != nullptr && h->isShowing())
            {
                bool isTrack = false;
                for (int t = 0; t < 4; ++t)
                    if (panel.getHeader (t) == h)
                    {
                        names.add (shell->getStore().getState().tracks[(size_t) t].name);
                        isTrack = true;
                    }
                if (! isTrack)
                    names.add ("Master");
                return;
            }
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (panel);
        names.sort (true);
        return names.joinIntoString (",");
    }
};

TEST_F (ArrangementTrackFilter, TheFilterMenuHidesTypesAndKeepsTheLastOne)
{
    ASSERT_TRUE (openWindow (project));
    // The header's tools past the Tracks and Routing tabs fit only in a wide info column.
    shell->getArrangementPanel().setInfoColumnWidth (TracksArrangementPanel::maxInfoColumnWidth);
    pumpMessages (20);
    auto* filter = buttonWithTooltip (shell->getArrangementPanel(), "Filter visible track types");
    ASSERT_NE (filter, nullptr);
    ASSERT_EQ (shownRows(), "Group,Kit,Lead,Master,Vox");

    struct Step
    {
        const char* choice;
        int maskAfter;
        const char* rowsAfter;
    };
    const std::vector<Step> steps{
        {"Bus", 0b0111, "Kit,Lead,Vox"}, // the master row goes with the bus type
        {"Instrument", 0b0110, "Kit,Vox"},
        {"Audio", 0b0100, "Kit"},
        {"Drums", 0b0100, "Kit"}, // the last shown type stays
        {"Bus", 0b1100, "Group,Kit,Master"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.choice);
        click (*filter);
        ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Drums") != nullptr; }, 3000));
        ASSERT_TRUE (chooseOpenMenuItem (step.choice));
        pumpMessages (10);
        EXPECT_EQ (shell->getStore().getState().project.trackTypeFilter, step.maskAfter);
        EXPECT_EQ (shownRows(), step.rowsAfter);
    }
}
}
