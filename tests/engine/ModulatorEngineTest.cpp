/*
 * Runs a bank of modulators block by block and compares its numbers with values worked out by
 * hand. A fixture test sets up configs, queues MIDI and calls block(), which runs scanMidi and
 * then processBlock; the results are read from each modulator's output and its control points.
 * Tests with targets publish a table of routes first, call applyToTargets after the block and
 * endBlock last, which takes the modulation out of the parameters again. Phases, gates and
 * smoothed values carry over between blocks, so the order of the block() calls inside a test
 * matters.
 */
#include "realtime/ModulatorEngine.h"
#include "engine/ChainModulators.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Chosen so that the sums come out even: a 93.75 Hz cycle lasts 512 samples, 10 ms are 480
// samples, and a 128th of the rate is 375 Hz.
constexpr double rate48k = 48000.0;

// GoogleTest builds a new fixture for each test, so no phase, gate or held note leaks from one
// test into the next.
class Modulators : public ::testing::Test
{
protected:
    ModulatorEngine bank;
    // Events wait here for the next block() call, which empties the buffer afterwards.
    juce::MidiBuffer midi;

    void SetUp() override { bank.setSampleRate (rate48k); }

    // Returns a reference into the bank itself, so a test can go on changing the config between
    // blocks and the next block sees it.
    ModulatorConfig& use (int j, int32_t type)
    {
        bank.configs[(size_t)j].type = type;
        bank.configs[(size_t)j].midiSmoothMs = 0.0f; // MIDI mappings are read unsmoothed here
        return bank.configs[(size_t)j];
    }

    // One block: the MIDI (then cleared) and n samples.
    void block (int n)
    {
        // MIDI has to be scanned before processing for a note to act in its own block: the
        // envelope test expects stage 1 right after the block that holds the note-on. Clearing the
        // buffer afterwards keeps the same note from being counted again in the next block.
        bank.scanMidi (midi);
        bank.processBlock (n);
        midi.clear();
    }

    // An oscillator's output is its value at the middle of the block. For envelopes, MIDI
    // controllers and step sequencers it is the value at the block's last point.
    float output (int j) const { return bank.configs[(size_t)j].output; }
    // Point 0 is the start of the block and point pointCount - 1 its end; entries beyond that do
    // not belong to the latest block.
    float point (int j, int k) const { return bank.points[(size_t)j][(size_t)k]; }

    // The bank gets its own copy of the table, so changing the argument later has no effect on it.
    // The parameter addresses inside are copied as they are and must stay valid while blocks are
    // applied.
    void publish (const ModulatorEngine::TargetTable& table)
    {
        bank.targets.publish (std::make_shared<ModulatorEngine::TargetTable> (table), {});
    }
};

//==============================================================================
TEST (ModulatorRoutines, ControlPointsPerBlockLength)
{
    // A block is cut into segments of at most 64 samples, with a point at each end: 65 samples
    // need 2 segments and so 3 points. The count stops at 33, so 4096 samples get 32 longer
    // segments instead of 64. Empty and negative lengths give no points.
    const std::pair<int, int> cases[] = {{0, 0}, {-5, 0}, {1, 2}, {64, 2}, {65, 3}, {512, 9}, {4096, 33}, {8192, 33}};
    for (auto [samples, points] : cases)
        EXPECT_EQ (modulatorPointCount (samples), points) << samples << " samples";
}

