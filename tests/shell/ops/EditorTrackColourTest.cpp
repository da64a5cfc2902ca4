// The clip editors draw in the colour of the shown clip's track and follow a
// track colour or colour theme change; without a clip they take the palette's
// first colour.

#include "shell/ops/OpsShellFixture.h"
#include "editors/PianoRollContainer.h"

#include "Common/TrackColourThemes.h"
#include "theme/AppearanceChoices.h"
#include "editors/sample/SampleEditorContainer.h"

#include <gtest/gtest.h>

namespace
{
class EditorTrackColour : public VirodadTest::OpsShellFixture
{
protected:
    void TearDown() override
    {
        // The palette is read through a free function that takes no shell, so a theme set by one
        // test could reach the next. This runs before the base tear-down because it needs the
        // shell.
        shell->setTrackMixerColorTheme ("It's Logical", false);
        OpsShellFixture::TearDown();
    }

    // Puts a clip of 4 beats with one note on the track. The highest content id is taken as the
    // new clip's, which holds as long as ids grow; with no contents the result is 0.
    juce::int64 makeNotesClip (int track)
    {
        shell->createAiClipAtBeat (track, 0.0, "Keys", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
        juce::int64 newest = 0;
        for (const auto& [id, clip] : shell->getStore().getState().contents)
            newest = std::max (newest, id);
        return newest;
    }

    // A custom colour wins over the index, and an empty one leaves the index to pick from the
    // current theme.
    void setColour (int track, int index, const juce::String& custom)
    {
        VirodadStore::SetTrackColorAction colour;
        colour.trackIndex = track;
        colour.colorIndex = index;
        colour.customColor = custom;
        colour.undo = VirodadStore::makeActionUndoInfo ("Set track color", true, false);
        shell->getStore().dispatch (colour);
    }

    juce::Colour rollColour() { return shell->getPianoRoll().getRoll().getTrackColour(); }
};

TEST_F (EditorTrackColour, TheShownClipsTrackColourReachesItsEditorAndFollowsChanges)
{
    addTrack (VirodadStore::TrackState::Type::Instrument);
    // The second track added is used, so its index cannot be 0 and a mix-up with the first track
    // would show.
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    setColour (keys, 7, {});
    makeNotesClip (keys);
    // Creating the clip also makes it the active content, which the colour checks below depend on.
    ASSERT_NE (shell->getActiveContent(), nullptr);
    EXPECT_EQ (rollColour(), Virodad::currentTrackColours()[7]) << "shown: the track's colour";
    EXPECT_EQ (shell->getTrackColourForContent (shell->getActiveContent()), Virodad::currentTrackColours()[7]);

    // The track's own colour, then a theme for a track coloured by its index.
    setColour (keys, 7, "00AA55");
    // Six hex digits are read as an opaque colour, hence the ff in front. The change reaches the
    // roll through the message loop, so the test waits for it.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rollColour() == juce::Colour (0xff00aa55); }, 2000))
        << rollColour().toDisplayString (true);
    // The custom colour has to go first, since it would hide the change of theme.
    setColour (keys, 7, {});
    shell->setTrackMixerColorTheme ("Neon Pulse", false);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return rollColour() == Virodad::trackColorThemeColours ("Neon Pulse")[7]; }, 2000))
        << rollColour().toDisplayString (true);

    // No clip shown: every editor takes the palette's first colour.
    shell->clearActiveContent();
    shell->syncEditorTrackColour();
    const auto first = Virodad::trackColorThemeColours ("Neon Pulse")[0];
    EXPECT_EQ (rollColour(), first);
    EXPECT_EQ (shell->getSampleEditor().getTrackColour(), first);
}

TEST_F (EditorTrackColour, WithoutAClipsTrackTheSelectedTrackGivesTheColour)
{
    const int a = addTrack (VirodadStore::TrackState::Type::Instrument);
    const int b = addTrack (VirodadStore::TrackState::Type::Audio);
    setColour (a, 2, {});
    setColour (b, 0, "FF123456");
    // Its address is a valid clip pointer that no track search can find, which forces the fallback
    // to the selected track.
    TrackContent stray; // held by no track
    struct Case
    {
        int selected;
        const TrackContent* clip;
        juce::Colour expected;
    };
    // Rows two and three pass the same clip under different selections, so the answer must come
    // from the selection. Track b has index 0 and a custom colour; if that colour were ignored,
    // its rows would give the palette's first colour.
    const Case cases[] = {
        {b, nullptr, juce::Colour (0xff123456)},
        {b, &stray, juce::Colour (0xff123456)},
        {a, &stray, Virodad::currentTrackColours()[2]},
        {7, nullptr, Virodad::currentTrackColours()[0]}, // no such track
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected);
        // Set directly on the engine, so the index 7 of the last row arrives unchanged.
        engine.currentTrackIndex = c.selected;
        EXPECT_EQ (shell->getTrackColourForContent (c.clip), c.expected);
    }
}
} // namespace
