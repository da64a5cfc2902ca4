#pragma once

#include <array>

// Five normalised drawbar registrations of the additive organ oscillator:
// per row the amplitude of each partial, in the column order of drawbarPartials.
using SynthDrawbarTable = std::array<std::array<double, 9>, 5>;
// The shift-register noise oscillator's five modes: entries 0..4 the mean of
// each mode's +-1 output over one period, entries 5..9 its output gain.
using SynthNoiseBiasTable = std::array<double, 10>;

// Tables of the synth voice's oscillators, computed once by static
// initialisers before any audio runs and never written again, so the audio
// thread reads them without a lock.
namespace SynthOscillatorTables
{
// Multiples of half the note frequency (the footages 16', 5 1/3', 8', 4',
// 2 2/3', 2', 1 3/5', 1 1/3', 1').
constexpr std::array<int, 9> drawbarPartials{1, 3, 2, 4, 6, 8, 10, 12, 16};

// Drawbar settings 0..8: flute, then jazz and gospel settings, then the full organ.
constexpr std::array<std::array<int, 9>, 5> drawbarSettings{{
    {0, 0, 8, 4, 0, 0, 0, 0, 0},
    {8, 8, 8, 0, 0, 0, 0, 0, 0},
    {8, 8, 8, 6, 3, 0, 0, 0, 0},
    {8, 0, 8, 0, 0, 0, 0, 0, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8},
}};

struct LfsrMode
{
    int width;         // register bits
    int tap;           // feedback: bit 0 XOR bit tap, into the top bit
    int clockMultiple; // register clock = note frequency x this
};
constexpr std::array<LfsrMode, 5> lfsrModes{{{4, 1, 15}, {5, 2, 31}, {15, 6, 93}, {9, 4, 64}, {15, 1, 64}}};

// Each registration scaled to an RMS of at most 0.35 and a peak of at most 0.9.
void buildDrawbarRegistrations (SynthDrawbarTable& table) noexcept;
// Walks each register from state 1 for one period; the gain keeps the
// mean-removed output at an RMS of 0.6 unless its peak would pass 0.9.
void measureLfsrModes (SynthNoiseBiasTable& table) noexcept;

extern const SynthDrawbarTable drawbarRegistrations;
extern const SynthNoiseBiasTable lfsrModeStatistics;
} // namespace SynthOscillatorTables