TEST (ModulatorRoutines, ShapesAtKnownPhases)
{
    struct Case
    {
        int32_t shape;
        double phase;
        float expected;
    };
    // Shape 2 is a saw, 2 * phase - 1, so phase 0.75 gives 0.5. The two entries for shape 1 sit on
    // either side of its edge and show that phase 0.5 already belongs to the low half. Shape 10
    // starts at 0 and goes down first.
    const Case cases[] = {
        {0, 0.25, 1.0f},   {3, 0.75, -1.0f}, {1, 0.49, 1.0f},         {1, 0.5, -1.0f},         {2, 0.75, 0.5f},
        {4, 0.3, 0.8f},    {4, 0.99, -0.1f}, {5, 0.0, -0.0625f},      {5, 0.5, 0.0625f},       {6, 0.25, 0.9375f},
        {6, 0.0, 0.0625f}, {7, 0.25, 1.0f},  {7, 0.75, 0.0f},         {8, 0.1, -0.9f},         {10, 0.0, 0.0f},
        {10, 0.25, -1.0f}, {10, 0.75, 1.0f}, {11, 0.25, 0.14112001f}, {12, 0.125, 0.3487101f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (oscillatorShape (c.shape, c.phase), c.expected, 1e-5) << "shape " << c.shape << " at " << c.phase;
}

TEST (ModulatorRoutines, LoopPhaseAndSmoothingCoefficient)
{
    // Starts outside 0..1, so the next check can only pass if the call wrote a phase.
    double phase = -1.0;
    // 5 / 2 = 2.5 loops, of which the fraction 0.5 is the phase.
    EXPECT_TRUE (loopPhase (5.0, 2.0, phase));
    EXPECT_DOUBLE_EQ (phase, 0.5);
    // A loop of length 0 and a position that is not a number have no phase; the return value says
    // so.
    EXPECT_FALSE (loopPhase (5.0, 0.0, phase));
    EXPECT_FALSE (loopPhase (std::nan (""), 1.0, phase));
    // Positions before zero wrap upwards: -0.25 becomes 0.75, where a plain remainder would stay
    // negative.
    EXPECT_TRUE (loopPhase (-0.25, 1.0, phase));
    EXPECT_DOUBLE_EQ (phase, 0.75);

    // Without a time constant the coefficient is 1, so a single step lands on the target.
    EXPECT_EQ (controlSmoothingCoefficient (0.0f, rate48k), 1.0f);
    // One step per 64 samples towards the target with a 10 ms time constant:
    // 1 - e^(-(64 / 48000) / 0.01) = 1 - e^(-0.13333).
    EXPECT_NEAR (controlSmoothingCoefficient (10.0f, rate48k), 0.124826681, 1e-7);
    EXPECT_NEAR (controlSmoothingCoefficient (10.0f, 0.0), 0.124826681, 1e-7) << "no sample rate counts as 48 kHz";
}

//==============================================================================
TEST_F (Modulators, OscillatorRatesFollowTheTempoAndAreHeldBelowAHundredAndTwentyEighthOfTheRate)
{
    // Division 16 is one cycle per beat and division 1 one cycle in 16 beats. At 120 bpm, or 2
    // beats per second, that gives 2 Hz and 2 / 16 = 0.125 Hz.
    auto& synced = use (0, ModulatorConfig::oscillatorType);
    synced.tempoSync = true;
    synced.syncDivision = 16;
    auto& slow = use (1, ModulatorConfig::oscillatorType);
    slow.tempoSync = true;
    slow.syncDivision = 1;
    // 1000 Hz lies above the limit of 48000 / 128 = 375 Hz and is held there; the negative rate
    // below becomes 0.
    use (2, ModulatorConfig::oscillatorType).rateHz = 1000.0f;
    use (3, ModulatorConfig::oscillatorType).rateHz = -3.0f;

    bank.tempo = 120.0f;
    block (256);

    EXPECT_FLOAT_EQ (bank.oscillators[0].rate, 2.0f);
    EXPECT_FLOAT_EQ (bank.oscillators[1].rate, 0.125f);
    EXPECT_FLOAT_EQ (bank.oscillators[2].rate, 375.0f);
    EXPECT_FLOAT_EQ (bank.oscillators[3].rate, 0.0f);
    EXPECT_EQ (output (3), 0.0f);
}

// A rate that is no number stops the modulator, as a negative one does; an
// infinite one is held at a 128th of the sample rate (375 Hz at 48 kHz).
TEST_F (Modulators, NonFiniteRatesNeverReachThePhaseOrTheTargets)
{
    const struct
    {
        const char* label;
        float rateHz;
        float expectedRate;
    } cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"+inf", std::numeric_limits<float>::infinity(), 375.0f},
        {"-inf", -std::numeric_limits<float>::infinity(), 0.0f},
    };

    for (const auto& c : cases)
    {
        // A new bank for each case: a phase that had become NaN would stay NaN and spoil the cases
        // after it.
        ModulatorEngine fresh;
        fresh.setSampleRate (rate48k);
        fresh.configs[0].type = ModulatorConfig::oscillatorType;
        fresh.configs[0].rateHz = c.rateHz;
        fresh.configs[1].type = ModulatorConfig::stepSequencerType;
        fresh.configs[1].rateHz = c.rateHz;
        fresh.configs[1].steps.fill (0.5f);

        float cutoff = 0.5f, gain = 0.5f;
        ModulatorEngine::TargetTable table;
        // The fields are the parameter's address, the depth as a share of its range, minimum,
        // maximum, the active flag, an optional ramp, and the scale: 0 for linear, 1 for
        // logarithmic.
        table.modulators[0].routes[0] = {&cutoff, 0.5f, 0.0f, 1.0f, true, nullptr, 0};
        table.modulators[0].routeCount = 1;
        table.modulators[1].routes[0] = {&gain, 0.5f, 0.0f, 1.0f, true, nullptr, 0};
        table.modulators[1].routeCount = 1;
        fresh.targets.publish (std::make_shared<ModulatorEngine::TargetTable> (table), {});

        // Several blocks, because a bad phase left behind by one block may only show in the values
        // of the next.
        for (int b = 0; b < 4; ++b)
        {
            fresh.scanMidi (midi);
            fresh.processBlock (300);
            fresh.applyToTargets();
            // Has to be checked before endBlock, which puts the base value back and would hide a
            // bad one.
            EXPECT_TRUE (std::isfinite (cutoff) && std::isfinite (gain)) << c.label << " block " << b;
            fresh.endBlock();
        }

        EXPECT_EQ (fresh.oscillators[0].rate, c.expectedRate) << c.label;
        EXPECT_EQ (fresh.stepStates[1].rate, c.expectedRate) << c.label;
        EXPECT_TRUE (std::isfinite (fresh.oscillators[0].phase)) << c.label;
        EXPECT_TRUE (std::isfinite (fresh.stepStates[1].phase)) << c.label;
        EXPECT_TRUE (std::isfinite (fresh.configs[0].output)) << c.label;
        EXPECT_TRUE (std::isfinite (fresh.configs[1].output)) << c.label;
    }
}

