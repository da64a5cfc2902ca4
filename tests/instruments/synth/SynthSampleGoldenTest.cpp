// The synth's output sample by sample against a stored render, so that work on
// the voice loop's speed can change it by float rounding only. Two patches:
// the benchmark's (saw, square, triangle, vintage, drive, resonant filter) and
// one with unison, glide, pulse widths and the filter envelope.
// VIRODAD_UPDATE_GOLDENS=1 rewrites the stored renders.

#include "../EngineRenderHelpers.h"

#include "instruments/synth/SynthEngine.h"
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
