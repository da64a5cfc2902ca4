/*
 * Checks the single drum voices below the engine: the catalogue that creates them by category and
 * model, the rules of their common base, and the sound of each model. Most cases go through hit,
 * which sets a voice up with a fixed seed, triggers it and collects its samples; lastNonZero then
 * finds where the sound ended. That works because a finished voice returns exact zeros. A stored
 * render guards the sound of all models, and further cases cover allocation, in-place filter
 * updates and the order of prepare and the pitch setters.
 */
#include "support/realtime/RealtimeChecker.h"

#include "instruments/analogdrums/DrumVoiceCatalogue.h"
#include "instruments/analogdrums/ExtendedDrumVoice.h"
#include "instruments/analogdrums/KickTomVoices.h"
#include "instruments/analogdrums/SnareVoices.h"

#include <gtest/gtest.h>

#include <vector>

using namespace AnalogDrums;

namespace
{
constexpr double rate = 48000.0;

// The fixed seed gives two voices of one model the same noise, without which their samples could
// not be compared one by one. The voice stays in its state after the call, so a caller can trigger
// it again or render on.
std::vector<float> hit (DrumVoice& v, float velocity, float decay, int samples)
{
    v.prepare (rate);
    v.setSeed (777);
    v.setDecay (decay);
    v.setPitch (0.5f);
    v.setGain (1.0f);
    v.trigger (velocity);
    std::vector<float> out ((size_t)samples);
    for (auto& s : out)
        s = v.renderSample();
    return out;
}

// Compares with exact zero, not a threshold, and returns -1 for a buffer that is silent
// throughout.
int lastNonZero (const std::vector<float>& x)
{
    for (int i = (int)x.size() - 1; i >= 0; --i)
        if (x[(size_t)i] != 0.0f)
            return i;
    return -1;
}
} // namespace

TEST (DrumVoices, EveryModelIsSilentUntilTriggeredLinearInVelocityAndEndsAtItsEnvelopeTime)
{
    struct Case
    {
        int category, model;
        float longestFactor; // of the decay, for the envelope that ends the hit
    };
    std::vector<Case> cases;
    // Snare model 3 is the one exception to the rule that the longest envelope lasts the full
    // decay: its hit ends after 0.2 of it.
    for (int category = 0; category < 5; ++category)
        for (int model = 0; model < modelCount (category); ++model)
            cases.push_back ({category, model, category == snare && model == 3 ? 0.2f : 1.0f});
    // Fails when a model is added or removed, so that its envelope factor above is considered too.
    ASSERT_EQ (cases.size(), 43u);
    const float decay = 0.25f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.category) + "/" + modelName (c.category, c.model));
        auto idle = createVoice (c.category, c.model);
        ASSERT_NE (idle, nullptr);
        idle->prepare (rate);
        idle->setDecay (decay);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (idle->renderSample(), 0.0f);

        auto full = createVoice (c.category, c.model);
        auto half = createVoice (c.category, c.model);
        // The extra 2000 samples leave room to see the zeros after the end. With a decay of 0.25 s
        // the hit ends near sample 12000, or 2400 for snare model 3, of 14000 rendered.
        const int length = (int)(rate * decay) + 2000;
        const auto a = hit (*full, 1.0f, decay, length);
        const auto b = hit (*half, 0.5f, decay, length);
        float peak = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            ASSERT_NEAR (b[(size_t)i], 0.5f * a[(size_t)i], 1e-6f) << i;
            peak = std::max (peak, std::abs (a[(size_t)i]));
        }
        EXPECT_GT (peak, 0.01f);
        EXPECT_LT (peak, 8.0f);
        const int expectedEnd = (int)std::ceil (rate * decay * c.longestFactor);
        EXPECT_NEAR (lastNonZero (a), expectedEnd, c.category == snare && c.model == 2 ? 1600 : 2) << "end of the hit";
    }
}

