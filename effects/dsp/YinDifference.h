#pragma once

#include <memory>

// The pitch tracker's difference function d(τ) = Σ_{j<W} (x[j] − x[j+τ])² for
// every lag at once, from a correlation on FFTW instead of W products per lag:
// d(τ) = r(0) + e(τ) − 2 c(τ), with r(0) the window's energy, e(τ) the lagged
// window's (running sums in double) and c(τ) their correlation. The result is
// kept inside the bounds the two energies allow, (√r(0) ∓ √e(τ))², so
// transform rounding never makes a lag look more periodic than it can be; a
// window of exact silence transforms to exact zeros, so while a frame fills
// from silence d(τ) is the lagged window's energy as the direct sum has it.
//
// Threads: construction, prepare and destruction off the audio thread (plans
// under the program's one planner lock); compute on the audio thread, which
// touches only the buffers made in prepare (FFTW's new-array execute
// allocates nothing).
class YinDifference
{
public:
    YinDifference();
    ~YinDifference();
    YinDifference (const YinDifference&) = delete;
    YinDifference& operator= (const YinDifference&) = delete;

    // Frames of frameSize samples, windows of windowSize (< frameSize). False
    // when FFTW made no plan; compute then does nothing.
    bool prepare (int frameSize, int windowSize);
    bool isReady() const noexcept;

    // d[0..maxLag] of one frame; maxLag at most frameSize − windowSize.
    void compute (const float* frame, int maxLag, float* d) noexcept;

private:
    struct State;
    std::unique_ptr<State> state;
};
