/*
 * Drives a sixteen-slot instrument through its public calls and checks the audio, the state and
 * the held keys that result. The fixture writes small SFZ files, setSlots turns a short list into
 * a full state and waits for the samples, and play renders block by block with a parameter sync
 * before each. Slots count from 0 and MIDI channels from 1, so channel 3 plays slot 2. Voices and
 * held keys carry over from one play call to the next, so later checks in a test build on earlier
 * ones.
 */
#include "SfzPlayerHelpers.h"
#include "support/CapturingLogger.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/OrchestraInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace VirodadTest;

namespace
{
struct Orchestra : ::testing::Test
{
    SfzFolder folder;
    OrchestraInstrument orchestra;
    juce::String clickSfz, lowSfz;

    void SetUp() override
    {
        // The click is a single sample of 0.8 at index 400 in 4000 samples of silence, which is
        // why the tests read the output at sample 400.
        folder.writeAudio ("click.wav", 48000.0, 1, 4000, [] (int i, int) { return i == 400 ? 0.8f : 0.0f; });
        // With pitch_keytrack=0 the key does not change the playback speed, so the click stays at
        // sample 400 whichever note plays it.
        clickSfz = folder.writeText ("click.sfz", "<region> sample=click.wav pitch_keytrack=0\n").getFullPathName();
        lowSfz = folder.writeText ("low.sfz", "<region> sample=click.wav lokey=30 hikey=32 pitch_keytrack=0\n")
                     .getFullPathName();
        orchestra.prepare (48000.0, 256);
    }

    void TearDown() override { pumpMessages (10); }

    // Always builds all sixteen channels, so a slot missing from entries gets an empty name. Slot
    // numbers must lie in 0..15. A failed ASSERT returns from this helper only, and the calling
    // test carries on.
    void setSlots (std::initializer_list<std::tuple<int, juce::String, float, float>> entries, float masterDb = 0.0f)
    {
        juce::Array<juce::var> channels;
        for (int k = 0; k < 16; ++k)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("sfzFile", "");
            channels.add (o);
        }
        for (auto& [slot, name, volume, pan] : entries)
        {
            auto* o = channels.getReference (slot).getDynamicObject();
            o->setProperty ("sfzFile", name);
            o->setProperty ("volume", volume);
            o->setProperty ("pan", pan);
        }
        auto* state = new juce::DynamicObject();
        state->setProperty ("channels", channels);
        state->setProperty ("masterLevelDb", masterDb);
        orchestra.setState (state);
        for (auto& [slot, name, volume, pan] : entries)
            if (name.isNotEmpty() && juce::File::isAbsolutePath (name))
            {
                ASSERT_TRUE (waitForPreload (*orchestra.getSlotPlayer (slot)));
            }
    }

    // Event times count from the start of this call and become offsets within a block: an event at
    // 300 falls in the second block at 44. Events at or past total are dropped. A total of 48000
    // ends in a shorter block of 128 samples.
    juce::AudioBuffer<float> play (const std::vector<std::pair<int, juce::MidiMessage>>& events, int total = 2048)
    {
        juce::AudioBuffer<float> out (2, total);
        out.clear();
        for (int start = 0; start < total; start += 256)
        {
            const int n = std::min (256, total - start);
            juce::AudioBuffer<float> block (2, n);
            block.clear();
            juce::MidiBuffer midi;
            for (auto& [at, m] : events)
                if (at >= start && at < start + n)
                    midi.addEvent (m, at - start);
            orchestra.syncParameters();
            orchestra.render (block, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, block, c, 0, n);
        }
        return out;
    }
};
} // namespace

