#pragma once

#include "widgets/MappedControlHelpers.h"

#include <functional>

namespace VirodadStore
{
class StateStore;
}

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

    // Every controller run (first value to 250 ms of quiet, or the control's
    // end) becomes one undo group of `label` in the store, which must outlive
    // the control. The group is closed only if this control opened it.
    void groupRunsAsUndoSteps (VirodadStore::StateStore& store, const juce::String& label);

    void showContextMenu (juce::Point<int> screenPoint);
    // The controller-link editor for this control.
    using MappedControlHelpers::KeyboardMappedControl::openControllerLinkDialog;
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
    bool runGroupOpen = false;
    float clampValue (float v) const noexcept { return v < minValue ? minValue : (v < maxValue ? v : maxValue); }

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixerMappedControl)
};
