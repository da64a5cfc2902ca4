/*
 * Checks the drum engine along two paths: state in and out, and MIDI in to audio out. The state
 * cases feed JSON to setState and read the result back, which pins which bad values are clamped
 * and which fall back to a default. The render cases prepare an engine at 48 kHz with blocks of
 * 128, pass timed events through renderEngine and measure the main mix or one strip's output
 * group. Strips are addressed by index 0 to 9, and a note number finds its strip through the note
 * table. The last case renders while a second thread edits EQ and routing.
 */
#include "../EngineRenderHelpers.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/analogdrums/AnalogDrumsEngine.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadTest;

namespace
{
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

// State goes in before prepare, so the engine starts its first block with the given kit already in
// place; without text the constructor's defaults stay.
std::unique_ptr<AnalogDrumsEngine> preparedDrums (const juce::String& state = {})
{
    auto e = std::make_unique<AnalogDrumsEngine>();
    if (state.isNotEmpty())
        e->setState (json (state));
    e->prepare (48000.0, 128);
    return e;
}
} // namespace

TEST (AnalogDrumsState, DefaultsAndEdgeCasesAsATable)
{
    AnalogDrumsEngine fresh;
    EXPECT_EQ (fresh.getName(), "Analog Drums");
    EXPECT_EQ (fresh.getModulationTargets().size(), 45u);
    EXPECT_EQ (fresh.getModulationTargets()[5].id, "voice/0/decay");
    const auto s = fresh.getState();
    // These sections are written only once they differ from the defaults, so a fresh state must
    // not carry them.
    for (auto key : {"kit", "performance", "performanceMatrix"})
        EXPECT_FALSE (s.hasProperty (key)) << key;
    // The position in this list is the strip index: note 36 plays strip 0, 42 plays strip 5 and 46
    // plays strip 6.
    EXPECT_EQ (juce::JSON::toString (s["midiNotes"], true), "[36, 38, 41, 47, 50, 42, 46, 44, 49, 51]");
    EXPECT_EQ (s["voiceOutputTargets"].size(), 10);
    // The default matrix: bend 1/12 on pitch, wheel -1 on cutoff, pressure 0.5 on decay, poly 1 on decay.
    const auto m = fresh.getPerformanceMatrix();
    // A cell's index is source * 6 + destination. Index 6 is source 1 on pitch, 4 is source 0 on
    // cutoff, 13 is source 2 on decay and 19 is source 3 on decay. Full scale on pitch is 24
    // semitones, so 1/12 means a bend of 2 semitones.
    EXPECT_FLOAT_EQ (m[6], 1.0f / 12.0f);
    EXPECT_FLOAT_EQ (m[4], -1.0f);
    EXPECT_FLOAT_EQ (m[13], 0.5f);
    EXPECT_FLOAT_EQ (m[19], 1.0f);

    struct Case
    {
        const char* state;
        std::function<void (AnalogDrumsEngine&)> check;
    };
    const std::vector<Case> cases = {
        {R"({"voices":[{"algo":3},{"algo":12},{"algo":12,"decay":9}],"midiNotes":[40,"40",200.7,-5,true]})",
         [] (AnalogDrumsEngine& e)
         {
             // Model numbers are limited per strip: 12 becomes 9 on strip 1 but 7 on strip 2,
             // because the strips offer different numbers of models.
             EXPECT_EQ (e.voiceModel[0], 3);
             EXPECT_EQ (e.voiceModel[1], 9);
             EXPECT_EQ (e.voiceModel[2], 7);
             EXPECT_FLOAT_EQ (e.voiceParams[2].decay, 2.0f);
             // Numbers are clamped to 0..127, so 200.7 gives 127 and -5 gives 0. Entries that are
             // not numbers, the text "40" and true, leave the strip's default (38 and 50), and so
             // does an entry missing from the list, as for strip 9.
             EXPECT_EQ (e.voiceNote[0], 40);
             EXPECT_EQ (e.voiceNote[1], 38);
             EXPECT_EQ (e.voiceNote[2], 127);
             EXPECT_EQ (e.voiceNote[3], 0);
             EXPECT_EQ (e.voiceNote[4], 50);
             EXPECT_EQ (e.voiceNote[9], 51);
         }},
        {R"({"masterVolume":3,"masterCutoff":5,"masterReso":0,"chorusAmount":-1,"maxAmount":7})",
         [] (AnalogDrumsEngine& e)
         {
             // Each value is out of range on purpose and must land on the nearest limit rather
             // than on the default.
             EXPECT_FLOAT_EQ (e.masterVolume, 2.0f);
             EXPECT_FLOAT_EQ (e.masterCutoff, 20.0f);
             EXPECT_FLOAT_EQ (e.masterReso, 0.1f);
             EXPECT_FLOAT_EQ (e.chorusAmount, 0.0f);
             EXPECT_FLOAT_EQ (e.maxAmount, 1.0f);
         }},
        {R"({"performance":{"version":1,"wheel":"decay","pressure":"decay","pressureDepth":3,"bendRange":5,"channel":0}})",
         [] (AnalogDrumsEngine& e)
         {
             const auto p = e.getState()["performance"];
             // Two rules meet here: an unsupported choice falls back (wheel "decay" to "off", bend
             // range 5 to 2), while a plain quantity is clamped (depth 3 to 1, channel 0 to 1).
             EXPECT_EQ (p["wheel"].toString(), "off");
             EXPECT_FLOAT_EQ ((float)p["pressureDepth"], 1.0f);
             EXPECT_EQ ((int)p["bendRange"], 2);
             EXPECT_EQ ((int)p["channel"], 1);
         }},
        {R"({"performance":{"version":1,"channel":20}})", [] (AnalogDrumsEngine& e) { EXPECT_EQ ((int)e.getState()["performance"]["channel"], 16); }},
        {R"({"kit":{"version":1,"mute":[true,false,1],"chokeGroups":[0,0,0,0,0,2,2,9.5]}})",
         [] (AnalogDrumsEngine& e)
         {
             const auto kit = e.getKitSettings();
             // Only a real boolean mutes. The number 1 in third place is ignored, so the mask
             // holds bit 0 alone and not 1 + 4 = 5.
             EXPECT_EQ (kit.muteMask, 1);
             EXPECT_EQ (kit.chokeGroups[5], 2);
             // Choke groups end at 7, so 9.5 is clamped.
             EXPECT_EQ (kit.chokeGroups[7], 7);
         }},
        {R"({"voiceOutputTargets":{"Snare":[0],"HiHat2":[5,-1]}})",
         [] (AnalogDrumsEngine& e)
         {
             // Targets are keyed by strip name and -1 stands for the main mix. Strip 1 lists only
             // 0 and leaves the main mix; strip 6 lists -1 as well and stays; strips not named
             // keep {-1}. The mask is therefore ten set bits without bit 1: 1023 - 2 = 1021.
             EXPECT_EQ (e.getVoiceOutputTargets (1), std::vector<juce::int64> ({0}));
             EXPECT_EQ (e.getVoiceOutputTargets (6), std::vector<juce::int64> ({5, -1}));
             EXPECT_EQ (e.getVoiceOutputTargets (0), std::vector<juce::int64> ({-1}));
             EXPECT_EQ (e.getMainMixMask(), 1023 & ~2);
         }},
    };
    for (const auto& c : cases)
    {
        // A new engine for each case keeps values of one state from leaking into the next. It is
        // never prepared, so setState has to work without a sample rate.
        AnalogDrumsEngine e;
        e.setState (json (c.state));
        SCOPED_TRACE (c.state);
        c.check (e);
    }

    AnalogDrumsEngine g;
    InstrumentElementMix mix;
    mix.eq1Gain = 30.0f;
    mix.eq2Q = 0.0f;
    // NaN passes through an ordinary min/max clamp unpredictably, so it needs its own rule: the
    // low-pass frequency becomes 20000.
    mix.eqLpFreq = std::nanf ("");
    g.setVoiceEq (3, mix);
    EXPECT_FLOAT_EQ (g.getVoiceEq (3).eq1Gain, 18.0f);
    EXPECT_FLOAT_EQ (g.getVoiceEq (3).eq2Q, 0.1f);
    EXPECT_FLOAT_EQ (g.getVoiceEq (3).eqLpFreq, 20000.0f);
    // Repeats are dropped and the first occurrence keeps its place. An empty list becomes {-1}, so
    // a strip cannot end up routed nowhere.
    g.setVoiceOutputTargets (3, {0, 0, -1, 0});
    EXPECT_EQ (g.getVoiceOutputTargets (3), std::vector<juce::int64> ({0, -1}));
    g.setVoiceOutputTargets (3, {});
    EXPECT_EQ (g.getVoiceOutputTargets (3), std::vector<juce::int64> ({-1}));
    int changes = 0;
    g.onRoutingChanged = [&] { ++changes; };
    // The strip is already at {-1} after the empty list above, so this call must not notify; only
    // the real change to {0} does.
    g.setVoiceOutputTargets (3, {-1});
    EXPECT_EQ (changes, 0);
    g.setVoiceOutputTargets (3, {0});
    EXPECT_EQ (changes, 1);
    AnalogDrumsEngine::PerformanceMatrix cells {};
    // Index 22 is source 3 on cutoff (3 * 6 + 4), a pairing that does not exist, so whatever is
    // written there reads back as 0.
    cells[22] = 2.0f;
    cells[0] = std::nanf ("");
    cells[1] = 3.0f;
    g.setPerformanceMatrix (cells);
    EXPECT_EQ (g.getPerformanceMatrix()[22], 0.0f);
    EXPECT_EQ (g.getPerformanceMatrix()[0], 0.0f);
    EXPECT_EQ (g.getPerformanceMatrix()[1], 1.0f);

    // Round trips, solo aside.
    for (auto text : {"{}", R"({"kit":{"version":1,"mute":[false,true],"chokeGroups":[0,0,0,0,0,1,1,1]},"performance":{"version":1,"mode":"modern","bendRange":12},"voices":[{"algo":2,"pan":0.2,"eq1Gain":4}],"masterEq":{"eq2Gain":-3},"presetName":"Kit"})"})
    {
        AnalogDrumsEngine a, b;
        a.setState (json (text));
        // Solo is set only on the first engine. Equal JSON on both sides shows that it leaves no
        // trace in the state, and the second engine must come up without it.
        a.setVoiceSoloed (2, true);
        b.setState (a.getState());
        EXPECT_EQ (juce::JSON::toString (b.getState()), juce::JSON::toString (a.getState())) << text;
        EXPECT_FALSE (b.isVoiceSoloed (2));
    }
}

