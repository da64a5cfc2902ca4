/*
 * Exercises an SFZ processor from the outside: a JSON state goes in, and the tests check the state
 * read back, the log, the routing and the rendered audio. The fixture writes two click samples and
 * two small instruments into a temporary folder, and most processors are configured to read from
 * it. Applying a state installs a sound at once while its samples are still being read, so tests
 * that render wait for the preload first. The clicks sit at known frames, which lets the position
 * of a rendered peak tell which sample played and when its note began.
 */
#include "SfzPlayerHelpers.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// JUCE returns a void value for malformed text instead of failing, so a typing error in a test's
// JSON would act like an empty state.
juce::var parse (const juce::String& json) { return juce::JSON::parse (json); }

struct SfzProcessorState : ::testing::Test
{
    SfzFolder folder;

    void SetUp() override
    {
        // One non-zero frame per file, at 100 for the kick and 200 for the snare, keeps the two
        // apart even when both sound in the same block.
        folder.writeAudio ("kick.wav", 48000.0, 1, 4000, [] (int i, int) { return i == 100 ? 0.9f : 0.0f; });
        folder.writeAudio ("snare.wav", 48000.0, 1, 4000, [] (int i, int) { return i == 200 ? 0.9f : 0.0f; });
        // With pitch_keytrack=0 the key does not transpose the sample, so the clicks keep their
        // frame positions. The labels Kick and Snare are the names by which the states below
        // address the groups.
        folder.writeText ("kit.sfz", "<group> group_label=Kick pitch_keytrack=0\n<region> sample=kick.wav key=36\n"
                                     "<group> group_label=Snare pitch_keytrack=0\n<region> sample=snare.wav key=38\n");
        folder.writeText ("other.sfz", "<region> sample=kick.wav key=60\n");
    }

    // Runs after the test body's processors are gone but before the folder member is deleted, so
    // that work still queued on the message thread is handled inside this test and not during the
    // next one.
    void TearDown() override { pumpMessages (10); }
};
} // namespace

TEST_F (SfzProcessorState, VoiceCountAndMasterLevelClamp)
{
    SfzInstrumentProcessor p (folderConfig (folder));
    p.prepare (48000.0, 256);
    struct Case
    {
        const char* json;
        int voices;
    };
    // 0 is raised to 1 and 1000 cut to 256. The empty state follows the 256 case and still gives
    // 64, so a missing key means the default and not the previous value. Numbers given as strings
    // are accepted.
    for (auto& c : {Case {"{\"numVoices\": 0}", 1}, Case {"{\"numVoices\": 1000}", 256}, Case {"{}", 64},
                    Case {"{\"numVoices\": \"12\"}", 12}})
    {
        p.setState (parse (c.json));
        EXPECT_EQ (p.getNumVoices(), c.voices) << c.json;
        EXPECT_EQ ((int)p.getState()["numVoices"], c.voices);
    }
    // Each value lies outside its range on one side: -150 rises to -100, 7 falls to 1, 99 falls to
    // 24, and the string "0.05" rises to 0.1.
    p.setState (parse ("{\"masterGainDb\": -150, \"reverb\": 7, \"eq1Gain\": 99, \"eqHpQ\": \"0.05\"}"));
    const auto s = p.getState();
    EXPECT_EQ ((float)s["masterGainDb"], -100.0f);
    EXPECT_EQ ((float)s["reverb"], 1.0f);
    EXPECT_EQ ((float)s["eq1Gain"], 24.0f);
    EXPECT_FLOAT_EQ ((float)s["eqHpQ"], 0.1f);
}

TEST_F (SfzProcessorState, SilentAtMinusOneHundredDecibels)
{
    SfzInstrumentProcessor p (folderConfig (folder));
    p.prepare (48000.0, 256);
    p.setState (stateWith ("other.sfz", {{"masterGainDb", -150}}));
    ASSERT_TRUE (waitForPreload (p));
    const auto out = renderOffline (p, 2000, 256, {{0, on (60)}});
    // Exact zero is the point here: -100 dB taken as an ordinary gain is 0.00001 and would leave
    // about 0.000009 of the 0.9 click.
    EXPECT_EQ (out.getMagnitude (0, 2000), 0.0f);
}

