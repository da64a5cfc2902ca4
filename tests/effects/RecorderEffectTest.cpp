/*
 * Feeds a RecorderEffectProcessor known blocks and checks its takes, playback, state and thread
 * rules. A typical recording test arms with startRecording, runs Render::blocks, then calls
 * stopRecording, or collectCompletedTake if the recorder ended the take itself, and compares
 * getTake with signalAt, which gives any input sample from its frame and channel alone.
 * pendingRecorderWork is asked of the class, not of one recorder, so tests that expect zero first
 * mark takes persisted or lower the document flag.
 */
#include "effects/recorder/RecorderEffectProcessor.h"
#include "Common/RenderPathGuard.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr int block = 128;

juce::var stateWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

// A signal whose every sample is distinct, so a frame out of place shows.
float signalAt (int64_t frame, int channel) { return (float) std::sin (0.001 * (double) frame + channel) * 0.5f + 0.001f * channel; }

// Keeps frame, transport and realtime counts between calls, so several calls to blocks() feed one
// unbroken signal and dirty sums up over all of them. It holds the recorder by reference and must
// not outlive it.
struct Render
{
    RecorderEffectProcessor& recorder;
    int64_t frame = 0;
    TransportInfo transport;
    long long dirty = 0;

    // n blocks of the signal through the recorder, the checker armed; returns the last block.
    juce::AudioBuffer<float> blocks (int n, int channels = 2, float level = 1.0f)
    {
        // Made before the checker is armed, so the test's own allocation isn't counted against the
        // recorder.
        juce::AudioBuffer<float> buffer (channels, block);
        for (int b = 0; b < n; ++b)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, level * signalAt (frame + i, c));
            VirodadTest::RealtimeChecker armed;
            recorder.setTransportInfo (transport);
            recorder.processBlock (buffer);
            const auto counts = armed.counts();
            dirty += counts.allocations + counts.frees + counts.blockingLocks + counts.waits + counts.unsafeCalls;
            frame += block;
            // At 48 kHz and two beats a second, a block is 128 / 48000 x 2 = 0.00533 beats. The
            // position moves on even while playing is false, so a test reads the start beat right
            // before the block in question.
            transport.beatPosition += block / 48000.0 * 2.0;
        }
        return buffer;
    }
};
} // namespace

TEST (RecorderEffect, AManualTakeHoldsExactlyTheInput)
{
    RecorderEffectProcessor recorder;
    recorder.prepareToPlay (48000.0, block);
    Render render{recorder};
    ASSERT_TRUE (recorder.startRecording());
    EXPECT_GT (RecorderEffectProcessor::pendingRecorderWork(), 0);
    render.blocks (1125); // 144,000 frames: 3 s
    recorder.stopRecording();
    EXPECT_EQ (render.dirty, 0) << "the capture allocated, freed, locked or waited";

    const auto take = recorder.getTake();
    ASSERT_NE (take, nullptr);
    ASSERT_EQ (take->getNumSamples(), 144000);
    // 997 shares no factor with 128, so the 145 frames checked reach every offset within a block.
    // Equality can be exact because a level of 1.0 leaves the samples as they are.
    for (int f = 0; f < 144000; f += 997)
    {
        ASSERT_EQ (take->getSample (0, f), signalAt (f, 0)) << f;
        ASSERT_EQ (take->getSample (1, f), signalAt (f, 1)) << f;
    }
    EXPECT_TRUE (recorder.isTakeUnsaved());
    EXPECT_EQ (recorder.copyState().recordStartBeat, -1.0) << "the transport was not rolling";
    recorder.markTakePersisted (juce::File ("/tmp/take.wav"));
    EXPECT_FALSE (recorder.isTakeUnsaved());
    EXPECT_EQ (RecorderEffectProcessor::pendingRecorderWork(), 0);

    // A mono input gives two equal channels.
    ASSERT_TRUE (recorder.startRecording());
    render.blocks (4, 1);
    recorder.stopRecording();
    ASSERT_NE (recorder.getTake(), nullptr);
    EXPECT_EQ (recorder.getTake()->getSample (0, 300), recorder.getTake()->getSample (1, 300));
}

