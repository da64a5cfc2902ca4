#pragma once

#include "Common/DelayTaps.h"
#include "effects/dsp/DelayBandSmear.h"
#include "effects/dsp/ZeroPageAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

// Up to 64 echoes of one channel: offsets into the ring and Catmull-Rom weights;
// group 0 is echo 1, group 1 echo 2, group 2 echoes 3-4 ... group 6 echoes 33-64.
using EchoTapTable = Virodad::DelayTapTable;

// The echo envelope at time t: linear attack, decay to the sustain level,
// then the release at once (the sustain is held for no time); every time in
// one unit. The delay editor draws its tap heights with it too.
float echoEnvelopeGain (double t, double attack, double decay, double sustain, double release) noexcept;

// The delay's signal path: two ten-second rings and a table of echoes at
// whole multiples of the delay period, each weighted by an ADSR envelope at
// the moment it sounds; no feedback. A new table crossfades in over 5 ms.
// With tone below 1 or drift above 0 the echoes run in seven groups through
// the colour stage. Driven only by its processor on the audio thread; the
// four level and colour targets are atomics.
//
// A reset clears the rings by forgetting them: only the samples written since
// are ever read, and a tap reaching further back reads silence. So neither a
// reset nor a second prepare at the same rate passes over seconds of memory.
//
// The rings are mapped for ten seconds but used, and backed, only as far
// back as an echo can reach (`echoReachSeconds`), so a render backs and frees
// a fraction of the memory; an echo reads the same samples as from a full
// ring. Settings that reach further lengthen the used part in place at the
// next table rebuild, keeping the history, without allocating; the setting
// thread backs the longer part beforehand (`offerReach`).
class AdsrEchoEngine
{
public:
    static constexpr int chunkSize = 256;
    static constexpr double fullReachSeconds = 10.0;

    AdsrEchoEngine();

    // How far back the echoes of these settings can read, for any delay time
    // of the time range: the envelope plus its 100 ms and the longest period,
    // and the whole ten seconds when the period follows the tempo.
    static double echoReachSeconds (float attackMs, float decayMs, float releaseMs, bool tempoSync) noexcept;

    void prepare (double sampleRate, double reachSeconds = fullReachSeconds);
    // Setting thread, while blocks may run: backs the rings as far as
    // `reachSeconds`, so lengthening them faults no page in on the audio thread.
    void offerReach (double reachSeconds) noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void reset() noexcept;
    void rebuildTaps() noexcept;

    double echoDelaySamples (float ms, int division) const noexcept;
    float echoEnvelopeAt (double seconds) const noexcept;
    void buildEchoTaps (double delaySamples, EchoTapTable& table) const noexcept;

    const EchoTapTable& currentTable (int channel) const noexcept { return taps.current[(size_t)channel]; }
    bool crossfading() const noexcept { return taps.crossfadePosition < 1.0f; }
    int capacity() const noexcept { return capacitySamples; }
    // Kept for tests: they check the ring and colour stage follow prepare.
    int ringSamples() const noexcept { return ringLength; }
    const DelayBandSmear& colourStage() const noexcept { return colour; }

    // Settings the processor stores.
    float timeLeftMs = 500.0f, timeRightMs = 500.0f;
    std::atomic<float> echoVolumeTarget{0.5f}, dryWetTarget{0.5f}, darknessTarget{0.0f}, driftTarget{0.0f};
    float attackMs = 0.0f, decayMs = 200.0f, sustain = 0.5f, releaseMs = 1000.0f;
    bool tempoSync = false;
    int divisionLeft = 2, divisionRight = 2;
    double tempo = 120.0;
    bool rebuildRequested = true;

private:
    using Ring = std::vector<float, ZeroPageAllocator<float>>;
    void prefetchTaps (int count) const noexcept;
    static int ringLengthFor (double sampleRate, double reachSeconds) noexcept;
    void lengthenRings (int length) noexcept;

    double sampleRate = 44100.0;
    int capacitySamples = 0;
    int ringLength = 0;
    std::array<Ring, 2> rings;
    int backedLength = 0; // preparing and setting thread: how much of the rings is backed
    int writeIndex = 0;
    // The tap tables, the crossfade and the grouped wet signal. Its `filled`
    // counts the samples written since the reset, up to the ring length;
    // during a chunk's render only those before the chunk.
    Virodad::DelayTapState taps;
    juce::SmoothedValue<float> echoVolume, dryWet, darkness, drift;
    float appliedDarkness = 0.0f, appliedDrift = 0.0f;
    bool rebuildPending = false;
    bool firstBlock = true;
    DelayBandSmear colour;
    // The colour stage is each tap group's processor.
    struct ColourGroups final : Virodad::DelayTapGroupProcessor
    {
        DelayBandSmear* colour = nullptr;
        void processGroup (int channel, int group, float* samples, int count) noexcept override
        {
            colour->processBand (channel, group, samples, count);
        }
        void resetGroup (int channel, int group) noexcept override { colour->clearBand (channel, group); }
    } colourGroups;
    std::array<std::array<float, chunkSize>, 2> newWet{}, oldWet{};
    static_assert (chunkSize <= Virodad::DelayTapState::maxBlock);
};
