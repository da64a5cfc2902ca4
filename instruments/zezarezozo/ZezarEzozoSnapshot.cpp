/*
 * Turns the current profile, tone and sample rate into a Snapshot of ready tables and publishes it
 * by an atomic pointer for the voices to read. The inputs are copied under the engine lock; the
 * slow table work then runs outside it, under the build lock alone. Wave sets whose inputs match
 * those of the previous snapshot are copied from it instead of rebuilt. Publishing comes before
 * the clean-up of old snapshots, which spares those the audio thread has announced as in use.
 */
#include "instruments/zezarezozo/ZezarEzozoEngine.h"
#include "instruments/zezarezozo/WaveSets.h"

#include <algorithm>
#include <cmath>

namespace Virodad::ZezarEzozo
{
namespace
{
double levelAmplitude (const Profile& p, const char* law, double x)
{
    return std::pow (10.0, (p.lawLevelDb (law, x, 0.0) - p.lawLevelDb (law, 127.0, 0.0)) / 20.0);
}

// Interpolates the logarithm of the anchor values, which makes equal steps of k equal ratios:
// between 0.01 at 0 and 1.0 at 10, k = 5 reads 0.1. Outside the anchors the nearest end value
// holds, and an empty list gives 0.01. The anchors must be sorted by x.
double readFallAnchors (const Profile::Anchors& a, int k)
{
    if (a.empty())
        return 0.01;
    if (k <= a.front().x)
        return a.front().y;
    if (k >= a.back().x)
        return a.back().y;
    size_t i = 1;
    // The two returns above leave k strictly between the ends, so the scan stops at a valid anchor
    // and the gap divided by below is positive.
    while (i < a.size() && a[i].x < k)
        ++i;
    const double f = (double)(k - a[i - 1].x) / (double)(a[i].x - a[i - 1].x);
    // The floor keeps the logarithm finite for an anchor at zero.
    const double l0 = std::log (std::max (a[i - 1].y, 0.0001)), l1 = std::log (std::max (a[i].y, 0.0001));
    return std::exp (l0 + f * (l1 - l0));
}
} // namespace

// Leaves the published snapshot as it was when a batch is open, no tone has been applied or the
// profile is null.
void Engine::buildSnapshot()
{
    if (batchDepth > 0)
    {
        rebuildPending = true;
        return;
    }
    // Builds from prepare (any thread) and from the message thread never overlap.
    const std::lock_guard<std::mutex> build (buildLock);

    // The shared pointer keeps this profile alive for the whole build, even if the engine switches
    // to another one after the lock is released.
    std::shared_ptr<const Profile> p;
    Tone t;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        p = profile;
        if (!toneApplied)
            return;
        t = tone;
        struct Selection
        {
            int* field;
            int index, maximum;
        };
        // Each row ties a selection field to its byte in the tone and to the highest value
        // accepted from there.
        const Selection pairs[] = {{&dcoEnvMode, 0, 3}, {&vcfEnvMode, 1, 3}, {&pulseWave, 3, 3},
                                   {&sawWave, 4, 5},    {&subWave, 5, 5},    {&dcoRange, 6, 3},
                                   {&dcoSubLevel, 7, 3}, {&dcoNoiseLevel, 8, 3}, {&hpfCutoff, 9, 3}};
        for (const auto& [field, index, maximum] : pairs)
        {
            // A tone from an older state can carry any 7-bit value here; the selection keeps
            // its own range, so that a saved state reads back as it was written.
            if (*field == -1)
                *field = std::min<int> (t.values[(size_t)index], maximum);
            // Only the local copy is changed, so everything built below sees the selections while
            // the stored tone keeps its bytes.
            t.values[(size_t)index] = (std::uint8_t)*field;
        }
        base.dcoRange.store ((float)dcoRange, std::memory_order_relaxed);
        base.dcoEnvMode.store ((float)dcoEnvMode, std::memory_order_relaxed);
        base.vcfEnvMode.store ((float)vcfEnvMode, std::memory_order_relaxed);
    }
    // Tested after the selections are settled, so those and the base values are updated even
    // without a profile.
    if (p == nullptr)
        return;