TEST (RecorderEffect, OnPlayWaitsForTheTransportAndEndsWithIt)
{
    RecorderEffectProcessor recorder;
    recorder.setState (stateWith ({{"recordMode", 1}}));
    recorder.prepareToPlay (48000.0, block);
    Render render{recorder};
    ASSERT_TRUE (recorder.startRecording());
    render.blocks (10);
    EXPECT_EQ (recorder.getCapturedFrames(), 0) << "stopped transport: nothing yet";
    render.transport.countIn = true;
    render.transport.playing = true;
    render.blocks (3);
    EXPECT_EQ (recorder.getCapturedFrames(), 0) << "not during the count-in";
    render.transport.countIn = false;
    // Render moves the beat on after each block, so this is the position the next block is given:
    // 13 blocks have passed, 13 x 128 / 48000 x 2 = 0.0693.
    const double startBeat = render.transport.beatPosition;
    render.blocks (20);
    render.transport.playing = false;
    // The recorder learns of the stop from the next block it is given. That block isn't part of
    // the take, which stays at 20 x 128 = 2560 frames.
    render.blocks (1);
    EXPECT_FALSE (recorder.isArmed()) << "the stop ended the take";
    // The take ended inside processBlock, with no stopRecording call, so it has to be collected
    // before it is read.
    ASSERT_TRUE (recorder.collectCompletedTake());
    EXPECT_EQ (recorder.getTake()->getNumSamples(), 20 * block);
    EXPECT_DOUBLE_EQ (recorder.copyState().recordStartBeat, startBeat);
    EXPECT_EQ (render.dirty, 0);
}

TEST (RecorderEffect, OnSignalStartsAtTheFirstLoudBlockAndIsNeverDiscardedAsSilent)
{
    RecorderEffectProcessor recorder;
    recorder.setState (stateWith ({{"recordMode", 2}, {"signalThresholdDb", -40}}));
    recorder.prepareToPlay (48000.0, block);
    Render render{recorder};
    ASSERT_TRUE (recorder.startRecording());
    render.blocks (5, 2, 0.0f);
    EXPECT_EQ (recorder.getCapturedFrames(), 0);
    // Peaks near 0.5 x 0.02 = 0.01: the threshold of -40 dB.
    render.blocks (3, 2, 0.021f);
    // The first loud block holds frames 640 to 767. Its left channel reaches only 0.5 x sin(0.767)
    // x 0.021 = 0.0073, but the right starts at 0.4998 x 0.021 = 0.0105, so one channel at the
    // threshold is enough to start.
    EXPECT_EQ (recorder.getCapturedFrames(), 3 * block) << "the first block at the threshold is captured whole";
    render.blocks (2, 2, 0.0f);
    recorder.stopRecording();
    ASSERT_NE (recorder.getTake(), nullptr);
    EXPECT_EQ (recorder.getTake()->getNumSamples(), 5 * block);
}

TEST (RecorderEffect, TheLimitIsExactAndASilentTakeIsDiscarded)
{
    RecorderEffectProcessor recorder;
    recorder.setState (stateWith ({{"maxSeconds", 1}}));
    recorder.prepareToPlay (44100.0, block);
    Render render{recorder};
    ASSERT_TRUE (recorder.startRecording());
    // One second is 44,100 frames: 344 whole blocks and 68 frames of the next, so the take has to
    // be cut inside a block. The blocks after that, up to 400, must add nothing.
    render.blocks (400);
    EXPECT_FALSE (recorder.isArmed());
    EXPECT_TRUE (recorder.endedAtLimit());
    ASSERT_TRUE (recorder.collectCompletedTake());
    EXPECT_EQ (recorder.getTake()->getNumSamples(), 44100);

    ASSERT_TRUE (recorder.startRecording());
    // stopRecording throws an all-zero take away, and the take of the round before doesn't come
    // back in its place. Equal generations say that the discard concerns the newest take.
    render.blocks (10, 2, 0.0f);
    recorder.stopRecording();
    EXPECT_EQ (recorder.getTake(), nullptr);
    EXPECT_EQ (recorder.getSilentDiscardGeneration(), recorder.getTakeGeneration());
    EXPECT_TRUE (recorder.needsDocumentUpdate());

    // Nothing captured at all: no take, the document is told.
    recorder.setDocumentNeedsUpdate (false);
    // The transport never plays, so in mode 1 this round ends with zero frames, a different case
    // from captured silence.
    recorder.setState (stateWith ({{"recordMode", 1}}));
    ASSERT_TRUE (recorder.startRecording());
    render.blocks (2);
    recorder.stopRecording();
    EXPECT_EQ (recorder.getTake(), nullptr);
    EXPECT_TRUE (recorder.needsDocumentUpdate());
    recorder.setDocumentNeedsUpdate (false);
    EXPECT_EQ (RecorderEffectProcessor::pendingRecorderWork(), 0);
}

