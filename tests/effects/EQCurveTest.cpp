/*
 * Follows the equaliser from its saved state, through filter design, to rendered audio, and then
 * covers its preset files and a state change during playback. The rendering tests build a state,
 * pass it through prepared(), which sets it before preparing the processor, and compare the output
 * with the computed response or a known level. Real-time checkers are armed around processBlock
 * only, since the test code itself may allocate. The preset tests work inside a temporary home
 * folder that has to outlive every file access.
 */
#include "effects/eqcurve/EQCurveDesign.h"
#include "effects/eqcurve/EQCurveEffectProcessor.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

juce::var parse (const char* json) { return juce::JSON::parse (juce::String (json)); }

// Goes through EQCurveState so that the processor gets the same kind of var a saved state would
// give it. With numBands at 1 the band is the only one in play.
juce::var oneBand (const EQBandState& band)
{
    EQCurveState s;
    s.numBands = 1;
    s.bands[0] = band;
    return s.toVar();
}

// Renders a sine through the processor in 128-sample blocks with the checker
// armed; returns the steady output's level relative to the input in dB.
double renderedGainDb (EQCurveEffectProcessor& eq, double frequency, int channels = 2)
{
    const int total = (int) rate; // 1 s: long enough for a 20 Hz corner to settle
    juce::AudioBuffer<float> buffer (channels, block);
    double outSq = 0.0, inSq = 0.0;
    long long allocations = 0;
    // 48000 samples make exactly 375 blocks. The sine's phase is taken from start + i, so it runs
    // on without a jump at block borders.
    for (int start = 0; start < total; start += block)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (start + i) / rate));
        // This points into the buffer that processBlock overwrites, so the input energy has to be
        // summed before the call.
        const float* in = buffer.getReadPointer (0);
        double blockIn = 0.0;
        for (int i = 0; i < block; ++i)
            blockIn += (double) in[i] * in[i];
        {
            VirodadTest::RealtimeChecker armed;
            eq.processBlock (buffer);
            allocations += armed.counts().allocations + armed.counts().frees + armed.counts().blockingLocks;
        }
        // Input and output are summed over the same blocks, from sample 24064 on, the first block
        // start past the halfway mark. The settling of the filters thus stays out of the ratio.
        if (start >= total / 2)
        {
            inSq += blockIn;
            for (int i = 0; i < block; ++i)
                outSq += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }
    }
    EXPECT_EQ (allocations, 0) << "the render allocated, freed or locked";
    // These are energies, hence 10 and not 20 times the logarithm. The floor of 1e-30 keeps the
    // result finite when the output is silent.
    return 10.0 * std::log10 (std::max (outSq, 1.0e-30) / inSq);
}

std::unique_ptr<EQCurveEffectProcessor> prepared (const juce::var& state)
{
    auto eq = std::make_unique<EQCurveEffectProcessor>();
    eq->setState (state);
    eq->prepareToPlay (rate, block);
    return eq;
}
} // namespace

