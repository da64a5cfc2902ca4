/*
 * Turns JSON text into a set of lookup curves, spectra and filter data, and answers questions
 * about them. parse reads the sections through small tolerant readers that replace or drop
 * unusable values, then merges anchors and derives the corner tail, so that the queries can rely
 * on sorted data. The named queries find a law and interpolate its anchors linearly, geometrically
 * or in amplitude, with a default when the law is absent. Wavetable queries return pointers into
 * the profile, which must outlive them. The free functions at the end turn a response into FIR
 * taps and a harmonic list into samples.
 */
#include "instruments/zezarezozo/Profile.h"

#include "Common/OutsideText.h"
#include "Common/SafeJson.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Virodad::ZezarEzozo
{
namespace
{
using Anchors = Profile::Anchors;

// A missing key, a string or an object gives 0.0, so callers can't tell absence from a real zero.
// A numeric string such as "12" also reads as 0.0, while true reads as 1.0.
double number (const juce::var& object, const char* key)
{
    const auto v = object.getProperty (key, {});
    return v.isDouble() || v.isInt() || v.isInt64() || v.isBool() ? (double)v : 0.0;
}

// A whole number held to int's range: a profile is outside text, and casting a larger double is undefined.
int integer (const juce::var& object, const char* key)
{
    // The fraction is cut towards zero, so 47.9 becomes 47; NaN and infinity become 0.
    const auto v = number (object, key);
    return std::isfinite (v) ? (int)std::clamp (v, -2147483648.0, 2147483647.0) : 0;
}

// Skips entries that are not two-element arrays. The sort is what interpolate and mergeDuplicates
// depend on; ties on x are ordered by y so the result doesn't depend on the order in the file.
Anchors readAnchors (const juce::var& list)
{
    Anchors anchors;
    if (const auto* a = list.getArray())
        for (const auto& e : *a)
            if (const auto* pair = e.getArray(); pair != nullptr && pair->size() == 2)
            {
                const double x = (*pair)[0].isVoid() || (*pair)[0].isString() ? 0.0 : (double)(*pair)[0];
                const double y = (*pair)[1].isVoid() || (*pair)[1].isString() ? 0.0 : (double)(*pair)[1];
                // The bound on x keeps the cast to int below within range. That cast drops the
                // fraction, so 12.2 and 12.9 both land on 12 and are averaged later if they belong
                // to a law.
                if (!std::isfinite (x) || !std::isfinite (y) || std::abs (x) > 2.0e9)
                    continue; // not a usable point
                anchors.push_back ({(int)x, y});
            }
    std::sort (anchors.begin(), anchors.end(), [] (const auto& a, const auto& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return anchors;
}

// Sorted by the first number because interpolateInLog walks the list upwards and takes its ends as
// the lowest and highest frequency.
std::vector<std::pair<double, double>> readPairs (const juce::var& list)
{
    std::vector<std::pair<double, double>> pairs;
    if (const auto* a = list.getArray())
        for (const auto& e : *a)
            if (const auto* pair = e.getArray(); pair != nullptr && pair->size() == 2)
                pairs.emplace_back ((double)(*pair)[0], (double)(*pair)[1]);
    std::sort (pairs.begin(), pairs.end());
    return pairs;
}

// Keeps the file's order, since the position of a number is its grid index. Anything but an array
// gives an empty list.
std::vector<double> readNumbers (const juce::var& list)
{
    std::vector<double> values;
    if (const auto* a = list.getArray())
        for (const auto& e : *a)
            values.push_back ((double)e);
    return values;
}

// An element that is not an array becomes an empty row instead of being dropped, so the row count
// still matches the file and the shape check in parse can reject it.
std::vector<std::vector<double>> readRows (const juce::var& list)
{
    std::vector<std::vector<double>> rows;
    if (const auto* a = list.getArray())
        for (const auto& e : *a)
            rows.push_back (readNumbers (e));
    return rows;
}

// Replaces each run of equal x by one anchor with the mean y. It compares neighbours, so the input
// must be sorted: (10, 2), (10, 4), (20, 5) becomes (10, 3), (20, 5).
void mergeDuplicates (Anchors& anchors)
{
    Anchors merged;
    for (size_t i = 0; i < anchors.size();)
    {
        size_t j = i;
        double sum = 0.0;
        while (j < anchors.size() && anchors[j].x == anchors[i].x)
            sum += anchors[j++].y;
        merged.push_back ({anchors[i].x, sum / (double)(j - i)});
        i = j;
    }
    anchors = std::move (merged);
}

// Because number gives 0.0 for a missing key, this also supplies the default for absent scales.
// Zero, negative, NaN and infinite values are replaced alike.
double positiveOr (double v, double fallback) { return v > 0.0 && std::isfinite (v) ? v : fallback; }

double clampUnit (double x) { return std::clamp (x / 127.0, 0.0, 1.0); }

// In place, unnormalised, positive exponent: x[j] = sum over k of X[k] e^(+2 pi i k j / n); n a power of two.
void inverseFft (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // Counts j upwards in bit-reversed order by carrying from the top bit down; for n = 8 it
        // runs 0, 4, 2, 6, 1, 5, 3, 7. The butterflies need their input in that order.
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair comes up twice, once from either side; swapping on one of them keeps the
        // second from undoing the first.
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto w = std::polar (1.0, 2.0 * juce::MathConstants<double>::pi / (double)length);
        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> z (1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                // Both inputs are read before either slot is overwritten, which is what lets the
                // transform work in place.
                const auto u = x[i + k], t = z * x[i + k + length / 2];
                x[i + k] = u + t;
                x[i + k + length / 2] = u - t;
                z *= w;
            }
        }
    }
}

// Linear in dB over the logarithm of frequency, with the end values held outside the list. The
// list must be sorted and not empty, as front and back are read at once. Between (100, 0) and
// (10000, -12), 1000 Hz lies halfway in log and gives -6.
double interpolateInLog (const std::vector<std::pair<double, double>>& list, double frequency)
{
    // Frequencies below 1 Hz count as 1 Hz, so a request for 0 Hz has a finite logarithm.
    const double l = std::log (std::max (frequency, 1.0));
    if (l <= std::log (std::max (list.front().first, 1.0)))
        return list.front().second;
    if (l >= std::log (std::max (list.back().first, 1.0)))
        return list.back().second;
    for (size_t i = 1; i < list.size(); ++i)
    {
        const double l1 = std::log (std::max (list[i].first, 1.0));
        if (l1 >= l)
        {
            const double l0 = std::log (std::max (list[i - 1].first, 1.0));
            const double f = l1 > l0 ? (l - l0) / (l1 - l0) : 0.0;
            return list[i - 1].second + f * (list[i].second - list[i - 1].second);
        }
    }
    return list.back().second;
}
} // namespace

// Returns null for unreadable JSON, another version, or a profile without laws or wavetables;
// other gaps fall back to defaults. On success error is left as it was, so callers should test the
// pointer and not the text.
std::shared_ptr<const Profile> Profile::parse (const juce::String& text, juce::String& error)
{
    juce::var root;
    if (Virodad::parseJsonSafely (text, root).failed() || root.getDynamicObject() == nullptr)
    {
        error = "profile is not valid JSON";
        return nullptr;
    }
    // A missing version reads as 0 and is refused here as well.
    if (integer (root, "profile_version") != 1)
    {
        error = "unsupported profile_version";
        return nullptr;
    }
    auto p = std::make_shared<Profile>();
    p->synthName = root["synth_name"].isString() ? root["synth_name"].toString() : juce::String();

    auto lawsVar = root["laws"];
    if (auto* laws = lawsVar.getDynamicObject())
    {
        for (const auto& property : laws->getProperties())
        {
            const auto& value = property.value;
            if (!value.isObject())
                continue;
            const auto name = property.name.toString();
            Law law;
            law.family = value["family"].isString() ? value["family"].toString() : juce::String();
            law.anchors = readAnchors (value["anchors"]);
            law.dbPerStep = number (value, "db_per_step");
            law.interceptDbfs = number (value, "intercept_dbfs");
            p->laws[name] = std::move (law);
            // A law without the key reads as 0 and is raised to 1; the struct's default of 3 stays
            // only when the law itself is absent. The corner tail at the end of parse can still
            // replace the result with 4.
            if (name == "vcf_filter_response")
                p->poles = std::clamp (integer (value, "poles"), 1, 4);
        }
        const auto laws_ = root["laws"];
        // The flag records that the section exists, not that its anchor lists hold anything. These
        // lists are sorted but don't pass through mergeDuplicates.
        if (const auto fall = laws_["vcf_env_cv_fall"]; fall.isObject())
        {
            p->cvFallT2Anchors = readAnchors (fall["t2_anchors"]);
            p->cvFallT3Anchors = readAnchors (fall["t3_anchors"]);
            p->fallTimeScale = positiveOr (number (fall, "fall_time_scale"), 1.0);
            p->pitchTimeScale = positiveOr (number (fall, "pitch_time_scale"), 1.0);
            p->hasCvFall = true;
        }
        if (const auto shape = laws_["lfo_shape"]; shape.isObject())
            p->lfoTriangle = shape["shape"].toString() == "triangle";
        // The three rates are read for this shape alone; otherwise they keep their defaults and
        // vcaExpRates stays false.
        if (const auto amp = laws_["vca_env_cv"]; amp.isObject() && amp["shape"].toString() == "exp_rates")
        {
            p->kT2Db = positiveOr (number (amp, "k_t2_db"), 40.0);
            p->kT3Db = positiveOr (number (amp, "k_t3_db"), 40.0);
            p->kT4Db = positiveOr (number (amp, "k_t4_db"), 40.0);
            p->vcaExpRates = true;
        }
        if (const auto grid = laws_["vcf_res_grid"]; grid.isObject())
        {
            auto cutoffs = readNumbers (grid["cutoffs"]);
            auto resonances = readNumbers (grid["resonances"]);
            auto biquad = readRows (grid["biquad_db"]), trim = readRows (grid["trim_db"]);
            auto q = readRows (grid["q"]), ratio = readRows (grid["freq_ratio"]);
            // A table fits with one row per cutoff and one column per resonance: 5 cutoffs and 3
            // resonances need 5 rows of 3 numbers.
            auto fits = [&] (const std::vector<std::vector<double>>& rows)
            {
                if (rows.size() != cutoffs.size())
                    return false;
                for (const auto& r : rows)
                    if (r.size() != resonances.size())
                        return false;
                return true;
            };
            // All or nothing: either the axes and the four tables are stored together or all six
            // stay empty. One pair of indices is therefore good for every table, and there are at
            // least two resonances to interpolate between.
            if (!cutoffs.empty() && resonances.size() >= 2 && fits (biquad) && fits (trim) && fits (q) && fits (ratio))
            {
                p->resGridCutoffs = std::move (cutoffs);
                p->resGridResonances = std::move (resonances);
                p->resGridBiquadDb = std::move (biquad);
                p->resGridTrimDb = std::move (trim);
                p->resGridQ = std::move (q);
                p->resGridFreqRatio = std::move (ratio);
            }
        }
        auto positionsVar = laws_["hpf_response"]["positions"];
        if (auto* positions = positionsVar.getDynamicObject())
            for (const auto& position : positions->getProperties())
            {
                const auto key = position.name.toString();
                // Three digits at most keep the conversion to int from overflowing. A key such as
                // "12" passes here and is turned away by the range check below.
                if (!key.containsOnly ("0123456789") || key.isEmpty() || key.length() > 3)
                    continue;
                const int index = key.getIntValue();
                const auto shelf = position.value["shelf"];
                if (index < 0 || index > 3 || !position.value.isObject() || !shelf.isObject())
                    continue;
                auto& s = p->hpfShelves[(size_t)index];
                s.fcHz = number (shelf, "fc_hz");
                s.gainDb = number (shelf, "gain_db");
                s.slope = number (shelf, "s");
                // The coefficients divide by the slope, so zero must not pass, and a missing
                // corner or slope reads as exactly that. A gain of 0 dB is accepted and gives a
                // flat shelf.
                s.valid = s.fcHz > 0.0 && s.slope > 0.0 && s.slope <= 1.0;
            }
    }

    if (const auto* tables = root["wavetables"].getArray())
        for (const auto& t : *tables)
        {
            if (!t.isObject())
                continue;
            Wavetable w;
            w.parameter = t["parameter"].isString() ? t["parameter"].toString() : juce::String();
            w.value = integer (t, "value");
            w.note = integer (t, "note");
            w.f0Hz = number (t, "f0_hz");
            w.levelDbfs = number (t, "level_dbfs");
            // Without this key pw stays at -1, and that sign is how wavetablesFor and
            // pulseWidthSetFor divide the tables between them.
            if (t.hasProperty ("pw"))
            {
                w.pw = integer (t, "pw");
                // Tables without a fit keep the width of -1 and the huge error from the struct, so
                // a measured zero differs from no fit.
                if (t.hasProperty ("pw_fit_width"))
                {
                    w.pwFitWidth = number (t, "pw_fit_width");
                    w.pwFitErr = number (t, "pw_fit_err");
                }
            }
            if (const auto* h = t["harmonics"].getArray())
                for (const auto& e : *h)
                    if (const auto* pair = e.getArray(); pair != nullptr && pair->size() == 2)
                        w.harmonics.emplace_back ((float)(double)(*pair)[0], (float)(double)(*pair)[1]);
            p->wavetables.push_back (std::move (w));
        }

    // A missing list stays empty, which outputResponseDb treats as a flat 0 dB.
    p->outputResponse = readPairs (root["output_response"]);
    p->noiseSpectrum = readPairs (root["noise_spectrum"]);
    if (const auto tunables = root["tunables"]; tunables.isObject())
    {
        p->filterCornerScale = positiveOr (number (tunables, "FILTER_CORNER_SCALE"), 1.0);
        p->filterEnvOctavesAtFull = number (tunables, "FILTER_ENV_OCTAVES_AT_FULL");
    }

    if (p->laws.empty() || p->wavetables.empty())
    {
        error = "profile carries no laws or no wavetables";
        return nullptr;
    }
    // Has to run before the tail is copied below, so that the tail has distinct x values too;
    // interpolateCorner divides by the distance between its first two.
    for (auto& [name, law] : p->laws)
        mergeDuplicates (law.anchors);
    if (const auto corner = p->laws.find (juce::StringRef ("vcf_cutoff_corner_hz")); corner != p->laws.end())
    {
        // Anchors at 0, 40, 48, 80 and 127 leave a tail of 48, 80 and 127. Two points are the
        // least that define a slope, so a shorter tail is dropped and vcfCornerHz uses a full law
        // instead.
        for (const auto& a : corner->second.anchors)
            if (a.x >= 48)
                p->cornerTail.push_back (a);
        // Overrides the pole count read from vcf_filter_response, whatever it was.
        if (p->cornerTail.size() >= 2)
            p->poles = 4;
        else
            p->cornerTail.clear();
    }
    return p;
}

// The check up front gives a missing file its own message instead of a JSON error.
std::shared_ptr<const Profile> Profile::loadFromFile (const juce::File& file, juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = "profile file not found: " + file.getFullPathName();
        return nullptr;
    }
    return parse (readTextFile (file), error);
}

