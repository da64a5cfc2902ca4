/*
 * Checks how a stored TrackState reaches an engine track, which happens along two routes. Value
 * fields become a fixed run of fourteen TrackCommands handed to a sink, which may record them,
 * queue them on the engine or write straight into one track. Uid, kind, delay, bus targets, MIDI
 * filters, automation lanes and freeze data are set on the track by planTrack itself, without
 * going through the sink. Queued commands need a drain before their values show on the track,
 * while the second group can be read as soon as planTrack returns.
 */
#include "sync/TrackStatePlanner.h"
#include "sync/SyncTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using namespace VirodadStore;

namespace
{
// Runs the emitter alone, with no engine or track, and keeps the commands in the order the sink
// received them.
std::vector<Virodad::TrackCommand> collect (const TrackState& s, uint64_t id)
{
    std::vector<Virodad::TrackCommand> out;
    TrackStatePlanner::emitTrackCommands (s, id, [&] (const Virodad::TrackCommand& c) { out.push_back (c); });
    return out;
}
} // namespace

TEST (TrackStatePlanner, SendsTheFourteenValueCommandsInOrderWithTheStateValues)
{
    // Most edited values differ from each other, so a command filled from the wrong field would
    // show up in the checks below.
    TrackState s;
    s.volume = 0.25f;
    s.pan = -0.5f;
    s.mute = true;
    s.audioInputChannelIndex = 3;
    s.surroundAzimuthDeg = 30.0f;
    s.surroundLfeSend = 0.75f;

    const auto commands = collect (s, 7);
    // ASSERT rather than EXPECT: the std::get calls below index up to 13 and would read past the
    // end of a shorter vector.
    ASSERT_EQ (commands.size(), 14u);
    for (size_t i = 0; i < commands.size(); ++i)
    {
        // index() is the position of the held alternative within the variant. Requiring it to
        // equal i ties the emission order to the order in which TrackCommand lists its
        // alternatives, so reordering either one alone fails here.
        EXPECT_EQ (commands[i].index(), i);
        EXPECT_EQ (Virodad::trackIdOf (commands[i]), 7u);
    }
    EXPECT_EQ (std::get<Virodad::SetTrackVolume> (commands[0]).volume, 0.25f);
    EXPECT_EQ (std::get<Virodad::SetTrackPan> (commands[1]).pan, -0.5f);
    EXPECT_TRUE (std::get<Virodad::SetTrackMute> (commands[2]).muted);
    EXPECT_EQ (std::get<Virodad::SetTrackAudioInputChannelIndex> (commands[7]).channelIndex, 3);
    EXPECT_EQ (std::get<Virodad::SetTrackSurroundPan> (commands[13]).azimuthDegrees, 30.0f);
    // The test never sets a width, so 60 is what an untouched TrackState yields. Azimuth, width
    // and LFE send share the one surround command at index 13.
    EXPECT_EQ (std::get<Virodad::SetTrackSurroundPan> (commands[13]).widthDegrees, 60.0f);
    EXPECT_EQ (std::get<Virodad::SetTrackSurroundPan> (commands[13]).lfeSend, 0.75f);
}

