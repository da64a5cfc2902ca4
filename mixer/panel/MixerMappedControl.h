#pragma once

#include "widgets/MappedControlHelpers.h"

#include <functional>

// A mixer parameter that controller links can drive although no component
// of its own shows it: its value is reached through a getter and a setter
// (the mixer's setters raise intents). Message thread; held by value and
// never moved.
class MixerMappedControl : public MappedControlHelpers::KeyboardMappedControl
{
public:
    MixerMappedControl() = default;
    ~MixerMappedControl() override;

    void configure (juce::Component* boundsComponent, std::function<float()> getter, std::function<void (float)> setter,
                    float minimum, float maximum, float resetValue);

    void showContextMenu (juce::Point<int> screenPoint);
    void resetToDefault();

    juce::Component* getComponent() override { return owner; }
    void applyRelativeChange (double amount, bool inPercent) override;
    void setValueFromMapping (double value, double normalised, bool useNormalised) override;
    double getNormalisedValue() const override;

    juce::Component* owner = nullptr;
    std::function<float()> getValue;
    std::function<void (float)> setValue;
    float minValue = 0.0f, maxValue = 1.0f, defaultValue = 1.0f;

private:
    float clampValue (float v) const noexcept { return v < minValue ? minValue : (v < maxValue ? v : maxValue); }

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixerMappedControl)
};