    auto s = std::make_unique<Snapshot>();
    s->tone = t;
    s->profile = p;
    // A profile with a full level of -3 gets a trim of -6 dB, one at -15 gets +6 dB.
    s->outputTrimDb = -9.0 - p->fullLevelDbfs();
    s->poles = p->poles;
    for (int i = 0; i < 128; ++i)
    {
        s->envT1[(size_t)i] = (float)p->lawValueGeometric ("env_t1", i);
        s->envT2[(size_t)i] = (float)p->lawValueGeometric ("env_t2", i);
        s->envT3[(size_t)i] = (float)p->lawValueGeometric ("env_t3", i);
        s->envT4[(size_t)i] = (float)p->lawValueGeometric ("env_t4", i);
        s->envL1[(size_t)i] = (float)levelAmplitude (*p, "env_l1", i);
        s->envL2[(size_t)i] = (float)levelAmplitude (*p, "env_l2", i);
        s->envL3[(size_t)i] = (float)levelAmplitude (*p, "env_l3", i);
        s->envKeyFollow[(size_t)i] = (float)p->lawValue ("env_key_follow", i, i / 127.0);
    }

    // Pairs of amplitude and setting for reading the env_l2 law backwards. They must rise
    // strictly: equal amplitudes keep the first setting, and any fall discards the list, which
    // leaves the straight mapping cv = g below.
    std::vector<std::pair<double, double>> points;
    if (p->findLaw ("env_l2") != nullptr)
        for (int j = 0; j <= 127; ++j)
        {
            const double a = levelAmplitude (*p, "env_l2", j);
            if (points.empty() || a > points.back().first)
                points.emplace_back (a, j / 127.0);
            else if (a < points.back().first)
            {
                points.clear();
                break;
            }
        }
    // The 257th entry gives the voice an upper neighbour to interpolate towards from index 255.
    for (int j = 0; j <= 256; ++j)
    {
        const double g = j / 256.0;
        double cv = g;
        if (points.size() > 1)
        {
            if (g <= points.front().first)
                cv = 0.0;
            else if (g >= points.back().first)
                cv = 1.0;
            else
                for (size_t k = 1; k < points.size(); ++k)
                    if (g <= points[k].first)
                    {
                        // With points (0.25, 0.4) and (0.5, 0.6), a level of 0.375 lies halfway
                        // and gives 0.5.
                        const double f = (g - points[k - 1].first) / (points[k].first - points[k - 1].first);
                        cv = points[k - 1].second + f * (points[k].second - points[k - 1].second);
                        break;
                    }
        }
        s->envCvFromLevel[(size_t)j] = (float)cv;
    }

    s->hasCvFall = p->hasCvFall;
    s->pitchTimeScale = p->pitchTimeScale;
    s->lfoTriangle = p->lfoTriangle;
    // The voice's decay coefficients fall 40 dB over factor times T. A kT2Db of 20 gives a factor
    // of 2, so the level drops 20 dB within T2 itself.
    if (p->vcaExpRates)
    {
        s->kT2Factor = 40.0 / p->kT2Db;
        s->kT3Factor = 40.0 / p->kT3Db;
        s->kT4Factor = 40.0 / p->kT4Db;
    }
    if (s->hasCvFall)
        for (int k = 0; k < 128; ++k)
        {
            s->cvFallT2[(size_t)k] = (float)readFallAnchors (p->cvFallT2Anchors, k);
            s->cvFallT3[(size_t)k] = (float)readFallAnchors (p->cvFallT3Anchors, k);
            // The last fall has no anchors of its own and follows the env_t4 law, scaled.
            s->cvFallT4[(size_t)k] = (float)(p->lawValueGeometric ("env_t4", k) * p->fallTimeScale);
        }

