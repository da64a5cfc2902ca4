// The track headers of the running window with the header column dragged to
// its narrowest: every button of every header, the master's too, stays wide
// enough to hit, inside its header, clear of the others and of the knobs.

#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
// The trackIds (61, 64, 67, 62) are neither in order nor equal to the indices; the test asks for
// headers by position, 0 to 3, over four different track types.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Narrow", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 90, "nextTrackId": 70,
  "tracks": [{"trackId": 61, "index": 0, "type": 1, "name": "Vocal take", "contentIds": []},
             {"trackId": 64, "index": 1, "type": 0, "name": "Pad", "internalInstrumentId": "sub", "contentIds": []},
             {"trackId": 67, "index": 2, "type": 2, "name": "Kit", "contentIds": []},
             {"trackId": 62, "index": 3, "type": 3, "name": "Verb bus", "contentIds": []}],
  "contents": []
})";

class TrackHeadersNarrowColumn : public VirodadTest::ProjectWindowFixture
{
};

// Collects one text for each broken rule instead of asserting, so a single run reports them all;
// an empty array means the header passes. The knobs go into `taken` first and each button is
// compared with what is already there, so each pair of visible buttons is checked once.
juce::StringArray faultsOf (const juce::String& who, TrackInfoComponent& h)
{
    juce::StringArray faults;
    const std::pair<const char*, juce::Component*> buttons[]{
        {"M", &h.muteButton}, {"S", &h.soloButton}, {"R", &h.armButton},
        {"L", &h.monitorButton}, {"FX", &h.fxButton}, {"A", &h.automationButton}};
    std::vector<juce::Rectangle<int>> taken;
    // These bounds are relative to the parent, so they can be compared with the buttons' only
    // while all of them are direct children of the header.
    for (auto* knob : {(juce::Component*) &h.volumeKnob, (juce::Component*) &h.panKnob})
        if (knob->isVisible())
            taken.push_back (knob->getBounds());
    for (const auto& [name, b] : buttons)
    {
        if (! b->isVisible())
            continue;
        const auto r = b->getBounds();
        const auto where = who + " " + name + " " + r.toString();
        if (r.getWidth() < 12 || r.getHeight() < 14)
            faults.add (where + " too small");
        if (! h.getLocalBounds().contains (r))
            faults.add (where + " outside its header");
        // Touching edges are no overlap: a button spanning x 0 to 18 and another starting at 18
        // both pass.
        for (const auto& other : taken)
            if (other.intersects (r))
                faults.add (where + " overlaps " + other.toString());
        // Asks the header what lies on top at the button's centre, which also finds a covering
        // component that is in neither list.
        if (h.getComponentAt (r.getCentre()) != b)
            faults.add (where + " is not what a click at its centre hits");
        taken.push_back (r);
    }
    return faults;
}
} // namespace

TEST_F (TrackHeadersNarrowColumn, EveryButtonKeepsAUsableWidthAtTheNarrowestColumn)
{
    ASSERT_TRUE (openWindow (project, true, 1400, 900));
    auto& panel = shell->getArrangementPanel();
    ASSERT_EQ (panel.getTrackCount(), 4);

    // Drag the column's splitter far past its left limit.
    const int y = panel.getColumnSplitter().getBounds().getCentreY();
    const float x = (float) panel.getColumnSplitter().getBounds().getCentreX();
    press (panel, {x, (float) y});
    // The offsets count from the press point, not from the step before, so the drag ends 260 px
    // left of it.
    for (float dx : {-60.0f, -120.0f, -200.0f, -260.0f})
        dragTo (panel, {x + dx, (float) y});
    release (panel, {x - 260.0f, (float) y});
    ASSERT_EQ (panel.getInfoColumnWidth(), TracksArrangementPanel::minInfoColumnWidth);
    VirodadTest::pumpMessages (5);
    screenshot ("track_headers_narrowest_column");

    juce::StringArray faults;
    // Index -1 is the master's header, so four tracks give five rounds.
    for (int t = -1; t < panel.getTrackCount(); ++t)
    {
        auto* header = panel.getHeader (t);
        ASSERT_NE (header, nullptr) << t;
        ASSERT_EQ (header->getWidth(), TracksArrangementPanel::minInfoColumnWidth) << t;
        faults.addArray (faultsOf (t < 0 ? juce::String ("master") : juce::String (t), *header));
    }
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");

    // Back at the usual width the knobs and the full-size row return.
    panel.setInfoColumnWidth (TracksArrangementPanel::defaultInfoColumnWidth);
    // No messages are pumped after the setter, so it has to lay out the header before it returns.
    auto& audio = *panel.getHeader (0);
    EXPECT_TRUE (audio.volumeKnob.isVisible());
    EXPECT_EQ (audio.automationButton.getWidth(), 18);
    EXPECT_TRUE (faultsOf ("0", audio).isEmpty());
}