// The pointer refers into the map and is good for as long as the profile is.
const Profile::Law* Profile::findLaw (juce::StringRef name) const
{
    const auto it = laws.find (name);
    return it != laws.end() ? &it->second : nullptr;
}

// Holds the end values outside the anchors and gives 0 for an empty list. Between (0, 100) and
// (10, 400), x = 5 gives 250 linearly but 200 geometrically.
double Profile::interpolate (const Anchors& a, double x, bool geometric) noexcept
{
    if (a.empty())
        return 0.0;
    if (x <= a.front().x)
        return a.front().y;
    if (x >= a.back().x)
        return a.back().y;
    // The two returns above leave x strictly between the first and last anchor, so the walk stops
    // inside the list and i - 1 exists.
    size_t i = 1;
    while (i < a.size() && a[i].x < x)
        ++i;
    const auto& p0 = a[i - 1];
    const auto& p1 = a[i];
    const double f = p1.x != p0.x ? (x - p0.x) / (double)(p1.x - p0.x) : 0.0;
    // Logarithms need positive values; a segment that touches zero or below is interpolated
    // linearly instead.
    if (geometric && p0.y > 0.0 && p1.y > 0.0)
        return std::exp (std::log (p0.y) + f * (std::log (p1.y) - std::log (p0.y)));
    return p0.y + f * (p1.y - p0.y);
}

