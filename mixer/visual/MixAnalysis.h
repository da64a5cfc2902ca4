#pragma once

#include <array>
#include <complex>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

// What the visual mixer measures of one track's recent output: band powers of
// both channels and their correlation on a log-frequency band layout, and from
// them level, spectral centre and range, balance, stereo width and a check of
// the low end; plus the smoothing and ageing of a track's measurement between
// analyses. Pure functions and plain values; message thread (the samples are
// copies taken from the analysis tap).
namespace Virodad::VisualMixer
{
constexpr int maxBands = 60;
constexpr int panEnergyBins = 96;

struct MixAnalysisSettings
{
    int bandsPerOctave = 3;              // 1..6; the bands are 10 octaves of this many each
    double smoothingSeconds = 0.75;      // 0.1..2: how fast a track's bands follow a new analysis
    double silenceTimeoutSeconds = 0.2;  // 0.1..3: how long a silent track fades while playing
    double silenceThresholdDb = -80.0;   // -90..-30; quieter than this is no measurement
};

// The settings with every value inside its range.
MixAnalysisSettings clampedSettings (MixAnalysisSettings settings);

// The settings of the whole program, shared by every visual mixer: not saved, so each run
// starts at the defaults. Plain values, message thread only. A setter stores its value clamped;
// the functions below analyse with these unless given others.
const MixAnalysisSettings& mixAnalysisSettings();
void setBandsPerOctave (int);
void setSmoothingSeconds (double);
void setSilenceTimeoutSeconds (double);
void setSilenceThresholdDb (double);
int getBandsPerOctave();
double getSmoothingSeconds();
double getSilenceTimeoutSeconds();
double getSilenceThresholdDb();
void resetMixAnalysisSettings(); // every value back to its default
// Counts the changes, so a panel sees one made from another panel and measures afresh.
int mixAnalysisSettingsGeneration();

int bandCount (const MixAnalysisSettings& = mixAnalysisSettings());
// Band b covers 20 x 2^(b / bands per octave) Hz up to the next; b is clamped to the bands.
double bandLowerHz (int b, const MixAnalysisSettings& = mixAnalysisSettings());
double bandUpperHz (int b, const MixAnalysisSettings& = mixAnalysisSettings());
double bandCentreHz (int b, const MixAnalysisSettings& = mixAnalysisSettings());

// -1 fully left .. 1 fully right, from the two channels' powers.
float panFromPowers (float left, float right);
// 0 for identical channels .. 1 for unrelated or opposed ones, from the powers and cross power.
float widthFromPowers (float left, float right, float cross);
float spreadOf (float pan, float width);

struct BandPower
{
    float leftPower = 0.0f, rightPower = 0.0f, crossPower = 0.0f;
};
using BandPowers = std::array<BandPower, maxBands>;

struct MixAnalysisResult
{
    bool valid = false;
    float levelDb = -100.0f;              // the power of both channels together
    float centroidHz = 1000.0f;           // centre of the loud bands on a log-frequency axis
    float lowHz = 20.0f, highHz = 20480.0f; // the bands within 15 dB of the loudest
    float pan = 0.0f, width = 0.0f, spread = 0.0f;
    int peakBand = -1, bandCount = 0;
    std::array<float, maxBands> bandDb{}, bandPan{}, bandWidth{};
    bool lowEndOffCentre = false;         // below 150 Hz off to one side or wide
    float lowPan = 0.0f, lowWidth = 0.0f;
};

// Band powers of N frames of both channels from one complex FFT (left in the real
// part, right in the imaginary part, separated by conjugate symmetry). Keeps its
// transform, window and spectra between calls.
class StereoBandAnalyzer
{
public:
    explicit StereoBandAnalyzer (int windowOrder); // clamped to 10..13
    ~StereoBandAnalyzer();
    int size() const noexcept { return n; }
    // Zeroes all bands, then with both inputs and a positive rate adds each bin's powers
    // to the bands it overlaps, in proportion to the overlap; keeps both channels' spectra.
    void analyse (const float* left, const float* right, double sampleRate, BandPowers& out,
                  const MixAnalysisSettings& = mixAnalysisSettings());
    // Folds the last analysis's spectra into a 96-value curve of energy by pan (left to
    // right, 0 at -75 dB, 1 at -20 dB), each value moving toward the new one by the coefficient.
    void accumulatePanEnergy (double sampleRate, float* curve96, float coefficient) const;
    // Bins 0 .. N/2 of each channel from the last analysis (zeros before the first).
    // Only tests read them; the class itself works on the members.
    const std::vector<std::complex<float>>& leftSpectrum() const noexcept { return left; }
    const std::vector<std::complex<float>>& rightSpectrum() const noexcept { return right; }

private:
    int n;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<std::complex<float>> in, out, left, right;
    float normalisation;
};

MixAnalysisResult computeResult (const BandPowers&, const MixAnalysisSettings& = mixAnalysisSettings());

// A track's bands smoothed over time and the result made from them.
struct TrackMixAnalysis
{
    BandPowers smoothed{};
    MixAnalysisResult result;
    double lastUpdateSeconds = -1.0; // never

    double ageSeconds (double nowSeconds) const;
    bool isStale (double nowSeconds) const; // never updated, or older than 3 s
};

// Moves the smoothed bands toward new ones (at once the first time or after an invalid
// result) and remakes the result; false, changing nothing, for bands below the threshold.
bool updateTrackAnalysis (TrackMixAnalysis&, const BandPowers&, double nowSeconds,
                          const MixAnalysisSettings& = mixAnalysisSettings());
void resetTrackAnalysis (TrackMixAnalysis&);

// How strongly a measurement of this age is drawn: kept (dimmed after 3 s) while stopped,
// fading out over the silence timeout while playing.
float fadeFor (double ageSeconds, bool playing, const MixAnalysisSettings& = mixAnalysisSettings());

// n frames of both channels at the given rate in one go: the band analysis of the latest
// power of two frames (at least 1024, at most 8192) and its result. Kept for tests: the panel
// runs its own analyzer on the taps.
MixAnalysisResult analyseMix (const float* left, const float* right, int n, double sampleRate,
                              const MixAnalysisSettings& settings = mixAnalysisSettings());
} // namespace Virodad::VisualMixer
