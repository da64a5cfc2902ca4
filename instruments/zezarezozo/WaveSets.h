#pragma once

#include "instruments/zezarezozo/Profile.h"

#include <optional>
#include <vector>

namespace Virodad::ZezarEzozo
{
constexpr int waveTableSize = 2048;

// Band-limited single cycles of one oscillator setting, one per measured note
// and interpolated ones every 3 semitones between; a voice plays the nearest.
struct WaveSet
{
    bool valid = false;
    double gain = 1.0;
    std::vector<int> notes;
    std::vector<std::vector<float>> tables;
    std::vector<double> ratios;

    struct Choice
    {
        const std::vector<float>* table = nullptr;
        double ratio = 1.0;
    };
    Choice tableForNote (int note) const noexcept;
};

// Tables captured at several pulse widths, per measured note.
struct PwmWaveSet
{
    struct Entry
    {
        int note = 60;
        double ratio = 1.0;
        std::vector<double> positions;
        std::vector<std::vector<float>> tables;
    };
    bool valid = false;
    std::vector<Entry> entries;

    const Entry* entryForNote (int note) const noexcept;
};

struct PulseCaptureProbe
{
    bool found = false, isStatic = false, fitted = false;
};

double equalTemperedHz (int note) noexcept;
WaveSet buildWaveSet (const Profile& profile, const juce::String& parameter, int value, double levelDb,
                      const Profile::HpfShelf* shelf, double sampleRate);
PwmWaveSet buildPwmWaveSet (const Profile& profile, const juce::String& parameter, int value,
                            const Profile::HpfShelf* shelf, double sampleRate);
PulseCaptureProbe probePulseCaptures (const Profile& profile, const juce::String& parameter, int value);
} // namespace Virodad::ZezarEzozo