// Below the first anchor the curve goes on with the slope of the first two, in octaves per step,
// instead of holding. With (48, 100) and (60, 200) that is one octave per 12 steps, so x = 36
// gives 50. Above the last anchor the value is held.
double Profile::interpolateCorner (const Anchors& a, double x) noexcept
{
    if (a.size() >= 2 && x < a[0].x && a[0].x != a[1].x && a[0].y > 0.0 && a[1].y > 0.0)
        return a[0].y * std::pow (2.0, (std::log2 (a[1].y / a[0].y) / (a[1].x - a[0].x)) * (x - a[0].x));
    return interpolate (a, x, true);
}

// The fallback stands for an absent law alone. A law that exists without anchors sets found to
// true and gives 0.0.
double Profile::lawValue (juce::StringRef name, double x, double fallback, bool* found) const
{
    const auto* law = findLaw (name);
    if (found != nullptr)
        *found = law != nullptr;
    return law != nullptr ? interpolate (law->anchors, x, false) : fallback;
}

// Callers that want another default than 0.01 test findLaw first, as chorusRateHz and
// portamentoRate do.
double Profile::lawValueGeometric (juce::StringRef name, double x) const
{
    const auto* law = findLaw (name);
    return law != nullptr ? interpolate (law->anchors, x, true) : 0.01;
}

