#pragma once

#include "widgets/MappedKnob.h"

// The vertical fader in decibels of the instrument panels and effect
// editors; its travel follows the tapered law of VolumeTaper. Owners listen
// through onValueChange and onGesture, never through the inner slider's own
// callbacks, which the fader keeps for its read-out.
class VerticalDbVolumeSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    // The new gain in dB after every change of the value.
    std::function<void (float)> onValueChange;
    // True when a drag starts, false when it ends: one undo step per drag.
    std::function<void (bool)> onGesture;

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

    // Keeps minDb in -100..19.9 and maxDb in minDb + 0.1 .. 20; the value
    // moves inside without notification.
    void setDbRange (float newMinDb, float newMaxDb);
    // Values at or below it (plus 0.001) read "-inf".
    void setSilenceFloorDb (float db);
    float getSilenceFloorDb() const noexcept { return silenceFloorDb; }
    // "-inf" at the floor, else the number with 2, 1 or no decimals.
    static juce::String valueText (double db, float silenceFloorDb);
    // The inner knob's read-out: "Effect Output: <value> dB (...)".
    void refreshTooltip();
    float getMinDb() const noexcept { return minDb; }
    float getMaxDb() const noexcept { return maxDb; }

    ResettableSlider& getSlider() noexcept { return slider; }

    void resized() override;
    // Takes the fill colour from fillColourProvider (when set) on every look change.
    void lookAndFeelChanged() override;
    // Stores the provider and takes its colour at once.
    void setFillColourProvider (std::function<juce::Colour()> provider);

    std::function<juce::Colour()> fillColourProvider;

private:
    void applyTaperedRange();

    float minDb = -100.0f;
    float maxDb = 20.0f;
    float silenceFloorDb = -100.0f;
    SliderLookAndFeel look;
    ResettableSlider slider;
};