TEST (RecorderEffect, PlaybackIsSampleExactWithSelectionAndLoop)
{
    RecorderEffectProcessor recorder;
    recorder.prepareToPlay (48000.0, block);
    Render render{recorder};
    ASSERT_TRUE (recorder.startRecording());
    render.blocks (8);
    recorder.stopRecording();
    const auto take = recorder.getTake();
    ASSERT_NE (take, nullptr);

    const auto play = [&] (int blocks)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> silence (2, block);
        for (int b = 0; b < blocks; ++b)
        {
            silence.clear();
            VirodadTest::RealtimeChecker armed;
            recorder.processBlock (silence);
            // The counts are read before push_back, which may allocate while the checker is still
            // armed.
            EXPECT_TRUE (armed.counts().clean()) << VirodadTest::describe (armed.counts());
            for (int i = 0; i < block; ++i)
                out.push_back (silence.getSample (0, i));
        }
        return out;
    };

    // The end is exclusive: frames 100 to 299 are 200 samples, so of the 256 rendered the last 56
    // are zero. Afterwards the position is back at the selection start.
    recorder.setAuditionSelection (100, 300);
    recorder.setAuditionPlaying (true);
    auto out = play (2);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (out[(size_t) i], take->getSample (0, 100 + i)) << i;
    for (int i = 200; i < 256; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << "stopped at the selection end";
    EXPECT_FALSE (recorder.isPlaying());
    EXPECT_EQ (recorder.getPlaybackPosition(), 100);

    // The selection stays in force, now as the loop: 512 frames are two passes of 200 and 112
    // more, so sample 200 is take frame 100 again and sample 511 is frame 211.
    recorder.setState (stateWith ({{"loopPlayback", true}}));
    recorder.setAuditionPlaying (true);
    out = play (4);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (out[(size_t) i], take->getSample (0, 100 + i % 200)) << i;

    // Pause, then play, continues where it was; a one-frame selection plays the whole take.
    recorder.pauseAudition();
    const auto paused = recorder.getPlaybackPosition();
    recorder.setAuditionPlaying (true);
    out = play (1);
    EXPECT_EQ (out[0], take->getSample (0, (int) paused));
    recorder.setAuditionPlaying (false);
    // A single selected frame gives only the starting point: playback begins at 10, so sample 5 is
    // frame 15, past the selection's end at 11.
    recorder.setAuditionSelection (10, 11);
    recorder.setAuditionPlaying (true);
    out = play (1);
    EXPECT_EQ (out[5], take->getSample (0, 15)) << "the whole take is the range; play starts at the selection start";

    ASSERT_TRUE (recorder.startRecording());
    EXPECT_FALSE (recorder.isPlaying()) << "arming stops playback";
    recorder.setAuditionPlaying (true);
    EXPECT_FALSE (recorder.isPlaying()) << "no playback while armed";
    recorder.stopRecording();
}

TEST (RecorderEffect, TheTakeStreamsToItsCrashSafetyFile)
{
    juce::TemporaryFile temp ("wav");
    // The provider is set globally and refers to the local temp. The inner scope ends the recorder
    // first, then the provider is taken away, and only then does the file object go.
    Virodad::setTakeStreamTargetProvider ([&] (const juce::String&) { return Virodad::TakeStreamTarget{temp.getFile(), 24}; });
    {
        RecorderEffectProcessor recorder;
        recorder.prepareToPlay (48000.0, block);
        Render render{recorder};
        ASSERT_TRUE (recorder.startRecording());
        render.blocks (40);
        recorder.stopRecording();
        EXPECT_EQ (recorder.getStreamFile(), temp.getFile());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (temp.getFile()), true));
        ASSERT_NE (reader, nullptr);
        // The file must be readable at its full 40 x 128 = 5120 frames once stopRecording has
        // returned, before the take is marked as persisted.
        EXPECT_EQ (reader->lengthInSamples, 40 * block);
        recorder.markTakePersisted (temp.getFile());
    }
    Virodad::setTakeStreamTargetProvider ({});
}

