/*
 * Each test writes audio files into a temporary folder, loads an SFZ text that names them and
 * checks what the player makes of it. The sample content identifies what sounded: clicks tell
 * regions apart by their position, sines by their frequency, and a ramp can be compared value by
 * value. The fixture owns the folder and one player at a time, and load must come after the files
 * are written. Tests about locking call render on a second thread while the test thread holds the
 * sound lock.
 */
#include "SfzPlayerHelpers.h"
#include "support/CapturingLogger.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace VirodadTest;

namespace
{
// A silent sample with one click at a known frame.
juce::File writeClick (const SfzFolder& f, const juce::String& name, int clickFrame, float amplitude = 0.9f,
                       int frames = 4000, double rate = 48000.0)
{
    // With a single non-zero frame, the first loud output sample is the start of the voice plus
    // clickFrame, provided that the region plays at its original speed.
    return f.writeAudio (name, rate, 1, frames, [=] (int i, int) { return i == clickFrame ? amplitude : 0.0f; });
}

struct SfzPlayer : ::testing::Test
{
    SfzFolder folder;
    std::unique_ptr<SfzInstrumentProcessor> player;
    // Share of the samples that can be loaded. A test with broken samples lowers it before calling
    // load, which would otherwise wait for the full timeout and fail.
    float expectedProgress = 1.0f;

    // Writes the SFZ text, replaces the player and returns once the preload has got far enough. A
    // second call destroys the previous player, so a reference from an earlier call must not be
    // used after it.
    SfzInstrumentProcessor& load (const juce::String& sfzText, double rate = 48000.0, int block = 256,
                                  bool elementOutputs = false, std::initializer_list<std::pair<const char*, juce::var>> extra = {})
    {
        folder.writeText ("inst.sfz", sfzText);
        player = std::make_unique<SfzInstrumentProcessor> (folderConfig (folder, elementOutputs));
        player->prepare (rate, block);
        player->setState (stateWith ("inst.sfz", extra));
        // ASSERT_TRUE needs a function returning void, so a failed wait is recorded here and the
        // test carries on.
        EXPECT_TRUE (waitForPreload (*player, expectedProgress));
        return *player;
    }

    // The player goes first, while its folder still exists, and messages still queued are then
    // handled before the fixture is torn down.
    void TearDown() override
    {
        player.reset();
        pumpMessages (10);
    }
};
} // namespace

// The note lies at offset 210 of its block. Started at the block boundary 1024 instead, the click
// would come at 2024, not at 1234 + 1000 = 2234.
TEST_F (SfzPlayer, NoteStartsOnItsSample)
{
    writeClick (folder, "click.wav", 1000);
    auto& p = load ("<region> sample=click.wav key=60\n");
    const auto out = renderOffline (p, 6000, 256, {{1234, on (60)}});
    EXPECT_EQ (firstAbove (out, 0.1f), 2234);
}

TEST_F (SfzPlayer, RegionsChosenByKeyAndVelocity)
{
    writeClick (folder, "soft.wav", 500);
    writeClick (folder, "hard.wav", 1500);
    writeClick (folder, "high.wav", 2500);
    // Without key tracking each click stays at its own frame for every key in the range, so the
    // position alone names the region.
    const juce::String text = ("<group> lokey=60 hikey=64 pitch_keytrack=0\n"
          "<region> sample=soft.wav lovel=1 hivel=64\n"
          "<region> sample=hard.wav lovel=65 hivel=127\n"
          "<group> pitch_keytrack=0\n<region> sample=high.wav lokey=65 hikey=70\n");
    struct Case
    {
        int note, velocity, expected;
    };
    // Note 64 at velocity 64 sits on the upper edge of both ranges, while 71 and 59 lie just
    // outside the mapped keys and must stay silent.
    const Case cases[] = {{62, 30, 500}, {62, 100, 1500}, {64, 64, 500}, {66, 100, 2500}, {71, 100, -1}, {59, 100, -1}};
    for (auto& c : cases)
    {
        // A new player for each case keeps voices of the previous one out of the render.
        load (text);
        const auto out = renderOffline (*player, 4000, 256, {{0, on (c.note, c.velocity)}});
        EXPECT_EQ (firstAbove (out, 0.01f), c.expected) << c.note << " " << c.velocity;
    }
}