// One cycle per 512-sample block: the 9 points fall on phases k / 8.
TEST_F (Modulators, OscillatorPointsLieOnTheirSamplePositions)
{
    const int32_t shapes[] = {0, 1, 2, 7, 10};
    for (int j = 0; j < 5; ++j)
    {
        auto& c = use (j, ModulatorConfig::oscillatorType);
        c.waveformId = shapes[j];
        // 93.75 * 512 / 48000 = 1 cycle per block.
        c.rateHz = 93.75f;
    }

    block (512);
    ASSERT_EQ (bank.pointCount, 9);

    // Sine, square, saw, half sine and triangle at phases 0, 1/8, ..., 7/8, 0.
    constexpr float h = 0.70710678f; // sin (pi / 4)
    // The ninth point falls on phase 1, which wraps to 0. That is why the saw ends at -1 and the
    // square at 1, the same as at their first points.
    const float expected[5][9] = {
        {0.0f, h, 1.0f, h, 0.0f, -h, -1.0f, -h, 0.0f},
        {1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1.0f},
        {-1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f, -1.0f},
        {0.0f, h, 1.0f, h, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, -0.5f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f},
    };
    // The value is the block's middle, phase 0.5.
    const float middle[5] = {0.0f, -1.0f, 0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 5; ++j)
    {
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR (point (j, k), expected[j][k], 1e-6) << "shape " << shapes[j] << " point " << k;
        EXPECT_NEAR (output (j), middle[j], 1e-6) << "shape " << shapes[j];
    }
    EXPECT_NEAR (point (2, 4), 0.0f, 1e-6); // saw, half way
    EXPECT_NEAR (bank.oscillators[0].phase, 0.0, 1e-9) << "a whole cycle leaves the phase where it was";

    // Half a cycle in the next 256 samples: the phase moves on by 0.5.
    block (256);
    EXPECT_NEAR (bank.oscillators[0].phase, 0.5, 1e-9);
    // 256 samples make 5 points, again 1/8 of a cycle apart and starting from phase 0: the saw
    // reads -1, -0.75, -0.5, -0.25 and 0.
    EXPECT_NEAR (point (2, 0), -1.0f, 1e-6);
    EXPECT_NEAR (point (2, 2), -0.5f, 1e-6);
    EXPECT_NEAR (point (2, 4), 0.0f, 1e-6);
}

TEST_F (Modulators, SyncedOscillatorFollowsTheSongPositionWhilePlaying)
{
    auto& c = use (0, ModulatorConfig::oscillatorType);
    c.waveformId = 2;
    c.tempoSync = true;
    c.syncDivision = 16; // one beat per cycle
    bank.tempo = 120.0f;

    // Moves the free phase to 1000 * 2 / 48000 = 0.042, where the saw is about -0.92. The 0
    // expected below can therefore only come from the song position.
    block (1000); // free-running, not playing
    bank.playing = true;
    // With one beat per cycle, the fraction of the beat is the phase: 2.5 gives 0.5.
    bank.beat = 2.5;
    block (64);
    EXPECT_NEAR (point (0, 0), 0.0f, 1e-6) << "phase 0.5 of a saw";

    c.retrigger = true; // retriggering oscillators are not locked
    bank.beat = 7.25;
    block (64);
    EXPECT_GT (std::abs (point (0, 0) - (-0.5f)), 0.01f) << "not the saw's -0.5 at the song's phase 0.25";
}

TEST_F (Modulators, RetriggerRestartsThePhaseOnEveryNoteOn)
{
    auto& c = use (0, ModulatorConfig::oscillatorType);
    c.waveformId = 2;
    c.rateHz = 10.0f;
    c.retrigger = true;

    // 3000 samples at 10 Hz are 0.625 of a cycle, well away from the start. A saw of -1 at point 0
    // then shows that the note reset the phase before the block's first point.
    block (3000);
    ASSERT_GT (bank.oscillators[0].phase, 0.1);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    block (64);
    EXPECT_NEAR (point (0, 0), -1.0f, 1e-6);
}

TEST_F (Modulators, PolarityConvertsOscillatorsButNeverEnvelopes)
{
    auto& sine = use (0, ModulatorConfig::oscillatorType);
    // The low rate pins the wave to a known value, so only the polarity decides the output.
    // Polarity 1 maps -1..1 to 0..1, which turns 0 into 0.5; polarity 2 maps 0..1 to -1..1, which
    // turns 0 into -1.
    sine.rateHz = 0.001f; // stays near phase 0
    sine.polarity = 1;
    auto& halfSine = use (1, ModulatorConfig::oscillatorType);
    halfSine.waveformId = 7;
    halfSine.rateHz = 0.001f;
    halfSine.polarity = 2;
    auto& env = use (2, ModulatorConfig::envelopeType);
    env.polarity = 2;
    // With no attack and no decay the envelope stands at its sustain level by the end of the first
    // block.
    env.attackMs = 0.0f;
    env.decayMs = 0.0f;
    env.sustain = 1.0f;

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    block (64);

    EXPECT_NEAR (output (0), 0.5f, 1e-4) << "the sine is 0 there";
    EXPECT_NEAR (output (1), -1.0f, 1e-3) << "half sine at 0 maps to -1";
    EXPECT_FLOAT_EQ (output (2), 1.0f) << "envelopes keep their natural range";
}