// The anchors are in dB but the line between them is straight in amplitude. Halfway between 0 dB
// and -20 dB the amplitudes 1 and 0.1 average to 0.55, which is about -5.2 dB and not -10.
double Profile::lawLevelDb (juce::StringRef name, double x, double fallback) const
{
    const auto* law = findLaw (name);
    if (law == nullptr)
        return fallback;
    const auto& a = law->anchors;
    if (a.empty())
        return -200.0;
    double db = 0.0;
    if (x <= a.front().x)
        db = a.front().y;
    else if (x >= a.back().x)
        db = a.back().y;
    else
    {
        size_t i = 1;
        while (i < a.size() && a[i].x < x)
            ++i;
        const double f = a[i].x != a[i - 1].x ? (x - a[i - 1].x) / (double)(a[i].x - a[i - 1].x) : 0.0;
        const double amp0 = std::pow (10.0, a[i - 1].y / 20.0), amp1 = std::pow (10.0, a[i].y / 20.0);
        // The floor corresponds to -120 dB and keeps the logarithm finite; the cut below then
        // turns it into -200.
        db = 20.0 * std::log10 (std::max (amp0 + f * (amp1 - amp0), 0.000001));
    }
    // Anything at or below -70 dB drops to -200, in effect silence, while -69.9 passes unchanged.
    return db <= -70.0 ? -200.0 : db;
}