TEST (RecorderEffect, StateReadsWithDefaultsAndClamps)
{
    const auto fresh = RecorderEffectProcessor().getState();
    // The text is compared, so key order and number form count too: a property added to getState
    // or moved fails here.
    EXPECT_EQ (juce::JSON::toString (fresh, true),
               R"({"enabled": true, "sampleFilePath": "", "name": "Take", "recordMode": 0, "signalThresholdDb": -40.0, "maxSeconds": 600, "extraWidth": 0, "recordStartBeat": -1.0, "reverse": false, "removeDc": false, "reversePolarity": false, "normalize": false, "gain": 1.0})");
    const auto s = RecorderState::fromVar (juce::JSON::parse (R"({"recordMode":7,"maxSeconds":99999,"signalThresholdDb":-300,"extraWidth":-4,"sampleEditOps":[]})"));
    EXPECT_EQ (s.recordMode, 2);
    EXPECT_EQ (s.maxSeconds, 3600);
    EXPECT_EQ (s.signalThresholdDb, -80.0f);
    EXPECT_EQ (s.extraWidth, 0);
    EXPECT_TRUE (s.sampleEditOps.isVoid());
}

// The embedded editor's clip gain goes up to +30 dB; the slot's saved state keeps it.
TEST (RecorderEffect, SavedTakeGainReadsBackUpToThirtyDecibels)
{
    // 30 dB is a factor of 10^(30/20) = 31.622776, so 31 passes unchanged and 100 is cut to that.
    // A negative gain becomes 0.
    const struct
    {
        double saved, expected;
    } cases[] = {{1.0, 1.0}, {20.0, 20.0}, {31.0, 31.0}, {100.0, 31.622776}, {-3.0, 0.0}};
    for (const auto& c : cases)
    {
        RecorderEffectProcessor recorder;
        recorder.setState (juce::JSON::parse (R"({"gain":)" + juce::String (c.saved) + "}"));
        EXPECT_NEAR ((double) recorder.getState()["gain"], c.expected, 1.0e-4) << "saved " << c.saved;
    }
}

// Run under TSan: the message thread arms and stops two recorders while a render thread processes them.
TEST (RecorderEffect, ArmingAndStoppingMidRender)
{
    RecorderEffectProcessor a, b;
    a.prepareToPlay (48000.0, block);
    b.prepareToPlay (48000.0, block);
    std::atomic<bool> running{true};
    std::thread render ([&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        int64_t frame = 0;
        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, signalAt (frame + i, c));
            a.processBlock (buffer);
            b.processBlock (buffer);
            frame += block;
        }
    });
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_TRUE (a.startRecording());
        ASSERT_TRUE (b.startRecording());
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        // Only one of the two recorders is pumped, so stopping is tried with and without a pump
        // before it.
        a.pumpCaptureChunks();
        a.stopRecording();
        b.stopRecording();
        // One recorder enters the next round playing, so it is armed for a new take during
        // playback; the other loses its take while the render thread may be inside a block.
        a.setAuditionPlaying (true);
        b.clearTake();
    }
    running.store (false);
    // The thread uses both recorders and the flag by reference, so it must end before any of them
    // is destroyed.
    render.join();
    a.markTakePersisted ({});
    b.markTakePersisted ({});
    a.setDocumentNeedsUpdate (false);
    b.setDocumentNeedsUpdate (false);
    EXPECT_EQ (RecorderEffectProcessor::pendingRecorderWork(), 0);
}

// Edits from the document are heard and placed: the take plays and renders
// with them applied, while the source (what the take's file holds) stays as
// recorded; taking them away plays the source again.
TEST (RecorderEffect, EditsApplyToPlaybackAndPlacementButNotTheSource)
{
    RecorderEffectProcessor recorder;
    recorder.prepareToPlay (48000.0, block);
    Render render{recorder};
    ASSERT_TRUE (recorder.startRecording());
    render.blocks (100); // 12,800 frames
    recorder.stopRecording();
    recorder.markTakePersisted (juce::File ("/tmp/take.wav"));
    const auto source = recorder.getSourceTake();
    ASSERT_EQ (recorder.getTake(), source) << "no edits: the take is the source";

    auto state = recorder.getState();
    // The var shares its object, so this changes state in place; later setState calls hand over
    // the same object with whatever reverse holds by then.
    state.getDynamicObject()->setProperty ("reverse", true);
    recorder.setState (state);
    const auto edited = recorder.getTake();
    ASSERT_NE (edited, source);
    ASSERT_EQ (edited->getNumSamples(), 12800);
    // Reversed, index i holds source frame 12,799 - i: index 0 is the last frame, and index 10 of
    // the placed render is frame 12,789.
    EXPECT_EQ (edited->getSample (0, 0), signalAt (12799, 0));
    EXPECT_EQ (recorder.getSourceTake()->getSample (0, 0), signalAt (0, 0));

    juce::AudioBuffer<float> placed;
    double rate = 0.0;
    ASSERT_TRUE (recorder.renderTakeForPlacement (placed, rate, -1.0, -1.0)) << "an edited take renders";
    EXPECT_EQ (placed.getSample (0, 10), signalAt (12789, 0));

    recorder.setState (state);
    EXPECT_EQ (recorder.getTake(), edited) << "the same edits build nothing";
    state.getDynamicObject()->setProperty ("reverse", false);
    recorder.setState (state);
    EXPECT_EQ (recorder.getTake(), source);
}

