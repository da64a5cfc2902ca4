#pragma once

#include "effects/editors/OutputVisualizerAnalysis.h"
#include "widgets/TriggeredScope.h"

// The toolbar output view's oscilloscope: a triggered two-channel scope that
// drains a stereo FIFO (right first, then left) which the shell fills with
// every frame it reads from the master tap. Message thread only: the feed
// pushes on the view's tick and the same tick drains, so the FIFO needs no
// hand-off between threads.
class OutputScopeView final : public TriggeredScope
{
public:
    static constexpr int fifoFrames = 8192;

    OutputScopeView();

    // right may be null (a mono signal).
    void push (const float* left, const float* right, int n) noexcept { fifo.pushScopeSamples (left, right, n); }
    // Trace colours from the current theme, when it changed since the last call.
    void applyThemeColours();

private:
    OutputScopeFifo fifo{fifoFrames};
    juce::uint64 coloursGeneration = 0;
    bool coloursSet = false;
};
