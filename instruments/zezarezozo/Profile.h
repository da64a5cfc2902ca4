#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Virodad::ZezarEzozo
{
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The measured hardware profile: laws from 0..127 values to physical
// quantities, single-cycle spectra of the oscillator waves, responses and
// tunables. Immutable once parsed; shared by the engine, its snapshots and
// the process-wide cache of the embedded profile, and read from any thread.
struct Profile
{
    struct Anchor
    {
        int x = 0;
        double y = 0.0;
    };
    using Anchors = std::vector<Anchor>;

    struct Law
    {
        juce::String family;
        Anchors anchors;
        double dbPerStep = 0.0;
        double interceptDbfs = 0.0;
    };

    struct Wavetable
    {
        juce::String parameter;
        int value = 0;
        int note = 0;
        double f0Hz = 0.0;
        double levelDbfs = 0.0;
        std::vector<std::pair<float, float>> harmonics; // amplitude, phase (radians); entry k is harmonic k + 1
        int pw = -1;
        double pwFitWidth = -1.0;
        double pwFitErr = 1000000000.0;
    };

    struct HpfShelf
    {
        double fcHz = 0.0, gainDb = 0.0, slope = 1.0;
        bool valid = false;

        BiquadCoefficients coefficients (double sampleRate) const noexcept;
        double magnitudeDb (double sampleRate, double frequency) const noexcept;
    };

    // Looked up by name without making a juce::String, so the audio thread can ask.
    struct NameOrder
    {
        using is_transparent = void;
        bool operator() (const juce::String& a, const juce::String& b) const noexcept { return a.compare (b) < 0; }
        bool operator() (const juce::String& a, juce::StringRef b) const noexcept { return a.compare (b.text.getAddress()) < 0; }
        bool operator() (juce::StringRef a, const juce::String& b) const noexcept { return b.compare (a.text.getAddress()) > 0; }
    };
    std::map<juce::String, Law, NameOrder> laws;
    std::vector<Wavetable> wavetables;
    std::vector<std::pair<double, double>> outputResponse, noiseSpectrum;
    double filterEnvOctavesAtFull = 0.0;
    double filterCornerScale = 1.0;
    bool hasCvFall = false;
    Anchors cvFallT2Anchors, cvFallT3Anchors;
    double fallTimeScale = 1.0, pitchTimeScale = 1.0;
    bool lfoTriangle = false;
    bool vcaExpRates = false;
    double kT2Db = 40.0, kT3Db = 40.0, kT4Db = 40.0;
    std::vector<double> resGridCutoffs, resGridResonances;
    std::vector<std::vector<double>> resGridBiquadDb, resGridTrimDb, resGridQ, resGridFreqRatio;
    std::array<HpfShelf, 4> hpfShelves {};
    juce::String synthName;
    int poles = 3;
    Anchors cornerTail;

    // Loading: null with the error set on failure.
    static std::shared_ptr<const Profile> parse (const juce::String& text, juce::String& error);
    static std::shared_ptr<const Profile> loadFromFile (const juce::File& file, juce::String& error);
    static std::shared_ptr<const Profile> loadBundled (juce::String& error); // parsed once per process

    // Laws.
    const Law* findLaw (juce::StringRef name) const;
    static double interpolate (const Anchors& anchors, double x, bool geometric) noexcept;
    static double interpolateCorner (const Anchors& anchors, double x) noexcept;
    double lawValue (juce::StringRef name, double x, double fallback, bool* found = nullptr) const;
    double lawValueGeometric (juce::StringRef name, double x) const;
    double lawLevelDb (juce::StringRef name, double x, double fallback) const;

    double chorusDepthCents (double x) const;
    double chorusRateHz (double x) const;
    double lfoRateHz (double x) const;
    double lfoDelaySeconds (double x) const;
    double dcoEnvModCents (double x) const;
    double dcoLfoModCents (double x) const;
    double portamentoRate (double x) const;
    double pwmRateHz (double x) const;
    double vcfCornerHz (double x) const;
    double vcaLevelOffsetDb (double x) const;
    double fullLevelDbfs() const;

    // Wavetable queries.
    std::vector<const Wavetable*> wavetablesFor (const juce::String& parameter, int value) const;
    std::vector<const Wavetable*> pulseWidthSetFor (const juce::String& parameter, int value, int note) const;
    double outputResponseDb (double frequency) const noexcept;
};

// Taps of a linear-phase FIR that follows a (Hz, dB) response; unit energy.
std::vector<float> designResponseFir (const std::vector<std::pair<double, double>>& response, double sampleRate, int taps);
// One cycle of `size` samples additively from a wavetable's harmonics.
std::vector<float> renderHarmonics (const Profile::Wavetable& table, int size, int harmonicLimit, bool alignPhase);
} // namespace Virodad::ZezarEzozo
