/*
 * Implements a slider that can show a position other than its stored value and lets the user edit
 * a modulator's depth on it. Links, the host and parameter display share one overlay, a proportion
 * (-1 for none) with a mode: 1 for a link or host position, 2 for parameter display. A knob's own
 * modulator has separate state, which wins when the effective value is asked for. User edits of
 * the value drop the overlay and go through the slider's setValue, whose valueChanged reports the
 * parameter and the read-out. Painting draws a cached slider body first and the arcs, bars and
 * depth text over it. The static functions at the end hand callbacks to the knobs of a component
 * tree.
 */
#include "widgets/MappedKnob.h"

#include "theme/ThemePalette.h"
#include "widgets/KnobValueText.h"
#include "widgets/ThemedDialog.h"

#include <cmath>

namespace
{
constexpr float depthPerPixel = 0.005f; // 200 pixels upwards for +1
constexpr float depthPerWheel = 0.05f;
constexpr juce::uint32 hoverWindowMs = 400;

bool ctrlOrAlt (const juce::ModifierKeys& mods)
{
    return mods.isCtrlDown() || mods.isAltDown();
}
} // namespace

MappedKnob::MappedKnob() : MappedKnob (juce::String()) {}

MappedKnob::MappedKnob (const juce::String& componentName) : juce::Slider (componentName)
{
    // Lets the rotary glow draw beyond the bounds; alphaChanged takes this back while the knob is
    // see-through.
    setPaintingIsUnclipped (true);
    setRepaintsOnMouseActivity (true);
    applyValuePopupSetting();
    applyDefaultColours();
}

MappedKnob::~MappedKnob() = default;

std::atomic<bool>& MappedKnob::valuePopupEnabled()
{
    // One switch for the whole process, off at first. A knob reads it when built, entered or
    // pressed, so a change reaches an existing knob at the next hover or press.
    static std::atomic<bool> enabled{false};
    return enabled;
}

std::function<bool()>& MappedKnob::valuePopupSuppressed()
{
    static std::function<bool()> suppressed;
    return suppressed;
}

void MappedKnob::applyValuePopupSetting()
{
    // The suppressing function is optional and is asked only while the switch is on.
    const bool on = valuePopupEnabled().load() && !(valuePopupSuppressed() && valuePopupSuppressed()());
    setPopupDisplayEnabled (on, on, nullptr, on ? 1000 : -1);
}

void MappedKnob::applyDefaultColours()
{
    const auto& palette = ThemePalette::instance();
    setColour (rotarySliderFillColourId, palette.accent.primary);
    setColour (backgroundColourId, palette.accent.primary);
    setColour (rotarySliderOutlineColourId, palette.knob.arcBackground);
}

void MappedKnob::applyNeutralColours()
{
    const auto& palette = ThemePalette::instance();
    // The accent green without its saturation, and that grey brightened.
    const auto grey = juce::Colour (0xff33cc99).withSaturation (0.0f);
    setColour (rotarySliderFillColourId, grey);
    setColour (rotarySliderOutlineColourId, palette.knob.arcBackground);
    setColour (backgroundColourId, grey.brighter (0.2f));
}

// Falls back from the component name to the component id, the parameter id, the last part of the
// controller target id and finally "Value". A target id "a/b/cutoff" reads "Cutoff".
juce::String MappedKnob::getDisplayName() const
{
    auto name = getName();
    if (name.isEmpty())
        name = getComponentID();
    if (name.isEmpty())
        name = parameterId;
    if (name.isEmpty())
    {
        const auto id = getControllerTargetId();
        name = id.containsChar ('/') ? id.fromLastOccurrenceOf ("/", false, false) : id;
    }
    if (name.isEmpty())
        name = "Value";
    return name.substring (0, 1).toUpperCase() + name.substring (1);
}

// ---- value operations --------------------------------------------------------

// juce::Slider's conversions are not const, though they change nothing.
double MappedKnob::valueAt (double proportion) const
{
    return const_cast<MappedKnob*> (this)->proportionOfLengthToValue (proportion);
}

double MappedKnob::proportionOf (double value) const
{
    return const_cast<MappedKnob*> (this)->valueToProportionOfLength (value);
}

double MappedKnob::getEffectiveValue() const
{
    // Modulation comes before the overlay, and the overlay before the stored value. Both hold
    // slider positions, so they pass through the slider's skew to become values.
    if (ownedModulationActive)
        return valueAt (modulatedProportion);
    if (pendingProportion >= 0.0f)
        return valueAt (pendingProportion);
    return getValue();
}

// Resets the position and its mode together, since a mode without a position has no meaning. It
// neither repaints nor calls onDisplayedProportionChange.
void MappedKnob::clearPendingDisplay()
{
    pendingProportion = -1.0f;
    pendingMode = 0;
}

void MappedKnob::setValueFromHost (double value, juce::NotificationType notification)
{
    // While the knob's own modulation is showing, a host value is dropped and the stored value
    // stays the base of the modulation.
    if (ownedModulationActive)
        return;
    // With an overlay up, the host moves only the overlay: no notification goes out and getValue()
    // keeps its number. On a linear 0..100 knob storing 50 with the overlay at 0.8, a host value
    // of 30 moves the overlay to 0.3. Mode 2 is kept.
    if (pendingProportion >= 0.0f)
    {
        const auto clamped = juce::jlimit (getMinimum(), getMaximum(), value);
        pendingProportion = (float)juce::jlimit (0.0, 1.0, valueToProportionOfLength (clamped));
        if (pendingMode == 0)
            pendingMode = 1;
        repaintKnob();
        return;
    }
    setValue (value, notification);
}

