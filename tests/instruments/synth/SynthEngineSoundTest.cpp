/*
 * Renders single oscillators and whole synth engines offline at 48 kHz and measures the samples,
 * so the tests pin down what is heard rather than internal steps. Oscillator tests go through
 * oscillatorRun; most engine tests load a JSON state, prepare the engine, render timed MIDI events
 * and then read the buffer or the voices. Rendering the same engine again continues from where its
 * voices were, and several tests rely on that to follow a release, a steal or a glide. Many limits
 * are worked out from sample counts, so changing the rate means recomputing them.
 */
#include "../EngineRenderHelpers.h"
#include "../StateObject.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/synth/SynthEngine.h"
#include "instruments/synth/SynthOscillator.h"
#include "instruments/synth/SynthWaveforms.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;

juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

// One oscillator alone, at a fixed frequency.
std::vector<float> oscillatorRun (int waveform, double frequency, float shape, int samples)
{
    // The fixed seed makes random content repeat from run to run, so the limits are judged on the
    // same samples each time. Waveform and shape are set before the note starts, and update runs
    // once before the first sample is taken.
    SynthOscillator o;
    o.setSampleRate (rate);
    o.seed (1234);
    o.setWaveform (waveform);
    o.shapeTarget = shape;
    o.noteStart (frequency);
    o.update();
    std::vector<float> out ((size_t)samples);
    for (auto& s : out)
        s = (float)o.nextSample();
    return out;
}

// The extra text is spliced in before the closing brace, so it must begin with a comma. It may
// repeat a key already present, such as attack: the parser keeps the last value, which is how a
// test overrides these defaults.
std::unique_ptr<SynthEngine> plainSynth (const juce::String& extra = {})
{
    auto e = std::make_unique<SynthEngine>();
    e->setState (json (R"({"oscillators":[{"waveform":8,"volume":1}],"sustain":1,"attack":0.001,"release":0.01,"filterCutoff":20000,"masterLevelDb":0)"
                       + extra + "}"));
    e->prepare (rate, 128);
    return e;
}
} // namespace

TEST (SynthOscillatorWaveforms, EveryWaveformIsPitchedBoundedAndQuietNearNyquist)
{
    // multiple: how many note periods the waveform's own period spans (drawbar
    // and sub use the half-frequency phase, undertone the twelve-cycle one).
    struct Case
    {
        int waveform;
        float shape;
        int multiple;
        // False skips the period check, as for noise, which has no period to measure.
        bool pitched;
        // Zero switches the check off, since only negative limits are tested.
        double aliasDb; // energy from 0.49 of the rate upwards, at most
    };
    using namespace SynthWaveforms;
    const std::vector<Case> cases = {
        {square, 0.5f, 1, true, -45},       {saw, 0.5f, 1, true, -45},        {supersaw, 0.05f, 1, false, -30},
        {noise, 0.5f, 1, false, 0},         {nesTri, 0.5f, 1, true, -45},    {fourBitSine, 0.5f, 1, true, -45},
        {halfSine, 0.5f, 1, true, -60},     {reso, 0.5f, 1, false, -40},     {sine, 0.5f, 1, true, -60},
        {tri, 0.5f, 1, true, -60},          {folder, 0.5f, 1, true, -60},    {fm, 0.5f, 1, true, -60},
        {pwmSaw, 0.5f, 1, true, -45},       {sineSub, 0.5f, 2, true, -60},   {pluck, 0.5f, 1, true, -40},
        {SynthWaveforms::sync, 0.5f, 1, true, -30},         {ring, 0.5f, 1, false, -60},     {jno, 0.5f, 2, true, -35},
        {bellFm, 0.5f, 1, false, -60},      {amSync, 0.5f, 1, true, -60},    {feedback, 0.5f, 1, true, -60},
        {vowel, 0.5f, 1, true, -60},        {harmonicScan, 0.5f, 1, true, -60}, {pulsar, 0.5f, 1, true, -60},
        {drawbar, 0.5f, 2, true, -60},      {lfsr, 0.05f, 1, true, -30},     {undertone, 0.5f, 12, true, -40},
        {mallet, 0.5f, 1, false, -60},      {stack, 0.05f, 1, true, -40},
    };
    // A waveform added without a row in the table stops the test here.
    ASSERT_EQ ((int)cases.size(), SynthWaveforms::count);
    for (const auto& c : cases)
        for (const double frequency : {110.0, 1760.0})
        {
            SCOPED_TRACE (juce::String (SynthWaveforms::name (c.waveform)) + " at " + juce::String (frequency));
            const auto x = oscillatorRun (c.waveform, frequency, c.shape, 16384);
            const float* tail = x.data() + 4096; // past the pluck and mallet strikes
            const int n = 12288;
            EXPECT_LE (peakOf (tail, n), 1.6f);
            // Without this floor a silent waveform would pass the peak and aliasing limits.
            EXPECT_GT (rms (tail, n), 0.01);
            if (c.pitched)
            {
                const double expected = rate / frequency;
                // Measures over at least 400 samples so that a small lag error stays well under a
                // cent, while keeping a whole number of the waveform's own periods. At 1760 Hz a
                // period is 27.27 samples, so a multiple of 1 becomes 15; undertone needs 14.67 /
                // 12 rounded up, times 12, which is 24.
                const int multiple = std::max (c.multiple, (int)std::ceil (400.0 / expected / c.multiple) * c.multiple);
                const double period = measuredPeriod (tail, n, expected, multiple);
                // The difference is in cents, 1200 to the octave; one cent is about 0.06 percent.
                EXPECT_LT (std::abs (1200.0 * std::log2 (expected / period)), 1.0) << "period " << period;
            }
            if (c.aliasDb < 0.0)
            {
                EXPECT_LT (energyAboveDb (tail, n, rate, 0.49 * rate), c.aliasDb);
            }
        }
}