double Profile::chorusDepthCents (double x) const { return lawValue ("chorus_depth", x, 10.0); }
double Profile::chorusRateHz (double x) const
{
    return findLaw ("chorus_rate") != nullptr ? lawValueGeometric ("chorus_rate", x) : 0.5;
}
double Profile::lfoRateHz (double x) const { return lawValue ("lfo_rate", x, 1.0); }
double Profile::lfoDelaySeconds (double x) const
{
    const double t = clampUnit (x);
    // Without a law the delay grows with the square: 4 seconds at 127 and 1 second at 63.5.
    return findLaw ("lfo_delay") != nullptr ? lawValueGeometric ("lfo_delay", x) : 4.0 * t * t;
}
double Profile::dcoEnvModCents (double x) const { return lawValue ("dco_env_mod", x, 0.0); }
double Profile::dcoLfoModCents (double x) const { return lawValue ("dco_lfo_mod", x, 0.0); }
double Profile::portamentoRate (double x) const
{
    if (findLaw ("portamento_rate") != nullptr)
        return lawValueGeometric ("portamento_rate", x);
    return 91.7 * std::pow (0.019629225736095966, clampUnit (x));
}
double Profile::pwmRateHz (double x) const
{
    if (findLaw ("dco_pwm_rate") != nullptr)
        return lawValueGeometric ("dco_pwm_rate", x);
    // Reads the LFO law geometrically, whereas lfoRateHz reads it linearly, so the two can differ
    // between anchors.
    if (findLaw ("lfo_rate") != nullptr)
        return lawValueGeometric ("lfo_rate", x);
    return 0.5;
}
// Order of preference: the tail from 48 upwards, then the filter response law, then the whole
// corner law. Values below 48 on the tail come from interpolateCorner's extrapolation. The scale
// applies to these three but not to the fixed 20000.
double Profile::vcfCornerHz (double x) const
{
    if (cornerTail.size() >= 2)
        return interpolateCorner (cornerTail, x) * filterCornerScale;
    if (const auto* law = findLaw ("vcf_filter_response"))
        return interpolateCorner (law->anchors, x) * filterCornerScale;
    if (const auto* law = findLaw ("vcf_cutoff_corner_hz"))
        return interpolateCorner (law->anchors, x) * filterCornerScale;
    return 20000.0;
}
// Relative to full level, so 127 gives 0 dB; with 0.5 dB per step, 107 gives -10 dB.
double Profile::vcaLevelOffsetDb (double x) const
{
    const auto* law = findLaw ("vca_level");
    return law != nullptr ? (x - 127.0) * law->dbPerStep : 0.0;
}
// Evaluates the level line at 127: 0.25 dB per step and an intercept of -50 give -18.25. A missing
// intercept reads as 0 and fails the test, so the loudest wavetable decides, with -34 as the lower
// limit.
double Profile::fullLevelDbfs() const
{
    if (const auto* law = findLaw ("vca_level"); law != nullptr && law->interceptDbfs < 0.0)
        return law->dbPerStep * 127.0 + law->interceptDbfs;
    double loudest = -1.0e9;
    for (const auto& w : wavetables)
        loudest = std::max (loudest, w.levelDbfs);
    return std::max (loudest, -34.0);
}