TEST (AnalogDrumsRender, EveryStripIsSilentBeforeItsHitAndSoundsOnItsNote)
{
    auto e = preparedDrums();
    const auto quiet = renderEngine (*e, 4800, {});
    EXPECT_EQ (quiet.getMagnitude (0, 4800), 0.0f);
    for (int strip = 0; strip < AnalogDrumsEngine::strips; ++strip)
    {
        // A new engine per strip means neither the tail nor the trigger count of an earlier strip
        // can satisfy the checks.
        auto d = preparedDrums();
        const auto out = renderEngine (*d, 9600, {{1000, noteOnAt (AnalogDrumsEngine::defaultNote[strip])}});
        EXPECT_EQ (out.getMagnitude (0, 0, 1000), 0.0f) << strip;
        EXPECT_GT (out.getMagnitude (0, 1000, 8600), 0.001f) << strip;
        EXPECT_EQ (d->getTriggerCount (strip), 1);
    }
}

TEST (AnalogDrumsRender, HatsChokeMuteSoloAndRoutingToOutputGroups)
{
    // The hats, strips 5 to 7, share group 1. The open hat's decay of 2 s outlasts both 100 ms
    // renders, so only the choke by note 42 can silence it.
    auto e = preparedDrums (R"({"kit":{"version":1,"chokeGroups":[0,0,0,0,0,1,1,1]},"voices":[{},{},{},{},{},{},{"decay":2}]})");
    renderEngine (*e, 4800, {{0, noteOnAt (46)}});
    const auto choked = renderEngine (*e, 4800, {{0, noteOnAt (42)}});
    // The open hat's group carries nothing once its 3 ms fade has ended.
    EXPECT_EQ (e->getOutputGroup (6)->getMagnitude (0, 0, 128), 0.0f);

    auto m = preparedDrums (R"({"kit":{"version":1,"mute":[true]}})");
    const auto muted = renderEngine (*m, 4800, {{0, noteOnAt (36)}});
    EXPECT_EQ (muted.getMagnitude (0, 0, 4800), 0.0f);

    auto s = preparedDrums();
    s->setVoiceSoloed (1, true);
    const auto soloed = renderEngine (*s, 4800, {{0, noteOnAt (36)}});
    // Sample 480 is 10 ms in, which leaves the 5 ms fade behind.
    EXPECT_LT (soloed.getMagnitude (0, 480, 4000), 1e-6f); // the kick fades out within 5 ms

    auto r = preparedDrums();
    // Without -1 in its targets the strip leaves the main mix, so its sound may appear only in its
    // own output group.
    r->setVoiceOutputTargets (0, {0});
    const auto routed = renderEngine (*r, 256, {{0, noteOnAt (36)}});
    EXPECT_EQ (routed.getMagnitude (0, 256), 0.0f);
    EXPECT_GT (r->getOutputGroup (0)->getMagnitude (0, 0, 128), 0.0f);
    EXPECT_EQ (r->getOutputGroup (10), nullptr);
}