TEST (SynthOscillatorWaveforms, SpectralWaveformsAreSilentAtOrAboveTheLimitAndShapesActAsDocumented)
{
    using namespace SynthWaveforms;
    for (int w : {amSync, vowel, harmonicScan, pulsar, drawbar, lfsr, undertone, mallet, stack})
    {
        // 23760 Hz is just under half the rate. The comparison is with exact zero, so even a faint
        // residue fails.
        const auto x = oscillatorRun (w, 0.495 * rate, 0.5f, 512);
        EXPECT_EQ (peakOf (x.data(), 512), 0.0f) << SynthWaveforms::name (w);
    }
    // NOISE at the centre is white noise, unclipped.
    const auto white = oscillatorRun (noise, 100.0, 0.5f, 48000);
    // Uniform noise between -1 and 1 has an rms of 1 / sqrt(3), about 0.577; clipping or filtering
    // would move it.
    EXPECT_NEAR (rms (white.data(), 48000), 1.0 / std::sqrt (3.0), 0.01);
    // SAW at the centre is the plain band-limited ramp; SQUARE at 0.5 is symmetric.
    const auto saw = oscillatorRun (SynthWaveforms::saw, 100.0, 0.5f, 480);
    // 480 samples are exactly one period at 100 Hz, so sample 240 is the middle of the ramp, where
    // it crosses zero.
    EXPECT_NEAR (saw[240], 0.0f, 0.01f);
    const auto sq = oscillatorRun (square, 100.0, 0.5f, 4800);
    double mean = 0.0;
    for (auto v : sq)
        mean += v;
    // 4800 samples hold ten whole periods, so no partial cycle biases the mean.
    EXPECT_NEAR (mean / 4800.0, 0.0, 0.01);
    const auto narrow = oscillatorRun (square, 100.0, 0.05f, 4800);
    mean = 0.0;
    for (auto v : narrow)
        mean += v;
    // A pulse that is high for 0.05 of the cycle averages 0.05 - 0.95 = -0.9.
    EXPECT_NEAR (mean / 4800.0, -0.9, 0.02);
    // FEEDBACK at its lowest shape is nearly a sine.
    const auto fb = oscillatorRun (feedback, 100.0, 0.05f, 480);
    const auto sine = oscillatorRun (SynthWaveforms::sine, 100.0, 0.5f, 480);
    for (int i = 0; i < 480; i += 40)
        EXPECT_NEAR (fb[(size_t)i], sine[(size_t)i], 0.1f);
}