TEST_F (Modulators, DisabledAndEmptyModulatorsOutputNothing)
{
    auto& c = use (0, ModulatorConfig::stepSequencerType);
    c.steps.fill (0.8f);
    // A rate of 0 keeps the pattern on its first step, which turns the sequencer into a constant
    // source. The routing tests below use the same trick.
    c.rateHz = 0.0f;
    block (64);
    ASSERT_FLOAT_EQ (output (0), 0.8f);
    ASSERT_EQ (c.currentStep, 0);

    c.disabled = true;
    block (64);
    EXPECT_EQ (output (0), 0.0f);
    // -1 stands for no step playing.
    EXPECT_EQ (c.currentStep, -1);
    // The points have to drop to 0 along with the output, since ramps are worked out from the
    // points.
    EXPECT_EQ (point (0, 1), 0.0f);
}

//==============================================================================
TEST_F (Modulators, EnvelopeRunsThroughItsStages)
{
    auto& c = use (0, ModulatorConfig::envelopeType);
    c.attackMs = 10.0f; // 480 samples
    c.decayMs = 50.0f;
    c.sustain = 0.5f;
    c.releaseMs = 100.0f;
    // A reference to the live state, read again after each block. The stages are 0 idle, 1 attack,
    // 2 decay, 3 sustain and 4 release.
    const auto& env = bank.envelopes[0];

    block (64);
    EXPECT_EQ (env.stage, 0);
    EXPECT_EQ (output (0), 0.0f) << "idle until a note opens it";

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    block (64);
    EXPECT_EQ (env.stage, 1);
    // The attack is a straight line: 64 of 480 samples give 0.1333.
    EXPECT_FLOAT_EQ (output (0), 64.0f / 480.0f);

    // The segment that passes the end of the attack stops at exactly 1. Its 32 surplus samples are
    // not passed on to the decay, which is why the next block counts a full 64 samples of decay.
    for (int i = 0; i < 7; ++i)
        block (64);
    EXPECT_EQ (env.stage, 2) << "512 samples pass the 480-sample attack";
    EXPECT_FLOAT_EQ (output (0), 1.0f);

    // 64 samples of the 2400-sample decay towards 0.5: 1 - 0.5 (1 - e^(-2.2 * 64 / 2400)).
    block (64);
    EXPECT_NEAR (output (0), 0.971510529f, 1e-6);

    // The loop has an upper bound, so a stage that never ends fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 200 && env.stage == 2; ++i)
        block (64);
    EXPECT_EQ (env.stage, 3);
    // The decay curve only approaches its target, so the envelope has to settle on the sustain
    // level when it changes stage. The release does the same at 0 further down.
    EXPECT_FLOAT_EQ (output (0), 0.5f);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    block (64);
    EXPECT_EQ (env.stage, 4);
    EXPECT_NEAR (output (0), 0.485546356f, 1e-6) << "0.5 e^(-2.2 * 64 / 4800)";

    for (int i = 0; i < 1000 && env.stage == 4; ++i)
        block (64);
    EXPECT_EQ (env.stage, 0);
    EXPECT_EQ (output (0), 0.0f);
}

TEST_F (Modulators, EnvelopePointsStepOverUnevenSegments)
{
    auto& c = use (0, ModulatorConfig::envelopeType);
    c.attackMs = 1000.0f; // 48000 samples

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    // 130 samples need 3 segments, and segment k ends at 130 * k / 3 rounded down. The envelope
    // must advance by the real lengths 43, 43 and 44; a fixed 64 per point would run ahead of the
    // block.
    block (130); // 4 points; segments end at 43, 86, 130
    ASSERT_EQ (bank.pointCount, 4);
    EXPECT_EQ (point (0, 0), 0.0f);
    EXPECT_FLOAT_EQ (point (0, 1), 43.0f / 48000.0f);
    EXPECT_FLOAT_EQ (point (0, 2), 86.0f / 48000.0f);
    EXPECT_FLOAT_EQ (point (0, 3), 130.0f / 48000.0f);
    EXPECT_FLOAT_EQ (output (0), point (0, 3));
}

TEST_F (Modulators, EnvelopeHeldByTwoNotesReleasesWithTheSecond)
{
    auto& c = use (0, ModulatorConfig::envelopeType);
    c.attackMs = 0.0f;
    c.decayMs = 0.0f;
    c.sustain = 0.6f;
    const auto& env = bank.envelopes[0];

    // Each note-on raises the gate count and each note-off lowers it; only the step from 1 to 0
    // starts the release.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)100), 10);
    block (64);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    block (64);
    EXPECT_NE (env.stage, 4) << "still held by the second note";
    EXPECT_GT (output (0), 0.0f);

    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)0), 0); // velocity 0 ends it too
    block (64);
    // Both stages are accepted because the release time is left at its default, and a short
    // release could already be over after 64 samples.
    EXPECT_TRUE (env.stage == 4 || env.stage == 0);

    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8)100), 0);
    block (64);
    // Note 67 gets no note-off of its own, so the count has to be cleared as a whole.
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    block (64);
    EXPECT_EQ (bank.gateCounts[0], 0u);
    EXPECT_TRUE (env.stage == 4 || env.stage == 0) << "all notes off releases";
}