TEST_F (SfzProcessorState, DefaultStateAndSfzNames)
{
    // Has to exist before the first load, because the checks below count every matching message
    // since its creation.
    CapturingLogger log;
    SfzInstrumentProcessor p (folderConfig (folder));
    p.prepare (48000.0, 256);
    SfzInstrumentProcessor fresh (folderConfig (folder));
    // A state taken from an untouched processor must count as default when applied to another one,
    // and must not install a sound.
    p.setState (fresh.getState());
    EXPECT_TRUE (p.isStateDefault());
    EXPECT_FALSE (p.isSoundInstalled());

    p.setState (stateWith ("gone.sfz"));
    EXPECT_FALSE (p.isStateDefault());
    EXPECT_EQ (p.getFailedSfzName(), "gone.sfz");
    EXPECT_EQ (p.getState()["sfzFile"].toString(), "gone.sfz"); // kept although it could not load
    // The count of 1 covers both calls with this name: a name that has already failed is
    // remembered and not looked up a second time.
    p.setState (stateWith ("gone.sfz"));
    EXPECT_EQ (log.linesContaining ("[test] SFZ not found: 'gone.sfz'").size(), 1); // not tried again

    p.setState (stateWith ("other.sfz"));
    ASSERT_TRUE (waitForPreload (p));
    EXPECT_EQ (p.getCurrentSfzName(), "other.sfz");
    EXPECT_EQ (p.getFailedSfzName(), "");
    // Progress is compared before and after a state that changes only the reverb; a reload would
    // be free to move it.
    const auto progressBefore = p.getLoadProgress();
    p.setState (stateWith ("other.sfz", {{"reverb", 0.5}}));
    EXPECT_EQ (p.getLoadProgress(), progressBefore); // same name: no reload

    // a file that fails to parse leaves the installed sound
    folder.writeText ("empty.sfz", "<group> volume=1\n");
    p.setState (stateWith ("empty.sfz"));
    EXPECT_EQ (p.getCurrentSfzName(), "other.sfz");
    EXPECT_EQ (log.linesContaining ("loadSfzFromFile failed: No <region> entries found in SFZ.").size(), 1);
    // The click of kick.wav is at frame 100, so crossing 0.1 exactly there shows that other.sfz
    // still plays and that a note at offset 0 starts without delay.
    EXPECT_EQ (firstAbove (renderOffline (p, 2000, 256, {{0, on (60)}}), 0.1f), 100);

    // The result follows the state passed in, which is why it names kit.sfz while other.sfz is the
    // installed sound.
    const auto visual = p.getVisualState (stateWith ("kit.sfz"));
    EXPECT_EQ (visual["sfzFile"].toString(), "kit.sfz");
    EXPECT_EQ ((int)visual["numVoices"], 8);
}