TEST_F (SfzPlayer, RandomRangesAlternateRegions)
{
    writeClick (folder, "a.wav", 500);
    writeClick (folder, "b.wav", 700);
    auto& p = load ("<region> sample=a.wav key=60 hirand=0.5\n<region> sample=b.wav key=60 lorand=0.5\n");
    std::vector<TimedEvent> events;
    for (int k = 0; k < 40; ++k)
    {
        events.push_back ({k * 3000, on (60)});
        events.push_back ({k * 3000 + 100, off (60)});
    }
    const auto out = renderOffline (p, 40 * 3000, 256, events);
    int a = 0, b = 0;
    for (int k = 0; k < 40; ++k)
    {
        // If both regions played, only the earlier click at 500 would be found. If neither did,
        // the search would run on into the next note or return -1, and the sum would miss 40.
        const int at = firstAbove (out, 0.05f, k * 3000) - k * 3000;
        a += at == 500;
        b += at == 700;
    }
    EXPECT_EQ (a + b, 40);
    // The draw is random, so the bound is loose: with even, independent draws, fewer than 5 out of
    // 40 happens about once in ten million runs.
    EXPECT_GE (a, 5);
    EXPECT_GE (b, 5);
}

TEST_F (SfzPlayer, PitchFollowsKeyCenterTuneAndKeytrack)
{
    // The file rate differs from the 48000 Hz of the player, so the rate conversion is part of
    // every measured pitch. The file lasts 2 s, and about 1.68 s when played three semitones up,
    // which still outlasts the 1 s render.
    folder.writeSine ("sine.wav", 44100.0, 440.0, 88200);
    const juce::String text = ("<region> sample=sine.wav lokey=60 hikey=80 pitch_keycenter=69\n"
                    "<region> sample=sine.wav lokey=40 hikey=59 pitch_keycenter=a3 tune=50\n"
                    "<region> sample=sine.wav lokey=20 hikey=39 pitch_keycenter=1 pitch_keytrack=0\n");
    struct Case
    {
        int note;
        double hz;
    };
    // Note 72 is three semitones above its centre, about 523.3 Hz. Note 45 is twelve below a3,
    // which is 57, and tune adds half a semitone: -11.5 semitones, about 226.4 Hz. Note 30 ignores
    // its distance from the centre because key tracking is off.
    const Case cases[] = {{69, 440.0},
                          {72, 440.0 * std::pow (2.0, 3.0 / 12.0)},
                          {45, 440.0 * std::pow (2.0, (45.0 - 57.0 + 0.5) / 12.0)},
                          {30, 440.0}};
    for (auto& c : cases)
    {
        auto& p = load (text);
        p.setNonRealtime (true); // every chunk read before it is needed
        const auto out = renderOffline (p, 48000, 512, {{0, on (c.note)}});
        const double f = measureFrequency (out, 2000, 46000, 48000.0);
        EXPECT_NEAR (centsBetween (f, c.hz), 0.0, 1.0) << c.note << " measured " << f;
    }
}

TEST_F (SfzPlayer, PitchWheelBendsTwoSemitones)
{
    folder.writeSine ("sine.wav", 48000.0, 440.0, 96000);
    auto& p = load ("<region> sample=sine.wav key=69\n");
    p.setNonRealtime (true);
    // The wheel event stands before the note on the same sample, so the bend applies from the
    // start. The centre is 8192, so 16383 gives 8191 / 8192 of 200 cents, which is 199.98.
    const auto out = renderOffline (p, 48000, 512, {{0, juce::MidiMessage::pitchWheel (1, 16383)}, {0, on (69)}});
    EXPECT_NEAR (centsBetween (measureFrequency (out, 2000, 46000, 48000.0), 440.0), 199.98, 1.0);
}