// Leaves out tables with a pulse width. The stable sort keeps tables of equal note in profile
// order.
std::vector<const Profile::Wavetable*> Profile::wavetablesFor (const juce::String& parameter, int value) const
{
    std::vector<const Wavetable*> found;
    for (const auto& w : wavetables)
        if (w.parameter == parameter && w.value == value && w.pw < 0)
            found.push_back (&w);
    std::stable_sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->note < b->note; });
    return found;
}

// Works in two passes: the first finds the closest note that has pulse widths, the second gathers
// the tables at that note, so notes are not mixed within a set. On a tie, such as 54 between 48
// and 60, the table stored first wins.
std::vector<const Profile::Wavetable*> Profile::pulseWidthSetFor (const juce::String& parameter, int value, int note) const
{
    const Wavetable* nearest = nullptr;
    for (const auto& w : wavetables)
        if (w.parameter == parameter && w.value == value && w.pw >= 0
            && (nearest == nullptr || std::abs (w.note - note) < std::abs (nearest->note - note)))
            nearest = &w;
    if (nearest == nullptr)
        return {};
    std::vector<const Wavetable*> set;
    for (const auto& w : wavetables)
        if (w.parameter == parameter && w.value == value && w.pw >= 0 && w.note == nearest->note)
            set.push_back (&w);
    std::stable_sort (set.begin(), set.end(), [] (auto* a, auto* b) { return a->pw < b->pw; });
    // Counting changes between neighbours works because the set is sorted by width. Widths 40, 40,
    // 80 count as two and all three tables are returned; 40, 40 gives an empty set, as there is
    // nothing to interpolate between.
    int distinct = 0;
    for (size_t i = 0; i < set.size(); ++i)
        if (i == 0 || set[i]->pw != set[i - 1]->pw)
            ++distinct;
    return distinct >= 2 ? set : std::vector<const Wavetable*> {};
}