//==============================================================================
TEST_F (Modulators, ModWheelBipolarMapsRestToZero)
{
    auto& c = use (0, ModulatorConfig::midiControllerType);
    c.midiSource = 0;
    c.polarity = 2;

    block (64);
    EXPECT_NEAR (output (0), 0.0f, 1e-6) << "before any message";

    // Controller value 64 has to be the exact centre. One straight line over 0..127 would give 2 *
    // 64 / 127 - 1 = 0.0079, far outside the tolerance, so the two halves are scaled separately.
    const std::pair<int, float> cases[] = {{0, -1.0f}, {64, 0.0f}, {127, 1.0f}};
    for (auto [value, expected] : cases)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, value), 0);
        block (64);
        EXPECT_NEAR (output (0), expected, 1e-6) << "controller value " << value;
    }
}

TEST_F (Modulators, MidiSourcesTakeTheirEventsOnTheirChannel)
{
    // The midiSource codes used here are 7 for the controller named in midiCc, 2 for pitch bend, 6
    // for note number, 5 for velocity and 4 for breath, which is controller 2.
    auto& cc = use (0, ModulatorConfig::midiControllerType);
    cc.midiSource = 7;
    cc.midiCc = 74;
    cc.midiChannel = 3;
    auto& bend = use (1, ModulatorConfig::midiControllerType);
    bend.midiSource = 2;
    auto& note = use (2, ModulatorConfig::midiControllerType);
    note.midiSource = 6;
    auto& velocity = use (3, ModulatorConfig::midiControllerType);
    velocity.midiSource = 5;
    auto& breath = use (4, ModulatorConfig::midiControllerType);
    breath.midiSource = 4;

    midi.addEvent (juce::MidiMessage::controllerEvent (2, 74, 127), 0); // other channel
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 2, 127), 0);  // breath, any channel
    block (64);
    // Neither message fits: the first has the right controller on the wrong channel, the second
    // the right channel with another controller.
    EXPECT_EQ (output (0), 0.0f);
    EXPECT_FLOAT_EQ (output (4), 1.0f);

    midi.addEvent (juce::MidiMessage::controllerEvent (3, 74, 127), 0);
    block (64);
    EXPECT_FLOAT_EQ (output (0), 1.0f);

    // Bend is (value - 8192) / 8192, so the highest value 16383 stays just below 1.
    const std::pair<int, float> bends[] = {{8192, 0.0f}, {0, -1.0f}, {16383, 8191.0f / 8192.0f}};
    for (auto [value, expected] : bends)
    {
        midi.addEvent (juce::MidiMessage::pitchWheel (1, value), 0);
        block (64);
        EXPECT_FLOAT_EQ (output (1), expected) << "bend " << value;
    }

    // Note number is (note - 60) / 60: middle C is 0 and an octave is 0.2. The notes are not
    // released in between, so the newest one decides.
    const std::pair<int, float> notes[] = {{60, 0.0f}, {120, 1.0f}, {0, -1.0f}};
    for (auto [number, expected] : notes)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, number, (juce::uint8)127), 0);
        block (64);
        EXPECT_FLOAT_EQ (output (2), expected) << "note " << number;
        EXPECT_FLOAT_EQ (output (3), 1.0f);
    }
}

TEST_F (Modulators, PressureFollowsTheLargerSourceAndFallsWithTheLastNote)
{
    auto& c = use (0, ModulatorConfig::midiControllerType);
    c.midiSource = 1;

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 100), 1);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 120), 2);
    block (64);
    // Channel pressure is 100 and key pressure 120; the larger one counts.
    EXPECT_FLOAT_EQ (output (0), 120.0f / 127.0f);
    EXPECT_EQ (bank.heldNoteCount.load(), 1);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    block (64);
    EXPECT_EQ (bank.heldNoteCount.load(), 0);
    // No message with pressure 0 was sent: the last note-off alone drops the stored pressure, and
    // the source counts as silent again.
    EXPECT_EQ (bank.pressureMax[0], 0.0f);
    EXPECT_FALSE (bank.midiValuePresent[0]);
    EXPECT_EQ (output (0), bank.restValue (0));

    // A note-off without a note must not take the count to -1, or the next note-on would only
    // bring it back to 0 and that note would not count as held.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    block (64);
    EXPECT_EQ (bank.heldNoteCount.load(), 0) << "never below zero";
}

TEST_F (Modulators, SmoothingTakesOneStepPerSixtyFourSamples)
{
    auto& c = use (0, ModulatorConfig::midiControllerType);
    c.midiSmoothMs = 10.0f; // a = 0.124826681 per step (see LoopPhaseAndSmoothingCoefficient)

    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    block (256); // 5 points: 4 steps
    // Point 0 is the value before the first step, so 5 points hold 4 steps. They leave (1 -
    // 0.124826681)^4 = 0.5866 of the distance.
    EXPECT_EQ (point (0, 0), 0.0f);
    EXPECT_NEAR (point (0, 1), 0.124826681f, 1e-6);
    EXPECT_NEAR (output (0), 0.413353780f, 1e-6) << "1 - (1 - a)^4";
}