// One field changed at a time: after the sync and a drain, the engine track
// holds exactly that value.
TEST (TrackStatePlanner, SingleFieldEditsReachTheEngineTrack)
{
    // One row per value field: edit changes the stored state, holds tests the engine track. Both
    // are plain function pointers, so the lambdas in the table cannot capture anything.
    struct Case
    {
        const char* name;
        void (*edit) (TrackState&);
        bool (*holds) (const Track&);
    };
    const Case cases[] = {
        {"volume", [] (TrackState& s) { s.volume = 0.5f; }, [] (const Track& t) { return t.volume == 0.5f; }},
        {"pan", [] (TrackState& s) { s.pan = 0.25f; }, [] (const Track& t) { return t.pan == 0.25f; }},
        {"mute", [] (TrackState& s) { s.mute = true; }, [] (const Track& t) { return t.muted.load(); }},
        {"solo", [] (TrackState& s) { s.solo = true; }, [] (const Track& t) { return t.soloed.load(); }},
        {"armed", [] (TrackState& s) { s.armed = true; }, [] (const Track& t) { return t.recordArmed.load(); }},
        {"monitor", [] (TrackState& s) { s.monitor = true; }, [] (const Track& t) { return t.monitoring.load(); }},
        {"bypass", [] (TrackState& s) { s.effectChainBypassed = true; },
         [] (const Track& t) { return t.effectChainBypassed.load(); }},
        {"input", [] (TrackState& s) { s.audioInputChannelIndex = 5; },
         [] (const Track& t) { return t.audioInputChannel == 5; }},
        {"stereo", [] (TrackState& s) { s.audioInputStereo = false; },
         [] (const Track& t) { return !t.audioInputStereo; }},
        {"input gain", [] (TrackState& s) { s.audioInputGainDb = -6.0f; },
         [] (const Track& t) { return t.audioInputGainDb == -6.0f; }},
        {"chain gain", [] (TrackState& s) { s.effectChainOutputGainDb = 3.0f; },
         [] (const Track& t) { return t.effectChainOutputGainDb == 3.0f; }},
        {"instrument gain", [] (TrackState& s) { s.instrumentOutputGainDb = -12.0f; },
         [] (const Track& t) { return t.instrumentOutputGainDb == -12.0f; }},
        {"instrument pan", [] (TrackState& s) { s.instrumentOutputPan = -1.0f; },
         [] (const Track& t) { return t.instrumentOutputPan == -1.0f; }},
        {"surround", [] (TrackState& s) { s.surroundElevationDeg = 45.0f; },
         [] (const Track& t) { return t.surroundElevation == 45.0f; }},
    };

    for (const auto& c : cases)
    {
        // A new engine per row keeps an earlier row's edit from satisfying or disturbing a later
        // one.
        HostAudioProcessor engine;
        auto* track = engine.getTrack (3);
        TrackState s;
        // The state's index matches the engine slot fetched above, so the commands and the track
        // pointer refer to the same track.
        s.index = 3;
        c.edit (s);
        TrackStatePlanner::planTrack (s, track, engine.getEngineLock(), TrackStatePlanner::enqueueingSink (engine),
                                      false);
        // The enqueueing sink only queues, so the values land on the track during this drain.
        // Checking holds before it would look at the old values.
        const auto commands = SyncTest::drainCommands (engine);
        // One edited field still sends the full set of fourteen; the planner does not reduce the
        // commands to the field that changed.
        EXPECT_EQ (commands.size(), 14u) << c.name;
        EXPECT_TRUE (c.holds (*track)) << c.name;
        // An untouched neighbour must fail the same predicate. This catches a command sent to the
        // wrong track, and also a row whose edited value equals the engine's default and would
        // therefore prove nothing.
        EXPECT_FALSE (c.holds (*engine.getTrack (2))) << c.name << ": another track changed";
    }
}

TEST (TrackStatePlanner, DirectSinkWritesIntoItsOwnTrackWhateverIdTheCommandNames)
{
    HostAudioProcessor engine;
    auto* mine = engine.getTrack (0);
    auto* other = engine.getTrack (1);
    const auto sink = TrackStatePlanner::directApplySink (*mine);
    // Here the sink is called directly rather than through planTrack, so the test takes the engine
    // lock itself around the write into the track.
    const juce::ScopedLock sl (engine.getEngineLock());
    // The command carries the other track's id on purpose. The direct sink was bound to mine when
    // it was made, so 0.125 lands there and the other track stays at 1.0.
    sink (Virodad::SetTrackVolume{other->engineId, 0.125f});
    EXPECT_EQ (mine->volume, 0.125f);
    EXPECT_EQ (other->volume, 1.0f);
}

