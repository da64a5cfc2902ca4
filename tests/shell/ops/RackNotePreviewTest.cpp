// A rack control's preview note: the owner's track becomes the engine's
// audition track, then the note is held there under the control's source.

#include "shell/ops/OpsShellFixture.h"
#include "rack/RackIntent.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
// Four instrument tracks with track 1 selected, so the selected track differs from both the first
// track and the one addressed by index.
class RackNotePreview : public VirodadTest::OpsShellFixture
{
protected:
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        for (int t = 0; t < 4; ++t)
            addTrack (VirodadStore::TrackState::Type::Instrument);
        shell->selectTrack (1);
    }
    // Source and owner travel with each message, so a test can let two controls play on the same
    // track.
    void send (Virodad::Rack::RackOwner owner, int source, const juce::MidiMessage& message)
    {
        Virodad::Rack::PreviewMidiNoteIntent intent;
        intent.owner = owner;
        intent.slotKind = Virodad::Rack::RackSlotKind::Instrument;
        intent.sourceId = source;
        intent.message = message;
        shell->handleRackIntent (intent);
    }
    // Reads one note's value from the last of the three arrays the engine fills, with one entry
    // for each of the 128 MIDI notes; zero means the note is not held.
    float held (int track, int note) const
    {
        std::array<float, 128> velocities{}, all{};
        std::array<int32_t, 128> channels{};
        engine.getHeldNotes (track, 16, velocities.data(), channels.data(), all.data());
        return all[(size_t) note];
    }
};

TEST_F (RackNotePreview, TheOwnersTrackAuditionsTheNoteUnderItsSource)
{
    const auto& state = shell->getStore().getState();
    struct Case
    {
        const char* what;
        Virodad::Rack::RackOwner owner;
        int expectedTrack; // -1: nothing happens
    };
    // An index of -1 with id 0 names no track, so the selected track 1 is used. The master has no
    // track to audition.
    const Case cases[] = {
        {"a track by index", Virodad::Rack::RackOwner::track (state.tracks[3].trackId, 3), 3},
        {"the selected track", Virodad::Rack::RackOwner::track (0, -1), 1},
        {"the master", Virodad::Rack::RackOwner::master(), -1},
    };
    for (const auto& c : cases)
    {
        // Clears the previous case's track, so that -1 for the master shows that nothing was set.
        engine.setAuditionTrack (-1);
        send (c.owner, 7, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
        EXPECT_EQ (engine.auditionTrack.load(), c.expectedTrack) << c.what;
        if (c.expectedTrack < 0)
            continue;
        EXPECT_GT (held (c.expectedTrack, 64), 0.0f) << c.what;
        // A note is released only by the source that started it: source 3 leaves the note of
        // source 7 sounding.
        send (c.owner, 3, juce::MidiMessage::noteOff (1, 64));
        EXPECT_GT (held (c.expectedTrack, 64), 0.0f) << c.what << ": another control's note-off leaves it";
        send (c.owner, 7, juce::MidiMessage::noteOff (1, 64));
        EXPECT_EQ (held (c.expectedTrack, 64), 0.0f) << c.what;
    }
}
} // namespace
