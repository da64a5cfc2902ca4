/*
 * Lets controller links read and move a mixer value through the getter and setter passed to
 * configure. Until configure runs both are empty, so changes are ignored and the normalised
 * reading is 0. Incoming changes end in the setter, and the gesture callbacks wrap a run of them
 * in one store transaction.
 */
#include "mixer/panel/MixerMappedControl.h"

#include "store/StateStore.h"

MixerMappedControl::~MixerMappedControl()
{
    // A run cut off here closes its undo group while this control is whole.
    endCcGesture();
    masterReference.clear();
    setValue = nullptr;
    getValue = nullptr;
}

void MixerMappedControl::configure (juce::Component* boundsComponent, std::function<float()> getter,
                                    std::function<void (float)> setter, float minimum, float maximum, float resetValue)
{
    owner = boundsComponent;
    getValue = std::move (getter);
    setValue = std::move (setter);
    minValue = minimum;
    maxValue = maximum;
    defaultValue = resetValue;
}

void MixerMappedControl::groupRunsAsUndoSteps (VirodadStore::StateStore& store, const juce::String& label)
{
    // The callbacks live in this control, so `this` is alive whenever they run.
    auto* s = &store;
    onGestureBegin = [this, s, label] {
        // The flag pairs begin with end: a repeated begin opens no second transaction, and an end
        // without a begin closes none.
        if (!runGroupOpen)
        {
            runGroupOpen = true;
            s->beginTransaction (label);
        }
    };
    onGestureEnd = [this, s] {
        if (runGroupOpen)
        {
            runGroupOpen = false;
            s->endTransaction();
        }
    };
}

void MixerMappedControl::showContextMenu (juce::Point<int> screenPoint)
{
    showStandardContextMenu (screenPoint, [this] { resetToDefault(); });
}

void MixerMappedControl::resetToDefault()
{
    if (setValue)
        setValue (defaultValue);
}

void MixerMappedControl::applyRelativeChange (double amount, bool inPercent)
{
    if (!getValue || !setValue)
        return;
    // A percentage is taken of the whole range: 10 percent on -1 to 1 is a step of 0.2, so 0.5
    // becomes 0.7. A plain amount is added as it is.
    const double step = inPercent ? amount / 100.0 * (maxValue - minValue) : amount;
    setValue (clampValue ((float)(getValue() + step)));
}

void MixerMappedControl::setValueFromMapping (double value, double normalised, bool useNormalised)
{
    if (!setValue)
        return;
    setValue (useNormalised ? (float)(minValue + ((double)maxValue - minValue) * normalised) : clampValue ((float)value));
}

double MixerMappedControl::getNormalisedValue() const
{
    // An empty range would divide by zero, so it reads as 0. On -1 to 1, a value of 0.5 gives 1.5
    // / 2 = 0.75.
    if (!getValue || minValue >= maxValue)
        return 0.0;
    return juce::jlimit (0.0, 1.0, ((double)getValue() - minValue) / ((double)maxValue - minValue));
}