// Maps the parameter's own 0..1 scale to a value, which is not the slider's position. Kind 1 is
// logarithmic: 0.5 on 20..20000 gives 20 * 1000^0.5, about 632. It needs a minimum above zero;
// otherwise the scale is linear.
double MappedKnob::interpolateParameterValue (double normalised) const
{
    const double lo = getMinimum(), hi = getMaximum();
    normalised = juce::jlimit (0.0, 1.0, normalised);
    if (parameterScaleKind == 1 && lo > 0.0 && hi > lo)
        return lo * std::pow (hi / lo, normalised);
    return lo + (hi - lo) * normalised;
}

// The inverse of interpolateParameterValue: about 632 on a logarithmic 20..20000 gives 0.5. An
// empty range returns 0 first, because both formulas would divide by zero.
double MappedKnob::normaliseParameterValue (double value) const
{
    const double lo = getMinimum(), hi = getMaximum();
    if (!(hi > lo))
        return 0.0;
    value = juce::jlimit (lo, hi, value);
    if (parameterScaleKind == 1 && lo > 0.0)
        return juce::jlimit (0.0, 1.0, std::log (value / lo) / std::log (hi / lo));
    return juce::jlimit (0.0, 1.0, (value - lo) / (hi - lo));
}

// A negative or NaN input means there is nothing to show. So does a position within 0.001 of the
// stored one, which keeps an overlay from lying on the knob's own marker.
void MappedKnob::showParameterDisplayValue (float normalisedParameterValue)
{
    float proportion = -1.0f;
    if (normalisedParameterValue >= 0.0f && getMaximum() > getMinimum())
    {
        // Goes from parameter scale to value to slider position, because the two scales can
        // differ: 0.5 on a logarithmic 20..20000 is about 632, which a slider without skew shows
        // near 0.03.
        proportion = (float)valueToProportionOfLength (interpolateParameterValue (normalisedParameterValue));
        if (std::abs (proportion - (float)valueToProportionOfLength (getValue())) <= 0.001f)
            proportion = -1.0f;
    }
    setPendingDisplay (proportion);
}

void MappedKnob::setPendingDisplay (float proportion)
{
    // The press dropped the overlay; updates that arrive while the button is held must not bring
    // it back under the user's hand.
    if (isMouseButtonDown())
        return;
    // A knob with its own modulator shows that one's movement instead, so any position asked for
    // here turns into "none".
    const float target = (proportion < 0.0f || hasOwnedModulator) ? -1.0f : std::min (proportion, 1.0f);
    // No modulation or automation to show: a position a link or the host put
    // up stays until the control is used or its links change.
    if (target < 0.0f && pendingMode == 1)
        return;
    if (std::abs (target - pendingProportion) > 0.0005f)
    {
        pendingProportion = target;
        pendingMode = target < 0.0f ? 0 : 2;
        if (onDisplayedProportionChange)
            onDisplayedProportionChange (target);
        repaintKnob();
        return;
    }
    // The position hardly moved, but who owns it may have changed. A link's overlay at 0.5 that
    // meets a target of 0.5 becomes mode 2, so that a later "none" can remove it; in mode 1 it
    // would stay.
    pendingMode = pendingProportion < 0.0f ? 0 : (target >= 0.0f ? 2 : pendingMode);
}

// The offset is in the parameter's 0..1 scale, and one within 0.0001 of zero ends the modulation.
// The stored value is never written; only the shown position and its callback follow.
void MappedKnob::setOwnedModulationOffset (float offset)
{
    const bool wasActive = ownedModulationActive;
    ownedModulationActive = std::abs (offset) > 0.0001f;
    if (ownedModulationActive)
    {
        modulationBaseProportion = (float)valueToProportionOfLength (getValue());
        float modulated;
        // The offset is added in parameter scale, so it has equal musical weight along a
        // logarithmic range: on 20..20000, value 200 is 1/3, and an offset of 1/3 shows 2000.
        // Without a range the slider position is shifted directly.
        if (getMaximum() > getMinimum())
            modulated = (float)valueToProportionOfLength (
                interpolateParameterValue (juce::jlimit (0.0, 1.0, normaliseParameterValue (getValue()) + offset)));
        else
            modulated = juce::jlimit (0.0f, 1.0f, modulationBaseProportion + offset);
        // Steps of 0.001 or less are skipped to save repaints. The first one after a pause must
        // pass anyway: the position was reset to 0, so a new position near 0 would otherwise look
        // unchanged.
        if (!wasActive || std::abs (modulated - modulatedProportion) > 0.001f)
        {
            modulatedProportion = modulated;
            if (onDisplayedProportionChange)
                onDisplayedProportionChange (modulated);
            repaintKnob();
        }
    }
    else if (wasActive)
    {
        modulatedProportion = 0.0f;
        modulationBaseProportion = -1.0f;
        // -1 tells the receiver that no modulated position is shown any more.
        if (onDisplayedProportionChange)
            onDisplayedProportionChange (-1.0f);
        repaintKnob();
    }
}

// Drops the modulation state like a zero offset does, but without telling
// onDisplayedProportionChange, and it repaints even when nothing was active.
void MappedKnob::clearOwnedModulationDisplay()
{
    ownedModulationActive = false;
    modulatedProportion = 0.0f;
    modulationBaseProportion = -1.0f;
    repaintKnob();
}

