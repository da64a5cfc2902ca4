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

// A stored value matches within `absolute` plus `relative` times its size.
struct Tolerance
{
    float absolute = 2e-5f, relative = 1e-4f;
    int decimals = 7;
};

void compareSamples (const juce::String& name, const std::vector<float>& values, Tolerance within = {})
{
    const auto file = goldenFile (name);
    if (juce::SystemStats::getEnvironmentVariable ("VIRODAD_UPDATE_GOLDENS", {}) == "1")
    {
        juce::String text;
        for (auto v : values)
            text << juce::String (v, within.decimals) << "\n";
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
        if (std::abs (values[(size_t)i] - expected) > within.absolute + within.relative * std::abs (expected))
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

// Every path of the voice loop against a render stored at nine decimals, within
// 1e-6 (-120 dB of full scale): plain and vintage shapes, each filter type,
// drive on and off, the filter switched off, stereo unison, morph and notes
// that end inside a block.
TEST (SynthSampleGolden, VoiceLoopPathsRenderWithin120dBOfTheStoredRender)
{
    std::vector<EngineEvent> chord;
    for (int n = 0; n < 8; ++n)
        chord.push_back ({53 * n, noteOnAt (41 + 5 * n, 60 + 8 * n)});
    chord.push_back ({5000, controllerAt (1, 90)});
    chord.push_back ({6100, noteOffAt (46)});
    chord.push_back ({8300, noteOffAt (61)});
    chord.push_back ({9100, juce::MidiMessage::pitchWheel (1, 10000)});
    chord.push_back ({10000, noteOffAt (71)});
    const char* patches[] = {
        R"({"oscillators":[{"waveform":1,"volume":0.6},{"waveform":0,"volume":0.5},{"waveform":9,"volume":0.5}],"sustain":1,"vintage":0.5,"filterDrive":0.4,"filterResonance":0.4,"filterCutoff":3000,"release":0.02})",
        R"({"oscillators":[{"waveform":1,"volume":0.6},{"waveform":0,"volume":0.5,"pwm":0.3},{"waveform":9,"volume":0.5,"pwm":0.7}],"sustain":0.6,"filterDrive":0.4,"filterResonance":0.7,"filterCutoff":1500,"filterEnvAmount":0.5,"release":0.01})",
        R"({"oscillators":[{"waveform":8,"volume":0.7,"pwm":0.4},{"waveform":9,"volume":0.5},{"waveform":0,"volume":0.4,"pwm":0.2}],"vintage":0.8,"filterType":1,"filterResonance":0.6,"filterCutoff":2000,"unisonVoices":3,"unisonSpread":20,"stereoWidth":0.6,"release":0.03})",
        R"({"oscillators":[{"waveform":1,"volume":0.6},{"waveform":8,"volume":0.5},{"waveform":0,"volume":0.5}],"vintage":0.3,"filterType":2,"filterDrive":0.2,"filterCutoff":400,"filterKeyTrack":0.5,"release":0.02})",
        R"({"oscillators":[{"waveform":9,"volume":0.6},{"waveform":1,"volume":0.5},{"waveform":8,"volume":0.5}],"vintage":0.6,"filterType":3,"filterCutoff":900,"filterResonance":0.3,"filterEnvAmount":-0.4,"release":0.02})",
        R"({"oscillators":[{"waveform":0,"volume":0.6,"pwm":0.35},{"waveform":1,"volume":0.5},{"waveform":9,"volume":0.5}],"vintage":0.7,"filterBypass":true,"release":0.02})",
        R"({"oscillators":[{"waveform":1,"volume":0.6},{"waveform":8,"volume":0.5},{"waveform":0,"volume":0.5}],"vintage":0.4,"oscMorphOn":1,"oscMorph":0.4,"filterCutoff":5000,"filterDrive":0.5,"release":0.02})",
    };
    int index = 0;
    for (const char* patch : patches)
    {
        const auto out = renderPatch (patch, chord, 12288);
        std::vector<float> values;
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = index; i < out.getNumSamples(); i += 9)
                values.push_back (out.getSample (c, i));
        compareSamples ("synth_samples_paths_" + juce::String (index++), values, {1e-6f, 0.0f, 9});
    }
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

// The two-at-once sine is the one-at-a-time sine to the bit, in every fold and
// on both sides of zero.
TEST (SynthOscillatorMath, PairedSinesEqualSingleSines)
{
    for (int i = -100000; i <= 100000; ++i)
    {
        const double x0 = i * 1.0e-4 * 6.6, x1 = -x0 * 0.37 + 1.0e-3;
        double y0 = 0.0, y1 = 0.0;
        SynthOscillatorMath::fastSinePair (x0, x1, y0, y1);
        ASSERT_EQ (y0, SynthOscillatorMath::fastSine (x0)) << x0;
        ASSERT_EQ (y1, SynthOscillatorMath::fastSine (x1)) << x1;
    }
}