TEST_F (Modulators, SourceChangeResetsAndInjectedValueJumps)
{
    auto& c = use (0, ModulatorConfig::midiControllerType);
    // At 50 ms one step covers only about 2.6 % of the distance. Smoothing towards the injected
    // 0.25 would end near 0.03, so a jump cannot be mistaken for it.
    c.midiSmoothMs = 50.0f;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    block (64);
    ASSERT_GT (output (0), 0.0f);

    c.injectedValue = 0.25f;
    // The value is written first and the revision raised after it, so that a reader who sees the
    // new revision finds the new value as well.
    c.injectedValueRevision.fetch_add (1);
    block (64);
    EXPECT_FLOAT_EQ (output (0), 0.25f) << "no smoothing towards an injected value";

    c.midiSource = 3;
    c.midiSourceRevision.fetch_add (1);
    block (64);
    // The old source's value is dropped, not held: the new source has had no message yet.
    EXPECT_EQ (output (0), 0.0f);
    EXPECT_FALSE (bank.midiValuePresent[0]);
}

TEST_F (Modulators, LearnEventsCarryControllerChannelKindAndSequence)
{
    use (0, ModulatorConfig::midiControllerType);

    midi.addEvent (juce::MidiMessage::controllerEvent (5, 74, 127), 0);
    block (64);
    // One 64-bit word, so a reader gets a matching set in a single load: controller in bits 0..7,
    // channel in 8..15, kind in 16..23 and a running count from bit 32 up. The kind uses the
    // midiSource codes, 7 for a controller and 2 for pitch bend.
    uint64_t e = bank.midiLearnEvent.load();
    EXPECT_EQ (e & 0xFF, 74u);
    EXPECT_EQ ((e >> 8) & 0xFF, 5u);
    EXPECT_EQ ((e >> 16) & 0xFF, 7u);
    EXPECT_EQ (e >> 32, 1u);
    EXPECT_FLOAT_EQ (bank.midiLearnValue, 1.0f);

    midi.addEvent (juce::MidiMessage::controllerEvent (1, 11, 0), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 0), 1);
    block (64);
    e = bank.midiLearnEvent.load();
    EXPECT_EQ (e & 0xFF, 0u);
    EXPECT_EQ ((e >> 8) & 0xFF, 2u);
    EXPECT_EQ ((e >> 16) & 0xFF, 2u);
    // Both messages were counted, 1 + 2 = 3, but only the later one is kept. The count lets a
    // reader notice an event even when the other fields repeat.
    EXPECT_EQ (e >> 32, 3u);
    EXPECT_FLOAT_EQ (bank.midiLearnValue, -1.0f);

    // This message travels as controller 123, so it would look like a moved controller if the mode
    // numbers were not left out.
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    block (64);
    EXPECT_EQ (bank.midiLearnEvent.load() >> 32, 3u) << "channel mode messages are not learnt";
}

//==============================================================================
// Four steps in one pattern cycle per 512-sample block: each step spans two
// of the eight segments.
TEST_F (Modulators, StepSequencerWalksItsSteps)
{
    auto& c = use (0, ModulatorConfig::stepSequencerType);
    c.stepCount = 4;
    c.steps = {0.1f, 0.4f, 0.7f, 1.5f};
    // The rate counts steps, not patterns: 375 * 512 / 48000 = 4 steps per block.
    c.rateHz = 375.0f;

    block (512);
    // Point k holds the value after segment k, and point 0 what the modulator had before the
    // block, here 0. The first step therefore shows from point 1 on.
    const float expected[] = {0.0f, 0.1f, 0.1f, 0.4f, 0.4f, 0.7f, 0.7f, 1.0f, 1.0f};
    for (int k = 0; k < 9; ++k)
        EXPECT_FLOAT_EQ (point (0, k), expected[k]) << "point " << k << " (steps clamp to 0..1)";
    EXPECT_EQ (c.currentStep, 3);
    EXPECT_FLOAT_EQ (output (0), 1.0f);

    c.stepGlideMs = 10.0f; // a = 0.124826681 per step
    // The pattern wraps, so this block starts with step 0 again, gliding from the last value 1
    // towards 0.1.
    block (512);
    EXPECT_NEAR (point (0, 1), 0.887655987f, 1e-6) << "glides towards the next step: 1 + (0.1 - 1) a";
}

TEST_F (Modulators, SyncedStepSequencerLocksOneStepPerDivision)
{
    auto& c = use (0, ModulatorConfig::stepSequencerType);
    c.stepCount = 4;
    c.steps = {0.0f, 0.25f, 0.5f, 0.75f};
    c.tempoSync = true;
    c.syncDivision = 16; // one beat per step
    bank.tempo = 120.0f;
    bank.playing = true;
    // Beat 6 modulo 4 steps is step 2, which holds 0.5.
    bank.beat = 6.0; // beat 2 of the 4-beat pattern

    block (64);
    EXPECT_EQ (c.currentStep, 2);
    EXPECT_FLOAT_EQ (output (0), 0.5f);
    EXPECT_FLOAT_EQ (bank.stepStates[0].rate, 2.0f);

    c.type = ModulatorConfig::oscillatorType; // a type change resets the sequencer
    block (64);
    // Index -1 and phase 0 are the state before any step, so a slot switched back to the sequencer
    // does not carry on in mid-pattern.
    EXPECT_EQ (bank.stepStates[0].index, -1);
    EXPECT_EQ (bank.stepStates[0].phase, 0.0);
}

