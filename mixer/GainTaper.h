#pragma once

// The mixer's fader scale: silence at 0, unity at 0.8, the top of travel at
// +6.02 dB on tracks (gain 2) and +3.52 dB on the master (gain 1.5); below
// unity a fixed knee curve down to -65 dB.
struct GainTaper
{
    static constexpr float floorDb = -65.0f;
    static constexpr float unityPosition = 0.8f;

    float topDb = 6.0206f;

    float gainToPosition (float gain) const noexcept;
    float positionToGain (float position) const noexcept;
};

// The track (master false) or master fader's scale.
GainTaper makeFaderRange (bool master) noexcept;

// A linear gain in dB: -200 for silence, never below -200.
float gainToDb (float gain) noexcept;