TEST_F (SfzPlayer, ReleaseRegionsFireOnNoteOffAttenuatedByHoldTime)
{
    writeClick (folder, "attack.wav", 100, 0.9f, 400);
    writeClick (folder, "rel.wav", 200, 0.4f, 400);
    // Returns the peak in the 1000 samples after note-off. The attack file is only 400 frames
    // long, so by then just the release region can sound.
    const auto releasePeak = [this] (float rtDecay, int holdSamples)
    {
        load ("<region> sample=attack.wav key=60\n<region> sample=rel.wav key=60 trigger=release rt_decay="
              + juce::String (rtDecay) + "\n");
        const auto out = renderOffline (*player, holdSamples + 2000, 512, {{0, on (60)}, {holdSamples, off (60)}});
        // At 60 dB/s nothing is expected to sound, so there is no position to check.
        if (rtDecay < 50.0f)
        {
            // The search starts at 500 to pass over the attack click at 100.
            EXPECT_EQ (firstAbove (out, 0.01f, 500), holdSamples + 200);
        }
        return out.getMagnitude (0, holdSamples, 1000);
    };
    const float plain = releasePeak (0.0f, 96000);
    const float decayed = releasePeak (3.0f, 96000); // 2 s held at 3 dB/s: -6 dB
    // -6 dB is a factor of about 0.501. Taking the ratio of two renders cancels every gain they
    // have in common.
    EXPECT_NEAR (decayed / plain, std::pow (10.0f, -6.0f / 20.0f), 0.005f);
    EXPECT_EQ (releasePeak (60.0f, 96000), 0.0f); // -120 dB counts as silence
}

TEST_F (SfzPlayer, SustainPedalHoldsNoteOffsAndReleasesAtPedalUp)
{
    writeClick (folder, "long.wav", 100, 0.9f, 20000);
    writeClick (folder, "rel.wav", 50, 0.5f, 400);
    auto& p = load ("<region> sample=long.wav lokey=60 hikey=64\n"
                    "<region> sample=rel.wav lokey=60 hikey=64 trigger=release pitch_keytrack=0\n");
    // The attack clicks come before sample 200: note 60 at 100, and note 64, four semitones
    // faster, at about 10 + 79. A release region started at the first note-off would show at 550
    // instead of 3050.
    const auto out = renderOffline (p, 8000, 256,
                                    {{0, cc (64, 127)}, {0, on (60)}, {10, on (64)}, {500, off (60)}, {600, off (64)},
                                     {3000, cc (64, 0)}});
    // no release region while the pedal holds the notes back
    EXPECT_EQ (firstAbove (out, 0.01f, 200), 3050);
}

TEST_F (SfzPlayer, StealingAtThePolyphonyLimitDoesNotClick)
{
    folder.writeSine ("sine.wav", 48000.0, 220.0, 96000, 1, 0.25f);
    auto& p = load ("<region> sample=sine.wav lokey=0 hikey=127 pitch_keycenter=57\n", 48000.0, 256, false,
                    {{"numVoices", 2}});
    p.setNonRealtime (true);
    // The state asks for 2 voices while the configuration says 8. With 8 nothing would be stolen
    // and the test would prove nothing.
    ASSERT_EQ (p.getNumVoices(), 2);
    const auto out = renderOffline (p, 24000, 256, {{0, on (57)}, {0, on (60)}, {4800, on (64)}, {9600, on (67)}});
    EXPECT_EQ (p.getActiveVoiceCount(), 2);
    // The highest note, 67, is about 392 Hz, and at amplitude 0.25 it moves by at most 0.013 per
    // sample. The limit of 0.1 leaves room for the sum of the voices, yet is far below the jump an
    // abrupt cut can cause.
    EXPECT_LT (largestStep (out, 0, 24000), 0.1f);
    // the stolen voices did hand over: the newest note sounds at the end
    EXPECT_GT (out.getRMSLevel (0, 20000, 4000), 0.05f);
}

TEST_F (SfzPlayer, StealingPrefersReleasedVoices)
{
    folder.writeSine ("sine.wav", 48000.0, 220.0, 96000, 1, 0.25f);
    auto& p = load ("<region> sample=sine.wav lokey=0 hikey=127 pitch_keycenter=57 ampeg_release=5\n", 48000.0, 256,
                    false, {{"numVoices", 2}});
    p.setNonRealtime (true);
    // 69 is released (its 5 s release keeps it busy) and older than 30 ms: it gives way to 64, 45 plays on
    const auto out = renderOffline (p, 16000, 256, {{0, on (45)}, {100, on (69)}, {4800, off (69)}, {9000, on (64)}});
    // The window opens 3000 samples after the steal, when the fade is over. Its 4000 samples
    // resolve about 12 Hz, enough to tell 110, 330 and 440 Hz apart.
    const auto level = [&out] (double hz) { return toneLevel (out, 12000, 16000, hz, 48000.0); };
    EXPECT_GT (level (110.0), 0.1);
    EXPECT_GT (level (220.0 * std::pow (2.0, 7.0 / 12.0)), 0.1);
    EXPECT_LT (level (440.0), 0.01);
}