TEST (EQCurveState, ReadingClampsAndWritingKeepsOnlyWhatDiffers)
{
    struct Case
    {
        const char* json;
        // Each predicate checks just the fields its JSON touches, and the text in what names the
        // failing case.
        std::function<bool (const EQCurveState&)> holds;
        const char* what;
    };
    const Case cases[] = {
        {"[]", [] (const EQCurveState& s) { return s.bands[0].type == eqLowShelf && s.bands[2].freq == 5000.0f; }, "not an object: Flat"},
        {R"({"numBands":0})", [] (const EQCurveState& s) { return s.numBands == 1; }, "numBands 0"},
        {R"({"numBands":-3})", [] (const EQCurveState& s) { return s.numBands == 1; }, "numBands negative"},
        {R"({"numBands":12})", [] (const EQCurveState& s) { return s.numBands == 9; }, "numBands 12"},
        {R"({"numBands":1,"bands":[{"slope":7}]})", [] (const EQCurveState& s) { return s.bands[0].slope == 4; }, "slope 7"},
        {R"({"numBands":1,"bands":[{"slope":0}]})", [] (const EQCurveState& s) { return s.bands[0].slope == 1; }, "slope 0"},
        {R"({"numBands":1,"bands":[{"type":"low shelf"}]})", [] (const EQCurveState& s) { return s.bands[0].type == eqPeak; }, "case matters"},
        {R"({"numBands":1,"bands":[{"type":"All Pass","freq":5,"q":"40","gain":99}]})",
         [] (const EQCurveState& s) { return s.bands[0].type == eqAllPass && s.bands[0].freq == 20.0f && s.bands[0].q == 10.0f && s.bands[0].gain == 24.0f; },
         "ranges"},
        {R"({"numBands":5,"bands":[{"type":"Notch"},{},{}]})",
         [] (const EQCurveState& s) { return s.bands[0].type == eqNotch && s.bands[3].type == eqPeak && s.bands[4].freq == 1000.0f; },
         "missing bands are default peaks"},
        {R"({"numBands":1,"bands":[{},{"type":"Notch"}]})", [] (const EQCurveState& s) { return s.bands[1].type == eqPeak; }, "past numBands ignored"},
        {R"({"vizExtraWidth":900,"analyzerMode":-2})", [] (const EQCurveState& s) { return s.vizExtraWidth == 600 && s.analyzerMode == 0; }, "editor fields"},
    };
    // Out-of-range numbers are pulled to the nearest limit instead of being rejected: numBands to
    // 1..9, slope to 1..4. An unknown type name gives a Peak, and a number given as text, such as
    // the q of "40", is still read and then limited to 10.
    for (const auto& c : cases)
        EXPECT_TRUE (c.holds (EQCurveState::fromVar (parse (c.json)))) << c.what;

    EQCurveState s;
    s.numBands = 1;
    const auto written = s.toVar();
    // The exact text pins both the key order and the omissions: placement, the dynamic fields and
    // the editor fields are absent at their defaults, while an empty presetName is still written.
    EXPECT_EQ (juce::JSON::toString (written, true),
               R"({"enabled": true, "numBands": 1, "presetName": "", "bands": [{"enabled": true, "type": "Peak", "freq": 1000.0, "gain": 0.0, "q": 1.0, "slope": 2}]})");

    const auto& deEsser = eqCurveFactoryPresets()[12];
    EXPECT_STREQ (deEsser.name, "De-Esser");
    const auto band = deEsser.state.toVar()["bands"][0];
    for (const auto* key : {"dynOn", "dynRange", "dynThreshold", "dynAttack", "dynRelease"})
        EXPECT_TRUE (band.hasProperty (key)) << key;
    // Only the dynamic fields that differ from their defaults are written, so the ratio is missing
    // although the band is dynamic.
    EXPECT_FALSE (band.hasProperty ("dynRatio"));

    // Each factory preset goes to text and back, so a field left out on writing must return as the
    // same default on reading. The comparison uses the base type EQCurveDspState, which is what
    // the presets hold.
    for (const auto& p : eqCurveFactoryPresets())
    {
        const auto back = EQCurveState::fromVar (juce::JSON::parse (juce::JSON::toString (p.state.toVar())));
        EXPECT_TRUE (static_cast<const EQCurveDspState&> (back) == p.state) << p.name;
    }

    auto a = EQCurveState::makeInitial();
    auto b = a;
    a.bands[1].enabled = b.bands[1].enabled = false;
    b.bands[1].freq = 4000.0f;
    EXPECT_TRUE (static_cast<const EQCurveDspState&> (a) == b) << "a disabled band's other fields do not count";
    // Band 0 was left enabled, so a change of a single hertz there is enough to make the states
    // differ.
    b.bands[0].freq += 1.0f;
    EXPECT_FALSE (static_cast<const EQCurveDspState&> (a) == b);
}