// Choosing a set that then fails to load (its samples are not installed) must
// not cost the set that goes on playing the samples it was still reading.
TEST_F (SfzProcessorState, AFailedLoadLetsThePlayingSetFinishLoading)
{
    juce::String text;
    // 240 stereo files of 20000 frames give the preload enough work to be still running, as a
    // rule, when the second state arrives. No check enforces that timing, so shrinking the set
    // weakens the test without making it fail.
    const int count = 240;
    for (int i = 0; i < count; ++i)
    {
        folder.writeAudio ("many/s" + juce::String (i) + ".wav", 48000.0, 2, 20000,
                           [i] (int f, int c) { return (float)((f + i + c) % 100) / 200.0f; });
        // Keys wrap after 127, so keys 0 to 111 carry two regions and 112 to 127 carry one.
        text << "<region> sample=many/s" << i << ".wav key=" << (i % 128) << "\n";
    }
    folder.writeText ("many.sfz", text);
    folder.writeText ("notinstalled.sfz", "<region> sample=absent/a.wav key=60\n<region> sample=absent/b.wav key=62\n");
    CapturingLogger log;
    SfzInstrumentProcessor p (folderConfig (folder));
    p.prepare (48000.0, 256);
    p.setState (stateWith ("many.sfz"));
    // There is deliberately no wait for the preload here: the sound must count as installed before
    // its samples have all been read.
    ASSERT_TRUE (p.isSoundInstalled());
    p.setState (stateWith ("notinstalled.sfz")); // while the first set is still being read
    // Confirms that the second load really failed for lack of samples; otherwise the checks after
    // it would prove nothing.
    ASSERT_EQ (log.linesContaining ("All SFZ samples are missing").size(), 1);
    EXPECT_EQ (p.getCurrentSfzName(), "many.sfz");
    // If the failed load had cancelled the outstanding reads, the preload of many.sfz could not
    // complete and this wait would fail.
    EXPECT_TRUE (waitForPreload (p)) << p.getLoadProgress();
}

TEST_F (SfzProcessorState, OutputGroupsAndTheirTargets)
{
    SfzInstrumentProcessor p (folderConfig (folder, true));
    p.prepare (48000.0, 256);
    int routingChanges = 0;
    // Set before the state is applied so that the change is counted. One state that alters the
    // targets of two groups must notify once, not once per group.
    p.onRoutingChanged = [&] { ++routingChanges; };
    p.setState (parse ("{\"sfzFile\": \"kit.sfz\", \"reverb\": 0, \"groupOutputTargets\": "
                       "{\"Kick\": [5], \"Snare\": [3, 3, -1, 3]}}"));
    EXPECT_EQ (routingChanges, 1);
    ASSERT_TRUE (waitForPreload (p));
    EXPECT_EQ (p.getNumOutputGroups(), 2);
    EXPECT_EQ (p.getOutputTargets (0), (std::vector<juce::int64> {5}));
    // Repeated targets are dropped and the first occurrence keeps its place, so 3, 3, -1, 3
    // becomes 3, -1. The value -1 is the main output, as the rendered block below shows.
    EXPECT_EQ (p.getOutputTargets (1), (std::vector<juce::int64> {3, -1}));
    // A group index that does not exist falls back to the main output instead of giving an empty
    // list.
    EXPECT_EQ (p.getOutputTargets (9), (std::vector<juce::int64> {-1}));
    juce::int64 ids[4] {};
    EXPECT_EQ (p.copyOutputTargets (1, ids, 4), 2);
    EXPECT_EQ (ids[0], 3);
    // The result is the number of ids written, so a capacity of 1 cuts the two targets down to
    // one.
    EXPECT_EQ (p.copyOutputTargets (1, ids, 1), 1);

    // the kick goes only to target 5: its buffer has it, the main output not
    juce::AudioBuffer<float> block (2, 256);
    // A new JUCE buffer holds undefined samples, so it is cleared before anything is concluded
    // from a near-zero value in it.
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (on (36), 0);
    midi.addEvent (on (38), 0);
    p.render (block, midi);
    ASSERT_NE (p.getOutputGroup (0), nullptr);
    EXPECT_GT (p.getOutputGroup (0)->getMagnitude (0, 0, 256), 0.3f); // within its fade-in, panned centre
    // Frame 100 is where the kick would land, and the snare sample is silent there, so any level
    // would be kick leaking into the main output.
    EXPECT_NEAR (std::abs (block.getSample (0, 100)), 0.0f, 1e-6f);
    EXPECT_GT (std::abs (block.getSample (0, 200)), 0.5f); // the snare reaches the main output as well
    EXPECT_EQ (p.getGroupHits (0), 1);
    EXPECT_EQ (p.getGroupHits (1), 1);

    const auto state = p.getState();
    EXPECT_EQ (juce::JSON::toString (state["groupOutputTargets"], true), "{\"Kick\": [5], \"Snare\": [3, -1]}");
    // Neither an empty list for Kick nor the missing entry for Snare keeps the earlier targets;
    // both return to the main output.
    p.setState (parse ("{\"sfzFile\": \"kit.sfz\", \"groupOutputTargets\": {\"Kick\": []}}"));
    EXPECT_EQ (p.getOutputTargets (0), (std::vector<juce::int64> {-1}));
    EXPECT_EQ (p.getOutputTargets (1), (std::vector<juce::int64> {-1}));
}