    const auto& res = p->resGridResonances;
    // The grid needs two resonance points to form a segment and one row of peak levels per cutoff;
    // otherwise the single-row fallback below is used.
    if (!p->resGridCutoffs.empty() && res.size() >= 2 && p->resGridBiquadDb.size() == p->resGridCutoffs.size())
    {
        // Both arrays must list the four quantities in the same order, since g picks the source
        // and its destination together.
        const std::vector<std::vector<double>>* grids[] = {&p->resGridBiquadDb, &p->resGridTrimDb, &p->resGridQ, &p->resGridFreqRatio};
        std::vector<Table128>* tables[] = {&s->resBiquadDb, &s->resTrimDb, &s->resQ, &s->resFreqRatio};
        for (size_t c = 0; c < p->resGridCutoffs.size(); ++c)
        {
            s->resCutoffs.push_back ((float)p->resGridCutoffs[c]);
            for (int g = 0; g < 4; ++g)
            {
                Table128 row {};
                const auto& source = (*grids[g])[c];
                for (int r = 0; r < 128; ++r)
                {
                    size_t l = 1;
                    while (l < res.size() - 1 && res[l] < r)
                        ++l;
                    // Equal neighbours give 0 instead of a division by zero. The clamp then holds
                    // the end values: with points at 20 and 100, r = 10 reads the first and r =
                    // 120 the last.
                    double f = res[l] > res[l - 1] ? (r - res[l - 1]) / (res[l] - res[l - 1]) : 0.0;
                    f = std::clamp (f, 0.0, 1.0);
                    row[(size_t)r] = (float)(source[l - 1] + f * (source[l] - source[l - 1]));
                }
                tables[g]->push_back (row);
            }
        }
    }
    else
    {
        // With one row the voice reads it for every cutoff, so the 0 here has no effect on the
        // result.
        s->resCutoffs.push_back (0.0f);
        Table128 biquad {}, trim {}, q {}, ratio {};
        for (int r = 0; r < 128; ++r)
        {
            const double v = r / 127.0;
            // At r = 127 the fallback values are a 9 dB peak, -8.7 dB of trim and a Q of 5.8. The
            // 0.8 offset keeps the fallback Q above zero, as the voice divides by it.
            biquad[(size_t)r] = (float)p->lawValue ("vcf_res_biquad_db", r, 9.0 * v);
            trim[(size_t)r] = (float)p->lawValue ("vcf_res_trim_db", r, -4.2 * v - 4.5 * v);
            q[(size_t)r] = (float)p->lawValue ("vcf_res_q", r, 5.0 * v + 0.8);
            ratio[(size_t)r] = (float)p->lawValue ("vcf_res_freq_ratio", r, 1.0);
        }
        s->resBiquadDb.push_back (biquad);
        s->resTrimDb.push_back (trim);
        s->resQ.push_back (q);
        s->resFreqRatio.push_back (ratio);
    }
    s->modSensitivityCents = p->lawValue ("mod_sensitivity_cents", 64, p->dcoLfoModCents (64));

    const int position = std::min<int> (t.values[9], 3);
    const Profile::HpfShelf* shelf = p->hpfShelves[(size_t)position].valid ? &p->hpfShelves[(size_t)position] : nullptr;
    // The voice runs these coefficients on its noise only; the wave set builders are handed the
    // shelf itself instead.
    if (shelf != nullptr && sampleRate > 0.0)
    {
        s->hpfActive = true;
        s->hpf = shelf->coefficients (sampleRate);
    }

    const Snapshot* previous = published.load();
    // Profile, sample rate and shelf position go into every wave set, so a change in one of them
    // rules out all reuse. The build lock keeps another build from retiring the previous snapshot
    // while it is copied from.
    const bool sameContext = previous != nullptr && previous->profile == p && previous->sampleRate == sampleRate
                             && previous->tone.values[9] == t.values[9];
    const int sawValue = t.values[4], pulseValue = t.values[3];
    if (sameContext && previous->tone.values[4] == sawValue)
        s->saw = previous->saw;
    else
        s->saw = buildWaveSet (*p, "dco_wave_saw", sawValue, 0.0, shelf, sampleRate);
    if (sameContext && previous->tone.values[3] == pulseValue)
        s->pulse = previous->pulse;
    else
        s->pulse = buildWaveSet (*p, "dco_wave_pulse", pulseValue, 0.0, shelf, sampleRate);

