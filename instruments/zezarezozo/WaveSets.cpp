/*
 * Renders the harmonic lists of a profile into playable tables and picks the one nearest to a
 * note. buildWaveSet covers the keyboard with measured tables and interpolates more between them;
 * buildPwmWaveSet keeps several pulse widths for each note it finds. Both store the ratio of the
 * real fundamental to the tempered pitch beside the tables. The lookups return pointers into the
 * set, so the set must outlive them unchanged.
 */
#include "instruments/zezarezozo/WaveSets.h"

#include <algorithm>
#include <cmath>

namespace Virodad::ZezarEzozo
{
namespace
{
using WaveSet = Engine::WaveSet;
using PwmWaveSet = Engine::PwmWaveSet;

// A wavetable without a measured fundamental counts as perfectly in tune.
double fundamentalOf (const Profile::Wavetable& w) noexcept { return w.f0Hz > 0.0 ? w.f0Hz : equalTemperedHz (w.note); }

int harmonicLimit (double f0) noexcept
{
    // Keeps the harmonics at or below 20 kHz: 440 Hz allows 45. The floor of 20 Hz caps the count
    // at 1000 and avoids a division by zero, and at least one harmonic is left.
    const int h = (int)(20000.0 / std::max (f0, 20.0));
    return h < 2 ? 1 : h;
}

Profile::Wavetable shelved (const Profile::Wavetable& w, double f0, const Profile::HpfShelf* shelf, double fs)
{
    if (shelf == nullptr)
        return w;
    auto copy = w;
    // Entry k is harmonic k + 1, so the shelf is read at that multiple of f0. A reading of -6 dB
    // scales the amplitude by about 0.5.
    for (size_t k = 0; k < copy.harmonics.size(); ++k)
        copy.harmonics[k].first *= (float)std::pow (10.0, shelf->magnitudeDb (fs, (double)(k + 1) * f0) / 20.0);
    return copy;
}

// Fills one set: each measured table, then the interpolated ones up to the next.
struct WaveSetBuilder
{
    WaveSet& set;
    const Profile& profile;
    const Profile::HpfShelf* shelf;
    double fs;

    void addTable (const Profile::Wavetable& w, int note, double f0)
    {
        // The three lists grow together, because tableForNote uses one index for tables and
        // ratios.
        set.notes.push_back (note);
        set.tables.push_back (renderHarmonics (shelved (w, f0, shelf, fs), waveTableSize, harmonicLimit (f0), true));
        // Above 1 when the recording is sharp: 442 Hz on note 69 gives about 1.0045.
        set.ratios.push_back (f0 / equalTemperedHz (note));
    }