TEST_F (SfzProcessorState, ModulationIdsAndDisplay)
{
    SfzInstrumentProcessor p (folderConfig (folder, true));
    // 17 targets belong to the whole instrument, followed by 15 for each of the two groups, 47 in
    // total.
    EXPECT_EQ (p.getModulationTargets().size(), 17u + 2u * 15u);
    p.beginModulationBlock();
    EXPECT_EQ (p.setModulationValue ("reverb", 1.5f), 0);
    // Indices run through the global targets and then group by group: 17 globals, 15 for group 0,
    // then offset 1 for pan inside group 1, which gives 33.
    EXPECT_EQ (p.setModulationValue ("elem/1/pan", 0.5f), 17 + 15 + 1);
    EXPECT_EQ (p.setModulationValue ("elem/20/gain", 0.5f), -1);
    p.endModulationBlock();
    // The 1.5 set above was limited to 1. An id without a target reads as -1, the same value that
    // stands for no modulation.
    EXPECT_EQ (p.getModulationValue ("reverb"), 1.0f);
    EXPECT_EQ (p.getModulationValue ("elem/20/gain"), -1.0f);
    // A value lasts only for the block that set it, so an empty block is enough to clear the
    // reverb modulation.
    p.beginModulationBlock();
    p.endModulationBlock();
    EXPECT_EQ (p.getModulationValue ("reverb"), -1.0f);
}

TEST_F (SfzProcessorState, GroupAndMasterEq)
{
    SfzInstrumentProcessor drums (SfzInstrumentConfig::drums());
    InstrumentEqSettings eq;
    // The drum configuration accepts group indices up to 6. Both calls refuse 7, and the refused
    // write must leave the state counting as default.
    EXPECT_FALSE (drums.getGroupEq (7, eq));
    EXPECT_FALSE (drums.setGroupEq (7, eq));
    EXPECT_TRUE (drums.isStateDefault());
    eq.bands[2].gain = 6.0f;
    EXPECT_TRUE (drums.setGroupEq (6, eq));
    EXPECT_FALSE (drums.isStateDefault());
    InstrumentEqSettings back;
    ASSERT_TRUE (drums.getGroupEq (6, back));
    EXPECT_EQ (back.bands[2].gain, 6.0f);

    eq.bands[1].gain = 40.0f; // clamped through the state
    eq.bands[0].frequency = 80.0f;
    ASSERT_TRUE (drums.setMasterEq (eq));
    ASSERT_TRUE (drums.getMasterEq (back));
    EXPECT_EQ (back.bands[1].gain, 24.0f);
    EXPECT_EQ (back.bands[0].frequency, 80.0f);
    // Changing only the frequency of a band must not disturb its gain.
    EXPECT_EQ (back.bands[0].gain, 0.0f);
}

TEST_F (SfzProcessorState, PreviewNotePlaysAndFlagsTheChange)
{
    folder.writeText ("mid.sfz", "<region> sample=kick.wav key=60\n");
    SfzInstrumentProcessor p (folderConfig (folder));
    p.prepare (48000.0, 256);
    p.setState (stateWith ("mid.sfz"));
    ASSERT_TRUE (waitForPreload (p));
    p.startPreviewNote();
    const auto out = renderOffline (p, 1000, 256, {});
    // No MIDI is passed in, so the click at frame 100 can only come from the preview note, which
    // begins with the first rendered frame.
    EXPECT_EQ (firstAbove (out, 0.1f), 100);
    // Reading the flag also clears it, hence true once and then false.
    EXPECT_TRUE (p.consumeStateChanged());
    EXPECT_FALSE (p.consumeStateChanged());
    bool keys[128];
    p.getAttackKeyMap (keys);
    EXPECT_TRUE (keys[60]);
    EXPECT_FALSE (keys[61]);
}

