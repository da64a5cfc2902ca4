#include "engine/EffectStandIns.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

struct MidiRoutingFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    // Track t: a DC instrument, all on one side (left for 0, right for 1).
    DcInstrument& track (int t, bool withNotes)
    {
        auto& dc = build.instrument (t, std::make_unique<DcInstrument>());
        if (withNotes)
            build.notes (t, {{60, 127, 0.0, 64.0}});
        auto& tr = *engine.getTrack (t);
        tr.uid = "track-" + juce::String (t);
        tr.pan = t == 0 ? -1.0f : 1.0f;
        return dc;
    }

    void router (int from, juce::StringArray targets)
    {
        auto& tr = *engine.getTrack (from);
        auto* slot = new MidiEffectSlot();
        slot->isBuiltIn = true;
        slot->builtInProcessor = std::make_unique<RouterSendsTo> (std::move (targets));
        tr.midiEffectSlots.add (slot);
        tr.publishMidiEffectChain();
    }

    FakePluginInstance& hostedMidiEffect (int t)
    {
        return build.hostedMidiEffect (t, std::make_unique<FakePluginInstance>());
    }
};
} // namespace

TEST_F (MidiRoutingFixture, RouterFeedsALaterTrackInTheSameBlock)
{
    track (0, true);
    auto& target = track (1, false);
    router (0, {"track-1", "nobody"});
    engine.publishEngineGraph();

    build.play();
    const auto out = renderBlocks (engine, 2);
    EXPECT_NEAR (out.getSample (0, 0), 1.0f, 1e-6f); // the source keeps its own notes
    EXPECT_NEAR (out.getSample (1, 0), 1.0f, 1e-6f); // and the target plays them from sample 0
    EXPECT_EQ (target.noteOns, 1);
}

TEST_F (MidiRoutingFixture, RouterFeedsATrackThatRenderedAlreadyInTheNextBlock)
{
    auto& early = track (0, false);
    track (1, true);
    router (0, {"track-1"}); // makes 1 render after 0
    router (1, {"track-0"}); // closes a loop: this one is a block late
    engine.publishEngineGraph();

    build.play();
    const auto out = renderBlocks (engine, 2);
    EXPECT_LT (out.getMagnitude (0, 0, block), 1e-6f); // only the pan law's rounding of track 1
    EXPECT_NEAR (out.getSample (0, block), 1.0f, 1e-6f);
    EXPECT_NEAR (out.getSample (1, 0), 1.0f, 1e-6f);
    EXPECT_EQ (early.noteOns, 1);
}

TEST_F (MidiRoutingFixture, TrackThatDoesNotRenderKeepsItsRoutedNoteOffForLater)
{
    auto& source = track (0, false);
    build.notes (0, {{60, 127, 0.0, 0.5}}); // note-off at sample 12000
    auto& target = track (1, false);
    router (0, {"track-1"});
    engine.publishEngineGraph();
    build.play();

    renderBlocks (engine, 10);
    ASSERT_EQ (target.noteOns, 1);

    // Muted, the target fades out and is skipped while the note-off is routed to it.
    engine.getTrack (1)->muted = true;
    renderBlocks (engine, 100);
    ASSERT_EQ (source.noteOffs, 1);
    EXPECT_EQ (target.noteOffs, 0);

    engine.getTrack (1)->muted = false;
    renderBlocks (engine, 1);
    EXPECT_EQ (target.noteOffs, 1);
    EXPECT_EQ (target.level(), 0.0f);
}

TEST_F (MidiRoutingFixture, RoutedRenderStaysRealtimeSafe)
{
    track (0, true);
    track (1, false);
    router (0, {"track-1"});
    hostedMidiEffect (1);
    engine.publishEngineGraph();
    build.play();
    renderBlocks (engine, 2);

    const auto counts = renderArmed (engine, 8, block, 2);
    EXPECT_TRUE (counts.clean()) << describe (counts);
}

TEST_F (MidiRoutingFixture, HostedMidiEffectThatCrashesSilencesTheInstrumentAtTheLastSample)
{
    auto& dc = track (0, true);
    auto& plugin = hostedMidiEffect (0);
    build.play();
    auto out = renderBlocks (engine, 2);
    EXPECT_NEAR (out.getSample (0, 0), 1.0f, 1e-6f); // the MIDI passes through it
    EXPECT_EQ (plugin.calls, 2);

    plugin.throwOnProcess = true;
    out = renderBlocks (engine, 2);
    EXPECT_NEAR (out.getSample (0, block - 2), 1.0f, 1e-6f);
    EXPECT_EQ (out.getSample (0, block - 1), 0.0f); // all notes off at the last sample
    EXPECT_EQ (out.getMagnitude (0, block, block), 0.0f);
    EXPECT_EQ (plugin.calls, 3); // never called again
    EXPECT_TRUE (engine.getTrack (0)->midiEffectSlots[0]->crashed);
    EXPECT_EQ (dc.level(), 0.0f);
}

TEST_F (MidiRoutingFixture, RoutedNotesOfAnArmedTrackAreRecordedWhileCapturing)
{
    track (0, true);
    track (1, false);
    router (0, {"track-1"});
    engine.publishEngineGraph();
    auto& target = *engine.getTrack (1);
    target.recordArmed = true;
    engine.setMidiCaptureEnabled (true);

    build.play();
    const auto counts = renderArmed (engine, 2, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);
    ASSERT_EQ (target.midiRecordWriteCount.load(), 1);
    const auto& entry = target.midiRecordRing[0];
    EXPECT_EQ (entry.packedMessage.load(), 0x037F3C90u); // note-on 60, velocity 127, channel 1
    EXPECT_DOUBLE_EQ (entry.beat.load(), 0.0);
    EXPECT_DOUBLE_EQ (entry.deviceTimestampSeconds.load(), 0.0);
    EXPECT_EQ (engine.getTrack (0)->midiRecordWriteCount.load(), 0) << "the source is not armed";
}

// Routed MIDI joins a track's input after the flush and before its live
// input, so at one sample the routed events come first.
TEST_F (MidiRoutingFixture, RoutedMidiComesBeforeTheLiveInputOfTheSameSample)
{
    track (0, true); // note 60 from beat 0, routed on at sample 0
    auto& target = build.instrument (1, std::make_unique<MessageKeepingInstrument>());
    engine.getTrack (1)->uid = "track-1";
    router (0, {"track-1"});
    engine.publishEngineGraph();
    engine.setCurrentTrack (1); // the live input goes to track 1
    engine.queueLiveMidi (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));

    build.play();
    renderBlocks (engine, 1);
    ASSERT_FALSE (target.received->empty());
    std::vector<std::pair<int, int>> noteOns; // (sample order, note)
    for (const auto& m : target.received->front())
        if (m.isNoteOn())
            noteOns.emplace_back ((int) noteOns.size(), m.getNoteNumber());
    EXPECT_EQ (noteOns, (std::vector<std::pair<int, int>>{{0, 60}, {1, 62}})) << "the routed note, then the live one";
}