// Takes replaced while the audio thread plays them (more of them than a small
// retire array would hold, with and without blocks between) are freed by the
// message thread once the blocks that could read them have ended; the audio
// thread frees nothing.
TEST (RecorderEffect, ReplacedTakesAreFreedOnTheMessageThreadOnly)
{
    RecorderEffectProcessor recorder;
    recorder.prepareToPlay (48000.0, block);
    Render render{recorder};
    std::vector<std::weak_ptr<const juce::AudioBuffer<float>>> takes;
    const auto adopt = [&] (float level)
    {
        // Four blocks long, so one block of playback doesn't reach the end, and filled with a
        // single level, which tells the takes of the first loop apart.
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, 4 * block);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer->getWritePointer (c), level, buffer->getNumSamples());
        takes.push_back (buffer);
        recorder.adoptSourceBuffer (std::move (buffer), 48000.0, "Take");
        recorder.setAuditionPlaying (true);
    };
    for (int k = 0; k < 12; ++k) // each one heard for a block
    {
        adopt (0.01f * (float) (k + 1));
        const auto out = render.blocks (1, 2, 0.0f);
        ASSERT_NEAR (out.getSample (0, 5), 0.01f * (float) (k + 1), 1.0e-6f) << k;
    }
    for (int k = 0; k < 12; ++k) // replaced before a block ran
        adopt (0.5f);
    // Lets the audio thread move on to the newest take, so no block can still be reading the older
    // ones when the next pass frees them.
    render.blocks (3, 2, 0.0f);
    EXPECT_EQ (render.dirty, 0) << "the audio thread allocated, freed or waited";

    recorder.prepareToPlay (48000.0, block); // a message-thread pass
    for (size_t k = 0; k + 1 < takes.size(); ++k)
        EXPECT_TRUE (takes[k].expired()) << k;
    EXPECT_FALSE (takes.back().expired()) << "the take in use stays";
}

// The take's message-thread operations say so when the render path reaches them.
TEST (RecorderEffect, TakeOperationsReachedFromTheRenderPathAreReported)
{
    RecorderEffectProcessor recorder;
    recorder.prepareToPlay (48000.0, block);
    auto audio = std::make_shared<juce::AudioBuffer<float>> (2, 480);
    audio->clear();
    const juce::File missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-take.wav");

    // Each entry is a call that belongs to the message thread. Only the warning count is looked
    // at, so it doesn't matter whether the file exists or what the call returns.
    const struct
    {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"clearTake", [&] { recorder.clearTake(); }},
        {"adoptSourceBuffer", [&] { recorder.adoptSourceBuffer (audio, 48000.0, "Pasted"); }},
        {"adoptSourceFile", [&] { recorder.adoptSourceFile (missing, "Opened"); }},
        {"markTakePersisted", [&] { recorder.markTakePersisted (missing); }},
        {"renderTakeForPlacement",
         [&]
         {
             juce::AudioBuffer<float> out;
             double rate = 0.0;
             recorder.renderTakeForPlacement (out, rate, -1.0, -1.0);
         }},
        {"syncStateFromDocument", [&] { recorder.syncStateFromDocument ({}); }},
        {"drainRetiredAuditionBuffers", [&] { recorder.drainRetiredAuditionBuffers(); }},
        {"pumpCaptureChunks", [&] { recorder.pumpCaptureChunks(); }},
        {"releaseCaptureChunksFrom", [&] { recorder.releaseCaptureChunksFrom (2); }},
        {"setDocumentNeedsUpdate", [&] { recorder.setDocumentNeedsUpdate (false); }},
    };
    for (const auto& c : cases)
    {
        // Both checks use this one baseline. The call off the render path comes first and must
        // leave the count alone, or a rise afterwards would prove nothing.
        const auto before = Virodad::renderPathWarningCount();
        c.call(); // off the render path: nothing to report
        EXPECT_EQ (Virodad::renderPathWarningCount(), before) << c.name;
        {
            // Marks the code as rendering until the brace closes, so the next entry's first call
            // is off the render path again.
            Virodad::RenderPathScope rendering;
            c.call();
        }
        EXPECT_GT (Virodad::renderPathWarningCount(), before) << c.name;
    }
}