TEST_F (SfzProcessorState, ReplacedSoundIsFreedOnTheMessageThreadAfterTheRender)
{
    // Lets sounds left over from earlier tests be freed first. The live count is shared by the
    // whole process, so a late release would shift the baseline taken next.
    pumpMessages (20);
    const int before = SfzInstrumentSound::getNumLiveSounds();
    {
        SfzInstrumentProcessor p (folderConfig (folder));
        p.prepare (48000.0, 256);
        p.setState (stateWith ("kit.sfz"));
        ASSERT_TRUE (waitForPreload (p));
        EXPECT_EQ (SfzInstrumentSound::getNumLiveSounds(), before + 1);
        renderOffline (p, 512, 256, {{0, on (36)}});

        p.setState (stateWith ("other.sfz"));
        // Both sounds are alive because the message loop has not run since the swap.
        EXPECT_EQ (SfzInstrumentSound::getNumLiveSounds(), before + 2); // retired, not yet released
        // a render that was running at the swap holds the old sound until it completes
        std::atomic<bool> stop {false};
        // Renders without pause on a second thread while this thread pumps messages, so the old
        // sound has to be released alongside running audio.
        std::thread audio ([&] {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                block.clear();
                p.render (block, midi);
            }
        });
        // This must not become an ASSERT: returning early would destroy a thread that is still
        // joinable, which ends the program.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return SfzInstrumentSound::getNumLiveSounds() == before + 1; }, 3000));
        stop.store (true);
        // The thread uses the processor by reference and has to finish before the processor leaves
        // this scope.
        audio.join();
    }
    EXPECT_EQ (SfzInstrumentSound::getNumLiveSounds(), before); // the processor drops its own sound directly
}

// Group levels start at unity; a group's configured level is what a state
// without one gives it.
TEST_F (SfzProcessorState, GroupLevelsStartAtUnityAndTakeTheConfiguredLevelFromAState)
{
    auto config = folderConfig (folder);
    // The Snare level of 3 is above the limit on purpose; it comes back as 2 once a state has been
    // applied.
    config.groups = {{"Kick", "Kick", 0.5f}, {"Snare", "Snare", 3.0f}};
    SfzInstrumentProcessor p (config);
    auto fresh = p.getState();
    EXPECT_FLOAT_EQ ((float)fresh["groupGains"]["Kick"], 1.0f);
    EXPECT_FLOAT_EQ ((float)fresh["groupGains"]["Snare"], 1.0f);
    // The file does not exist, which shows that group levels are taken from the state even when
    // its sound cannot load.
    p.setState (parse ("{\"sfzFile\": \"missing.sfz\"}"));
    const auto s = p.getState();
    EXPECT_FLOAT_EQ ((float)s["groupGains"]["Kick"], 0.5f);
    EXPECT_FLOAT_EQ ((float)s["groupGains"]["Snare"], 2.0f);
}

TEST_F (SfzProcessorState, AFreshPlayerStartsFromTheTableDefaultsNotTheConfiguredOnes)
{
    // The drum configuration's own amounts belong to its reset-to-defaults state only.
    SfzInstrumentProcessor drums (SfzInstrumentConfig::drums());
    const auto fresh = drums.getState();
    EXPECT_FLOAT_EQ ((float)fresh["reverb"], 0.3f);
    // An empty state is filled in from the configuration and gives 0.15, while the untouched
    // player above reports 0.3.
    EXPECT_FLOAT_EQ ((float)drums.getVisualState ({})["reverb"], 0.15f);
}
