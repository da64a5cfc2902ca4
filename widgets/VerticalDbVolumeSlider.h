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

    // The fader's own look: a dark track filled from the bottom, the unity line and a cap.
    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        juce::Colour fillColour{0xff58a7ff};
        int capStyle = 0; // 1 = the metal fader cap

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float pos, float minPos,
                               float maxPos, juce::Slider::SliderStyle, juce::Slider&) override;
    };

    VerticalDbVolumeSlider();
    ~VerticalDbVolumeSlider() override;
    SliderLookAndFeel& getLook() noexcept { return look; }

    // Keeps minDb in -100..19.9 and maxDb in minDb + 0.1 .. 20.
    void setDbRange (float newMinDb, float newMaxDb);
    float getMinDb() const noexcept { return minDb; }
    float getMaxDb() const noexcept { return maxDb; }

    ResettableSlider& getSlider() noexcept { return slider; }

    void resized() override;
    // Takes the fill colour from colourProvider (when set) on every look change.
    void lookAndFeelChanged() override;

    std::function<juce::Colour()> colourProvider;

private:
    void applyTaperedRange();

    float minDb = -100.0f;
    float maxDb = 20.0f;
    SliderLookAndFeel look;
    ResettableSlider slider;
};