TEST (DrumVoices, CatalogueAndBaseRules)
{
    EXPECT_EQ (modelCount (kick), 9);
    EXPECT_EQ (modelCount (snare), 10);
    // An unknown category counts as having one model, named "?" with gain 1, and makeVoice answers
    // it with a kick. Within a known category a model number out of range is clamped for the name:
    // 20 gives the last kick, -3 the first snare.
    EXPECT_EQ (modelCount (7), 1);
    EXPECT_STREQ (modelName (7, 2), "?");
    EXPECT_EQ (modelGain (7, 2), 1.0f);
    EXPECT_STREQ (modelName (kick, 20), "Sync Drum");
    EXPECT_STREQ (modelName (snare, -3), "Analog");
    EXPECT_FLOAT_EQ (modelGain (kick, 1), 1.079f);
    for (int m : {0, 12, -3})
        EXPECT_NE (dynamic_cast<SnareVoice*> (makeVoice (snare, m).get()), nullptr) << m;
    EXPECT_NE (dynamic_cast<KickVoice*> (makeVoice (7, 2).get()), nullptr);

    KickVoice k;
    // With seed 0 the first noise state starts at 1, not 0; the second seed checks the same start
    // value for the other state.
    k.setSeed (0);
    EXPECT_EQ (k.getNoiseStateA(), 1u);
    k.setSeed (0x9E3779B9u);
    EXPECT_EQ (k.getNoiseStateB(), 1u);
    // Values that are not finite become the neutral ratio 1, while finite ones are clamped to
    // 0.25..4. The first entry names std::pair because the list's type is deduced from it.
    for (auto [given, expected] : {std::pair {std::nanf (""), 1.0f}, {INFINITY, 1.0f}, {0.1f, 0.25f}, {10.0f, 4.0f}})
    {
        k.setPitchRatio (given);
        EXPECT_EQ (k.getPitchRatio(), expected);
    }
    k.setGain (0.5f);
    k.setModelGain (2.0f);
    EXPECT_EQ (k.getLevel(), 0.5f); // the model gain waits for the next setGain
    k.setGain (0.5f);
    EXPECT_EQ (k.getLevel(), 1.0f);

    // The clap with a very short decay still plays its three bursts (about 32 ms).
    ClapVoice clap;
    const auto x = hit (clap, 1.0f, 0.01f, 4800);
    EXPECT_NEAR (lastNonZero (x), 0.032 * rate, 10.0);
}

TEST (DrumVoices, ClapBurstsRestartOnRetriggerAndFadeUnderALongTail)
{
    // A retrigger during the bursts starts them again: the hit lasts its 32 ms from the retrigger.
    ClapVoice clap;
    // 700 samples are about 15 ms, so the second trigger falls inside the 32 ms of bursts. Had
    // they not restarted, the sound would end near sample 1536 instead of 2236.
    auto x = hit (clap, 1.0f, 0.01f, 700);
    clap.trigger (1.0f);
    for (int i = 0; i < 4800; ++i)
        x.push_back (clap.renderSample());
    EXPECT_NEAR (lastNonZero (x), 700 + 0.032 * rate, 10.0);

    // With a long tail the clap goes on after the bursts.
    ClapVoice longClap;
    // The bursts end by sample 1536, so sound after 4800 must come from the tail.
    EXPECT_GT (lastNonZero (hit (longClap, 1.0f, 1.0f, 9600)), 0.1 * rate);
}

TEST (DrumVoices, RimNoiseAndToneLastTheirShareOfTheDecay)
{
    // With d = 1 s the tone (0.2 s) outlasts the broadband noise (0.1 s).
    RimShotVoice rim;
    const auto x = hit (rim, 1.0f, 1.0f, 19200);
    EXPECT_NEAR (lastNonZero (x), 0.2 * rate, 2.0);
}

TEST (DrumVoices, RenderWithoutAllocatingOrLocking)
{
    // Voices are created and prepared before the checker starts, because allocation is allowed
    // there. Setters, trigger, render and stop all run under it.
    std::vector<std::unique_ptr<DrumVoice>> voices;
    for (int c = 0; c < 5; ++c)
        for (int m = 0; m < modelCount (c); ++m)
        {
            auto v = createVoice (c, m);
            v->prepare (rate);
            voices.push_back (std::move (v));
        }
    VirodadTest::RealtimeChecker checker;
    float sum = 0.0f;
    for (auto& v : voices)
    {
        v->setDecay (0.1f);
        v->setPitchRatio (1.5f);
        v->setPitch (0.7f);
        v->setGain (0.8f);
        v->trigger (0.9f);
        for (int i = 0; i < 4800; ++i)
            sum += v->renderSample();
        v->stop();
    }
    EXPECT_TRUE (checker.counts().clean()) << VirodadTest::describe (checker.counts());
    // One NaN or infinity from a voice would carry through the sum to this check.
    EXPECT_TRUE (std::isfinite (sum));
}