double Profile::outputResponseDb (double frequency) const noexcept
{
    // interpolateInLog can't take an empty list, hence the test.
    return outputResponse.empty() ? 0.0 : interpolateInLog (outputResponse, frequency);
}

// Low shelf: gainDb applies in full at 0 Hz and fades to unity towards half the sample rate. An
// invalid shelf or sample rate gives the default coefficients, which pass the signal unchanged.
BiquadCoefficients Profile::HpfShelf::coefficients (double fs) const noexcept
{
    if (!valid || fs <= 0.0)
        return {};
    // Divided by 40, not 20, because A is the square root of the shelf's gain: -12 dB gives A of
    // about 0.501 and A * A of about 0.251 at 0 Hz.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * juce::MathConstants<double>::pi * fcHz / fs;
    const double S = std::min (slope, 1.0);
    // A slope of 1 leaves exactly 2 whatever the gain; gentler slopes raise it. The floor at zero
    // keeps the square root real.
    const double d = std::max (0.0, (1.0 / S - 1.0) * (A + 1.0 / A) + 2.0);
    const double q = 2.0 * std::sqrt (A) * (std::sin (w0) / 2.0) * std::sqrt (d);
    const double c = std::cos (w0);
    // Every coefficient is divided by a0, so the leading denominator term is 1. magnitudeDb counts
    // on that with its literal 1.0.
    const double a0 = (A + 1.0) + (A - 1.0) * c + q;
    BiquadCoefficients k;
    k.b0 = A * ((A + 1.0) - (A - 1.0) * c + q) / a0;
    k.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c) / a0;
    k.b2 = A * ((A + 1.0) - (A - 1.0) * c - q) / a0;
    k.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c) / a0;
    k.a2 = ((A + 1.0) + (A - 1.0) * c - q) / a0;
    return k;
}

// Evaluates the same coefficients on the unit circle. Both sine sums have their sign flipped,
// which leaves the magnitude as it is. The floors avoid division by zero and limit the result to
// -300 dB.
double Profile::HpfShelf::magnitudeDb (double fs, double f) const noexcept
{
    if (!valid || fs <= 0.0)
        return 0.0;
    const auto k = coefficients (fs);
    const double w = 2.0 * juce::MathConstants<double>::pi * f / fs;
    const double nr = k.b0 + k.b1 * std::cos (w) + k.b2 * std::cos (2.0 * w), ni = k.b1 * std::sin (w) + k.b2 * std::sin (2.0 * w);
    const double dr = 1.0 + k.a1 * std::cos (w) + k.a2 * std::cos (2.0 * w), di = k.a1 * std::sin (w) + k.a2 * std::sin (2.0 * w);
    const double h2 = (nr * nr + ni * ni) / std::max (dr * dr + di * di, 1e-300);
    return 10.0 * std::log10 (std::max (h2, 1e-30));
}