//==============================================================================
TEST_F (Modulators, RoutesOnOneParameterAddUpAndEndBlockRestoresIt)
{
    float parameter = 0.5f;
    auto& a = use (0, ModulatorConfig::stepSequencerType);
    a.steps.fill (1.0f);
    a.rateHz = 0.0f;
    auto& b = use (1, ModulatorConfig::stepSequencerType);
    b.steps.fill (1.0f);
    b.rateHz = 0.0f;

    ModulatorEngine::TargetTable table;
    table.modulators[0].routes[0] = {&parameter, 0.3f, 0.0f, 1.0f, true, nullptr, 0};
    table.modulators[0].routeCount = 1;
    // Uses route 2 with a count of 3, so routes 0 and 1 stay empty and have to be skipped.
    table.modulators[1].routes[2] = {&parameter, 0.4f, 0.0f, 1.0f, true, nullptr, 0};
    table.modulators[1].routeCount = 3;
    publish (table);

    block (64);
    bank.applyToTargets();
    // 0.5 + 0.3 + 0.4 = 1.2, limited to the maximum of 1.
    EXPECT_FLOAT_EQ (parameter, 1.0f);
    // Counts parameters, not routes. Two entries for one address could make the second save an
    // already modulated value as the base.
    EXPECT_EQ (bank.modulatedCount, 1);
    bank.endBlock();
    EXPECT_FLOAT_EQ (parameter, 0.5f);

    b.steps.fill (0.0f);
    block (64);
    bank.applyToTargets();
    EXPECT_FLOAT_EQ (parameter, 0.8f);
    // endBlock can tell, because the parameter no longer holds the 0.8 that was applied. Restoring
    // 0.5 regardless would throw the automation away.
    parameter = 0.2f; // automation wrote during the block
    bank.endBlock();
    EXPECT_FLOAT_EQ (parameter, 0.2f) << "the new value stays and becomes the next base";
}

TEST_F (Modulators, LogarithmicParameterAndRampFollowThePoints)
{
    // The square root of 20 * 20000, which is position 0.5 on the logarithmic scale.
    float cutoff = 632.456f;
    ModulationRamp ramp;
    auto& c = use (0, ModulatorConfig::oscillatorType);
    c.waveformId = 2;
    // The depth of 0.25 moves the position between 0.25 and 0.75 as the saw goes from -1 to 1.
    c.rateHz = 93.75f; // one saw cycle per 512 samples

    ModulatorEngine::TargetTable table;
    table.modulators[0].routes[0] = {&cutoff, 0.25f, 20.0f, 20000.0f, true, &ramp, 1};
    table.modulators[0].routeCount = 1;
    publish (table);

    block (512);
    bank.applyToTargets();
    // The block value is the saw's middle (0): the parameter stays at its base.
    EXPECT_NEAR (cutoff, 632.456f, 0.01f);
    ASSERT_TRUE (ramp.active);
    ASSERT_EQ (ramp.count, 9);
    // A quarter of the logarithmic 20..20000 range below the base: 20 * 1000^0.25.
    EXPECT_NEAR (ramp.values[0], 112.468, 0.05) << "saw -1 at the start";
    EXPECT_NEAR (ramp.values[4], 632.456f, 0.05);
    EXPECT_NEAR (ramp.values[8], 112.468, 0.05) << "point 8 wraps to phase 0";
    bank.endBlock();
    // A ramp is only valid between applyToTargets and endBlock; left active, it would be read
    // again in a block it was not made for.
    EXPECT_FALSE (ramp.active);
    EXPECT_EQ (ramp.count, 0);

    // +0.25 of the range from position 0.5.
    c.type = ModulatorConfig::stepSequencerType;
    c.steps.fill (1.0f);
    c.rateHz = 0.0f;
    block (512);
    bank.applyToTargets();
    // Position 0.75 is 20 * 1000^0.75 = 3556.6.
    EXPECT_NEAR (cutoff, 3556.6f, 0.1f);
}

// Eight routes of eight modulators can name at most 64 parameters: all of
// them are modulated, each once.
TEST_F (Modulators, EveryRouteOfAFullTableReachesItsOwnParameter)
{
    // The bases are all 0, so a reached parameter reads 0.5 and a skipped one stays at 0.
    std::array<float, 64> parameters{};
    ModulatorEngine::TargetTable table;
    for (int j = 0; j < 8; ++j)
    {
        auto& c = use (j, ModulatorConfig::stepSequencerType);
        c.steps.fill (1.0f);
        c.rateHz = 0.0f;
        for (int r = 0; r < 8; ++r)
            table.modulators[(size_t)j].routes[(size_t)r] = {
                &parameters[(size_t)(j * 8 + r)], 0.5f, 0.0f, 1.0f, true, nullptr, 0};
        table.modulators[(size_t)j].routeCount = 8;
    }
    // This route leads to parameter 3 * 8 + 5 = 29 and the one below to 4 * 8 + 1 = 33. Without
    // these two, 62 of 64 remain.
    table.modulators[3].routes[5].active = false;
    table.modulators[4].routes[1].maximum = 0.0f; // no range
    publish (table);

    block (64);
    bank.applyToTargets();
    EXPECT_EQ (bank.modulatedCount, 62);
    EXPECT_FLOAT_EQ (parameters[0], 0.5f);
    EXPECT_FLOAT_EQ (parameters[63], 0.5f);
    EXPECT_EQ (parameters[29], 0.0f);
    EXPECT_EQ (parameters[33], 0.0f);
    bank.endBlock();
    EXPECT_EQ (bank.modulatedCount, 0);
    EXPECT_EQ (parameters[63], 0.0f);
}