// The knob holds the owner's flag weakly. The callback runs only while somebody still keeps the
// flag and it reads true, so an owner that has gone is not called even if it never cleared its
// callback.
void MappedKnob::setOwnedModulatorDepthCallback (const std::shared_ptr<std::atomic<bool>>& alive,
                                                 std::function<void (float)> callback)
{
    ownedModulatorAlive = alive;
    std::weak_ptr<std::atomic<bool>> weakFlag = alive;
    onOwnedModulatorDepthChange = [weakFlag, callback = std::move (callback)] (float depth)
    {
        if (auto flag = weakFlag.lock(); flag != nullptr && flag->load() && callback)
            callback (depth);
    };
}

void MappedKnob::clearOwnedModulatorDepthCallback (const std::shared_ptr<std::atomic<bool>>& alive)
{
    auto held = ownedModulatorAlive.lock();
    // Clears only for the owner that installed the callback, or when that owner's flag is gone. An
    // old owner that is torn down late thus cannot remove the callback of a newer one.
    if (held == nullptr || held == alive)
    {
        ownedModulatorAlive.reset();
        onOwnedModulatorDepthChange = nullptr;
    }
}

// Steps from the stored value, not from the overlay. The value changes at once while listeners
// hear of it later, so quick steps add up and may reach them as one change.
void MappedKnob::applyRelativeChange (double amount, bool isPercent)
{
    const double range = getMaximum() - getMinimum();
    if (!(range > 0.0))
        return;
    clearPendingDisplay();
    // A percentage is taken of the whole range: 5 percent on -60..0 moves by 3.
    const double delta = isPercent ? amount / 100.0 * range : amount;
    setValue (juce::jlimit (getMinimum(), getMaximum(), getValue() + delta), juce::sendNotificationAsync);
}

// The normalised input is a slider position and follows the skew; the plain one is already a
// value.
void MappedKnob::setValueFromMapping (double value, double normalised, bool useNormalised)
{
    const double target = useNormalised ? proportionOfLengthToValue (juce::jlimit (0.0, 1.0, normalised)) : value;
    // Must come before setValue, which notifies synchronously: a listener that asks for the
    // effective value would otherwise still get the old overlay.
    clearPendingDisplay();
    setValue (juce::jlimit (getMinimum(), getMaximum(), target), juce::sendNotificationSync);
}

// Shows the level as an overlay and leaves the stored value alone. With 20 stored on a linear
// 0..100 knob, a normalised 0.7 makes getEffectiveValue() return 70, unless the knob's own
// modulation is active, while getValue() stays 20.
void MappedKnob::setValueFromSidechain (double value, double normalised, bool useNormalised)
{
    const double target = useNormalised ? proportionOfLengthToValue (juce::jlimit (0.0, 1.0, normalised)) : value;
    const double clamped = juce::jlimit (getMinimum(), getMaximum(), target);
    pendingProportion = (float)juce::jlimit (0.0, 1.0, valueToProportionOfLength (clamped));
    pendingMode = 1;
    // Called by hand because setValue is not used. Slider listeners and valueChanged() do not run,
    // so no parameter change is reported; a receiver has to read getEffectiveValue() to see the
    // level.
    if (onValueChange)
        onValueChange();
    if (onDisplayedProportionChange)
        onDisplayedProportionChange (pendingProportion);
    repaintKnob();
}

double MappedKnob::getNormalisedValue() const
{
    // This is the slider's position including its skew, not the parameter scale of
    // normaliseParameterValue.
    return proportionOf (getValue());
}

void MappedKnob::cancelTakeover()
{
    clearPendingDisplay();
}

double MappedKnob::getDisplayedNormalisedValue() const
{
    // Unlike getEffectiveValue, this leaves the knob's own modulation out.
    return pendingProportion >= 0.0f ? (double)pendingProportion : getNormalisedValue();
}

bool MappedKnob::hasSkewedRange() const
{
    return std::abs (getSkewFactor() - 1.0) > 0.000001;
}

// ---- mouse -------------------------------------------------------------------

bool MappedKnob::usesEventOffsetFineDrag() const
{
    // Tells which styles take their value from the pointer's position. Drag sensitivity has no
    // effect on those, so Shift has to shift the event instead; linear styles belong here only
    // while they snap to the mouse.
    switch (getSliderStyle())
    {
    case LinearHorizontal:
    case LinearVertical:
    case LinearBar:
    case LinearBarVertical:
        return getSliderSnapsToMousePosition();
    case TwoValueHorizontal:
    case TwoValueVertical:
    case ThreeValueHorizontal:
    case ThreeValueVertical:
        return true;
    default:
        return false;
    }
}

// Sensitivity is the number of pixels for the full range. Ranges with few steps get 30 pixels a
// step, but at least 60 in all. With a current setting of 250, four steps give 120, one step gives
// 60, and ten steps would need 300, so 250 stays.
int MappedKnob::dragSensitivityForPress() const
{
    const int current = getMouseDragSensitivity();
    const double interval = getInterval(), range = getMaximum() - getMinimum();
    if (interval > 0.0 && range > 0.0)
    {
        const double stepped = range / interval * 30.0;
        if (stepped < current)
            return std::max (60, juce::roundToInt (stepped));
    }
    return current;
}

void MappedKnob::mouseEnter (const juce::MouseEvent& e)
{
    applyValuePopupSetting();
    hoverStartTime = juce::Time::getMillisecondCounter();
    juce::Slider::mouseEnter (e);
    updateValueReadout();
}

void MappedKnob::mouseMove (const juce::MouseEvent& e)
{
    // Moves reach the slider only in the first 400 ms after entering or releasing, and not while
    // its popup is open, so resting on the knob does not keep starting the popup again. The
    // unsigned subtraction stays right when the millisecond counter wraps.
    if (getCurrentPopupDisplay() != nullptr)
        return;
    if (juce::Time::getMillisecondCounter() - hoverStartTime <= hoverWindowMs)
        juce::Slider::mouseMove (e);
}

