// One seeded render per built-in engine, compared window by window (RMS over
// 1024 samples) with the stored golden; VIRODAD_UPDATE_GOLDENS=1 rewrites them.

#include "EngineRenderHelpers.h"

#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "instruments/sampler/SamplerEngine.h"
#include "instruments/synth/SynthEngine.h"
#include "instruments/terrain/TerrainInstrumentEngine.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadTest;

namespace
{
juce::File goldenFile (const juce::String& name)
{
    // The path starts from the source directory given at build time, so it does not depend on the
    // working directory, and an update rewrites the files in the source tree.
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments/goldens").getChildFile (name + ".txt");
}

// Lists all windows of channel 0, then those of channel 1. A render of 24576 samples gives 24
// windows per channel, so index 30 is window 6 of the right channel. A last window shorter than
// 1024 samples is dropped.
std::vector<double> windowLevels (const juce::AudioBuffer<float>& b)
{
    std::vector<double> levels;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int start = 0; start + 1024 <= b.getNumSamples(); start += 1024)
            levels.push_back (rms (b.getReadPointer (c) + start, 1024));
    return levels;
}

// In update mode this only writes the file and compares nothing, so such a run passes without
// testing the levels.
void compareWithGolden (const juce::String& name, const std::vector<double>& levels, double relative)
{
    const auto file = goldenFile (name);
    if (juce::SystemStats::getEnvironmentVariable ("VIRODAD_UPDATE_GOLDENS", {}) == "1")
    {
        juce::StringArray lines;
        for (auto l : levels)
            lines.add (juce::String (l, 8));
        file.getParentDirectory().createDirectory();
        file.replaceWithText (lines.joinIntoString ("\n") + "\n");
        return;
    }
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trim());
    // A missing golden reads as empty text and fails here, before a line is indexed. The assertion
    // leaves only this function, so the engines after it are still compared.
    ASSERT_EQ (lines.size(), (int)levels.size()) << file.getFullPathName();
    for (int i = 0; i < lines.size(); ++i)
    {
        const double expected = lines[i].getDoubleValue();
        // The fixed 1e-5 keeps silent windows from needing an exact match and covers the rounding
        // to eight decimals. With an expected level of 0.1 and a relative tolerance of 1e-3, the
        // allowed difference is 0.00011.
        EXPECT_NEAR (levels[(size_t)i], expected, relative * expected + 1e-5) << name << " window " << i;
    }
}

// The notes overlap, so voices start while others sound, and the last note-off at 20000 leaves
// 4576 samples for the release.
const std::vector<EngineEvent> phrase {{0, noteOnAt (48, 110)},    {4000, noteOnAt (55, 90)}, {9000, noteOffAt (48)},
                                       {12000, noteOnAt (60, 70)}, {16000, noteOffAt (55)},   {20000, noteOffAt (60)}};
} // namespace

TEST (EngineGoldenRender, SynthSamplerTerrainAndDrumsMatchTheirGoldens)
{
    {
        SynthEngine synth;
        synth.setState (juce::JSON::parse (
            R"({"oscillators":[{"waveform":1,"volume":0.7},{"waveform":17,"volume":0.5,"pwm":0.3},{"waveform":24,"volume":0.4,"pwm":0.6}],"vintage":0.4,"filterDrive":0.3,"filterResonance":0.5,"filterEnvAmount":0.4,"unisonVoices":3,"unisonSpread":18,"stereoWidth":0.5})"));
        synth.prepare (48000.0, 128);
        compareWithGolden ("synth", windowLevels (renderEngine (synth, 24576, phrase)), 1e-3);
    }
    {
        SamplerEngine sampler;
        sampler.setState (juce::JSON::parse (R"({"loopMode":1,"loopStart":0.3,"filterMode":1,"filterCutoff":3000,"filterResonance":2,"filtEnvAmount":0.5,"filtEnvSustain":0.2})"));
        sampler.prepare (48000.0, 128);
        compareWithGolden ("sampler", windowLevels (renderEngine (sampler, 24576, phrase)), 1e-3);
    }
    {
        TerrainInstrumentEngine terrain;
        terrain.setState (juce::JSON::parse (R"({"autoMotionEnabled":false,"algorithm":4,"algorithmB":12,"terrainMorph":0.3,"stereoSeparation":0.4,"unisonVoices":3,"filterCutoff":5000,"ampSustain":0.8})"));
        terrain.prepare (48000.0, 128);
        terrain.seedUnisonPhases (0x7E5A1); // start phases are random otherwise
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        // The tables are built away from this thread, so rendering too early would make the levels
        // depend on timing. The wait ends after five seconds even without a build, and the
        // comparison then has to catch it.
        while (terrain.getBuildCount() < 1 && juce::Time::getMillisecondCounter() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // The warm-up blocks carry no events, so no note is started before the phrase.
        renderEngine (terrain, 128, {}); // takes the prepared build's tables
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        renderEngine (terrain, 128, {});
        compareWithGolden ("terrain", windowLevels (renderEngine (terrain, 24576, phrase)), 1e-3);
    }
    {
        // The drum voices' noise depends on how many voices the process built before, so the
        // comparison allows for a different noise sequence.
        AnalogDrumsEngine drums;
        drums.setState (juce::JSON::parse (R"({"voices":[{"algo":1},{"algo":2},{"algo":3}],"chorusAmount":0.3,"maxAmount":0.4})"));
        drums.prepare (48000.0, 128);
        // Two drums are struck at sample 6000 to cover hits that share one position. No note-offs
        // are sent.
        const std::vector<EngineEvent> beat {{0, noteOnAt (36)}, {6000, noteOnAt (38)}, {6000, noteOnAt (42)},
                                             {12000, noteOnAt (41)}, {18000, noteOnAt (49)}};
        // The tolerance is 60 times that of the other engines: an expected level of 0.1 may differ
        // by about 0.006.
        compareWithGolden ("analogdrums", windowLevels (renderEngine (drums, 24576, beat)), 0.06);
    }
}