// A note held by the pedal and let go at pedal-up leaves no mark on its voice: the note that
// later reuses the voice is judged for stealing like any other.
TEST_F (SfzPlayer, APedalReleaseLeavesNoSustainMarkOnTheVoice)
{
    folder.writeSine ("sine.wav", 48000.0, 220.0, 96000, 1, 0.25f);
    // The release of 1 ms frees the voice of 45 soon after pedal-up at 2000, well before 62 needs
    // it at 4000.
    auto& p = load ("<region> sample=sine.wav lokey=0 hikey=127 pitch_keycenter=57 ampeg_release=0.001\n", 48000.0, 256,
                    false, {{"numVoices", 2}});
    p.setNonRealtime (true);
    // 60 holds a voice throughout; 45 is let go under the pedal (in a later block) and ends after
    // pedal-up; 62 reuses its voice. At 9000 the older 60 is the one to give way to 64.
    const auto out = renderOffline (p, 16000, 256,
                                    {{0, on (60)}, {0, cc (64, 127)}, {10, on (45)}, {1000, off (45)}, {2000, cc (64, 0)},
                                     {4000, on (62)}, {9000, on (64)}});
    // A sounding note reads about 0.5; the neighbours' leakage stays below 0.1.
    const auto level = [&out] (int semitones)
    { return toneLevel (out, 12000, 16000, 220.0 * std::pow (2.0, semitones / 12.0), 48000.0); };
    // The arguments are semitones above the key centre 57: 5 is note 62, 7 is 64 and 3 is 60.
    EXPECT_GT (level (5), 0.3) << "62 was stolen";
    EXPECT_GT (level (7), 0.3) << "64 does not sound";
    EXPECT_LT (level (3), 0.2) << "60 still sounds";
}

TEST_F (SfzPlayer, OneShotIgnoresNoteOff)
{
    writeClick (folder, "click.wav", 3000, 0.9f, 4000);
    // With a release of 1 ms, an obeyed note-off at 100 would have ended the voice long before the
    // click at 3000.
    auto& p = load ("<region> sample=click.wav key=60 loop_mode=one_shot ampeg_release=0.001\n");
    const auto out = renderOffline (p, 6000, 256, {{0, on (60)}, {100, off (60)}});
    EXPECT_EQ (firstAbove (out, 0.1f), 3000);
}