TEST_F (Modulators, IdleBankReturnsAtOnce)
{
    // A marker that processing would overwrite. The point count must still follow the block
    // length, even with no modulator in use.
    bank.points[0][0] = 0.7f;
    block (512);
    EXPECT_EQ (bank.pointCount, 9);
    EXPECT_EQ (point (0, 0), 0.7f) << "nothing is touched";
    bank.applyToTargets();
    EXPECT_EQ (bank.modulatedCount, 0) << "no table published";
}

TEST (ChainModulators, EverySlotGetsTheBlockInChainOrder)
{
    EffectSlot first, second;
    first.modulators.setSampleRate (rate48k);
    second.modulators.setSampleRate (rate48k);
    auto& c = second.modulators.configs[0];
    c.type = ModulatorConfig::midiControllerType;
    c.midiSmoothMs = 0.0f;
    // The null entry is an empty place in the chain: it has to be skipped without cutting off the
    // slot behind it.
    const EffectChainPayload chain{&first, nullptr, &second};

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    runChainModulators (chain, 98.0, 3.5, true, &midi, 512);

    EXPECT_FLOAT_EQ (first.modulators.tempo, 98.0f);
    EXPECT_EQ (second.modulators.beat, 3.5);
    EXPECT_TRUE (second.modulators.playing);
    EXPECT_EQ (second.modulators.pointCount, 9);
    EXPECT_FLOAT_EQ (c.output, 1.0f);

    // Without a MIDI buffer the block still has to run; the new point count shows that it did.
    runChainModulators (chain, 98.0, 4.0, false, nullptr, 64);
    EXPECT_EQ (second.modulators.pointCount, 2);
}

// The steady-state work of one device's bank per block, on a thread that
// must neither allocate nor block.
TEST_F (Modulators, BlocksNeitherAllocateNorLock)
{
    std::array<float, 8> parameters{};
    std::array<ModulationRamp, 8> ramps;
    ModulatorEngine::TargetTable table;
    // Each of the four type codes appears twice, so the settings below that depend on j meet each
    // type in two variants.
    const int32_t types[] = {1, 2, 3, 4, 1, 2, 3, 4};
    for (int j = 0; j < 8; ++j)
    {
        auto& c = use (j, types[j]);
        c.waveformId = j;
        c.rateHz = 3.0f + j;
        c.tempoSync = j % 2 == 0;
        c.retrigger = j == 4;
        c.polarity = j % 3;
        c.midiSource = j;
        c.midiSmoothMs = 5.0f;
        c.steps.fill (0.3f);
        c.stepGlideMs = 2.0f;
        table.modulators[(size_t)j].routes[0] = {&parameters[(size_t)j], 0.3f, 1.0f, 100.0f, true,
                                                 &ramps[(size_t)j],      j % 2};
        // The second route leads to the next modulator's parameter, so each parameter sums two
        // modulators. Only the first route carries a ramp.
        table.modulators[(size_t)j].routes[1] = {
            &parameters[(size_t)((j + 1) % 8)], 0.2f, 1.0f, 100.0f, true, nullptr, 0};
        table.modulators[(size_t)j].routeCount = 2;
    }
    publish (table);
    parameters.fill (10.0f);

    // Filled before the checker starts, because adding events can allocate.
    std::array<juce::MidiBuffer, 4> blocks;
    blocks[0].addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 3);
    blocks[0].addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 8);
    blocks[1].addEvent (juce::MidiMessage::pitchWheel (2, 12000), 0);
    blocks[1].addEvent (juce::MidiMessage::aftertouchChange (1, 60, 70), 5);
    blocks[2].addEvent (juce::MidiMessage::noteOff (1, 60), 9);
    blocks[3].addEvent (juce::MidiMessage::channelPressureChange (3, 40), 1);
    blocks[3].addEvent (juce::MidiMessage::allSoundOff (1), 2);

    bank.playing = true;
    VirodadTest::RealtimeCounts counts;
    {
        // Watches only this scope. The first block is inside it too, so the bank gets no warm-up
        // round in which it could allocate.
        VirodadTest::RealtimeChecker armed;
        for (int i = 0; i < 256; ++i)
        {
            bank.beat = i * 0.1;
            bank.scanMidi (blocks[(size_t)(i % 4)]);
            // 4096 samples reach the limit of 33 points and 130 give uneven segments. The lengths
            // repeat every 3 blocks and the MIDI every 4, so each buffer meets both lengths.
            bank.processBlock (i % 3 == 0 ? 4096 : 130);
            bank.applyToTargets();
            bank.endBlock();
        }
        // The counts are taken while the checker is alive and judged after it has gone, since a
        // failure message allocates by itself.
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    for (float p : parameters)
        EXPECT_FLOAT_EQ (p, 10.0f) << "every block ends where it began";
}
} // namespace