TEST (AnalogDrumsRender, OutputIsLinearInVelocityWithTheMasterChainNeutral)
{
    auto a = preparedDrums();
    auto b = preparedDrums();
    const auto full = renderEngine (*a, 4800, {{0, noteOnAt (41, 127)}}); // the tom: a tone without noise
    const auto half = renderEngine (*b, 4800, {{0, juce::MidiMessage::noteOn (1, 41, (juce::uint8)64)}});
    double ratio = 0.0;
    int count = 0;
    // Steps of 37 samples spread the readings over the waveform, and skipping values near zero
    // keeps the division from magnifying rounding errors.
    for (int i = 10; i < 4800; i += 37)
        if (std::abs (full.getSample (0, i)) > 1e-3f)
        {
            ratio += half.getSample (0, i) / full.getSample (0, i);
            ++count;
        }
    // Guards the average below: with no usable samples it would be 0 / 0.
    ASSERT_GT (count, 10);
    EXPECT_NEAR (ratio / count, 64.0 / 127.0, 1e-4);
}

TEST (AnalogDrumsRender, EqHandOverUnderAConcurrentMessageThreadAndSysExNeverAllocate)
{
    auto e = preparedDrums (R"({"chorusAmount":0.5,"maxAmount":0.6})");
    std::atomic<bool> stop {false};
    std::thread editor ([&] {
        for (int k = 0; !stop.load(); ++k)
        {
            InstrumentElementMix mix;
            mix.eq1Gain = (float)(k % 12) - 6.0f;
            e->setVoiceEq (k % 11, mix);
            if (k % 7 == 0)
                e->setVoiceOutputTargets (k % 10, {k % 2 == 0 ? -1 : 0});
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    // The buffers are sized before the checker exists, so their own allocations are not counted
    // against the render.
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // 13 bytes is too long for the inline storage of juce::MidiMessage, so a render loop that
    // built a message object from this event would allocate.
    const juce::uint8 sysex[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xF7};
    int blocks = 0;
    {
        RealtimeChecker checker;
        for (; blocks < 1500; ++blocks)
        {
            buffer.clear();
            midi.clear();
            if (blocks % 10 == 0)
            {
                midi.addEvent (sysex, (int)sizeof (sysex), 5);
                // Blocks divisible by 10 give even offsets, so the notes include strip notes such
                // as 36 and 46 as well as 40 and 48, which no strip uses by default.
                midi.addEvent (noteOnAt (36 + blocks % 16), 10);
            }
            e->syncParameters();
            e->render (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
        EXPECT_TRUE (checker.counts().clean()) << describe (checker.counts());
    }
    stop = true;
    // The editor thread uses the engine through a reference, so it has to end before the engine is
    // destroyed.
    editor.join();
}
