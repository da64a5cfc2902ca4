/*
 * Sends a two-channel tone, 35 cents above 440 Hz, through the clip's own processing with the
 * pitch correction backend registered. It then measures the buffer kept from before the correction
 * and the final one, so a failure shows whether the input or the correction is off.
 */
#include "engine/pitch/PitchContourAnalyzer.h"
#include "engine/pitch/PitchCorrectionBackend.h"
#include "engine/TrackContent.h"
#include "tests/editors/pitch/PitchSignals.h"

#include <gtest/gtest.h>

namespace
{
// Ties the process-wide backend to a scope: a failed ASSERT returns early, and the destructor
// still unregisters it for the tests that follow.
struct Installed
{
    Installed() { PitchCorrectionBackend::install(); }
    ~Installed() { Virodad::setPitchRenderBackend (nullptr); }
};

// Reads the middle frame, away from the onset and the end; audio without a single frame gives 0.
double middlePitch (const juce::AudioBuffer<float>& audio, double rate)
{
    const auto contour = PitchContourAnalyzer::analyze (audio, rate, {});
    return contour.frames.empty() ? 0.0 : contour.frames[contour.frames.size() / 2].f0Hz;
}
} // namespace

// A sample clip whose pitch edits were written as the editor writes them:
// the engine's own render of the clip plays it corrected.
TEST (CorrectedClip, EnginesClipRenderAppliesThePitchEdits)
{
    Installed installed;
    const double rate = 48000.0;
    TrackContent clip;
    clip.type = TrackContent::sampleKind;
    clip.sampleFilePath = "/takes/vocal.wav";
    clip.uniqueId = 4242;
    clip.setSourceAudio (synthesiseTone (rate, 1.5, [] (double) { return 440.0 * std::pow (2.0, 35.0 / 1200.0); }, {}, 2),
                         rate);

    // On the chromatic scale the nearest target is 440 Hz, 35 cents down, as the next semitone is
    // 65 cents up.
    const auto edits = juce::JSON::parse (R"({"version":1,"enabled":true,"correctAll":true,"strength":1.0,
                                             "scaleId":"chromatic","renderSignature":")"
                                          + clip.processingSignature() + "\"}");
    clip.pitchEdits = edits;
    ASSERT_TRUE (clip.rebuildProcessedAudio());
    ASSERT_NE (clip.unpitchedProcessedAudio, nullptr);
    EXPECT_NEAR (centsBetween (middlePitch (*clip.unpitchedProcessedAudio, rate), 440.0), 35.0, 3.0);
    EXPECT_NEAR (centsBetween (middlePitch (*clip.processedAudio, rate), 440.0), 0.0, 5.0);
    EXPECT_EQ (clip.processedAudio->getNumSamples(), clip.unpitchedProcessedAudio->getNumSamples());
    EXPECT_EQ (clip.processedAudio->getNumChannels(), 2);
}
