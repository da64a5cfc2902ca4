/*
 * Hands small JSON texts to Profile::parse and checks what the returned profile holds and answers,
 * then does the same for the embedded profile. Every text goes through one of two helpers: one
 * expects a profile, the other expects a null pointer and passes on the message. Each test builds
 * its own profiles and only queries them afterwards, so the tests can run in any order. Beside the
 * profiles, the free routines that render a cycle and design a filter are checked with inputs
 * small enough to work out by hand.
 */
#include "instruments/zezarezozo/Profile.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Virodad::ZezarEzozo;

namespace
{
// A minimal valid document with the given laws object text and wavetables.
juce::String document (const juce::String& laws, const juce::String& extra = {},
                       const juce::String& tables = R"([{"parameter": "dco_wave_saw", "value": 1, "note": 60,
                                                        "harmonics": [[1.0, 0.0], [0.5, 0.1]]}])")
{
    // The pieces are pasted in as raw JSON. The extra text follows the wavetables directly, so it
    // has to begin with a comma. The default table lets a caller that only cares about laws get
    // past the check for empty wavetables.
    return R"({"profile_version": 1, "synth_name": "Test", "laws": )" + laws + R"(, "wavetables": )" + tables + extra + "}";
}

// ASSERT macros need a void function, so a failed parse is only reported here and the null pointer
// still goes back. Callers dereference it at once, so pass only texts that must parse.
std::shared_ptr<const Profile> parsed (const juce::String& text)
{
    juce::String error;
    auto p = Profile::parse (text, error);
    EXPECT_NE (p, nullptr) << error;
    return p;
}

juce::String parseError (const juce::String& text)
{
    juce::String error;
    EXPECT_EQ (Profile::parse (text, error), nullptr);
    return error;
}
} // namespace

