#include "editors/PianoRollContainer.h"
#include "engine/TrackContent.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
PianoRollEngineAccess quietEngine()
{
    PianoRollEngineAccess a;
    a.getTempo = [] { return 120.0; };
    a.getBeatsPerBar = [] { return 4; };
    return a;
}

// Hidden, disabled, placed nowhere, and still the container's children.
void expectKeptAway (PianoRollContainer& container, const char* when)
{
    SCOPED_TRACE (when);
    const auto controls = container.getSingingControls();
    ASSERT_EQ (controls.size(), 11u);
    for (auto* c : controls)
    {
        SCOPED_TRACE (c->getName() + " " + typeid (*c).name());
        EXPECT_EQ (c->getParentComponent(), &container);
        EXPECT_FALSE (c->isVisible());
        EXPECT_FALSE (c->isShowing());
        EXPECT_FALSE (c->isEnabled());
        EXPECT_TRUE (c->getBounds().isEmpty());
    }
    EXPECT_TRUE (container.getRoll().getLyrics().empty());
}
} // namespace

TEST (PianoRollSingingControls, StayHiddenAndDisabledThroughClipsLayoutsAndLooks)
{
    PianoRollContainer container (quietEngine());
    expectKeptAway (container, "built");

    TrackContent clip;
    clip.type = TrackContent::notesKind;
    clip.lengthBeats = 8.0;
    clip.singerLyrics = "la la";
    clip.notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0);
    clip.notes.addEvent (juce::MidiMessage::noteOff (1, 60), 1.0);
    clip.notes.updateMatchedPairs();
    container.contentResolver = [&clip] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };

    const struct
    {
        int width, height;
    } sizes[] = {{1600, 900}, {1000, 500}, {320, 160}};
    for (const auto& size : sizes)
    {
        container.setSize (size.width, size.height);
        container.setVisible (true);
        container.setContent (clip.uniqueId);
        container.resized();
        expectKeptAway (container, "a notes clip shown");
        container.sendLookAndFeelChange();
        expectKeptAway (container, "look changed");
        container.setContent (0);
        expectKeptAway (container, "clip cleared");
    }
}
