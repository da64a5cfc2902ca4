#pragma once

// One second-order section of a drawn filter curve: low-pass, high-pass,
// band-pass or notch at a frequency and Q, optionally followed by an extra
// stage of the same kind at Q 1/sqrt 2. Its magnitude is that of the
// trapezoidal state-variable design the filter effect runs (the analogue
// prototype with the frequency pre-warped to the sample rate), so a curve
// drawn from it is what the processor does (its band-pass peaks at Q, as
// the effect's band output does). Message thread.
class FilterSection
{
public:
    enum Kind
    {
        none = 0,
        lowPass = 1,
        highPass = 2,
        bandPass = 3,
        notch = 4
    };

    void prepare (double newSampleRate, int newExtraStages) noexcept;
    void setKind (int newKind) noexcept;
    // Stores the three values; the gain's dB (at least -100) is kept for
    // kinds that use it.
    void setParameters (float newFrequency, float newQ, float newGain) noexcept;
    // The linear magnitude at a frequency (0 with no kind set).
    double magnitudeAt (double hz) const noexcept;

    int getKind() const noexcept { return kind; }
    float getFrequency() const noexcept { return frequency; }
    float getQ() const noexcept { return q; }
    float getGainDb() const noexcept { return gainDb; }

private:
    double stageMagnitude (double hz, double stageQ) const noexcept;
    int kind = none, extraStages = 0;
    double sampleRate = 44100.0;
    float frequency = 1000.0f, q = 0.70710677f, gain = 1.0f, gainDb = 0.0f;
};