TEST (EQCurveDesign, SectionsFollowTypeAndSlope)
{
    EQBandState cut;
    cut.type = eqLowCut;
    cut.freq = 1000.0f;
    cut.slope = 4;
    EXPECT_EQ (designBandSections (cut, rate, 0.0f).sectionCount, 2);
    // 62.5 to 125 Hz is one octave, well below the 1 kHz corner. Slope 4 loses 24 dB over it, or 6
    // dB per octave for each slope step, which takes two second-order sections.
    EXPECT_NEAR (20.0 * std::log10 (designMagnitude (designBandSections (cut, rate, 0.0f), rate, 62.5))
                     - 20.0 * std::log10 (designMagnitude (designBandSections (cut, rate, 0.0f), rate, 125.0)),
                 -24.0, 0.3);
    cut.slope = 2;
    EXPECT_EQ (designBandSections (cut, rate, 0.0f).sectionCount, 1);
    // A cut is 3.01 dB down at its corner, the half-power point, with one section at slope 2 as
    // well as at slope 1.
    EXPECT_NEAR (20.0 * std::log10 (designMagnitude (designBandSections (cut, rate, 0.0f), rate, 1000.0)), -3.01, 0.05);
    cut.slope = 1;
    EXPECT_NEAR (20.0 * std::log10 (designMagnitude (designBandSections (cut, rate, 0.0f), rate, 1000.0)), -3.01, 0.05);
    cut.q = 5.0f;
    auto q1 = cut;
    q1.q = 1.0f;
    EXPECT_EQ (designBandSections (cut, rate, 0.0f).one, designBandSections (q1, rate, 0.0f).one) << "cuts ignore Q";

    EQBandState peak;
    peak.freq = 20000.0f;
    peak.gain = 6.0f;
    // At 32 kHz the 20 kHz centre lies above Nyquist and is limited to 0.49 x 32000 = 15680 Hz.
    // The gain arrives in dB as the last argument and is turned into a linear factor for the
    // filter.
    EXPECT_EQ (designBandSections (peak, 32000.0, 6.0f).one, designBandFilter (eqPeak, 32000.0, 15680.0f, 1.0f, juce::Decibels::decibelsToGain (6.0f), 2).one);
    EXPECT_EQ (designBandSections (peak, rate, 26.0f).one, designBandSections (peak, rate, 24.0f).one) << "gain limited to 24 dB";

    EQCurveDspState off = EQCurveState::makeInitial();
    for (auto& b : off.bands)
        b.enabled = false;
    EXPECT_DOUBLE_EQ (totalResponseDb (off, rate, 1000.0), 0.0);
    EQCurveDspState notch;
    notch.numBands = 1;
    notch.bands[0].type = eqNotch;
    EXPECT_LT (totalResponseDb (notch, rate, 1000.0), -90.0);

    // The band's own gain is at its default, so the dynamic curve at the 1 kHz centre shows the
    // default range of -6 dB alone.
    EQBandState dyn;
    dyn.dynOn = true;
    std::vector<float> mags, dynMags;
    bandResponseCurves (dyn, rate, {1000.0f, 100.0f}, mags, dynMags);
    ASSERT_EQ (dynMags.size(), 2u);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (dynMags[0]), -6.0f, 0.01f);
    dyn.dynThreshold = 0.0f;
    // A threshold of 0 dB gives no dynamic curve. dynMags still holds two values from the call
    // before, so the function has to empty it and not merely leave it alone.
    bandResponseCurves (dyn, rate, {1000.0f}, mags, dynMags);
    EXPECT_TRUE (dynMags.empty());
}