TEST_F (Orchestra, ChannelsReachTheirSlotsOnly)
{
    setSlots ({{2, clickSfz, 1.0f, -1.0f}, {15, clickSfz, 1.0f, 1.0f}});
    // channel 3 is slot 2, panned hard left
    auto out = play ({{0, on (60, 127, 3)}});
    EXPECT_GT (std::abs (out.getSample (0, 400)), 0.5f);
    EXPECT_EQ (out.getSample (1, 400), 0.0f);
    EXPECT_TRUE (orchestra.takeActivity (2));
    EXPECT_FALSE (orchestra.takeActivity (2));
    EXPECT_FALSE (orchestra.takeActivity (15));
    bool held[128];
    orchestra.readHeldNotes (2, held);
    EXPECT_TRUE (held[60]);
    // channel 16 is slot 15, panned right; channel 1 reaches an empty slot: silence
    out = play ({{0, on (60, 127, 16)}, {0, on (60, 127, 1)}});
    // The float cosine of a right angle is tiny rather than zero, hence the tolerance, while the
    // hard left case above compares exactly.
    EXPECT_NEAR (out.getSample (0, 400), 0.0f, 1e-6f); // cos of a right angle
    // Slot 2 still holds its first note, but that voice is now 2048 + 400 = 2448 samples into the
    // file, where only zeros are left, so this click is slot 15's.
    EXPECT_GT (std::abs (out.getSample (1, 400)), 0.5f);
}

TEST_F (Orchestra, StateRoundTripAndNoReloadOfTheSameName)
{
    setSlots ({{0, clickSfz, 0.5f, 0.25f}}, -3.0f);
    const auto state = orchestra.getState();
    ASSERT_EQ (state["channels"].size(), 16);
    EXPECT_EQ (state["channels"][0]["sfzFile"].toString(), clickSfz);
    EXPECT_EQ ((float)state["channels"][0]["volume"], 0.5f);
    EXPECT_EQ ((float)state["channels"][0]["pan"], 0.25f);
    EXPECT_EQ ((float)state["masterLevelDb"], -3.0f);
    EXPECT_TRUE (orchestra.isSlotActive (0));
    EXPECT_FALSE (orchestra.isSlotActive (1));

    const auto before = orchestra.getSlotPlayer (0)->getLoadProgress();
    orchestra.setState (state); // same names: nothing reloads
    EXPECT_EQ (orchestra.getSlotPlayer (0)->getLoadProgress(), before);

    // twenty entries: the first sixteen count; an entry with "" silences its slot
    auto* more = state.getDynamicObject();
    // This copies the array but not the channel objects, so the four appended entries share one
    // object with entry 0, and clearing its name below clears it in all five.
    auto channels = *state["channels"].getArray();
    for (int i = 0; i < 4; ++i)
        channels.add (channels.getFirst());
    channels.getReference (0).getDynamicObject()->setProperty ("sfzFile", "");
    more->setProperty ("channels", channels);
    orchestra.setState (state);
    EXPECT_FALSE (orchestra.isSlotActive (0));
    EXPECT_EQ (play ({{0, on (60)}}).getMagnitude (0, 2048), 0.0f);
}

TEST_F (Orchestra, NumbersThatAreNotFiniteAreRefused)
{
    // Both texts overflow to infinity when read as numbers. A refused value leaves 0 dB for the
    // master and 1 for the volume.
    orchestra.setState (juce::JSON::parse (
        "{\"masterLevelDb\": \"1e999\", \"channels\": [{\"sfzFile\": \"\", \"volume\": \"-1e999\", \"pan\": 5}]}"));
    const auto state = orchestra.getState();
    EXPECT_EQ ((float)state["masterLevelDb"], 0.0f);
    EXPECT_EQ ((float)state["channels"][0]["volume"], 1.0f);
    EXPECT_EQ ((float)state["channels"][0]["pan"], 5.0f); // out of range is kept; the mix clamps it
}

TEST_F (Orchestra, MasterLevelMuteAndRamp)
{
    setSlots ({{0, clickSfz, 1.0f, 0.0f}}, -100.0f);
    // The comparison is exact: a plain gain of -100 dB would still leave 0.8 x 0.00001 = 0.000008
    // of the click, so the level has to act as a mute.
    EXPECT_EQ (play ({{0, on (60)}}).getMagnitude (0, 2048), 0.0f);
    // with modulation the level stays within -60..6
    const auto& targets = orchestra.getModulationTargets();
    // One master plus a volume and a pan for sixteen slots makes 33. Slot k has its volume at 1 +
    // 2k and its pan at 2 + 2k, so pan/15 sits at 32.
    ASSERT_EQ (targets.size(), 33u);
    EXPECT_EQ (targets[0].id, "masterLevel");
    EXPECT_EQ (targets[0].minimum, -60.0f);
    EXPECT_EQ (targets[1].id, "vol/0");
    EXPECT_EQ (targets[2].id, "pan/0");
    EXPECT_EQ (targets[32].id, "pan/15");
}