TEST_F (SfzPlayer, StreamingAcrossChunksMatchesTheFileAndTheOfflineRender)
{
    const int frames = 200000;
    folder.writeRamp ("ramp.wav", 44100.0, frames, 2);
    // File and player share one rate and the note is the key centre, so no resampling alters the
    // values and exact comparison is possible.
    auto& p = load ("<region> sample=ramp.wav key=60\n", 44100.0, 512);
    const int total = 150000;
    // live streaming, with the worker given the time a real device period would give it
    const auto live = renderOffline (p, total, 512, {{0, on (60)}}, 0, [&p] (int) {
        // Before each block this waits up to about a second for the worker to go idle, so the
        // result does not depend on the speed of the machine.
        for (int i = 0; i < 1000 && !p.isStreamingIdle(); ++i)
            juce::Thread::sleep (1);
    });

    // This load destroys the player behind p, so only the rendered buffer may be used from here
    // on.
    auto& q = load ("<region> sample=ramp.wav key=60\n", 44100.0, 512);
    q.setNonRealtime (true);
    const auto offline = renderOffline (q, total, 512, {{0, on (60)}});

    int differences = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            differences += live.getSample (c, i) != offline.getSample (c, i);
    EXPECT_EQ (differences, 0);

    // past the fade-in the output is the file itself (twice: the reverb's dry path at zero wet)
    int mismatches = 0;
    for (int i = 2000; i < total; ++i)
    {
        // The ramp climbs from 1/8192 to 0.5 and restarts every 4096 frames, with the right
        // channel negated. These values are exact in float, and none is zero, so a silent gap
        // shows up as a mismatch.
        const float expected = (float)((i % 4096) + 1) / 8192.0f;
        mismatches += offline.getSample (0, i) != 2.0f * expected || offline.getSample (1, i) != -2.0f * expected;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST_F (SfzPlayer, AudioThreadNeitherAllocatesNorBlocks)
{
    folder.writeSine ("sine.wav", 48000.0, 220.0, 200000, 2, 0.25f);
    writeClick (folder, "rel.wav", 50, 0.5f, 400);
    auto& p = load ("<region> sample=sine.wav lokey=0 hikey=127 pitch_keycenter=57\n"
                    "<region> sample=rel.wav lokey=0 hikey=127 trigger=release\n",
                    48000.0, 256, false,
                    {{"numVoices", 3}, {"exciter", 0.5}, {"maximize", 0.5}, {"reverb", 0.3}});
    const int blocks = 300;
    // All MIDI is built up front, since growing a buffer inside the measured loop would count as
    // an allocation.
    std::vector<juce::MidiBuffer> midi ((size_t)blocks);
    for (int b = 0; b < blocks; ++b)
    {
        midi[(size_t)b].ensureSize (1024);
        if (b == 0)
            midi[(size_t)b].addEvent (on (60), 0); // held past the preloaded part: streamed
        if (b == 280)
            midi[(size_t)b].addEvent (off (60), 0);
        // Every 20 blocks a note starts in mid-block, and the same note ends ten blocks later:
        // block 20 starts 48 + 20 = 68 and block 30 releases it.
        if (b % 20 == 0)
            midi[(size_t)b].addEvent (on (48 + b % 24), 13);
        if (b % 20 == 10)
            midi[(size_t)b].addEvent (off (48 + (b - 10) % 24), 200);
        if (b == 100)
            midi[(size_t)b].addEvent (cc (64, 127), 0);
        if (b == 150)
            midi[(size_t)b].addEvent (cc (64, 0), 0);
    }
    p.startPreviewNote();
    juce::AudioBuffer<float> buffer (2, 256);
    RealtimeCounts counts;
    {
        // The checker covers just the block loop. The counts are copied out before it ends, so
        // building the failure message is not measured.
        RealtimeChecker checker;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            p.syncParameters();
            p.render (buffer, midi[(size_t)b]);
        }
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations, " << counts.frees << " frees, "
                                 << counts.blockingLocks << " blocking locks";
    // Guards against a pass that merely shows an idle player: voices must still be sounding at the
    // end.
    EXPECT_GT (p.getActiveVoiceCount(), 0);
}

TEST_F (SfzPlayer, RenderNeverWaitsForTheSoundLock)
{
    writeClick (folder, "click.wav", 1000);
    auto& p = load ("<region> sample=click.wav key=60\n");
    juce::AudioBuffer<float> first (2, 256), second (2, 4000);
    first.clear();
    second.clear();
    juce::MidiBuffer withNote, empty;
    withNote.addEvent (on (60), 100);
    RealtimeCounts counts;
    {
        const juce::ScopedLock held (p.getSoundLock()); // as while a sound is being installed
        // The render needs a thread of its own because a JUCE lock is re-entrant: on the thread
        // that holds it, the block would simply get it.
        std::thread audio ([&] {
            RealtimeChecker checker;
            p.render (first, withNote);
            counts = checker.counts();
        });
        audio.join(); // returns although the lock is held
    }
    EXPECT_TRUE (counts.clean());
    EXPECT_EQ (first.getMagnitude (0, 256), 0.0f);
    // the held-back note plays from the start of the next block
    std::thread audio ([&] { p.render (second, empty); });
    audio.join();
    EXPECT_EQ (firstAbove (second, 0.1f), 1000);
}

// An export has no deadline: a block that meets the lock held (a panel reading
// the player, a voice-count change) waits for it instead of coming out silent
// with its notes pushed into the next block.
TEST_F (SfzPlayer, AnOfflineBlockWaitsForTheSoundLock)
{
    writeClick (folder, "click.wav", 1000);
    auto& p = load ("<region> sample=click.wav key=60\n");
    p.setNonRealtime (true);
    juce::AudioBuffer<float> block (2, 4000);
    block.clear();
    juce::MidiBuffer withNote;
    withNote.addEvent (on (60), 100);
    std::atomic<bool> rendered {false};
    // Declared outside the scope of the lock so that the join comes after its release; joining
    // while it is held would deadlock.
    std::thread render;
    {
        const juce::ScopedLock held (p.getSoundLock());
        render = std::thread ([&] {
            p.render (block, withNote);
            rendered.store (true);
        });
        // Gives the render time to reach the lock, so that finding it unfinished means something.
        juce::Thread::sleep (20);
        EXPECT_FALSE (rendered.load());
    }
    render.join();
    // 100 + 1000: the note keeps its offset within the block, unlike in the live case, where it
    // moves to the start of the next one.
    EXPECT_EQ (firstAbove (block, 0.1f), 1100);
    p.setNonRealtime (false);
}

// The state and the panel's voice read-out are read on the message thread
// many times a second: neither may take the lock a live block needs, or
// that block would come out silent.
TEST_F (SfzPlayer, ReadingThePlayerLeavesTheRendersLockAlone)
{
    writeClick (folder, "click.wav", 1000);
    // 12 differs from the 8 in the configuration, so the values read below must come from the
    // state.
    auto& p = load ("<region> sample=click.wav key=60\n", 48000.0, 256, false, {{"numVoices", 12}});
    std::atomic<bool> holding {false};
    std::thread renderThread ([&] {
        const juce::ScopedLock held (p.getSoundLock()); // as a block does while it renders
        holding.store (true);
        juce::Thread::sleep (200);
    });
    // Without this wait the reads could be over before the other thread has taken the lock.
    while (!holding.load())
        juce::Thread::sleep (1);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const int voices = p.getNumVoices();
    const auto state = p.getState();
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    renderThread.join();
    EXPECT_EQ (voices, 12);
    EXPECT_EQ ((int) state["numVoices"], 12);
    EXPECT_LT (took, 100.0); // the lock is held for 200 ms
}

TEST_F (SfzPlayer, SamplesOutsideTheFolderMustBeRegularAudioFiles)
{
    SfzFolder outside;
    writeClick (outside, "ok.wav", 300);
    outside.writeText ("garbage.wav", "this is not audio");
    // Opening a pipe that has no writer blocks the reader, so a loader that did not check the file
    // type first would hang here.
    ASSERT_EQ (::mkfifo (outside.file ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    // One sample of the five is readable.
    expectedProgress = 0.2f;
    const auto rel = [&] (const juce::String& name) { return outside.file (name).getRelativePathFrom (folder.root); };
    // Must exist before the load, which is when the skipped samples are logged.
    CapturingLogger log;
    auto& p = load ("<region> sample=" + rel ("ok.wav") + " key=60\n"
                    "<region> sample=" + outside.file ("garbage.wav").getFullPathName() + " key=61\n"
                    "<region> sample=" + rel ("pipe.wav") + " key=62\n"
                    "<region> sample=missing.wav key=63\n"
                    "<region> sample=" + outside.root.getFullPathName() + " key=64\n",
                    48000.0, 256, false);
    // The wait in load ends as soon as the good sample is in, so the four others get a moment to
    // be reported.
    juce::Thread::sleep (50);
    const auto problems = p.getLoadProblems();
    EXPECT_EQ (problems.size(), 4) << problems.joinIntoString ("\n");
    EXPECT_TRUE (problems.joinIntoString ("\n").contains ("Failed to read sample (reader null): "));
    EXPECT_TRUE (problems.joinIntoString ("\n").contains ("Not a regular audio file: " + outside.file ("pipe.wav").getFullPathName()));
    EXPECT_TRUE (problems.joinIntoString ("\n").contains ("Sample file does not exist: "));
    EXPECT_NEAR (p.getLoadProgress(), 0.2f, 1e-6);
    EXPECT_EQ (log.linesContaining ("preload skipped").size(), 4);

    // the good one plays, the broken ones stay silent
    EXPECT_EQ (firstAbove (renderOffline (p, 3000, 256, {{0, on (60)}}), 0.1f), 300);
    // The first file has 4000 frames and only 3000 were rendered, so its voice has to go before
    // exact silence can be demanded.
    p.reset();
    const auto silent = renderOffline (p, 3000, 256, {{0, on (61)}, {0, on (62)}, {0, on (63)}, {0, on (64)}});
    EXPECT_EQ (silent.getMagnitude (0, 3000), 0.0f);
}


TEST_F (SfzPlayer, HeldBackNoteOnsDieWithAPrepareButReleasesSurvive)
{
    folder.writeSine ("sine.wav", 48000.0, 220.0, 48000);
    auto& p = load ("<region> sample=sine.wav lokey=0 hikey=127 ampeg_release=0.001\n");
    juce::AudioBuffer<float> block (2, 1024);
    // Renders one block on a separate thread, with the given message at its start or with none for
    // a null pointer. The join makes the calls strictly sequential, so no block overlaps another.
    const auto renderOn = [&] (const juce::MidiMessage* m)
    {
        juce::MidiBuffer midi;
        if (m != nullptr)
            midi.addEvent (*m, 0);
        block.clear();
        std::thread audio ([&] { p.render (block, midi); });
        audio.join();
    };
    const auto on62 = on (62), off62 = off (62), on60 = on (60);
    renderOn (&on62);
    ASSERT_EQ (p.getActiveVoiceCount(), 1);
    {
        const juce::ScopedLock held (p.getSoundLock()); // the message thread is busy with the sound
        // Neither block can take the lock, so both messages are held back. Losing the note-off
        // would leave 62 sounding for good, whereas a late note-on would start a note nobody
        // expects any more.
        renderOn (&off62);
        renderOn (&on60);
        EXPECT_EQ (block.getMagnitude (0, 1024), 0.0f);
        p.prepare (48000.0, 1024); // what was queued before this belongs to the old set-up
    }
    renderOn (nullptr);
    EXPECT_EQ (p.getActiveVoiceCount(), 0); // 62 was released, 60 never started
    // The previous block may still contain the 1 ms fade of 62, so silence is checked on this one.
    renderOn (nullptr);
    EXPECT_EQ (block.getMagnitude (0, 1024), 0.0f);
}

TEST_F (SfzPlayer, PedalRegionsStartWhenThePedalEntersTheirRange)
{
    writeClick (folder, "pedal.wav", 300, 0.9f, 1000);
    auto& p = load ("<region> sample=pedal.wav on_locc64=64 on_hicc64=127 pitch_keytrack=0\n");
    // 100 enters the range and starts the region, 127 stays inside it and starts nothing, 0 leaves
    // it, and 80 enters again. Comparing the whole list also rules out extra clicks.
    const auto out = renderOffline (p, 9000, 256,
                                    {{0, cc (64, 100)}, {2000, cc (64, 127)}, {4000, cc (64, 0)}, {6000, cc (64, 80)}});
    std::vector<int> clicks;
    for (int i = 0; i < 9000; ++i)
        if (std::abs (out.getSample (0, i)) > 0.05f)
            clicks.push_back (i);
    EXPECT_EQ (clicks, (std::vector<int> {300, 6300}));
}

TEST_F (SfzPlayer, PedalRegionOfAGroupChokesItsOffByVoices)
{
    folder.writeSine ("sine.wav", 48000.0, 220.0, 48000, 1, 0.25f);
    // An amplitude of 0 makes the pedal sample silent, so whatever is heard belongs to the sine
    // that is to be choked.
    writeClick (folder, "pedal.wav", 300, 0.0f, 1000);
    auto& p = load ("<region> sample=sine.wav key=57 off_by=1\n"
                    "<region> sample=pedal.wav on_locc64=64 on_hicc64=127 group=1\n");
    const auto out = renderOffline (p, 9600, 256, {{0, on (57)}, {4800, cc (64, 127)}});
    EXPECT_GT (out.getMagnitude (0, 4000, 800), 0.2f);
    EXPECT_LT (out.getMagnitude (0, 4800 + 240, 4000), 1e-6f); // silent within 5 ms
    // The sine itself moves by about 0.007 per sample at amplitude 0.25, and the window spans both
    // sides of the choke at 4800.
    EXPECT_LT (largestStep (out, 4700, 5200), 0.05f); // faded, not cut
}

TEST_F (SfzPlayer, ASampleInAFormatNoReaderKnowsIsReportedAsUnreadable)
{
    writeClick (folder, "ok.wav", 300);
    // Unlike garbage.wav above, this file lies inside the folder and has an extension no reader
    // claims, yet it must lead to the same message.
    folder.writeText ("notes.xyz", "plain text, no audio format reads it");
    expectedProgress = 0.5f;
    CapturingLogger log;
    auto& p = load ("<region> sample=ok.wav key=60\n<region> sample=notes.xyz key=61\n");
    juce::Thread::sleep (50);
    const auto problems = p.getLoadProblems();
    // Stops here on a wrong count, since the next check relies on entry 0 being the only problem.
    ASSERT_EQ (problems.size(), 1) << problems.joinIntoString ("\n");
    EXPECT_EQ (problems[0], "Failed to read sample (reader null): " + folder.file ("notes.xyz").getFullPathName());
}