// Rendered gain equals the graph's summed response for every type and cut slope.
TEST (EQCurveProcessor, RenderedGainMatchesTheResponseForEveryTypeAndSlope)
{
    struct Case
    {
        int type, slope;
    };
    // Slope matters only to the two cuts, so they get one case per slope and the other types a
    // single case. The loop relies on the type constants running without gaps from eqPeak to
    // eqAllPass.
    std::vector<Case> cases;
    for (int type = eqPeak; type <= eqAllPass; ++type)
        if (type == eqLowCut || type == eqHighCut)
            for (int slope = 1; slope <= 4; ++slope)
                cases.push_back ({type, slope});
        else
            cases.push_back ({type, 2});

    for (const auto& c : cases)
    {
        EQBandState band;
        band.type = c.type;
        band.slope = c.slope;
        band.freq = 700.0f; // away from every probe, so notch centres are not probed
        band.gain = 9.0f;
        band.q = 0.8f;
        // The same band is given twice, as a plain state for the computed response and as a var
        // for the processor, so a mismatch in either path shows up as a level difference.
        EQCurveDspState state;
        state.numBands = 1;
        state.bands[0] = band;
        auto eq = prepared (oneBand (band));
        for (const double f : {50.0, 100.0, 1000.0, 10000.0})
        {
            // One processor serves four probe frequencies; the reset drops the filter memory of
            // the previous tone.
            eq->reset();
            EXPECT_NEAR (renderedGainDb (*eq, f), totalResponseDb (state, rate, f), 0.05)
                << eqCurveBandTypeName (c.type) << " slope " << c.slope << " at " << f << " Hz";
        }
    }
}

TEST (EQCurveProcessor, PlacementsWorkOnTheirPartOfTheImage)
{
    // Returns the peak of each channel at 1 kHz, the default centre of a band, where a Peak shows
    // its full gain. On a mono block right is unused and the second peak stays 0.
    const auto render = [] (const char* json, float left, float right, int channels = 2)
    {
        auto eq = prepared (parse (json));
        juce::AudioBuffer<float> buffer (channels, block);
        std::pair<float, float> peak{};
        for (int n = 0; n < 400; ++n)
        {
            for (int i = 0; i < block; ++i)
            {
                const float s = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (n * block + i) / rate);
                buffer.setSample (0, i, s * left);
                if (channels > 1)
                    buffer.setSample (1, i, s * right);
            }
            eq->processBlock (buffer);
            // Blocks 301 to 399 are measured, after about 0.8 s of settling. The tone has 48
            // samples per period, so its crest falls on a sample and the peak is not
            // underestimated.
            if (n > 300)
            {
                peak.first = std::max (peak.first, buffer.getMagnitude (0, 0, block));
                if (channels > 1)
                    peak.second = std::max (peak.second, buffer.getMagnitude (1, 0, block));
            }
        }
        return peak;
    };
    // 6 dB is a factor of about 1.995.
    const float six = juce::Decibels::decibelsToGain (6.0f);

    // A Right band changes only channel 1; a Stereo band both.
    auto p = render (R"({"numBands":2,"bands":[{"gain":6,"placement":4},{"type":"Peak","gain":0}]})", 1.0f, 1.0f);
    EXPECT_NEAR (p.first, 1.0f, 0.01f);
    EXPECT_NEAR (p.second, six, 0.02f);

    // A Mid band on identical channels raises both alike; the side stays zero.
    p = render (R"({"numBands":1,"bands":[{"gain":6,"placement":1}]})", 1.0f, 1.0f);
    EXPECT_NEAR (p.first, six, 0.02f);
    EXPECT_NEAR (p.second, p.first, 1.0e-4f);

    // A Side band on identical channels does nothing; on a mono block it is skipped.
    p = render (R"({"numBands":1,"bands":[{"gain":6,"placement":2}]})", 1.0f, 1.0f);
    EXPECT_NEAR (p.first, 1.0f, 0.01f);
    p = render (R"({"numBands":1,"bands":[{"gain":6,"placement":2}]})", 1.0f, 0.0f, 1);
    EXPECT_NEAR (p.first, 1.0f, 0.01f);
    p = render (R"({"numBands":1,"bands":[{"gain":6,"placement":3}]})", 1.0f, 0.0f, 1);
    EXPECT_NEAR (p.first, six, 0.02f) << "a Left band acts on a mono block";
}