TEST_F (Orchestra, PanelNotesAndSlotPreview)
{
    setSlots ({{4, lowSfz, 1.0f, 0.0f}});
    orchestra.panelNoteOn (4, 31);
    orchestra.releasePreviewNote (4, 31); // cancels the pending note-on: nothing plays
    EXPECT_EQ (play ({}).getMagnitude (0, 2048), 0.0f);

    orchestra.previewSlot (4); // picks one of 30..32, releases after half a second
    // One second is rendered, so the release due after 24000 samples has happened before the keys
    // are read.
    auto out = play ({}, 48000);
    EXPECT_GT (out.getMagnitude (0, 0, 1000), 0.3f);
    bool held[128];
    orchestra.readHeldNotes (4, held);
    EXPECT_FALSE (held[30] || held[31] || held[32]);
    EXPECT_TRUE (orchestra.takeActivity (4));
}

TEST_F (Orchestra, AKeyPressedDuringAPreviewIsNotCutByThePreviewsTimer)
{
    setSlots ({{4, lowSfz, 1.0f, 0.0f}});
    orchestra.previewSlot (4);
    play ({}, 256); // the render takes the note and starts the half second
    bool held[128];
    orchestra.readHeldNotes (4, held);
    int previewed = -1;
    for (int k = 30; k <= 32; ++k)
        if (held[k])
            previewed = k;
    // A value of -1 would index outside held further down, so the test stops here if no key was
    // found.
    ASSERT_GE (previewed, 0);

    // Key 40 lies outside the region's range of 30 to 32, so it plays no sample but still counts
    // as held.
    orchestra.panelNoteOn (4, 40); // a key of the panel's keyboard
    play ({}, 48000);
    orchestra.readHeldNotes (4, held);
    // A full second has passed, twice the preview's length, and neither key was released: the
    // panel press put an end to the timed release.
    EXPECT_TRUE (held[previewed]);
    EXPECT_TRUE (held[40]);
    orchestra.releasePreviewNote (4, 40);
    play ({}, 256);
    orchestra.readHeldNotes (4, held);
    EXPECT_FALSE (held[40]);
}

TEST_F (Orchestra, UnknownNameLogsAndStaysSilent)
{
    CapturingLogger log;
    setSlots ({{1, "nowhere.sfz", 1.0f, 0.0f}});
    EXPECT_EQ (log.linesContaining ("[Orchestra] SFZ not found: 'nowhere.sfz' searched: ").size(), 1);
    // A slot counts as active because it has a name, even one that was not found, and the state
    // keeps that name.
    EXPECT_TRUE (orchestra.isSlotActive (1));
    EXPECT_EQ (orchestra.getState()["channels"][1]["sfzFile"].toString(), "nowhere.sfz");
    EXPECT_EQ (play ({{0, on (60, 100, 2)}}).getMagnitude (0, 2048), 0.0f);
}

// An offline export renders faster than real time: a slot's notes longer than
// the preloaded start must still play whole, read on the rendering thread,
// not leave silent holes where the streaming worker could not keep up.
TEST_F (Orchestra, AnOfflineRenderPlaysLongSamplesWithoutHoles)
{
    const juce::String longSfz =
        folder.writeText ("long.sfz", "<region> sample=long.wav key=60\n").getFullPathName();
    folder.writeRamp ("long.wav", 48000.0, 200000, 2);
    orchestra.prepare (48000.0, 512);
    setSlots ({{3, longSfz, 1.0f, 0.0f}});
    orchestra.setNonRealtime (true); // as the export does for its whole length
    // The loop renders 293 blocks, or 150016 samples, which stays inside the 200000-sample file,
    // so a zero cannot come from reaching its end.
    const int total = 150000;
    int holes = 0;
    for (int start = 0; start < total; start += 512)
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (on (60, 127, 4), 0);
        orchestra.syncParameters();
        orchestra.render (block, midi);
        for (int i = 0; i < 512; ++i)
            holes += start + i >= 1000 && block.getSample (0, i) == 0.0f; // the ramp is never 0
    }
    EXPECT_EQ (holes, 0);
    orchestra.setNonRealtime (false);
}