// Every model of every category, seeded, against a stored render: speed work on
// the voices may change their output by float rounding only.
// VIRODAD_UPDATE_GOLDENS=1 rewrites the stored render.
TEST (DrumVoiceGolden, EveryModelRendersAsStored)
{
    std::vector<float> picked;
    for (int c = 0; c < 5; ++c)
        for (int m = 0; m < modelCount (c); ++m)
        {
            auto voice = createVoice (c, m);
            const auto out = hit (*voice, 0.9f, 0.4f, 3000);
            // Every 29th of 3000 samples gives 104 values per model, 4472 for the 43 models. The
            // 104 in the failure message below depends on these numbers.
            for (size_t i = 0; i < out.size(); i += 29)
                picked.push_back (out[i]);
        }
    const auto file = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments/goldens/drum_models.txt");
    // Update mode writes the file and returns without comparing, so a pass in this mode says
    // nothing about the sound.
    if (juce::SystemStats::getEnvironmentVariable ("VIRODAD_UPDATE_GOLDENS", {}) == "1")
    {
        juce::String text;
        for (auto v : picked)
            text << juce::String (v, 7) << "\n";
        file.replaceWithText (text);
        return;
    }
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trim());
    // A file that cannot be read yields no lines and fails here; so does a change in the number of
    // models.
    ASSERT_EQ (lines.size(), (int)picked.size()) << file.getFullPathName();
    int mismatches = 0;
    for (int i = 0; i < lines.size() && mismatches < 10; ++i)
    {
        const float expected = lines[i].getFloatValue();
        // The fixed part covers values near zero, where a relative limit alone would be too
        // strict. For 0.5 the limit is 0.00002 + 0.00005 = 0.00007.
        if (std::abs (picked[(size_t)i] - expected) > 2e-5f + 1e-4f * std::abs (expected))
        {
            ADD_FAILURE() << "value " << i << " (model " << i / 104 << " of the list): " << picked[(size_t)i] << " instead of " << expected;
            ++mismatches;
        }
    }
}

namespace
{
// Reaches the base's in-place filter writers.
struct InPlaceWriters : DrumVoiceBase
{
    using DrumVoiceBase::setBandPassInPlace;
    using DrumVoiceBase::setHighPassInPlace;
};
} // namespace

TEST (DrumVoices, InPlaceFilterRewritesLeaveAFilterWithoutASecondOrderSetAlone)
{
    // A fresh filter holds a three-entry first-order set; five writes would run past it.
    juce::dsp::IIR::Filter<float> fresh;
    ASSERT_EQ (fresh.coefficients->coefficients.size(), 3);
    const std::vector<float> before (fresh.coefficients->coefficients.begin(), fresh.coefficients->coefficients.end());
    InPlaceWriters::setHighPassInPlace (fresh, rate, 3000.0f);
    InPlaceWriters::setBandPassInPlace (fresh, rate, 3000.0f, 0.7f);
    ASSERT_EQ (fresh.coefficients->coefficients.size(), 3);
    EXPECT_EQ (std::vector<float> (fresh.coefficients->coefficients.begin(), fresh.coefficients->coefficients.end()),
               before);
    // reset readies the filter's state for its order; the untouched default set then passes the
    // input through unchanged.
    fresh.reset();
    EXPECT_EQ (fresh.processSample (0.5f), 0.5f);

    juce::dsp::IIR::Filter<float> prepared;
    // makeHighPass allocates the five second-order entries, which is what the in-place writers
    // need to find. The high-pass has a non-zero b1, so the 0 checked below proves that the set
    // was overwritten.
    prepared.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 1800.0f);
    InPlaceWriters::setBandPassInPlace (prepared, rate, 3000.0f, 0.7f);
    EXPECT_EQ (prepared.coefficients->coefficients.size(), 5);
    EXPECT_EQ (prepared.coefficients->coefficients[1], 0.0f); // the band-pass's b1
}

TEST (DrumVoices, ExtendedModelsSoundTheSameWithThePitchSetBeforeOrAfterPrepare)
{
    // prepare runs the pitch update, so a pitch given earlier is only stored.
    for (int model = 0; model < 15; ++model)
    {
        SCOPED_TRACE (model);
        // The two voices differ only in whether the pitch came before prepare. Seed, decay and
        // gain are set equally afterwards, so the samples must match exactly, without a tolerance.
        ExtendedDrumVoice early (model), late (model);
        early.setPitchRatio (1.5f);
        early.setPitch (0.9f);
        early.prepare (rate);
        late.prepare (rate);
        late.setPitchRatio (1.5f);
        late.setPitch (0.9f);
        for (auto* v : {&early, &late})
        {
            v->setSeed (99);
            v->setDecay (0.1f);
            v->setGain (1.0f);
            v->trigger (1.0f);
        }
        int mismatches = 0;
        for (int i = 0; i < 2000; ++i)
            mismatches += early.renderSample() != late.renderSample() ? 1 : 0;
        EXPECT_EQ (mismatches, 0);
    }
}
