#pragma once

#include "widgets/MappedKnob.h"

// The vertical fader in decibels of the instrument panels and effect
// editors; its travel follows the tapered law of VolumeTaper.
class VerticalDbVolumeSlider : public juce::Component
{
public:
    class ResettableSlider : public MappedKnob
    {
    public:
        using MappedKnob::MappedKnob;
    };

    VerticalDbVolumeSlider();

    // Keeps minDb in -100..19.9 and maxDb in minDb + 0.1 .. 20.
    void setDbRange (float newMinDb, float newMaxDb);
    float getMinDb() const noexcept { return minDb; }
    float getMaxDb() const noexcept { return maxDb; }

    ResettableSlider& getSlider() noexcept { return slider; }

    void resized() override;

private:
    void applyTaperedRange();

    float minDb = -100.0f;
    float maxDb = 20.0f;
    ResettableSlider slider;
};