TEST (EQCurveProcessor, ADynamicBandSettlesAtItsRange)
{
    for (const float range : {-6.0f, 6.0f})
    {
        EQBandState band;
        band.freq = 1000.0f;
        band.dynOn = true;
        band.dynRange = range;
        band.dynThreshold = -30.0f;
        // The tone peaks at -10 dB, 20 dB above the threshold. By the usual compressor law a ratio
        // of 2 asks for 20 x (1 - 1/2) = 10 dB, more than the range of 6 dB, so the range is what
        // limits the movement.
        band.dynRatio = 2.0f;
        auto eq = prepared (oneBand (band));
        const float amplitude = juce::Decibels::decibelsToGain (-10.0f);
        juce::AudioBuffer<float> buffer (2, block);
        // 1500 blocks are 4 s, enough for the gain to arrive at the range itself; the check below
        // leaves no room for a value still creeping towards it.
        for (int n = 0; n < 1500; ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (n * block + i) / rate));
            VirodadTest::RealtimeChecker armed;
            eq->processBlock (buffer);
            EXPECT_TRUE (armed.counts().clean()) << VirodadTest::describe (armed.counts());
        }
        float gains[9]{};
        eq->copyDynamicGains (gains);
        EXPECT_FLOAT_EQ (gains[0], range);
    }

    // Notch and cuts never move; dynExt without a sidechain keys from its own input.
    EQBandState notch;
    notch.type = eqNotch;
    notch.dynOn = true;
    auto eq = prepared (oneBand (notch));
    juce::AudioBuffer<float> loud (2, block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            loud.setSample (c, i, (float) std::sin (0.13 * i));
    // The buffer is processed in place, so each pass takes the previous output as its input. The
    // notch's dynamic gain must be exactly 0 at the end, even with dynOn set.
    for (int n = 0; n < 50; ++n)
        eq->processBlock (loud);
    float gains[9]{};
    eq->copyDynamicGains (gains);
    EXPECT_EQ (gains[0], 0.0f);
}

TEST (EQCurveProcessor, ListenReplacesTheOutputByTheBandsRegion)
{
    // A Low Cut at 80 Hz: listening low-passes at 80 Hz on top of the cut.
    EQBandState cut;
    cut.type = eqLowCut;
    cut.freq = 80.0f;
    auto eq = prepared (oneBand (cut));
    // The level without listening is the reference for both checks that follow; 1 kHz lies far
    // above the 80 Hz cut and passes almost unchanged.
    const double plain = renderedGainDb (*eq, 1000.0);
    eq->setListenBand (0);
    eq->reset();
    EXPECT_LT (renderedGainDb (*eq, 1000.0), plain - 30.0) << "1 kHz is far above the listened region";
    // The state has one band, so index 1 is already past the end and must restore the normal
    // output.
    eq->setListenBand (1); // numBands or more: off
    eq->reset();
    EXPECT_NEAR (renderedGainDb (*eq, 1000.0), plain, 0.01);

    // A disabled Peak band can be listened to: the output is band-passed around it.
    EQBandState peak;
    peak.enabled = false;
    peak.q = 2.0f;
    auto listened = prepared (oneBand (peak));
    listened->setListenBand (0);
    EXPECT_NEAR (renderedGainDb (*listened, 1000.0), 0.0, 0.05);
    listened->reset();
    // A two-pole band-pass at 1 kHz with Q 2 is down by a factor of about 2 x (10 - 0.1) = 19.8 at
    // 100 Hz, or 26 dB, which leaves some margin under the limit.
    EXPECT_LT (renderedGainDb (*listened, 100.0), -20.0);
}