TEST_F (Orchestra, RenderNeitherAllocatesNorBlocks)
{
    setSlots ({{0, clickSfz, 1.0f, 0.0f}, {1, clickSfz, 1.0f, 0.5f}});
    juce::MidiBuffer midi[8];
    for (int b = 0; b < 8; ++b)
    {
        midi[b].ensureSize (512);
        // Blocks alternate between the two slots: block 3 sends note 63 on channel 2 at offset 30.
        // The buffers are filled before the checker exists, so this work is not counted.
        midi[b].addEvent (on (60 + b, 100, 1 + b % 2), b * 10);
    }
    orchestra.panelNoteOn (1, 40);
    juce::AudioBuffer<float> block (2, 256);
    RealtimeCounts counts;
    {
        RealtimeChecker checker;
        for (auto& m : midi)
        {
            block.clear();
            orchestra.render (block, m);
        }
        // The counts are copied while the checker lives and judged after it is gone, which keeps
        // the test's own output out of them.
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << counts.allocations << " " << counts.frees << " " << counts.blockingLocks;
}

// The panel and the sync write volumes, pans and the master while a block
// renders on another thread: the block start takes them whole (the sanitizer
// run checks the hand-off), and the last values written are what the next
// block plays and what the state reports.
TEST_F (Orchestra, LevelsWrittenDuringRenderingReachTheNextBlock)
{
    setSlots ({{0, clickSfz, 1.0f, 0.0f}});
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    std::thread render ([&] {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        while (!stop.load())
        {
            block.clear();
            orchestra.syncParameters();
            orchestra.render (block, midi);
            blocks.fetch_add (1);
        }
    });
    // Both conditions must be met, 400 writes and 50 rendered blocks, so a render thread that
    // starts late cannot leave the writes without overlap.
    for (int i = 0; i < 400 || blocks.load() < 50; ++i)
    {
        const float v = (float) (i % 7) / 6.0f;
        // At i = 6 volume and pan are 1 and the state's master is -6 dB, which the direct call
        // below replaces with -1 dB.
        setSlots ({{0, clickSfz, v, v * 2.0f - 1.0f}}, -6.0f * v);
        orchestra.setMasterLevelDb (-1.0f * (float) (i % 5));
    }
    stop.store (true);
    // play renders on this thread, so the other renderer must have ended first.
    render.join();

    setSlots ({{0, clickSfz, 1.0f, -1.0f}}, 0.0f);
    const float full = play ({{0, on (60, 127, 1)}}).getSample (0, 400);
    ASSERT_GT (std::abs (full), 0.1f);
    setSlots ({{0, clickSfz, 0.5f, -1.0f}}, 0.0f);
    const auto state = orchestra.getState();
    EXPECT_EQ ((float) state["channels"][0]["volume"], 0.5f);
    EXPECT_EQ ((float) state["channels"][0]["pan"], -1.0f);
    auto out = play ({{0, on (60, 127, 1)}});
    EXPECT_NEAR (out.getSample (0, 400), 0.5f * full, 1.0e-4f);
    EXPECT_EQ (out.getSample (1, 400), 0.0f);
    orchestra.setMasterLevelDb (-100.0f); // below the floor: silence
    play ({}, 512);                      // the ramp down to it
    EXPECT_EQ (play ({{0, on (61, 127, 1)}}).getMagnitude (0, 2048), 0.0f);
}

// Neither prepare nor setState is called, so this is what the constructor alone leaves in the
// slots.
TEST (OrchestraSlots, EverySlotPlayerStartsDryAndCountsAsChanged)
{
    OrchestraInstrument orchestra;
    for (int k = 0; k < 16; ++k)
    {
        auto* player = orchestra.getSlotPlayer (k);
        ASSERT_NE (player, nullptr);
        EXPECT_EQ ((float)player->getState()["reverb"], 0.0f) << k;
        EXPECT_FALSE (player->isStateDefault()) << k;
    }
}