TEST (TrackStatePlanner, StructuralFieldsTravelOnlyWhenTheEngineIsNotExporting)
{
    HostAudioProcessor engine;
    auto* track = engine.getTrack (0);
    TrackState s;
    s.type = TrackState::Type::Bus;
    s.trackUid = "0123456789abcdef0123456789abcdef";
    s.delayOffsetSamples = 480;
    s.effectOutputBusTargets = {5, 0};
    s.effectOutputBusSendLevels = {0.5f, 1.0f};
    s.midiFilters = {{"Keys", 2}};

    std::vector<Virodad::TrackCommand> sent;
    // This sink records and applies nothing, so whatever changes on the track below was written by
    // planTrack itself.
    const TrackCommandSink sink = [&] (const Virodad::TrackCommand& c) { sent.push_back (c); };

    // The last argument tells the planner that an export is running: the fourteen value commands
    // still go out, but the structural fields are held back.
    TrackStatePlanner::planTrack (s, track, engine.getEngineLock(), sink, true);
    EXPECT_EQ (sent.size(), 14u);
    EXPECT_NE (track->uid, s.trackUid);
    EXPECT_EQ (track->delayOffsetSamples.load(), 0);
    EXPECT_EQ (track->kind, 0);

    // The same state is planned again with the export flag off, and the fields held back before
    // are now written. An export therefore postpones them until a later plan.
    TrackStatePlanner::planTrack (s, track, engine.getEngineLock(), sink, false);
    // The vector is not cleared between the two calls, so 28 is 14 from the exporting plan plus 14
    // from this one.
    EXPECT_EQ (sent.size(), 28u);
    EXPECT_EQ (track->uid, s.trackUid);
    // A Bus state is stored as 3 in both stateKind and kind; kind was still 0 after the exporting
    // call.
    EXPECT_EQ (track->stateKind, 3);
    EXPECT_EQ (track->kind, 3);
    EXPECT_EQ (track->delayOffsetSamples.load(), 480);
    // Targets and levels are parallel lists: target 5 goes with level 0.5 and target 0 with level
    // 1.0. Both must keep the order of the state.
    EXPECT_EQ (track->outputTargets, (std::vector<int64_t>{5, 0}));
    EXPECT_EQ (track->outputTargetLevels, (std::vector<float>{0.5f, 1.0f}));
    ASSERT_EQ (track->midiInputFilters.size(), 1);
    EXPECT_EQ (track->midiInputFilters[0].deviceName, "Keys");
    EXPECT_EQ (track->midiInputFilters[0].channel, 2);
}

TEST (TrackStatePlanner, AnEmptyTrackUidBecomesAFreshUuid)
{
    HostAudioProcessor engine;
    auto* track = engine.getTrack (0);
    TrackState s;
    s.trackUid = {};
    TrackStatePlanner::planTrack (
        s, track, engine.getEngineLock(), [] (const Virodad::TrackCommand&) {}, false);
    // Thirty-two lowercase hex digits without dashes, the same form as the uid used in the
    // structural test above. The value is random, so only its shape can be checked.
    EXPECT_EQ (track->uid.length(), 32);
    EXPECT_TRUE (track->uid.containsOnly ("0123456789abcdef"));
}