void MappedKnob::mouseDown (const juce::MouseEvent& e)
{
    applyValuePopupSetting();
    if (e.mods.isPopupMenu())
    {
        if (onSecondaryClick)
            onSecondaryClick (e.getScreenPosition());
        else
            showRightClickMenu();
        return;
    }
    // A depth drag never reaches the slider's own mouseDown, so value, overlay and drag callbacks
    // stay untouched. mouseDrag and mouseUp test depthDragActive and keep the slider out of the
    // rest of the gesture too.
    if (ctrlOrAlt (e.mods) && modulationEditable())
    {
        depthDragActive = true;
        depthDragStartY = e.getPosition().y;
        depthAtDragStart = ownedModulatorDepth;
        repaintKnob();
        return;
    }

    // Read before anything changes it: mouseUp puts this value back, while the base below holds
    // for this press only.
    savedDragSensitivity = getMouseDragSensitivity();
    baseDragSensitivity = dragSensitivityForPress();
    setMouseDragSensitivity (baseDragSensitivity);
    lastDragPosition = e.position;
    fineDragOffset = {};
    fineDragActive = false;
    if (!usesEventOffsetFineDrag() && e.mods.isShiftDown())
    {
        fineDragActive = true;
        // Ten times the pixels for the same range, so 250 becomes 2500 and the knob turns at a
        // tenth of the speed.
        setMouseDragSensitivity (baseDragSensitivity * 10);
    }
    juce::Slider::mouseDown (e);
    // Done after the slider handled the press, so its drag-start callbacks still see the overlay.
    // From here setPendingDisplay refuses new positions until the button is released.
    clearPendingDisplay();
    modulationBaseProportion = -1.0f;
}

// Shared by drag and wheel. The depth stays within -1..1, and the callback fires only for a change
// above 0.001, so pulling on past a limit sends nothing.
void MappedKnob::changeDepth (float newDepth)
{
    newDepth = juce::jlimit (-1.0f, 1.0f, newDepth);
    if (std::abs (newDepth - ownedModulatorDepth) <= 0.001f)
        return;
    ownedModulatorDepth = newDepth;
    if (onOwnedModulatorDepthChange)
        onOwnedModulatorDepthChange (newDepth);
    repaintKnob();
}

void MappedKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (depthDragActive)
    {
        // Measured from the press rather than from the last event, so small moves are not lost.
        // From 0.2, 40 pixels upwards give 0.4.
        changeDepth (depthAtDragStart + (float)(depthDragStartY - e.getPosition().y) * depthPerPixel);
        return;
    }

    if (usesEventOffsetFineDrag())
    {
        // With Shift, nine tenths of each move are held back from the slider. Ten pixels add 9 to
        // the offset and the slider sees 1; five more without Shift bring it to 6. The offset is
        // kept when Shift is released, because dropping it would make the value jump.
        if (e.mods.isShiftDown())
            fineDragOffset += (e.position - lastDragPosition) * 0.9f;
        lastDragPosition = e.position;
        juce::Slider::mouseDrag (e.withNewPosition (e.position - fineDragOffset));
    }
    else
    {
        if (e.mods.isShiftDown() && !fineDragActive)
        {
            fineDragActive = true;
            setMouseDragSensitivity (baseDragSensitivity * 10);
        }
        else if (!e.mods.isShiftDown() && fineDragActive)
        {
            fineDragActive = false;
            setMouseDragSensitivity (baseDragSensitivity);
        }
        juce::Slider::mouseDrag (e);
    }
    updateValueReadout();
}

void MappedKnob::mouseUp (const juce::MouseEvent& e)
{
    if (fineDragActive)
    {
        fineDragActive = false;
        setMouseDragSensitivity (baseDragSensitivity);
    }
    // Ends the sensitivity that mouseDown set for this press only. It comes before the depth-drag
    // exit, so both kinds of release pass here.
    if (savedDragSensitivity > 0)
        setMouseDragSensitivity (savedDragSensitivity);
    if (depthDragActive)
    {
        depthDragActive = false;
        repaintKnob();
        return;
    }
    juce::Slider::mouseUp (e);
    // Opens the hover window again, so that moves right after a release can bring up the popup.
    hoverStartTime = juce::Time::getMillisecondCounter();
}

void MappedKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Without this the overlay would hide the value that the double click returns to.
    clearPendingDisplay();
    juce::Slider::mouseDoubleClick (e);
}

void MappedKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The modifiers are read live as well as from the event, and a key found in either counts.
    const auto mods = e.mods.withFlags (juce::ModifierKeys::getCurrentModifiers().getRawFlags());
    if ((ctrlOrAlt (e.mods) || ctrlOrAlt (juce::ModifierKeys::getCurrentModifiers())) && modulationEditable())
    {
        const float delta = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
        // The depth callback may run code that moves this slider. This gesture edits the depth
        // alone, so the value is put back without a notification.
        const double before = getValue();
        changeDepth (ownedModulatorDepth + depthPerWheel * delta);
        if (getValue() != before)
            setValue (before, juce::dontSendNotification);
        return;
    }

    clearPendingDisplay();
    const double interval = getInterval(), lo = getMinimum(), hi = getMaximum(), range = hi - lo;
    const bool shift = e.mods.isShiftDown() || mods.isShiftDown();
    if (interval > 0.0 && range > 0.0)
    {
        // The axis that moved more decides, so systems that turn Shift and wheel into sideways
        // scrolling still work.
        double delta = std::abs (wheel.deltaY) >= std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
        if (wheel.isReversed)
            delta = -delta;
        if (std::abs (delta) < 1e-7)
            return;
        if (shift)
            delta *= 0.1;

        // Collects small wheel movements until they make a step. A change of direction discards
        // the rest, so turning back acts at once: 0.7 followed by -0.4 gives -0.4, not 0.3.
        const auto accumulate = [this] (double amount)
        {
            if ((wheelAccumulator > 0.0 && amount < 0.0) || (wheelAccumulator < 0.0 && amount > 0.0))
                wheelAccumulator = 0.0;
            wheelAccumulator += amount;
        };

        // range / interval is the number of steps; times the part of the range one notch covers,
        // it gives steps per notch. Below one, a notch could end without moving the value, so
        // whole notches are counted as steps instead.
        if (wheelStepsWholeIntervals || (range / interval) * wheelNotch * wheelProportionPerDelta < 1.0)
        {
            accumulate (delta / wheelNotch);
            // trunc rounds towards zero, so both directions behave alike: 1.6 moves one step and
            // keeps 0.6, -1.6 moves one step back and keeps -0.6.
            const double whole = std::trunc (wheelAccumulator);
            if (std::abs (whole) >= 1.0)
            {
                wheelAccumulator -= whole;
                setValue (juce::jlimit (lo, hi, getValue() + whole * interval), juce::sendNotificationSync);
            }
        }
        else
        {
            accumulate (delta * wheelProportionPerDelta);
            // At an end of the range nothing is spent and the store would grow with every turn; it
            // is held to one full range.
            wheelAccumulator = juce::jlimit (-1.0, 1.0, wheelAccumulator);
            const double current = valueToProportionOfLength (getValue());
            double target = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, current + wheelAccumulator));
            // Snaps to the grid that starts at the minimum. On a linear 0..100 with interval 1,
            // 0.013 collected at 50 aims for 51.3 and lands on 51.
            target = juce::jlimit (lo, hi, lo + std::round ((target - lo) / interval) * interval);
            if (target != getValue())
            {
                // Only the distance really travelled is paid for. In that example 0.01 is spent
                // and 0.003 waits for the next event.
                wheelAccumulator -= valueToProportionOfLength (target) - current;
                setValue (target, juce::sendNotificationSync);
            }
        }
        updateValueReadout();
        return;
    }

    // A slider without steps leaves the wheel to the base class; Shift just hands it a tenth of
    // the movement.
    auto scaled = wheel;
    if (shift)
    {
        scaled.deltaX *= 0.1f;
        scaled.deltaY *= 0.1f;
    }
    juce::Slider::mouseWheelMove (e, scaled);
    updateValueReadout();
}

// ---- menus and read-out ------------------------------------------------------

void MappedKnob::updateValueReadout()
{
    if (!MappedControlHelpers::valueReadoutCallback())
        return;
    auto label = parameterId;
    // An id without a slash is used whole.
    if (label.isEmpty())
        label = getControllerTargetId().fromLastOccurrenceOf ("/", false, false);
    MappedControlHelpers::showValueReadout (*this, label);
}

void MappedKnob::showRightClickMenu()
{
    // The links have to be loaded before getLinks() below, or saved ones could be absent from the
    // menu.
    ensureMappingsLoaded();
    // Fixed when the menu opens. Without a double-click value, Reset goes to the middle of the
    // range: -24 on -60..12.
    const double defaultValue =
        isDoubleClickReturnEnabled() ? getDoubleClickReturnValue() : (getMinimum() + getMaximum()) * 0.5;

    juce::PopupMenu menu;
    menu.addItem (1, "Reset");
    menu.addItem (4, "Set value...");
    menu.addSeparator();
    const auto& currentLinks = getLinks();
    if (!currentLinks.empty())
    {
        juce::PopupMenu controllers;
        // Ids from 100 up belong to the links and each opens the same dialog, so fixed items must
        // stay below 100.
        for (size_t i = 0; i < currentLinks.size(); ++i)
            controllers.addItem (100 + (int)i, MappedControlHelpers::linkMenuText (currentLinks[i]));
        menu.addSubMenu ("Controllers", controllers);
        menu.addSeparator();
    }
    menu.addItem (2, "Link to controller...");
    // A missing hasAutomation counts as "no automation yet", and a missing canAddClipAutomation as
    // "allowed". Both items need a parameter id, since that is what their callbacks receive.
    if (onAddTrackAutomation && parameterId.isNotEmpty() && !(hasAutomation && hasAutomation()))
        menu.addItem (3, "Add track automation");
    if (onAddClipAutomation && parameterId.isNotEmpty() && (!canAddClipAutomation || canAddClipAutomation()))
        menu.addItem (5, "Add clip automation");
    if (onSurroundPanner)
        menu.addItem (6, "Surround panner...");

    const auto screen = getScreenBounds();
    // The menu answers later, and the knob may have been deleted by then.
    juce::Component::SafePointer<MappedKnob> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screen.getCentreX(), screen.getY(), 1, 1}),
                        [safe, defaultValue] (int result)
                        {
                            auto* knob = safe.getComponent();
                            if (knob == nullptr)
                                return;
                            // A dismissed menu returns 0 and matches no branch. Callbacks are
                            // tested again because they may have been cleared while the menu was
                            // open.
                            if (result == 1)
                            {
                                knob->clearPendingDisplay();
                                knob->setValue (defaultValue, juce::sendNotificationAsync);
                            }
                            else if (result == 2 || result >= 100)
                                knob->openControllerLinkDialog();
                            else if (result == 4)
                                knob->showSetValueDialog();
                            else if (result == 3 && knob->onAddTrackAutomation)
                                knob->onAddTrackAutomation (knob->parameterId);
                            else if (result == 5 && knob->onAddClipAutomation)
                                knob->onAddClipAutomation (knob->parameterId);
                            else if (result == 6 && knob->onSurroundPanner)
                                knob->onSurroundPanner();
                        });
}

