#pragma once

// A strip meter's peak follower: holds the highest level for 50 ms, then
// lets it fall at 30 dB per second; latches a clip above 0 dBFS until
// cleared. Times are seconds on the caller's clock. Message thread.
class LevelTracker
{
public:
    static constexpr float floorDb = -100.0f;
    static constexpr double holdSeconds = 0.05;
    static constexpr float decayDbPerSecond = 30.0f;

    void trackSample (float linear, double nowSeconds) noexcept;
    float getLevel (double nowSeconds) const noexcept;
    bool getClip() const noexcept { return clip; }
    void clearClip() noexcept { clip = false; }

private:
    float peakDb = floorDb;
    double peakTime = -1.0e9;
    bool clip = false;
};