TEST (ZezarEzozoProfile, FailuresHaveTheirMessages)
{
    // Both version cases carry a law and a table, so nothing but the version can fail; a missing
    // version is refused like a wrong one. An array is valid JSON but no object and gets the first
    // message. A law that is a plain number does not count, which leaves that document with no
    // laws.
    const std::pair<juce::String, const char*> cases[] = {
        {"not json", "profile is not valid JSON"},
        {"[1, 2]", "profile is not valid JSON"},
        {R"({"profile_version": 2, "laws": {"a": {}}, "wavetables": [{}]})", "unsupported profile_version"},
        {R"({"laws": {"a": {}}, "wavetables": [{}]})", "unsupported profile_version"},
        {document (R"({"a": {}})", {}, "[]"), "profile carries no laws or no wavetables"},
        {document (R"({"a": 5})"), "profile carries no laws or no wavetables"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ (parseError (text), message) << text;
    juce::String error;
    EXPECT_EQ (Profile::loadFromFile (juce::File ("/nonexistent/p.json"), error), nullptr);
    EXPECT_EQ (error, "profile file not found: /nonexistent/p.json");
}

TEST (ZezarEzozoProfile, SpecialLawsAndTheirFallbacks)
{
    struct Case
    {
        juce::String laws;
        int poles;
        size_t tail;
    };
    // A given pole count is held to 1..4, so 0 becomes 1 and 9 becomes 4. In the third case three
    // corner anchors leave a tail of two and the count becomes 4 in place of the given 2. Two
    // anchors in the fourth leave no tail, and the 2 stands. Without either law the count is 3.
    const Case poles[] = {
        {R"({"vcf_filter_response": {"poles": 0}})", 1, 0},
        {R"({"vcf_filter_response": {"poles": 9}})", 4, 0},
        {R"({"vcf_filter_response": {"poles": 2}, "vcf_cutoff_corner_hz": {"anchors": [[0, 10], [48, 100], [127, 1000]]}})", 4, 2},
        {R"({"vcf_filter_response": {"poles": 2}, "vcf_cutoff_corner_hz": {"anchors": [[0, 10], [60, 100]]}})", 2, 0},
        {R"({"other": {}})", 3, 0},
    };
    for (const auto& c : poles)
    {
        const auto p = parsed (document (c.laws));
        EXPECT_EQ (p->poles, c.poles) << c.laws;
        EXPECT_EQ (p->cornerTail.size(), c.tail) << c.laws;
    }

    // One document holds many laws, most mixing usable and unusable fields, to show that a bad
    // field falls back alone and does not fail the parse.
    const auto p = parsed (document (R"({
        "merge": {"anchors": [[5, 2.0], [0, 3.0], [0, 1.0], "junk", [1]]},
        "vcf_env_cv_fall": {"fall_time_scale": 0, "pitch_time_scale": 2.5, "t2_anchors": [[3, 1], [1, 2]]},
        "vca_env_cv": {"shape": "exp_rates", "k_t2_db": 23, "k_t3_db": -5},
        "lfo_shape": {"shape": "triangle"},
        "vcf_res_grid": {"cutoffs": [64, 80], "resonances": [0, 127], "biquad_db": [[0, 1], [2, 3]],
                         "trim_db": [[0, 0], [0, 0]], "q": [[1, 2]], "freq_ratio": [[1, 1], [1, 1]]},
        "hpf_response": {"positions": {"0": {"shelf": {"fc_hz": 100, "gain_db": 3, "s": 0.5}},
                                       "2": {"shelf": {"fc_hz": 100, "gain_db": 3, "s": 1.5}}, "7": {"shelf": {"fc_hz": 1}}}}})",
                                    R"(, "tunables": {"FILTER_CORNER_SCALE": -1, "FILTER_ENV_OCTAVES_AT_FULL": 7},
                                        "output_response": [[1000, -3], [30, 0]])"));
    // The text entry and the one-number entry are dropped, the rest is sorted by x, and the two
    // anchors at 0 merge into their mean: (3.0 + 1.0) / 2 = 2.0.
    const auto& merged = p->findLaw ("merge")->anchors;
    ASSERT_EQ (merged.size(), 2u);
    EXPECT_EQ (merged[0].x, 0);
    EXPECT_DOUBLE_EQ (merged[0].y, 2.0);
    EXPECT_DOUBLE_EQ (merged[1].y, 2.0);
    EXPECT_TRUE (p->hasCvFall);
    // A time scale of 0 is replaced by 1, while the 2.5 beside it is kept.
    EXPECT_EQ (p->fallTimeScale, 1.0);
    EXPECT_EQ (p->pitchTimeScale, 2.5);
    EXPECT_EQ (p->cvFallT2Anchors.front().x, 1);
    EXPECT_TRUE (p->vcaExpRates);
    EXPECT_EQ (p->kT2Db, 23.0);
    // The negative value gives way to the default of 40; its neighbour keeps 23.
    EXPECT_EQ (p->kT3Db, 40.0);
    EXPECT_TRUE (p->lfoTriangle);
    EXPECT_TRUE (p->resGridCutoffs.empty()); // "q" has a row too few: the whole grid goes
    EXPECT_TRUE (p->hpfShelves[0].valid);
    EXPECT_FALSE (p->hpfShelves[2].valid); // slope 1.5
    EXPECT_EQ (p->hpfShelves[2].coefficients (48000.0).b0, 1.0);
    EXPECT_EQ (p->filterCornerScale, 1.0);
    EXPECT_EQ (p->filterEnvOctavesAtFull, 7.0);
    // The points were given as 1000 then 30, so the list is sorted by frequency.
    EXPECT_EQ (p->outputResponse.front().first, 30.0);
    EXPECT_EQ (p->synthName, "Test");

    // The first table has a fit width but neither a pulse width nor a fit error, so the width is
    // dropped and reads -1. The second gives all three and keeps its 0.3.
    const auto t = parsed (document ("{\"a\": {}}", {}, R"([{"parameter": "x", "pw_fit_width": 0.3}, {"pw": 16, "pw_fit_width": 0.3, "pw_fit_err": 0.1}])"));
    EXPECT_EQ (t->wavetables[0].pw, -1);
    EXPECT_EQ (t->wavetables[0].pwFitWidth, -1.0);
    EXPECT_EQ (t->wavetables[0].pwFitErr, 1000000000.0);
    EXPECT_EQ (t->wavetables[1].pw, 16);
    EXPECT_EQ (t->wavetables[1].pwFitWidth, 0.3);

    // Whole numbers beyond int's range are held to it, not cast (undefined for such doubles).
    const auto big = parsed (document ("{\"a\": {}}", {}, R"([{"pw": 3.1e18, "value": -1e300, "note": 1e999}])"));
    EXPECT_EQ (big->wavetables[0].pw, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would have
    // a wider type.
    EXPECT_EQ (big->wavetables[0].value, -2147483647 - 1);
}

TEST (ZezarEzozoProfile, LawsInterpolate)
{
    const auto p = parsed (document (R"({"l": {"anchors": [[0, 1.0], [127, 100.0]]},
                                         "z": {"anchors": [[0, 0.0], [127, 100.0]]},
                                         "db": {"anchors": [[0, -90.0], [127, -34.0]]},
                                         "quiet": {"anchors": [[0, -71.0], [127, -71.0]]}})"));
    // Halfway between the anchors the linear value is (1 + 100) / 2 = 50.5 and the geometric one
    // is sqrt (1 * 100) = 10. Outside the anchors the nearest end value holds.
    EXPECT_DOUBLE_EQ (p->lawValue ("l", 63.5, 0.0), 50.5);
    EXPECT_NEAR (p->lawValueGeometric ("l", 63.5), 10.0, 1e-9);
    EXPECT_EQ (p->lawValue ("l", -5, 0.0), 1.0);
    EXPECT_EQ (p->lawValueGeometric ("l", 200), 100.0);
    EXPECT_DOUBLE_EQ (p->lawValueGeometric ("z", 63.5), 50.0); // y0 = 0: linear
    // Levels are mixed as amplitudes, not as decibels: half of -34 dB with almost nothing from -90
    // dB is 6 dB lower, about -40. A mean of the decibels would give -62.
    EXPECT_NEAR (p->lawLevelDb ("db", 63.5, 0.0), -40.0, 0.1);
    EXPECT_EQ (p->lawLevelDb ("quiet", 10, 0.0), -200.0);
    // Starts as true so that the false below can only come from the call.
    bool found = true;
    EXPECT_EQ (p->lawValue ("absent", 3, 7.5, &found), 7.5);
    EXPECT_FALSE (found);
    EXPECT_EQ (p->lawValueGeometric ("absent", 3), 0.01);
    // The document has none of the laws behind these queries, so the values are the built-in
    // fallbacks.
    EXPECT_EQ (p->chorusDepthCents (64), 10.0);
    EXPECT_EQ (p->chorusRateHz (64), 0.5);
    EXPECT_NEAR (p->lfoDelaySeconds (127), 4.0, 1e-12);
    EXPECT_NEAR (p->portamentoRate (127), 1.8, 1e-9);
    EXPECT_EQ (p->vcfCornerHz (64), 20000.0);
    EXPECT_EQ (p->fullLevelDbfs(), 0.0); // the loudest wavetable (0 dBFS here, as none gives a level)
    EXPECT_EQ (p->outputResponseDb (1000.0), 0.0);

    // The corner below the first anchor follows the first segment's octave slope.
    const Profile::Anchors corner {{48, 100.0}, {56, 200.0}};
    // From 48 to 56 the corner doubles, an octave in 8 steps. Eight steps below 48 is therefore
    // 100 / 2 = 50, and four steps above it is half an octave, 100 * sqrt (2).
    EXPECT_NEAR (Profile::interpolateCorner (corner, 40), 50.0, 1e-9);
    EXPECT_NEAR (Profile::interpolateCorner (corner, 52), std::sqrt (2.0) * 100.0, 1e-9);
}

TEST (ZezarEzozoProfile, WavetableQueriesAndSignalRoutines)
{
    const auto p = parsed (document ("{\"a\": {}}", {}, R"([
        {"parameter": "s", "value": 2, "note": 72, "pw": 0}, {"parameter": "s", "value": 2, "note": 48, "pw": 64},
        {"parameter": "s", "value": 2, "note": 48, "pw": 0}, {"parameter": "s", "value": 2, "note": 72, "pw": 64},
        {"parameter": "s", "value": 2, "note": 84}, {"parameter": "s", "value": 2, "note": 36},
        {"parameter": "s", "value": 3, "note": 48, "pw": 5}, {"parameter": "s", "value": 3, "note": 48, "pw": 5}])"));
    // Note 60 lies 12 from both 48 and 72. The list is deliberately out of order so that position,
    // not pitch, settles the tie.
    const auto set = p->pulseWidthSetFor ("s", 2, 60);
    ASSERT_EQ (set.size(), 2u);
    EXPECT_EQ (set[0]->note, 72); // equal distance: the capture listed first decides
    EXPECT_EQ (set[0]->pw, 0);
    EXPECT_TRUE (p->pulseWidthSetFor ("s", 3, 48).empty()); // one distinct width only
    // Only the two tables without a pulse width are returned, sorted by note although 84 is listed
    // before 36.
    const auto plain = p->wavetablesFor ("s", 2);
    ASSERT_EQ (plain.size(), 2u);
    EXPECT_EQ (plain[0]->note, 36);

    Profile::Wavetable w;
    w.harmonics = {{1.0f, 0.5f}, {0.5f, 0.0f}, {0.25f, 0.0f}, {0.125f, 0.0f}};
    const auto cycle = renderHarmonics (w, 8, 100, true);
    ASSERT_EQ (cycle.size(), 8u);
    // Aligning turns the first harmonic's phase of 0.5 to zero and takes k * 0.5 from harmonic k,
    // giving -1.0 and -1.5 for the next two. The fourth would sit at half of the 8 samples per
    // cycle and is left out. The sum is about 1.288.
    EXPECT_NEAR (cycle[0], 1.0 + 0.5 * std::cos (-1.0) + 0.25 * std::cos (-1.5), 1e-5); // three harmonics, aligned
    EXPECT_TRUE (designResponseFir ({{100.0, 0.0}}, 48000.0, 2).empty());
    const auto taps = designResponseFir ({{20.0, 0.0}, {20000.0, 0.0}}, 48000.0, 63);
    ASSERT_EQ (taps.size(), 63u);
    double energy = 0.0;
    // Equal taps on both sides of the middle mean linear phase. For a flat 0 dB response the
    // squares must add up to 1.
    for (size_t j = 0; j < taps.size(); ++j)
    {
        energy += (double)taps[j] * taps[j];
        EXPECT_NEAR (taps[j], taps[taps.size() - 1 - j], 1e-6);
    }
    EXPECT_NEAR (energy, 1.0, 1e-5);
    Profile::HpfShelf shelf {200.0, -6.0, 0.8, true};
    EXPECT_NEAR (shelf.magnitudeDb (48000.0, 10.0), -6.0, 0.2);
    EXPECT_NEAR (shelf.magnitudeDb (48000.0, 10000.0), 0.0, 0.2);
}

TEST (ZezarEzozoProfile, TheEmbeddedProfileLoadsOnceWithItsTellingValues)
{
    juce::String error;
    const auto a = Profile::loadBundled (error);
    ASSERT_NE (a, nullptr) << error;
    // Compares pointers: the second call must return the same object, not an equal copy.
    EXPECT_EQ (Profile::loadBundled (error), a);
    EXPECT_EQ (a->synthName, "Roland MKS-50");
    EXPECT_EQ (a->laws.size(), 45u);
    EXPECT_EQ (a->wavetables.size(), 151u);
    EXPECT_EQ (std::count_if (a->wavetables.begin(), a->wavetables.end(), [] (auto& w) { return w.pw >= 0; }), 61);
    EXPECT_EQ (a->poles, 4);
    EXPECT_EQ (a->cornerTail.size(), 9u);
    // About -34.05 dBFS. It differs from the loudest table's -30.09, so the level does not come
    // from the fallback used when a profile has no such law.
    EXPECT_NEAR (a->fullLevelDbfs(), 0.1997 * 127 - 59.41, 1e-9);
    EXPECT_NEAR (a->findLaw ("chorus_depth")->anchors[0].y, 1.2, 1e-9);
    EXPECT_NEAR (a->findLaw ("chorus_depth")->anchors[1].y, 1.42, 1e-9);
    EXPECT_NEAR (a->lfoRateHz (31), 0.136, 1e-6);
    EXPECT_NEAR (a->lfoRateHz (127), 61.417, 1e-6);
    // The corner comes back already multiplied by the profile's corner scale of 1.15.
    EXPECT_NEAR (a->vcfCornerHz (48), 165.5 * 1.15, 1e-6);
    EXPECT_NEAR (a->vcfCornerHz (127), 17056.0 * 1.15, 1e-3);
    EXPECT_EQ (a->filterCornerScale, 1.15);
    EXPECT_EQ (a->resGridCutoffs.size(), 4u);
    EXPECT_TRUE (a->hpfShelves[0].valid && !a->hpfShelves[1].valid);
    EXPECT_TRUE (a->lfoTriangle && a->vcaExpRates && a->hasCvFall);
    EXPECT_EQ (a->outputResponse.size(), 20u);
    EXPECT_EQ (a->noiseSpectrum.size(), 24u);
    EXPECT_EQ (a->pulseWidthSetFor ("dco_wave_pulse", 2, 60).front()->note, 48);
    // The captures' spread: levels from -57.98 to -30.09 dBFS, 41 to 1023 harmonics.
    const auto [quiet, loud] = std::minmax_element (a->wavetables.begin(), a->wavetables.end(),
                                                    [] (auto& x, auto& y) { return x.levelDbfs < y.levelDbfs; });
    EXPECT_NEAR (quiet->levelDbfs, -57.98, 1e-9);
    EXPECT_NEAR (loud->levelDbfs, -30.09, 1e-9);
    const auto [fewest, most] = std::minmax_element (a->wavetables.begin(), a->wavetables.end(),
                                                     [] (auto& x, auto& y) { return x.harmonics.size() < y.harmonics.size(); });
    EXPECT_EQ (fewest->harmonics.size(), 41u);
    EXPECT_EQ (most->harmonics.size(), 1023u);
}