// ---- look --------------------------------------------------------------------

void MappedKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    // The look-and-feel is not part of the body's render key, so the image has to be dropped by
    // hand.
    bodyImage = {};
    // One set or the other, never both. Each changed colour leads back here through colourChanged,
    // and two sets overwriting each other would recurse without end; with one set the second pass
    // changes nothing and the recursion stops.
    if (customColours)
        customColours();
    else
        applyDefaultColours();
    repaintKnob();
}

void MappedKnob::colourChanged()
{
    // The outline and background colours are not in the render key, so a change to them would
    // otherwise leave the old image on screen.
    bodyImage = {};
    juce::Slider::colourChanged(); // runs lookAndFeelChanged again
    repaintKnob();
}

void MappedKnob::alphaChanged()
{
    // A see-through component paints through a transparency layer as large as
    // its clip; unclipped (for the glow) that is the whole parent, which made
    // each dimmed knob cost a panel-sized layer. Dimmed knobs keep to their bounds.
    setPaintingIsUnclipped (getAlpha() >= 1.0f);
    juce::Slider::alphaChanged();
}

void MappedKnob::enablementChanged()
{
    juce::Slider::enablementChanged();
    repaintKnob();
}

// The slider calls this inside setValue, before its listeners, for synchronous and asynchronous
// notifications alike, but not for dontSendNotification.
void MappedKnob::valueChanged()
{
    if (onValueChangedHook)
        onValueChangedHook();
    // Reports the parameter's own scale, not the slider position: on a logarithmic 20..20000,
    // about 632 goes out as 0.5 whatever the skew.
    if (onParameterNormalisedChange && parameterId.isNotEmpty())
        onParameterNormalisedChange (parameterId, (float)normaliseParameterValue (getValue()));
    updateValueReadout();
    repaintKnob();
}

double MappedKnob::getValueFromText (const juce::String& text)
{
    // The unit parser has the first say. Text functions set on the slider, such as those of
    // setPercentOfRangeReadout, are reached only when it declines.
    double value = 0.0;
    if (parseValueWithUnit (text, value))
        return value;
    return juce::Slider::getValueFromText (text);
}

juce::String MappedKnob::getTextFromValue (double value)
{
    juce::String text;
    if (formatValueWithUnit (value, text))
        return text;
    return juce::Slider::getTextFromValue (value);
}

void MappedKnob::showSetValueDialog()
{
    const auto name = getDisplayName();
    const auto initial = getTextFromValue (getValue()).trim();

    // Counts the digits after the point, up to six, so the dialog keeps the precision on show:
    // "-12.50 dB" gives 2, "440 Hz" gives 0.
    int decimals = 0;
    if (const int point = initial.indexOfChar ('.'); point >= 0)
        while (decimals < 6 && point + 1 + decimals < initial.length() &&
               juce::CharacterFunctions::isDigit (initial[point + 1 + decimals]))
            ++decimals;

    double parsed = 0.0;
    double step = getInterval();
    // Text the unit parser accepts may be in another unit than the slider's interval, so the step
    // becomes one unit of the last shown digit: two decimals give 0.01. The same serves a slider
    // without an interval.
    if (parseValueWithUnit (initial, parsed) || step <= 0.0)
        step = std::pow (10.0, -decimals);

    juce::Component::SafePointer<MappedKnob> safe (this);
    Virodad::ThemedDialog::showNumericInput (
        "Set " + name, "Enter " + name.toLowerCase() + ":", initial, step, decimals,
        [safe] (const juce::String& result)
        {
            auto* knob = safe.getComponent();
            // An empty answer changes nothing. Other text takes the same way as typed text, so
            // units are accepted, and setValue holds the result to the range.
            if (knob == nullptr || result.isEmpty())
                return;
            knob->clearPendingDisplay();
            knob->setValue (knob->getValueFromText (result), juce::sendNotificationAsync);
        },
        this);
}

// The bounds without the text box, so that arcs, bars and dots line up with the dial or track
// rather than with the whole component.
juce::Rectangle<float> MappedKnob::overlayBounds() const
{
    auto area = getLocalBounds();
    const auto layout = getTextBoxPosition();
    const int boxW = getTextBoxWidth(), boxH = getTextBoxHeight();
    if (layout == TextBoxAbove)
        area.removeFromTop (boxH);
    else if (layout == TextBoxBelow)
        area.removeFromBottom (boxH);
    else if (layout == TextBoxLeft)
        area.removeFromLeft (boxW);
    else if (layout == TextBoxRight)
        area.removeFromRight (boxW);
    return area.toFloat();
}

// How far the glow reaches past the edge, in whole pixels. At 60 by 60 the half size is 30, 1.49 *
// 27 is 40.23, and the margin is 11. Very small knobs give 0.
int MappedKnob::glowMargin() const
{
    const float s = (float)std::min (getWidth(), getHeight()) * 0.5f;
    if (s - 3.0f <= 1.0f)
        return 0;
    return std::max (0, (int)std::ceil (1.49f * (s - 3.0f) - s));
}