TEST (SynthEngineSound, NoteIsInTuneAndEnvelopeFollowsItsTimes)
{
    auto synth = plainSynth (R"(,"attack":0.1,"release":0.1,"sustain":0.5,"decay":0.05)");
    // The note is held for half a second, long enough for attack and decay to finish, and the
    // other half second is release.
    const auto out = renderEngine (*synth, 48000, {{0, noteOnAt (69, 127)}, {24000, noteOffAt (69)}});
    const float* x = out.getReadPointer (0);
    EXPECT_LT (peakOf (x, 100), 0.1f);                                // rising from silence
    EXPECT_NEAR (peakOf (x + 4700, 200), 0.95f, 0.08f);               // at the top near 0.1 s
    // The window starts at 0.25 s, after the 0.1 s attack and 0.05 s decay. Multiplying the rms by
    // the root of two gives the peak of a sine.
    EXPECT_NEAR (rms (x + 12000, 4800) * std::sqrt (2.0), 0.5, 0.05); // sustain level
    const double period = measuredPeriod (x + 12000, 8000, rate / 440.0, 4);
    EXPECT_LT (std::abs (1200.0 * std::log2 ((rate / 440.0) / period)), 1.0);
    // Release: one time constant of 0.1 s, the voice ends at 1e-4 (about 0.85 s on).
    EXPECT_NEAR (peakOf (x + 24000 + 4800, 100), 0.5f * std::exp (-1.0f), 0.02f);
    // Half a second into the release the level is about 0.5 * exp(-5) = 0.003, still above 1e-4,
    // so the voice keeps its note. The further second rendered below takes it past the end, and
    // the note becomes -1.
    EXPECT_EQ (synth->getVoice (0).note, 69);
    renderEngine (*synth, 48000, {});
    EXPECT_EQ (synth->getVoice (0).note, -1);
}

TEST (SynthEngineSound, NinthNoteStealsTheOldestReleasedVoiceElseTheOldest)
{
    // The long release keeps 61 and 62 sounding, so later notes must steal a voice instead of
    // finding a free one.
    auto synth = plainSynth (R"(,"release":5)");
    std::vector<EngineEvent> events;
    // Starts are 128 samples apart so that each voice has its own age. Notes 60 to 67 land in
    // voices 0 to 7.
    for (int i = 0; i < 8; ++i)
        events.push_back ({i * 128, noteOnAt (60 + i)});
    // 62 is released before 61, the reverse of their starting order, so the result shows that age
    // counts from the start of the note and not from its release.
    events.push_back ({8 * 128, noteOffAt (62)});
    events.push_back ({8 * 128, noteOffAt (61)});
    events.push_back ({9 * 128, noteOnAt (80)});
    renderEngine (*synth, 10 * 128, events);
    int playing80 = -1;
    for (int v = 0; v < 8; ++v)
        if (synth->getVoice (v).note == 80)
            playing80 = v;
    EXPECT_EQ (playing80, 1); // note 61 started before 62
    renderEngine (*synth, 128, {{0, noteOnAt (81)}});
    EXPECT_EQ (synth->getVoice (2).note, 81); // the other released voice
    renderEngine (*synth, 128, {{0, noteOnAt (82)}});
    // Voices 1 and 2 now hold the newer notes 80 and 81, which leaves note 60 in voice 0 as the
    // oldest.
    EXPECT_EQ (synth->getVoice (0).note, 82); // none released: the oldest start
}

TEST (SynthEngineSound, RetriggerKeepsLevelPedalHoldsAndGlideStartsFromThePreviousNote)
{
    // With a 0.5 s attack the envelope is still rising after 4800 samples, so a restart from zero
    // would show up as a drop in level.
    auto synth = plainSynth (R"(,"attack":0.5)");
    renderEngine (*synth, 4800, {{0, noteOnAt (60)}});
    const double level = synth->getVoice (0).ampEnv.getLevel();
    renderEngine (*synth, 128, {{0, noteOnAt (60)}});
    EXPECT_GE (synth->getVoice (0).ampEnv.getLevel(), level);
    // The same note reuses its own voice and takes no second one.
    EXPECT_EQ (synth->getVoice (1).note, -1);

    auto pedal = plainSynth();
    // 64 is the lowest pedal value that counts as down; the 63 sent later counts as up.
    renderEngine (*pedal, 256, {{0, noteOnAt (60)}, {0, controllerAt (64, 64)}, {128, noteOffAt (60)}});
    renderEngine (*pedal, 4800, {});
    EXPECT_TRUE (pedal->getVoice (0).ampEnv.getStage() != AdsrEnvelope::release);
    // A 0.01 s release falls from full level to 1e-4 in about 0.092 s, which just fits in these
    // 4800 samples (0.1 s).
    renderEngine (*pedal, 4800, {{0, controllerAt (64, 63)}});
    EXPECT_EQ (pedal->getVoice (0).note, -1);

    auto glide = plainSynth (R"(,"portamentoTime":0.5)");
    renderEngine (*glide, 128, {{0, noteOnAt (57)}});
    // With no earlier note to glide from, the first one starts exactly on its own pitch.
    EXPECT_DOUBLE_EQ (glide->getVoice (0).currentFrequency, 220.0);
    renderEngine (*glide, 128, {{0, noteOnAt (69)}});
    const auto& v = glide->getVoice (1);
    // 128 samples are 2.7 ms against a 0.5 s time constant, so the pitch has barely left 220 Hz.
    EXPECT_GT (v.currentFrequency, 220.0);
    EXPECT_LT (v.currentFrequency, 230.0);
    renderEngine (*glide, 144000, {}); // six time constants
    // After six time constants about 0.25 percent of the distance remains, hence the 1.5 Hz
    // tolerance.
    EXPECT_NEAR (v.currentFrequency, 440.0, 1.5);
}

