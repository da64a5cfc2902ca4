#include "widgets/VerticalDbVolumeSlider.h"

#include "widgets/VolumeTaper.h"

VerticalDbVolumeSlider::VerticalDbVolumeSlider()
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    addAndMakeVisible (slider);
    applyTaperedRange();
}

void VerticalDbVolumeSlider::setDbRange (float newMinDb, float newMaxDb)
{
    minDb = juce::jlimit (-100.0f, 19.9f, newMinDb);
    maxDb = juce::jlimit (minDb + 0.1f, 20.0f, newMaxDb);
    applyTaperedRange();
}

void VerticalDbVolumeSlider::applyTaperedRange()
{
    const float lo = minDb, hi = maxDb;
    // The law uses the captured bounds, not the start and end the range passes in.
    juce::NormalisableRange<double> range (
        lo, hi,
        [lo, hi] (double, double, double position)
        { return (double)Virodad::VolumeTaper::positionToDb ((float)position, lo, hi); },
        [lo, hi] (double, double, double db)
        { return (double)Virodad::VolumeTaper::dbToPosition ((float)db, lo, hi); });
    range.interval = 0.1;
    slider.setNormalisableRange (range);

    const double zero = lo > 0.0f ? lo : (hi < 0.0f ? hi : 0.0);
    slider.setDoubleClickReturnValue (true, zero, juce::ModifierKeys::altModifier);
}

void VerticalDbVolumeSlider::resized()
{
    slider.setBounds (getLocalBounds());
}
