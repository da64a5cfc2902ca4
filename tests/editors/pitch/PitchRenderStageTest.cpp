/*
 * Tests pitch correction from plan to audio. Most stage tests synthesise a tone, analyse it, apply
 * a plan in place and then analyse the result again to measure the pitch. Others compare samples
 * bit for bit where nothing may change, or look at the correction curve without rendering. The
 * delay-line tests skip the plan and pass a curve in cents directly, with one value per contour
 * frame.
 */
#include "engine/pitch/DelayLinePitchShifter.h"
#include "engine/pitch/PitchContourAnalyzer.h"
#include "engine/pitch/PitchNoteSegmenter.h"
#include "engine/pitch/PitchRenderStage.h"
#include "tests/editors/pitch/PitchSignals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr double rate = 44100.0;

// Median detected pitch between two times, in Hz.
double medianPitch (const juce::AudioBuffer<float>& audio, double from, double to)
{
    // Analyses the audio afresh, so the result reflects the rendered samples and not the contour
    // that drove the render.
    const auto contour = PitchContourAnalyzer::analyze (audio, rate, {});
    std::vector<double> hz;
    for (size_t k = 0; k < contour.frames.size(); ++k)
    {
        // Each frame is timed at the centre of its window, so the range selects frames by their
        // middle.
        const double t = (k * contour.hopSize + contour.windowSize * 0.5) / rate;
        if (t >= from && t <= to && contour.frames[k].f0Hz > 0.0f)
            hz.push_back (contour.frames[k].f0Hz);
    }
    // With no voiced frame in range the result is 0, which centsBetween turns into minus infinity,
    // so a pitch expectation fails.
    if (hz.empty())
        return 0.0;
    // Only the middle element needs to be in place, so a full sort is not required. For an even
    // count this picks the upper middle: the third smallest of four values.
    std::nth_element (hz.begin(), hz.begin() + (std::ptrdiff_t)(hz.size() / 2), hz.end());
    return hz[hz.size() / 2];
}

// Sets only the span and the detected pitch and leaves every other field at its default, so a test
// adds just the edit it is about. At 44100 Hz, 0.5 s becomes sample 22050.
Virodad::PitchRenderPlan::Note noteOver (double from, double to, double hz)
{
    Virodad::PitchRenderPlan::Note n;
    n.startSample = (juce::int64)(from * rate);
    n.endSample = (juce::int64)(to * rate);
    n.medianF0 = hz;
    return n;
}

