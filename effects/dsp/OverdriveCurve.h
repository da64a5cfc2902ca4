#pragma once

// The overdrive's transfer curve for a sample x at drive 0..1 and a shape
// (1 hard clip, 2 biased tanh, 3 hot tanh, 4 asymmetric; others plain tanh):
// what its curve view draws. Any thread.
float overdriveCurve (float x, float drive, int shape) noexcept;
