// The synth's output sample by sample against a stored render, so that work on
// the voice loop's speed can change it by float rounding only. Two patches:
// the benchmark's (saw, square, triangle, vintage, drive, resonant filter) and
// one with unison, glide, pulse widths and the filter envelope; and one on
// HARMONIC SCAN, VOWEL and PULSAR, the additive shapes.
// VIRODAD_UPDATE_GOLDENS=1 rewrites the stored renders.

#include "../EngineRenderHelpers.h"

#include "instruments/synth/SynthEngine.h"
#include "instruments/synth/SynthOscillator.h"
#include "instruments/synth/SynthOscillatorMath.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
juce::File goldenFile (const juce::String& name)
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments/goldens").getChildFile (name + ".txt");
}

// Every 5th sample of both channels: dense enough that any change of the
// sound shows, small enough to keep in the tree.
std::vector<float> picked (const juce::AudioBuffer<float>& b)
{
    std::vector<float> values;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); i += 5)
            values.push_back (b.getSample (c, i));
    return values;
}

void compareSamples (const juce::String& name, const std::vector<float>& values)
{
    const auto file = goldenFile (name);
    if (juce::SystemStats::getEnvironmentVariable ("VIRODAD_UPDATE_GOLDENS", {}) == "1")
    {
        juce::String text;
        for (auto v : values)
            text << juce::String (v, 7) << "\n";
        file.replaceWithText (text);
        return;
    }
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trim());
    ASSERT_EQ (lines.size(), (int)values.size()) << file.getFullPathName();
    int mismatches = 0;
    for (int i = 0; i < lines.size() && mismatches < 10; ++i)
    {
        const float expected = lines[i].getFloatValue();
        if (std::abs (values[(size_t)i] - expected) > 2e-5f + 1e-4f * std::abs (expected))
        {
            ADD_FAILURE() << name << " value " << i << ": " << values[(size_t)i] << " instead of " << expected;
            ++mismatches;
        }
    }
}

juce::AudioBuffer<float> renderPatch (const char* state, const std::vector<EngineEvent>& events, int total)
{
    SynthEngine synth;
    synth.setState (juce::JSON::parse (state));
    synth.prepare (48000.0, 128);
    return renderEngine (synth, total, events);
}
} // namespace

TEST (SynthSampleGolden, BenchmarkPatchAndUnisonGlidePatchRenderAsStored)
{
    std::vector<EngineEvent> chord;
    for (int n = 0; n < 8; ++n)
        chord.push_back ({37 * n, noteOnAt (48 + 3 * n, 70 + 5 * n)});
    chord.push_back ({9000, noteOffAt (51)});
    chord.push_back ({11000, noteOffAt (60)});
    compareSamples ("synth_samples_vintage",
                    picked (renderPatch (
                        R"({"oscillators":[{"waveform":1,"volume":0.6},{"waveform":0,"volume":0.5},{"waveform":9,"volume":0.5}],"sustain":1,"vintage":0.5,"filterDrive":0.4,"filterResonance":0.4,"filterCutoff":3000})",
                        chord, 12288)));

    const std::vector<EngineEvent> phrase {{0, noteOnAt (48, 110)},   {3000, noteOnAt (55, 90)},
                                           {6000, noteOffAt (48)},    {7000, noteOnAt (67, 70)},
                                           {9000, noteOffAt (55)},    {10500, noteOffAt (67)}};
    compareSamples ("synth_samples_unison",
                    picked (renderPatch (
                        R"({"oscillators":[{"waveform":1,"volume":0.7},{"waveform":17,"volume":0.5,"pwm":0.3},{"waveform":24,"volume":0.4,"pwm":0.6}],"vintage":0.4,"filterDrive":0.3,"filterResonance":0.5,"filterEnvAmount":0.4,"unisonVoices":3,"unisonSpread":18,"stereoWidth":0.5,"portamentoTime":0.05})",
                        phrase, 12288)));
}

TEST (SynthSampleGolden, AdditiveShapesRenderAsStored)
{
    // A glide and a pitch bend move the increment, so the partials' fades change mid-note.
    const std::vector<EngineEvent> phrase {{0, noteOnAt (45, 100)},   {1500, noteOnAt (64, 80)},
                                           {4000, juce::MidiMessage::pitchWheel (1, 12000)},
                                           {6000, noteOnAt (93, 90)},  {8000, noteOffAt (45)}, {10000, noteOffAt (64)}};
    compareSamples ("synth_samples_additive",
                    picked (renderPatch (
                        R"({"oscillators":[{"waveform":22,"volume":0.6,"pwm":0.3},{"waveform":21,"volume":0.5,"pwm":0.6},{"waveform":23,"volume":0.5,"pwm":0.9}],"sustain":0.8,"filterCutoff":6000,"portamentoTime":0.03})",
                        phrase, 12288)));
}

// Runs of samples from one call are the samples one call each gives, for every
// waveform, with vintage and a moving shape.
TEST (SynthOscillator, RunsOfSamplesEqualSampleBySample)
{
    for (int wave = 0; wave < 29; ++wave)
        for (float vintage : {0.0f, 0.6f})
        {
            SynthOscillator single, runs;
            for (auto* o : {&single, &runs})
            {
                o->setSampleRate (48000.0);
                o->seed (0x1234567u + (std::uint32_t)wave);
                o->setWaveform (wave);
                o->setVintage (vintage);
                o->baseFrequency = 110.0 * (1 + wave % 5);
                o->shapeTarget = 0.3f;
                o->noteStart (o->baseFrequency);
                o->update();
            }
            std::vector<double> one, many (4096);
            int done = 0;
            for (int length : {1, 7, 64, 13, 64, 200, 0, 33})
            {
                for (auto* o : {&single, &runs})
                    o->shapeTarget = 0.3f + 0.01f * (float)length / 4.0f;
                for (int i = 0; i < length; ++i)
                    one.push_back (single.nextSample());
                runs.nextSamples (many.data() + done, length);
                done += length;
            }
            for (int i = 0; i < done; ++i)
                ASSERT_EQ (one[(size_t)i], many[(size_t)i]) << "waveform " << wave << " vintage " << vintage << " sample " << i;
        }
}

TEST (SynthOscillatorMath, SineFollowsTheLibraryOverTheKernelsRange)
{
    double worst = 0.0;
    for (int i = -200000; i <= 200000; ++i)
    {
        const double x = i * 1.0e-4 * 3.3; // -66 .. 66 radians, both folds and all quadrants
        worst = std::max (worst, std::abs (SynthOscillatorMath::fastSine (x) - std::sin (x)));
    }
    EXPECT_LT (worst, 1e-11);
    EXPECT_EQ (SynthOscillatorMath::fastSine (0.0), 0.0);
}