// Sums 256 cosines from 0 Hz to half the sample rate, each weighted by the response there. All are
// centred on the middle tap, so the taps are symmetric and the delay is (n - 1) / 2 samples, 32
// for 65 taps.
std::vector<float> designResponseFir (const std::vector<std::pair<double, double>>& response, double fs, int n)
{
    if (response.empty() || n < 3)
        return {};
    std::vector<double> taps ((size_t)n, 0.0);
    const double c = (n - 1) / 2.0;
    const double pi = juce::MathConstants<double>::pi;
    for (int i = 0; i <= 255; ++i)
    {
        const double b = i * (fs / 2.0) / 255.0;
        const double a = std::pow (10.0, interpolateInLog (response, b) / 20.0);
        // The first and last frequency count half, as in the trapezoidal rule for an integral over
        // the band.
        const double w = (i == 0 || i == 255) ? 0.5 : 1.0;
        for (int j = 0; j < n; ++j)
            taps[(size_t)j] += w * a * std::cos (2.0 * pi * b * (j - c) / fs);
    }
    double energy = 0.0;
    for (int j = 0; j < n; ++j)
    {
        // The Hann window is zero at both ends, so three taps are the fewest that leave anything
        // over.
        taps[(size_t)j] *= 0.5 - 0.5 * std::cos (2.0 * pi * j / (n - 1));
        energy += taps[(size_t)j] * taps[(size_t)j];
    }
    std::vector<float> out ((size_t)n);
    // Scaling to unit energy keeps the shape of the response but drops its overall level: a flat
    // -6 dB and a flat 0 dB give the same taps.
    const double scale = energy > 0.0 ? 1.0 / std::sqrt (energy) : 1.0;
    for (int j = 0; j < n; ++j)
        out[(size_t)j] = (float)(taps[(size_t)j] * scale);
    return out;
}

std::vector<float> renderHarmonics (const Profile::Wavetable& table, int size, int limit, bool align)
{
    std::vector<float> out ((size_t)std::max (size, 0), 0.0f);
    // Stops short of half the size, so 2048 samples hold at most 1023 harmonics and none aliases.
    // Sizes of zero or less end with a count below 1 and return before the power-of-two test,
    // which zero would pass.
    const int count = std::min ({limit, size / 2 - 1, (int)table.harmonics.size()});
    if (count <= 0)
        return out;
    // Taking k * p1 off harmonic k shifts the whole cycle in time, so the fundamental starts at
    // phase 0 and the waveform keeps its shape. With p1 = 0.5, a third harmonic at 2.0 moves to
    // 0.5.
    const double p1 = align ? table.harmonics[0].second : 0.0;
    // The sum of cosines is the real part of an inverse DFT of the harmonics: an FFT
    // for power-of-two sizes (the engine's 2048), the plain sum otherwise.
    if ((size & (size - 1)) == 0)
    {
        // Bin 0 stays empty, so the cycle has no DC offset. The mirrored upper bins are left out
        // too, because the real part alone already gives the full cosines.
        std::vector<std::complex<double>> x ((size_t)size);
        for (int k = 1; k <= count; ++k)
        {
            const auto [amplitude, phase] = table.harmonics[(size_t)(k - 1)];
            x[(size_t)k] = std::polar ((double)amplitude, (double)phase - k * p1);
        }
        inverseFft (x);
        for (int j = 0; j < size; ++j)
            out[(size_t)j] = (float)x[(size_t)j].real();
        return out;
    }
    // Summed in double and narrowed once at the end, so rounding doesn't build up over many
    // harmonics.
    std::vector<double> sum ((size_t)size, 0.0);
    for (int k = 1; k <= count; ++k)
    {
        const auto [amplitude, phase] = table.harmonics[(size_t)(k - 1)];
        for (int j = 0; j < size; ++j)
            sum[(size_t)j] += amplitude * std::cos (2.0 * juce::MathConstants<double>::pi * k * j / size + phase - k * p1);
    }
    for (int j = 0; j < size; ++j)
        out[(size_t)j] = (float)sum[(size_t)j];
    return out;
}
} // namespace Virodad::ZezarEzozo
