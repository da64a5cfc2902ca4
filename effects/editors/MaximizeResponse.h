#pragma once

#include <vector>

// The maximizer's small-signal frequency response as its editor draws it:
// linear magnitudes at the given frequencies for an amount (0..1), a sample
// rate and the mode (1 contour, anything else the all-pass voicing). The
// filters are designed exactly as the processor designs them. Any thread.
std::vector<float> computeContourResponse (const std::vector<double>& frequencies, float amount, double sampleRate);
std::vector<float> computeAllpassStageResponse (const std::vector<double>& frequencies, float amount, double sampleRate);
std::vector<float> computeMaximizeResponse (const std::vector<double>& frequencies, float amount, double sampleRate, int mode);