TEST (SynthEngineSound, UnisonCopiesSpreadAndScale)
{
    auto synth = plainSynth (R"(,"unisonVoices":3,"unisonSpread":20)");
    renderEngine (*synth, 256, {{0, noteOnAt (69)}});
    const auto& v = synth->getVoice (0);
    const double base = v.oscillators[0].getIncrement();
    // A spread of 20 cents over three copies puts them at -10, 0 and +10 around the note. The main
    // oscillator is the lowest, so the others lie 10 and 20 cents above it.
    EXPECT_NEAR (1200.0 * std::log2 (v.unisonOscillators[0].getIncrement() / base), 10.0, 0.01);
    EXPECT_NEAR (1200.0 * std::log2 (v.unisonOscillators[1].getIncrement() / base), 20.0, 0.01);
    // The increment is the phase step in radians per sample, 2 pi f / rate.
    EXPECT_NEAR (1200.0 * std::log2 (base / (2.0 * 3.14159265358979 * 440.0 / rate)), -10.0, 0.01);
}

TEST (SynthEngineSound, ModWheelPolarityAndSilentOscillatorsAndFilterEnvelopeRange)
{
    // Mod wheel to volume at polarity 2: the wheel's centre is neutral.
    auto neutral = plainSynth (R"(,"modMatrix":[[],[],[0,0,0,-1],[],[]],"modPolarity":[[],[],[0,0,0,2],[],[]])");
    const auto a = renderEngine (*neutral, 9600, {{0, controllerAt (1, 64)}, {0, noteOnAt (69)}});
    auto plain = plainSynth();
    const auto b = renderEngine (*plain, 9600, {{0, noteOnAt (69)}});
    EXPECT_NEAR (rms (a.getReadPointer (0) + 4800, 4800), rms (b.getReadPointer (0) + 4800, 4800), 1e-4);

    // A volume-0 oscillator stays silent whatever the volume row says.
    auto silent = std::make_unique<SynthEngine>();
    silent->setState (json (R"({"oscillators":[{"waveform":8,"volume":0}],"modMatrix":[[0,0,0,1]]})"));
    silent->prepare (rate, 128);
    const auto c = renderEngine (*silent, 4800, {{0, noteOnAt (69, 127)}});
    EXPECT_EQ (peakOf (c.getReadPointer (0), 4800), 0.0f);

    // Filter envelope amount -1 closes the filter to 20 Hz.
    auto closed = plainSynth (R"(,"filterCutoff":2000,"filterEnvAmount":-1,"filterSustain":1,"filterAttack":0.001)");
    const auto d = renderEngine (*closed, 48000, {{0, noteOnAt (81)}});
    // The level is read after 0.75 s, once the filter envelope has settled. (20 / 880)^2 is about
    // 0.0005, and the rms of a full-scale sine brings that down to roughly 0.00037.
    EXPECT_LT (rms (d.getReadPointer (0) + 36000, 4800), 0.0005); // (20 / 880)^2 of the note
}

