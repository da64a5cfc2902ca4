#pragma once

#include <algorithm>
#include <vector>

// A delay line of the reverb networks: read the sample written d samples ago
// (before this sample's write), then write and advance. Sized in prepare only.
struct ReverbDelayLine
{
    std::vector<float> buffer;
    int writeIndex = 0;
    int delay = 2;

    void allocate (int length) { buffer.assign ((size_t)std::max (length, 4), 0.0f), writeIndex = 0; }
    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }
    int size() const noexcept { return (int)buffer.size(); }

    float read (int d) const noexcept
    {
        int i = writeIndex - d;
        while (i < 0)
            i += size();
        return buffer[(size_t)i];
    }
    // Linear interpolation between the neighbouring samples, d clamped to 1..size - 2.
    float readFractional (float d) const noexcept
    {
        d = std::clamp (d, 1.0f, (float)size() - 2.0f);
        const int whole = (int)d;
        const float t = d - (float)whole;
        return read (whole) + (read (whole + 1) - read (whole)) * t;
    }
    float output() const noexcept { return read (delay); }
    void write (float v) noexcept
    {
        buffer[(size_t)writeIndex] = v;
        if (++writeIndex == size())
            writeIndex = 0;
    }
    // The lattice all-pass v = x + c d, y = d - c v, with d the delayed sample.
    float allPass (float x, float c) noexcept
    {
        const float d = output();
        const float v = x + c * d;
        write (v);
        return d - c * v;
    }
};

// A unit phasor (sin, cos) rotated once per sample.
struct ReverbPhasor
{
    float x = 0.0f, y = 1.0f; // sine, cosine
    float s = 0.0f, c = 1.0f;
    float startX = 0.0f, startY = 1.0f;

    void setup (double sampleRate, double hz, double phase) noexcept;
    void restart() noexcept { x = startX, y = startY; }
    void rotate() noexcept
    {
        const float nx = x * c + y * s;
        y = y * c - x * s;
        x = nx;
    }
    // Back to unit length; to phase 0 when it has collapsed.
    void renormalise (float floor) noexcept;
};