    // The depth is rounded first, so 0.4 counts as off and 0.6 as on.
    s->pwmActive = std::nearbyint (base.pwmDepth.load (std::memory_order_relaxed)) >= 1.0;
    // The pulse and saw variants are reused as one group, so both wave values must match as well
    // as the on/off state.
    if (sameContext && previous->tone.values[3] == pulseValue && previous->tone.values[4] == sawValue
        && previous->pwmActive == s->pwmActive)
    {
        s->twoSawPwm = previous->twoSawPwm;
        s->pwPositions = previous->pwPositions;
        s->pwWidths = previous->pwWidths;
        s->pwmSaw = previous->pwmSaw;
        s->sawPwm = previous->sawPwm;
        s->pulsePwm = previous->pulsePwm;
    }
    else if (s->pwmActive)
    {
        // Fitted captures give two subtracted saws with a width curve, unfitted ones that vary
        // give a set of crossfaded tables, and no captures give two saws without a curve. Captures
        // that are unfitted and static build nothing, and the plain pulse table stays in use.
        if (pulseValue != 0)
        {
            const auto probe = probePulseCaptures (*p, "dco_wave_pulse", pulseValue);
            if (probe.found && probe.fitted)
            {
                s->pwmSaw = buildWaveSet (*p, "dco_wave_saw", 1, 0.0, shelf, sampleRate);
                if (s->pwmSaw.valid)
                {
                    s->twoSawPwm = true;
                    // Positions and widths are filled in step and belong together by index.
                    for (const auto* c : p->pulseWidthSetFor ("dco_wave_pulse", pulseValue, 60))
                    {
                        s->pwPositions.push_back (c->pw);
                        s->pwWidths.push_back (c->pwFitWidth);
                    }
                }
            }
            else if (probe.found && !probe.isStatic)
                s->pulsePwm = buildPwmWaveSet (*p, "dco_wave_pulse", pulseValue, shelf, sampleRate);
            else if (!probe.found)
            {
                s->pwmSaw = buildWaveSet (*p, "dco_wave_saw", 1, 0.0, shelf, sampleRate);
                s->twoSawPwm = s->pwmSaw.valid;
            }
        }
        if (sawValue != 0)
        {
            const auto captures = p->pulseWidthSetFor ("dco_wave_saw", sawValue, 60);
            double lo = 1.0e9, hi = -1.0e9;
            bool unfitted = false;
            for (const auto* c : captures)
            {
                unfitted = unfitted || c->pwFitWidth < 0.0;
                lo = std::min (lo, c->pwFitWidth);
                hi = std::max (hi, c->pwFitWidth);
            }
            // A negative width marks a capture without a fit. Fitted captures count as moving only
            // when their widths spread by 0.01 or more: 0.3 to 0.7 builds a set, 0.500 to 0.504
            // does not.
            if (!captures.empty() && (unfitted || hi - lo >= 0.01))
                s->sawPwm = buildPwmWaveSet (*p, "dco_wave_saw", sawValue, shelf, sampleRate);
        }
    }

    const int subValue = t.values[5], subLevel = t.values[7];
    if (sameContext && previous->tone.values[5] == subValue && previous->tone.values[7] == subLevel)
        s->sub = previous->sub;
    else if (subLevel != 0)
    {
        // Taken relative to setting 3, so that setting comes out at 0 dB when the law covers it.
        const double level = p->lawLevelDb ("dco_sub_level", subLevel, -90.0) - p->lawLevelDb ("dco_sub_level", 3, -30.0);
        s->sub = buildWaveSet (*p, "dco_wave_sub", subValue, level, shelf, sampleRate);
    }

    const int noise = t.values[8];
    // Setting 0 must give exactly 0, because the voice skips its noise path on that test.
    s->noiseGain = noise == 0 ? 0.0 : std::pow (10.0, p->lawLevelDb ("dco_noise_level", noise, -90.0) / 20.0);
    if (s->noiseGain > 0.0 && !p->noiseSpectrum.empty())
        s->noiseFir = designResponseFir (p->noiseSpectrum, sampleRate, 63);
    s->sampleRate = sampleRate;
    s->serial = ++snapshotCounter;

    // Publish, then retire: keep what is published, what the audio thread holds
    // or is adopting, and the snapshot just replaced (it goes at a later build).
    auto* fresh = s.get();
    // The vector takes ownership before the pointer goes out; the raw pointer was taken first
    // because the move empties s.
    owned.push_back (std::move (s));
    published.store (fresh);
    // Read after the store: loads placed before it could miss a hold taken in between.
    const auto* heldCurrent = audioCurrent.load();
    const auto* heldCandidate = audioCandidate.load();
    owned.erase (std::remove_if (owned.begin(), owned.end(),
                                 [&] (const std::unique_ptr<Snapshot>& o)
                                 {
                                     const auto* q = o.get();
                                     // At most four snapshots pass this test, so the list stays
                                     // short however often a build runs.
                                     return q != fresh && q != previous && q != heldCurrent && q != heldCandidate;
                                 }),
                 owned.end());
}
} // namespace Virodad::ZezarEzozo