    void addInterpolatedTable (const Profile::Wavetable& r, const Profile::Wavetable& s, int note)
    {
        // Needs s.note above r.note, which the loop in buildWaveSet ensures. Note 51 between 48
        // and 60 gives 0.25.
        const double p = (double)(note - r.note) / (double)(s.note - r.note);
        const double fr = fundamentalOf (r), fsHz = fundamentalOf (s);
        // Frequencies are mixed on a logarithmic scale, as pitch is: halfway between 100 and 200
        // Hz lies 141.4 Hz.
        const double f = std::pow (fr, 1.0 - p) * std::pow (fsHz, p);
        const size_t count = std::max (r.harmonics.size(), s.harmonics.size());
        Profile::Wavetable w;
        w.parameter = r.parameter;
        w.value = r.value;
        w.note = note;
        w.f0Hz = f;
        w.harmonics.resize (count);
        for (size_t i = 0; i < count; ++i)
        {
            const double k = (double)(i + 1);
            // The output response belongs to a frequency, not to a harmonic number. Its share at
            // the source frequency is taken out and its share at the new one put in before the two
            // amplitudes are mixed. A harmonic that one side lacks counts as 0.
            const double hr = i < r.harmonics.size()
                                  ? r.harmonics[i].first * std::pow (10.0, (profile.outputResponseDb (k * f) - profile.outputResponseDb (k * fr)) / 20.0)
                                  : 0.0;
            const double hs = i < s.harmonics.size()
                                  ? s.harmonics[i].first * std::pow (10.0, (profile.outputResponseDb (k * f) - profile.outputResponseDb (k * fsHz)) / 20.0)
                                  : 0.0;
            // The second number of the pair is not mixed but comes from the nearer table, r at a
            // tie.
            const auto& source = p <= 0.5 ? r : s;
            w.harmonics[i] = {(float)((1.0 - p) * hr + p * hs), i < source.harmonics.size() ? source.harmonics[i].second : 0.0f};
        }
        // The shelf is applied in addTable, so the mixing above must work on unshelved amplitudes,
        // or it would count twice.
        addTable (w, note, f);
    }
};
} // namespace

double equalTemperedHz (int note) noexcept { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

Engine::WaveSet buildWaveSet (const Profile& profile, const juce::String& parameter, int value, double levelDb,
                      const Profile::HpfShelf* shelf, double fs)
{
    WaveSet set;
    if (value < 0)
        return set;
    const auto list = profile.wavetablesFor (parameter, value);
    WaveSetBuilder builder{set, profile, shelf, fs};
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& r = *list[i];
        builder.addTable (r, r.note, fundamentalOf (r));
        // Steps of three semitones: between 36 and 48 come 39, 42 and 45. Neighbours three or
        // fewer apart get nothing in between. The list has to ascend by note.
        if (i + 1 < list.size())
            for (int n = r.note + 3; n < list[i + 1]->note; n += 3)
                builder.addInterpolatedTable (r, *list[i + 1], n);
    }
    set.valid = !set.tables.empty();
    // Decibels to a factor: -6 dB gives about 0.5. An empty set keeps 1.
    set.gain = set.valid ? std::pow (10.0, levelDb / 20.0) : 1.0;
    return set;
}

Engine::PwmWaveSet buildPwmWaveSet (const Profile& profile, const juce::String& parameter, int value,
                            const Profile::HpfShelf* shelf, double fs)
{
    PwmWaveSet set;
    if (value <= 0)
        return set;
    for (const int probe : {36, 48, 60, 72, 84})
    {
        const auto captures = profile.pulseWidthSetFor (parameter, value, probe);
        // Two probes may find captures of the same note; the second is skipped so that the note is
        // entered once.
        if (captures.empty() || (!set.entries.empty() && set.entries.back().note == captures.front()->note))
            continue;
        PwmWaveSet::Entry entry;
        entry.note = captures.front()->note;
        // The first capture sets the fundamental for the whole entry, so its tables share one
        // ratio and one harmonic limit.
        const double f0 = fundamentalOf (*captures.front());
        entry.ratio = f0 / equalTemperedHz (entry.note);
        for (size_t i = 0; i < captures.size(); ++i)
        {
            // Compares neighbours, so equal widths collapse into one position when they follow
            // each other.
            if (i > 0 && captures[i]->pw == captures[i - 1]->pw)
                continue;
            entry.positions.push_back (captures[i]->pw);
            entry.tables.push_back (renderHarmonics (shelved (*captures[i], f0, shelf, fs), waveTableSize, harmonicLimit (f0), false));
        }
        set.entries.push_back (std::move (entry));
    }
    set.valid = !set.entries.empty();
    return set;
}

PulseCaptureProbe probePulseCaptures (const Profile& profile, const juce::String& parameter, int value)
{
    PulseCaptureProbe probe;
    const auto captures = profile.pulseWidthSetFor (parameter, value, 60);
    probe.found = !captures.empty();
    if (!probe.found)
        return probe;
    double lo = 1.0e9, hi = -1.0e9, worst = 0.0;
    for (const auto* c : captures)
    {
        // One capture without a usable fit ends the probe as found, but neither static nor fitted.
        if (c->pwFitWidth < 0.0)
            return probe;
        lo = std::min (lo, c->pwFitWidth);
        hi = std::max (hi, c->pwFitWidth);
        worst = std::max (worst, c->pwFitErr);
    }
    // Widths of 0.50 and 0.505 count as static. With 0.50 and 0.70 the pulse moves, and it is
    // fitted if the worst error is at most 0.05.
    probe.isStatic = hi - lo < 0.01;
    probe.fitted = !probe.isStatic && worst <= 0.05;
    return probe;
}

Engine::WaveSet::Choice Engine::WaveSet::tableForNote (int note) const noexcept
{
    if (!valid || tables.empty())
        return {};
    size_t best = 0;
    for (size_t b = 1; b < notes.size(); ++b)
        if (std::abs (notes[b] - note) < std::abs (notes[best] - note))
            best = b;
    return {&tables[best], ratios[best]};
}

const Engine::PwmWaveSet::Entry* Engine::PwmWaveSet::entryForNote (int note) const noexcept
{
    if (!valid || entries.empty())
        return nullptr;
    size_t best = 0;
    // The strict comparison keeps the earlier entry at a tie: with 48 and 60, note 54 gets 48.
    for (size_t b = 1; b < entries.size(); ++b)
        if (std::abs (entries[b].note - note) < std::abs (entries[best].note - note))
            best = b;
    return &entries[best];
}
} // namespace Virodad::ZezarEzozo