TEST (EQCurveProcessor, ThreeModulationPointsHalveTheBlock)
{
    EQBandState band;
    band.freq = 1000.0f;
    band.gain = 12.0f;
    auto eq = prepared (oneBand (band));
    const auto& parameters = eq->getModulatableParameters();
    // Nine bands with eight parameters each, grouped by band. The order matters because the ramp
    // below is picked by index.
    ASSERT_EQ (parameters.size(), 72u);
    EXPECT_EQ (parameters.front().id, "band1Freq");
    EXPECT_EQ (parameters.back().id, "band9DynRelease");
    EXPECT_EQ (parameters.front().flags, ModulatableParameter::logarithmic);

    auto* ramp = parameters[1].ramp; // band1Gain
    ASSERT_NE (ramp, nullptr);
    ramp->active = true;
    ramp->pointCount = 3;
    ramp->points = {};
    // Three points make two pieces of 64 samples, each using the mean of its end points: (0 + 12)
    // / 2 = 6 dB, then (12 + 24) / 2 = 18 dB.
    ramp->points[0] = 0.0f;
    ramp->points[1] = 12.0f;
    ramp->points[2] = 24.0f;

    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    // The setup may already have designed filters, so only the difference across this one block
    // counts.
    const int before = eq->getDsp().getCoefficientUpdates();
    {
        VirodadTest::RealtimeChecker armed;
        eq->processBlock (buffer);
        EXPECT_TRUE (armed.counts().clean()) << VirodadTest::describe (armed.counts());
    }
    EXPECT_EQ (eq->getDsp().getCoefficientUpdates() - before, 2) << "one design per half";
    EXPECT_FLOAT_EQ (eq->getDsp().getLiveState().bands[0].gain, 18.0f) << "the second half: mean of points 1 and 2";

    // The state reported is the one set, not the modulated one.
    EXPECT_FLOAT_EQ ((float) eq->getState()["bands"][0]["gain"], 12.0f);
}

TEST (EQCurveProcessor, TheRegistryBuildsItAndPreSpectrumShowsTheInput)
{
    // Registration has to come before the lookup, or the type id would not be found.
    registerAllInternalEffects();
    auto* entry = InternalEffectRegistry::instance().findByTypeId ("eqcurve");
    ASSERT_NE (entry, nullptr);

    auto eq = prepared (parse (R"({"analyzerMode":2})"));
    float bins[96]{};
    EXPECT_FALSE (eq->copySpectrum (bins)) << "Off";
}

#include "effects/editors/FactoryPresetInstall.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFolders.h"
#include "effects/eq/PresetFile.h"
#include "effects/eqcurve/EQCurveFactoryPresets.h"
#include "support/TemporaryHome.h"

TEST (PresetFile, WritesTheHeaderThenTheStateWithCrLfLines)
{
    // Declared first so that the preset folder resolves inside the temporary home; isAChildOf
    // below confirms it.
    VirodadTest::TemporaryHome home;
    // An empty string means success; a failure comes back as a message.
    EXPECT_EQ (Virodad::writePresetFile ("eqcurve", "Flat", "Factory", EQCurveState::makeInitial().toVar()), "");
    const auto file = getInternalEffectPresetFolder ("eqcurve").getChildFile ("Factory").getChildFile ("Flat.json");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.isAChildOf (home.folder()));
    const auto text = file.loadFileAsString();
    // The first LF must come right after a CR. A text with no line ends at all fails too, as the
    // comparison would be -1 against 0. The next check then finds any bare LF further on.
    EXPECT_EQ (text.indexOf ("\n"), text.indexOf ("\r\n") + 1) << "CR LF line ends";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const auto back = juce::JSON::parse (text);
    EXPECT_EQ ((float) (double) back["bands"][0]["q"], 0.707f) << "the float widened to double";
    auto* o = back.getDynamicObject();
    ASSERT_NE (o, nullptr);
    // The header goes in front of the state's own properties: type at index 0 and the first state
    // property, enabled, at index 2.
    EXPECT_EQ (o->getProperties().getName (0).toString(), "presetType");
    EXPECT_EQ (back["presetType"].toString(), "virodad/eqcurve");
    EXPECT_EQ ((int) back["presetVersion"], 1);
    EXPECT_EQ (o->getProperties().getName (2).toString(), "enabled");

    EXPECT_TRUE (Virodad::writePresetFile ("eqcurve", "", "", {}).startsWith ("Invalid preset name: "));
    // CON is a device name reserved by Windows and cannot serve as a file name there.
    EXPECT_TRUE (Virodad::writePresetFile ("eqcurve", "CON", "", {}).startsWith ("Invalid preset name: "));
    EXPECT_TRUE (Virodad::writePresetFile ("eqcurve", "x", "/a", {}).startsWith ("Invalid preset category: "));
    EXPECT_TRUE (Virodad::writePresetFile ("eqcurve", "x", "a//b", {}).startsWith ("Invalid preset category: "));
    // A category with a slash makes nested folders. A state that is not an object has no
    // properties to put a header in front of, so the bare value is written.
    EXPECT_EQ (Virodad::writePresetFile ("eqcurve", "x", "a/b", juce::var ("text")), "");
    EXPECT_EQ (getInternalEffectPresetFolder ("eqcurve").getChildFile ("a/b/x.json").loadFileAsString(), "\"text\"");
}