TEST (TrackStatePlanner, LanesArePublishedOnlyWhenTheyDiffer)
{
    HostAudioProcessor engine;
    auto* track = engine.getTrack (0);
    TrackState s;
    AutomationLaneState lane;
    lane.parameterId = "volume";
    // In each point the second number is the value and the fourth the shape, as the checks on
    // points[1] show.
    lane.points = makeSharedAutomationPoints ({{0.0, 0.25f, 0.0f, 0}, {4.0, 0.75f, 0.5f, 1}});
    s.automationLanes = {lane};
    const TrackCommandSink none = [] (const Virodad::TrackCommand&) {};

    TrackStatePlanner::planTrack (s, track, engine.getEngineLock(), none, false);
    const auto first = track->lanesPayload.readForMessageThread();
    // The payload is dereferenced right after this, so a missing one has to end the test here.
    ASSERT_NE (first, nullptr);
    ASSERT_EQ (first->size(), 1u);
    EXPECT_EQ ((*first)[0].points[1].value, 0.75f);
    EXPECT_EQ ((*first)[0].points[1].shape, 1);

    TrackStatePlanner::planTrack (s, track, engine.getEngineLock(), none, false);
    // Compares the pointers, not the contents. Planning an unchanged state must leave the same
    // payload object in place; publishing an equal copy would fail.
    EXPECT_EQ (track->lanesPayload.readForMessageThread(), first);

    // Points are held through a shared object, and detachPoints() gives access for editing them.
    // Moving one value from 0.75 to 0.5 is enough for the next plan to publish a new payload.
    s.automationLanes[0].detachPoints()[1].value = 0.5f;
    TrackStatePlanner::planTrack (s, track, engine.getEngineLock(), none, false);
    EXPECT_NE (track->lanesPayload.readForMessageThread(), first);
}

TEST (TrackStatePlanner, LaneComparisonTreatsNanAsDifferent)
{
    AutomationLaneState lane;
    lane.parameterId = "pan";
    lane.points = makeSharedAutomationPoints ({{1.0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0}});
    const std::vector<AutomationLane> engineLanes{toEngineAutomationLane (lane)};
    // The engine lane is converted from the very lane it is compared with, so NaN is the sole
    // reason for a difference: NaN never equals itself. A lane holding one therefore counts as
    // changed on each comparison.
    EXPECT_FALSE (automationLanesEqual (engineLanes, {lane}));
    EXPECT_FALSE (automationLanesEqual ({}, {lane}));
    EXPECT_TRUE (automationLanesEqual ({}, {}));
}

TEST (TrackStatePlanner, AMissingFreezeFileIsTriedOnceUntilThePathChanges)
{
    HostAudioProcessor engine;
    auto* track = engine.getTrack (0);
    TrackState s;
    s.frozen = true;
    s.freezeFilePath = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("virodad-no-such-freeze.wav")
                           .getFullPathName();
    const TrackCommandSink none = [] (const Virodad::TrackCommand&) {};

    TrackStatePlanner::planTrack (s, track, engine.getEngineLock(), none, false);
    EXPECT_FALSE (track->frozen);
    // The path is kept on the track although loading failed and frozen stayed false. A later plan
    // can compare against it to see that this path has already been tried.
    EXPECT_EQ (track->freezeFilePath, s.freezeFilePath);

    s.frozen = false;
    TrackStatePlanner::planTrack (s, track, engine.getEngineLock(), none, false);
    // Planning an unfrozen state clears the remembered path, even though s.freezeFilePath still
    // holds it.
    EXPECT_TRUE (track->freezeFilePath.isEmpty());
}

TEST (TrackStatePlanner, AReadableFreezeFileIsPublished)
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-freeze-test.wav");
    {
        // The inner block destroys the writer before the file is read back. That is when the WAV
        // header gets its final length and the stream, which the writer owns, is closed.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> buffer (2, 100);
        buffer.clear();
        // A single non-zero sample, in the second channel at position 10, reveals swapped channels
        // or a shifted start as well as a wrong level.
        buffer.setSample (1, 10, 0.5f);
        writer->writeFromAudioSampleBuffer (buffer, 0, 100);
    }

    const auto frozen = loadFrozenAudioFile (file.getFullPathName());
    ASSERT_NE (frozen.buffer, nullptr);
    EXPECT_EQ (frozen.sampleRate, 48000.0);
    EXPECT_EQ (frozen.buffer->getNumChannels(), 2);
    EXPECT_EQ (frozen.buffer->getNumSamples(), 100);
    // 16-bit samples step by 1/32768, about 0.00003, so a tolerance of 0.0001 allows for rounding
    // of a few steps.
    EXPECT_NEAR (frozen.buffer->getSample (1, 10), 0.5f, 1.0e-4f);
    file.deleteFile();
}