void MappedKnob::repaintKnob()
{
    repaint();
    // repaint() covers only the knob's own bounds; the glow lies on the parent, which must redraw
    // that border too or leave old traces.
    if (auto* parent = getParentComponent(); parent != nullptr && isRotary())
        if (const int margin = glowMargin(); margin > 0)
            parent->repaint (getBounds().expanded (margin));
}

void MappedKnob::setRingValue (float value)
{
    // NaN hides the ring like any negative value.
    const float next = value >= 0.0f ? std::min (value, 1.0f) : -1.0f;
    if (std::abs (next - ringValue) <= 0.0005f)
        return;
    ringValue = next;
    repaintKnob();
}

// The slider's own drawing goes through an image at the display scale, with
// room for the rotary glow; hover, marker and ghost repaints reuse it.
void MappedKnob::paintBody (juce::Graphics& g)
{
    // An empty component has no image to cache.
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        juce::Slider::paint (g);
        return;
    }
    const float scale = juce::jlimit (0.5f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int margin = isRotary() ? glowMargin() : 0;
    const auto params = getRotaryParameters();
    // Holds what the cached image is compared by. Anything else that alters the slider's own
    // drawing has to clear bodyImage, as lookAndFeelChanged and colourChanged do.
    const RenderKey key{getWidth(),
                        getHeight(),
                        getValue(),
                        isEnabled(),
                        isMouseOverOrDragging(),
                        params.startAngleRadians,
                        params.endAngleRadians,
                        findColour (rotarySliderFillColourId),
                        ThemePalette::instance().accent.primary,
                        scale};
    if (!bodyImage.isValid() || !(key == bodyKey))
    {
        // A 60 pixel knob with margin 11 at scale 2 needs (60 + 22) * 2 = 164 pixels.
        const int w = juce::roundToInt ((float)(getWidth() + 2 * margin) * scale);
        const int h = juce::roundToInt ((float)(getHeight() + 2 * margin) * scale);
        bodyImage = juce::Image (juce::Image::ARGB, std::max (1, w), std::max (1, h), true);
        juce::Graphics ig (bodyImage);
        // Moves the slider in by the margin, then scales. The drawing below undoes this in reverse
        // order, so both must change together.
        ig.addTransform (juce::AffineTransform::translation ((float)margin, (float)margin).scaled (scale));
        juce::Slider::paint (ig);
        bodyKey = key;
        ++bodyRenderCount;
    }
    g.drawImageTransformed (bodyImage,
                            juce::AffineTransform::scale (1.0f / scale).translated ((float)-margin, (float)-margin));
}