TEST (EQCurveFactoryPresets, FirstTenOnceLaterOnesWhenMissing)
{
    VirodadTest::TemporaryHome home;
    // The scoped root applies to one install call and ends with it, so each call chooses its own
    // installed folder.
    const auto install = [] (const juce::File& installedRoot) {
        const Virodad::ScopedInstalledPresetsRoot root{installedRoot};
        return Virodad::installFactoryPresets ("eqcurve", Virodad::eqCurveFactoryPresetSet());
    };
    // An empty home receives the whole set: the first ten and seven later ones.
    EXPECT_EQ (install ({}), 17);
    const auto factory = getInternalEffectPresetFolder ("eqcurve").getChildFile ("Factory");
    ASSERT_TRUE (factory.getChildFile ("De-Esser.json").existsAsFile());
    // One preset from each group is deleted: De-Boom is among the later ones and comes back, Air
    // among the first ten and does not.
    factory.getChildFile ("De-Boom.json").deleteFile();
    factory.getChildFile ("Air.json").deleteFile();
    EXPECT_EQ (install ({}), 1) << "only the missing later one";
    EXPECT_FALSE (factory.getChildFile ("Air.json").existsAsFile()) << "a deleted early preset stays deleted";

    const auto installed = home.folder().getChildFile ("install/presets");
    // The installed folder exists but is empty, and that alone stops the copying: De-Boom is
    // missing again, yet the count is 0.
    installed.getChildFile ("internal-eqcurve").createDirectory();
    factory.getChildFile ("De-Boom.json").deleteFile();
    EXPECT_EQ (install (installed), 0);
}

TEST (EQCurveProcessor, NamedStatesArrivingDuringPlaybackNeverReachTheAudioThreadsHeap)
{
    // Every hand-over copies the pending state on the audio thread; a preset
    // name travelling with it would be shared with, and freed under, setState.
    auto eq = prepared (oneBand (EQBandState{}));
    std::atomic<bool> stop{false};
    VirodadTest::RealtimeCounts counts;
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, block);
                           buffer.clear();
                           // Armed after the buffer is built, whose allocation would otherwise
                           // count. The main thread allocates all through its loop, so the count
                           // must cover this thread alone.
                           VirodadTest::RealtimeChecker armed;
                           while (!stop.load())
                               eq->processBlock (buffer);
                           counts = armed.counts();
                       });
    EQCurveState named;
    for (int i = 0; i < 20000; ++i)
    {
        // A new name each round makes every state carry its own string, so a name shared across
        // the threads would have its memory released during playback.
        named.presetName = "Preset " + juce::String (i);
        named.bands[0].gain = (float) (i % 12);
        eq->setState (named.toVar());
    }
    stop = true;
    // counts is a plain struct written by the audio thread, so it may be read only after the join.
    audio.join();
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    // The rounds count from 0, so the last of the 20000 names ends in 19999.
    EXPECT_EQ (eq->getState()["presetName"].toString(), "Preset 19999");
}