// Exact comparison over the half-open range from..to; a negative end means the whole buffer. The
// channel count and length are taken from the first buffer, so the second must be at least as
// large.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0, int to = -1)
{
    if (to < 0)
        to = a.getNumSamples();
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

TEST (PitchRenderStage, CorrectAllBringsAFlatNoteOntoTheScale)
{
    // 30 cents below A3 is about 216.2 Hz, and the nearest semitone is A3 itself. The check reads
    // 0.4 to 1.2 s to stay clear of both ends of the tone.
    const double flat = 220.0 * std::pow (2.0, -30.0 / 1200.0);
    auto audio = synthesiseTone (rate, 1.5, [=] (double) { return flat; }, {}, 2);
    const auto contour = PitchContourAnalyzer::analyze (audio, rate, {});
    Virodad::PitchRenderPlan plan;
    plan.correctAll = true;
    plan.strength = 1.0f;
    PitchRenderStage::apply (audio, rate, plan, contour);
    EXPECT_NEAR (centsBetween (medianPitch (audio, 0.4, 1.2), 220.0), 0.0, 5.0);
}

TEST (PitchRenderStage, RaisedNoteKeepsItsVibrato)
{
    auto hz = [] (double t) { return 220.0 * std::pow (2.0, 0.4 * std::sin (juce::MathConstants<double>::twoPi * 5.5 * t) / 12.0); };
    auto audio = synthesiseTone (rate, 2.0, hz);
    const auto contour = PitchContourAnalyzer::analyze (audio, rate, {});
    const auto before = PitchNoteSegmenter::segment (contour, {});
    ASSERT_EQ (before.size(), 1u);

    Virodad::PitchRenderPlan plan;
    auto note = noteOver (0.0, 2.0, before[0].frequencyHz);
    // The source lies near MIDI 57, so the target is 59, a rise of 200 cents.
    note.targetMidi = (int)std::lround (before[0].midi) + 2;
    // No flattening, so the movement around the note's median has to survive the shift.
    note.flatten = 0.0f;
    plan.notes.push_back (note);
    PitchRenderStage::apply (audio, rate, plan, contour);

    const auto after = PitchNoteSegmenter::segment (PitchContourAnalyzer::analyze (audio, rate, {}), {});
    ASSERT_FALSE (after.empty());
    // The rendered audio may segment into more than one note, so the longest one is compared.
    const auto& longest = *std::max_element (after.begin(), after.end(), [] (const auto& a, const auto& b)
                                             { return a.endFrame - a.startFrame < b.endFrame - b.startFrame; });
    EXPECT_NEAR ((longest.midi - before[0].midi) * 100.0, 200.0, 10.0);
    EXPECT_NEAR (longest.vibratoRateHz, before[0].vibratoRateHz, 0.5);
    EXPECT_NEAR (longest.vibratoDepthCents, before[0].vibratoDepthCents, 0.3 * before[0].vibratoDepthCents);
}

TEST (PitchRenderStage, InactivePlansLeaveTheAudioBitIdentical)
{
    const auto original = synthesiseTone (rate, 1.0, [] (double) { return 215.0; });
    const auto contour = PitchContourAnalyzer::analyze (original, rate, {});

    // Two plans that look edited but must not touch the audio: one only changes the octave of the
    // detection, the other asks for correction but is switched off.
    Virodad::PitchRenderPlan octaveOnly;
    auto note = noteOver (0.0, 1.0, 215.0);
    note.detectionOctaveShift = 1;
    octaveOnly.notes.push_back (note);

    Virodad::PitchRenderPlan disabled;
    disabled.correctAll = true;
    disabled.enabled = false;

    for (const auto* plan : { &octaveOnly, &disabled })
    {
        auto audio = original;
        PitchRenderStage::apply (audio, rate, *plan, contour);
        EXPECT_TRUE (identical (audio, original));
    }
}

TEST (PitchRenderStage, SamplesOutsideTheRegionsStayBitIdentical)
{
    // Two notes 1 s apart; only the first is corrected.
    auto hz = [] (double t) { return t < 0.5 ? 210.0 : t < 1.5 ? 0.0 : 300.0; };
    const auto original = synthesiseTone (rate, 2.0, hz);
    const auto contour = PitchContourAnalyzer::analyze (original, rate, {});
    Virodad::PitchRenderPlan plan;
    auto note = noteOver (0.0, 0.5, 210.0);
    // MIDI 57 is 220 Hz, about 80 cents above the sung 210 Hz.
    note.targetMidi = 57;
    plan.notes.push_back (note);
    // The second note is in the plan without any edit, so it must come through unchanged.
    plan.notes.push_back (noteOver (1.5, 2.0, 300.0));

    auto audio = original;
    PitchRenderStage::apply (audio, rate, plan, contour);
    EXPECT_FALSE (identical (audio, original, 0, (int)(0.4 * rate)));
    // The region ends with its note; beyond it come context and crossfade only.
    EXPECT_TRUE (identical (audio, original, (int)(0.9 * rate), audio.getNumSamples()));
    EXPECT_NEAR (centsBetween (medianPitch (audio, 0.1, 0.4), 220.0), 0.0, 5.0);
}

TEST (PitchRenderStage, CurveTableForPlans)
{
    const auto audio = synthesiseTone (rate, 1.0, [] (double) { return 220.0 * std::pow (2.0, -20.0 / 1200.0); });
    const auto contour = PitchContourAnalyzer::analyze (audio, rate, {});
    // The largest magnitude in the curve, whatever its sign.
    auto maxAbs = [] (const std::vector<float>& c)
    {
        float m = 0.0f;
        for (float v : c)
            m = std::max (m, std::abs (v));
        return m;
    };
    struct Case
    {
        const char* name;
        std::function<void (Virodad::PitchRenderPlan&)> edit;
        float expectedMax;
    };
    // The tone is 20 cents flat. Full correction therefore peaks at 20, and half strength at 10.
    // The offset case adds its 50 cents to the 20 needed to reach the semitone, giving 70.
    const Case cases[] = {
        { "no edits", [] (Virodad::PitchRenderPlan&) {}, 0.0f },
        { "correct all", [] (Virodad::PitchRenderPlan& p) { p.correctAll = true; }, 20.0f },
        { "half strength", [] (Virodad::PitchRenderPlan& p) { p.correctAll = true; p.strength = 0.5f; p.flatten = 0.5f; }, 10.0f },
        { "offset +50", [&] (Virodad::PitchRenderPlan& p) { auto n = noteOver (0, 1, 220.0 * std::pow (2.0, -20.0 / 1200.0)); n.offsetCents = 50.0f; n.flatten = 0.0f; p.notes.push_back (n); }, 70.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Virodad::PitchRenderPlan plan;
        c.edit (plan);
        EXPECT_NEAR (maxAbs (computeCorrectionCurve (contour, plan)), c.expectedMax, 1.5f);
    }
}

TEST (DelayLinePitchShifter, ZeroCurveIsAlignedAndUnchanged)
{
    const auto original = synthesiseSine (rate, 0.05, 440.0);
    auto audio = original;
    Virodad::PitchContour contour;
    contour.frames.resize (4);
    // Bit equality also rules out any added delay: a shift by a single sample would fail here.
    renderWithDelayLineShifter (audio, rate, contour, std::vector<float> (4, 0.0f), 64);
    EXPECT_TRUE (identical (audio, original));
}

TEST (DelayLinePitchShifter, ShortStretchFallsBackAndShifts)
{
    // Shorter than the stretcher's latency: the delay-line shifter renders it.
    auto audio = synthesiseSine (rate, 0.06, 220.0);
    Virodad::PitchContour contour;
    contour.sampleRate = rate;
    contour.frames.assign (8, { 220.0f, 1.0f, -6.0f, 0.97f });
    renderPitchCurve (audio, rate, contour, std::vector<float> (8, 1200.0f), 64);
    // Count zero crossings after the smoothing settled: an octave up doubles them.
    int crossings = 0;
    // A sine crosses zero twice per cycle, hence the division by twice the duration. Over the
    // remaining 1646 samples one crossing is worth about 13 Hz, so the tolerance of 40 Hz allows
    // for roughly three miscounted.
    for (int i = 1000; i < audio.getNumSamples(); ++i)
        crossings += (audio.getSample (0, i - 1) < 0.0f) != (audio.getSample (0, i) < 0.0f);
    const double seconds = (audio.getNumSamples() - 1000) / rate;
    EXPECT_NEAR (crossings / (2.0 * seconds), 440.0, 40.0);
}

// A steady 100-cent correction raises a sine by a semitone once the
// smoothing has settled.
TEST (DelayLinePitchShifter, AHundredCentsRaiseASineByASemitone)
{
    auto audio = synthesiseSine (rate, 0.25, 440.0);
    Virodad::PitchContour contour;
    contour.frames.resize (4);
    renderWithDelayLineShifter (audio, rate, contour, std::vector<float> (4, 100.0f), 64);
    int crossings = 0;
    const int from = 2000; // the first few milliseconds of smoothing left out
    for (int i = from + 1; i < audio.getNumSamples(); ++i)
        crossings += (audio.getSample (0, i - 1) < 0.0f) != (audio.getSample (0, i) < 0.0f);
    const double seconds = (audio.getNumSamples() - from - 1) / rate;
    // The target is about 466.2 Hz. One crossing is worth about 2.4 Hz over this longer stretch,
    // so the 6 Hz tolerance still tells it clearly from the original 440 Hz.
    EXPECT_NEAR (crossings / (2.0 * seconds), 440.0 * std::pow (2.0, 100.0 / 1200.0), 6.0);
}

// Corrections beyond two octaves are held at 2400 cents.
TEST (DelayLinePitchShifter, ACorrectionBeyondTwoOctavesIsHeldAt2400Cents)
{
    const auto original = synthesiseSine (rate, 0.05, 220.0);
    auto limited = original, atLimit = original;
    Virodad::PitchContour contour;
    contour.frames.resize (2);
    renderWithDelayLineShifter (limited, rate, contour, { 5000.0f, 5000.0f }, 64);
    renderWithDelayLineShifter (atLimit, rate, contour, { 2400.0f, 2400.0f }, 64);
    EXPECT_TRUE (identical (limited, atLimit));
    // Guards against a hollow match: two untouched buffers would also be equal to each other.
    EXPECT_FALSE (identical (limited, original));
}

TEST (DelayLinePitchShifter, ExtraChannelsUntouched)
{
    juce::AudioBuffer<float> audio (4, 2000);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 2000; ++i)
            audio.setSample (c, i, (float)std::sin (i * 0.05 * (c + 1)));
    const auto original = audio;
    Virodad::PitchContour contour;
    contour.frames.resize (2);
    renderWithDelayLineShifter (audio, rate, contour, { 300.0f, 300.0f }, 64);
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (audio.getSample (c, i), original.getSample (c, i));
}