void MappedKnob::paint (juce::Graphics& g)
{
    paintBody (g);

    const auto& palette = ThemePalette::instance();
    auto area = overlayBounds();
    const bool rotary = isRotary();
    if (rotary)
        area = area.reduced (3.0f);
    const auto params = getRotaryParameters();
    const auto angleAt = [&] (float proportion)
    { return params.startAngleRadians + proportion * (params.endAngleRadians - params.startAngleRadians); };
    const auto stroke = [&] (float radius, float from, float to, juce::Colour colour, float width)
    {
        juce::Path arc;
        arc.addCentredArc (area.getCentreX(), area.getCentreY(), radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    if (rotary)
    {
        const float half = std::min (area.getWidth(), area.getHeight()) * 0.5f;
        if (ringValue >= 0.0f)
        {
            // Round the dial's rim; the widest stroke reaches the knob's edge.
            const auto ring = palette.app.knobLabels.modulationRing;
            const float radius = half + 0.5f;
            const float to = angleAt (ringValue);
            stroke (radius, params.startAngleRadians, to, ring.withAlpha (0.3f), 5.0f);
            stroke (radius, params.startAngleRadians, to, ring.withAlpha (0.8f), 3.0f);
            stroke (radius, params.startAngleRadians, to, juce::Colours::white.withAlpha (0.4f), 1.0f);
        }
        // Runs from the stored value to the modulated one, so the arc's length shows how far
        // modulation moves it.
        if (ownedModulationActive)
        {
            const float radius = std::max (half - 1.5f, 1.0f);
            const float base = angleAt ((float)valueToProportionOfLength (getValue()));
            const float moved = angleAt (modulatedProportion);
            stroke (radius, base, moved, palette.accent.primary.withAlpha (0.3f), 3.0f);
            stroke (radius, base, moved, palette.accent.primary.withAlpha (0.85f), 1.5f);
        }
        if (pendingProportion >= 0.0f)
        {
            // The colour tells the source: mode 2 is parameter display, anything else a link or
            // the host.
            const auto colour = pendingMode == 2 ? palette.accent.tertiary : palette.accent.secondary;
            const float radius = std::max (half - 2.0f, 1.0f);
            const float to = angleAt (pendingProportion);
            // At the start of the travel an arc would have no length to see, so a dot marks the
            // position.
            if (std::abs (to - params.startAngleRadians) < 0.01f)
            {
                const auto p = area.getCentre().getPointOnCircumference (radius, to);
                g.setColour (colour.withAlpha (0.85f));
                g.fillEllipse (p.x - 2.5f, p.y - 2.5f, 5.0f, 5.0f);
            }
            else
            {
                stroke (radius, params.startAngleRadians, to, colour.withAlpha (0.25f), 4.0f);
                stroke (radius, params.startAngleRadians, to, colour.withAlpha (0.85f), 2.0f);
            }
        }
    }
    else if (pendingProportion >= 0.0f || ownedModulationActive)
    {
        const bool vertical = isVertical();
        // Turns two proportions in either order into a bar. Vertical sliders count from the
        // bottom: 0.25 to 0.75 of a 200 pixel track at the top edge covers y 50 to 150.
        const auto span = [&] (float from, float to)
        {
            if (vertical)
            {
                const float y0 = area.getBottom() - from * area.getHeight();
                const float y1 = area.getBottom() - to * area.getHeight();
                return juce::Rectangle<float>::leftTopRightBottom (area.getX(), std::min (y0, y1), area.getRight(),
                                                                   std::max (y0, y1));
            }
            const float x0 = area.getX() + from * area.getWidth(), x1 = area.getX() + to * area.getWidth();
            return juce::Rectangle<float>::leftTopRightBottom (std::min (x0, x1), area.getY(), std::max (x0, x1),
                                                               area.getBottom());
        };
        if (ownedModulationActive)
        {
            const auto r = span ((float)valueToProportionOfLength (getValue()), modulatedProportion);
            g.setColour (palette.accent.primary.withAlpha (0.25f));
            g.fillRect (r);
            g.setColour (palette.accent.primary.withAlpha (0.85f));
            g.drawRect (r, 2.0f);
        }
        if (pendingProportion >= 0.0f)
        {
            const auto colour = pendingMode == 2 ? palette.accent.tertiary : palette.accent.secondary;
            const auto r = span (0.0f, pendingProportion);
            g.setColour (colour.withAlpha (0.18f));
            g.fillRect (r);
            g.setColour (colour.withAlpha (0.85f));
            g.drawRect (r, 2.0f);
        }
    }

    // During a depth drag the figure stays even when the pointer leaves or the key is released;
    // otherwise it needs both the hover and the key.
    const bool showDepth = depthDragActive || (modulationEditable() && isMouseOver() &&
                                               ctrlOrAlt (juce::ModifierKeys::getCurrentModifiers()));
    if (showDepth)
    {
        g.setColour (juce::Colour (0xcc000000));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
        g.setColour (juce::Colour (0xffdd8833));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText (juce::String (juce::roundToInt (ownedModulatorDepth * 100.0f)) + "%", getLocalBounds(),
                    juce::Justification::centred);
    }
}

// Marks go over the children so that none covers them: top right for the knob's own modulator, top
// left for controller links, bottom right for automation.
void MappedKnob::paintOverChildren (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto area = overlayBounds();
    if (hasOwnedModulator)
    {
        g.setColour (palette.accent.primary);
        g.fillEllipse (area.getRight() - 6.0f, area.getY() + 2.0f, 4.0f, 4.0f);
    }
    // Painting can be the first to need the links, so it loads them itself.
    ensureMappingsLoaded();
    if (!getLinks().empty())
    {
        g.setColour (palette.accent.secondary);
        g.fillEllipse (area.getX() + 2.0f, area.getY() + 2.0f, 4.0f, 4.0f);
    }
    if (hasAutomation && hasAutomation())
    {
        g.setColour (palette.accent.tertiary);
        g.fillEllipse (area.getRight() - 10.0f, area.getBottom() - 10.0f, 4.0f, 4.0f);
    }
}

// ---- tree-wide installers ----------------------------------------------------

template <typename Fn> void MappedKnob::forEachKnob (juce::Component& root, Fn&& fn)
{
    // Knobs without a parameter id are passed over, but their children are still visited. An
    // installer reaches only the knobs that exist and have their id when it runs, so it has to run
    // again for later ones.
    if (auto* knob = dynamic_cast<MappedKnob*> (&root); knob != nullptr && knob->parameterId.isNotEmpty())
        fn (*knob);
    for (auto* child : root.getChildren())
        forEachKnob (*child, fn);
}

void MappedKnob::forEachParameterKnob (juce::Component& root, const std::function<void (MappedKnob&)>& fn)
{
    // The template's body is visible in this source file only; this wrapper offers the same walk
    // to other code.
    forEachKnob (root, fn);
}

void MappedKnob::setHasAutomationPredicate (juce::Component& root, std::function<bool (const juce::String&)> predicate)
{
    // Each knob keeps a copy of its id from this moment, so a parameterId changed later is not
    // followed. An empty predicate reads as "not automated".
    forEachKnob (root, [&] (MappedKnob& knob)
                 { knob.hasAutomation = [predicate, id = knob.parameterId] { return predicate && predicate (id); }; });
}

void MappedKnob::setAddTrackAutomationCallback (juce::Component& root,
                                                std::function<void (const juce::String&)> callback)
{
    forEachKnob (root, [&] (MappedKnob& knob) { knob.onAddTrackAutomation = callback; });
}

void MappedKnob::setAddClipAutomationCallback (juce::Component& root,
                                               std::function<void (const juce::String&)> callback)
{
    forEachKnob (root, [&] (MappedKnob& knob) { knob.onAddClipAutomation = callback; });
}

void MappedKnob::setCanAddClipAutomationPredicate (juce::Component& root, std::function<bool()> predicate)
{
    // An empty predicate leaves the menu item allowed.
    forEachKnob (root, [&] (MappedKnob& knob) { knob.canAddClipAutomation = predicate; });
}

void MappedKnob::setParameterChangeCallback (juce::Component& root,
                                             std::function<void (const juce::String&, float)> callback)
{
    forEachKnob (root, [&] (MappedKnob& knob) { knob.onParameterNormalisedChange = callback; });
}

void MappedKnob::stylePanKnob (MappedKnob& knob)
{
    // Stored before it is run: each colour it changes comes back through lookAndFeelChanged, which
    // would put the default colours back if no hook were set. The reference is held by the knob's
    // own member, so the two live equally long.
    knob.customColours = [&knob] { knob.applyNeutralColours(); };
    knob.customColours();
}