TEST (SynthEngineSound, MorphWithOnlyTheThirdSlotPlaysItAloneAndWidenerAddsTheDelayedSum)
{
    auto morph = std::make_unique<SynthEngine>();
    morph->setState (json (R"({"oscillators":[{"waveform":8,"volume":0},{"waveform":8,"volume":0},{"waveform":8,"volume":0.5}],"oscMorphOn":true,"sustain":1,"filterCutoff":20000,"masterLevelDb":0})"));
    morph->prepare (rate, 128);
    const auto m = renderEngine (*morph, 9600, {{0, noteOnAt (69, 127)}});
    // The third slot's volume of 0.5 must come through whole; a morph that shared the level with
    // the two silent slots would fall short.
    EXPECT_NEAR (rms (m.getReadPointer (0) + 4800, 4800) * std::sqrt (2.0), 0.5, 0.03);

    auto mono = plainSynth (R"(,"stereoWidth":0.5)");
    const auto out = renderEngine (*mono, 9600, {{0, noteOnAt (69)}});
    // Unison 1: mono voices, so left minus right is 2 x 0.25 x the 12 ms delayed sum.
    const float* l = out.getReadPointer (0);
    const float* r = out.getReadPointer (1);
    // 12 ms at 48000 samples per second.
    const int delay = 576;
    // The loop starts well past the attack and beyond the first 576 samples, so the delayed reads
    // stay inside the buffer. The steps of 17 spread six points over most of a 109-sample period.
    for (int i = 6000; i < 6100; i += 17)
        EXPECT_NEAR (l[i] - r[i], 0.5f * 0.5f * (l[i - delay] + r[i - delay]) / 1.0f, 0.02f);
}

TEST (SynthEngineSound, RenderBeforePrepareAndEmptyBlocksOnlyApplyMidi)
{
    SynthEngine synth;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (noteOnAt (60), 0);
    synth.render (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    // The note is taken up by a voice although nothing could be rendered yet.
    EXPECT_EQ (synth.getVoice (0).note, 60);
    synth.prepare (rate, 64);
    juce::AudioBuffer<float> empty (2, 0);
    synth.render (empty, midi);
    // A longer block than prepared renders whole.
    juce::AudioBuffer<float> longer (2, 300);
    longer.clear();
    synth.render (longer, midi);
    // Looks only at the last 50 of the 300 samples, far beyond the 64 prepared, so a render that
    // stopped at the prepared size would fail.
    EXPECT_GT (longer.getMagnitude (0, 250, 50), 0.0f);
}

TEST (SynthEngineSound, SeededRenderRepeatsAfterPrepareAndRendersWithoutAllocating)
{
    const juce::String state =
        R"({"oscillators":[{"waveform":1,"volume":0.7},{"waveform":2,"volume":0.5,"pwm":0.7},{"waveform":27,"volume":0.4}],"vintage":0.7,"filterDrive":0.4,"filterResonance":0.6,"unisonVoices":4,"unisonSpread":25,"stereoWidth":0.6,"portamentoTime":0.05,"filterEnvAmount":0.5,"modMatrix":[[0.3,0,0,0,0,0,0,0.2],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0.5,0],[0,1,0,0,0,0,0,0],[0,0,0,0,1,0,0,0]]})";
    std::vector<EngineEvent> events {{0, noteOnAt (48)}, {0, controllerAt (1, 90)}, {1000, noteOnAt (55)},
                                     {5000, juce::MidiMessage::pitchWheel (1, 12000)}, {9000, noteOffAt (48)},
                                     {9000, juce::MidiMessage::channelPressureChange (1, 80)}};
    // Two separate engines are used, so the match cannot come from state left over in one of them.
    SynthEngine a, a2;
    a.setState (json (state));
    a.prepare (rate, 128);
    const auto first = renderEngine (a, 19200, events);
    a2.setState (json (state));
    a2.prepare (rate, 128);
    const auto second = renderEngine (a2, 19200, events);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 19200; i += 7)
            ASSERT_EQ (first.getSample (c, i), second.getSample (c, i)) << i;
    // Two silent renders would also be equal, so some output is required.
    EXPECT_GT (first.getMagnitude (0, 0, 19200), 0.01f);

    // Every waveform through the armed checker.
    SynthEngine b;
    b.prepare (rate, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    // Room for the events is reserved before the checker exists, because adding an event in the
    // loop below could otherwise allocate and be counted.
    midi.ensureSize (256);
    RealtimeChecker checker;
    for (int w = 0; w < SynthWaveforms::count; ++w)
    {
        // Values are written straight into the engine because parsing a JSON state would allocate
        // under the checker.
        b.fixed.waveform[0] = w;
        b.fixed.waveform[1] = (w + 5) % SynthWaveforms::count;
        b.stored.osc[1].volume = 0.5f;
        midi.clear();
        // Notes 40 to 68 are never released, so from the ninth on the loop covers voice stealing
        // as well.
        midi.addEvent (noteOnAt (40 + w), 0);
        for (int k = 0; k < 4; ++k)
        {
            buffer.clear();
            b.syncParameters();
            b.render (buffer, midi);
            // The note-on belongs to the first of the four blocks only.
            midi.clear();
        }
    }
    EXPECT_TRUE (checker.counts().clean()) << describe (checker.counts());
}
