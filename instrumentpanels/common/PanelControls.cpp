/*
 * Prepares the knobs and faders the panels share and puts engine values on them without raising
 * their change callbacks. A set-up function fixes a control's range, default and colours; the
 * matching show function may then be called on every refresh, because it leaves a control alone
 * when the value is already there.
 */
#include "instrumentpanels/common/PanelControls.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace PanelControls
{
void setupRotaryKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum, double defaultValue,
                      const juce::String& tooltip)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (minimum, maximum);
    // Set after the range, because a slider limits a new value to the range it has at that moment.
    knob.setValue (defaultValue, juce::dontSendNotification);
    knob.setDoubleClickReturnValue (true, defaultValue);
    const auto& palette = ThemePalette::instance();
    knob.setColour (juce::Slider::rotarySliderFillColourId, palette.accent.primary);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
    knob.setName (name);
    if (tooltip.isNotEmpty())
        knob.setTooltip (tooltip);
}

void showEngineValue (MappedKnob& knob, double value)
{
    if (std::abs (knob.getValue() - value) > 1.0e-9)
        knob.setValueFromHost (value, juce::dontSendNotification);
}

void setupOutputFader (VerticalDbVolumeSlider& fader, double initialDb, const juce::String& tooltip)
{
    fader.setDbRange (-60.0f, 6.0f);
    // The bottom of the travel reads as silence, as every output fader's read-out does.
    fader.setSilenceFloorDb (fader.getMinDb());
    // A provider instead of a fixed colour: the accent is read from the theme whenever the fader
    // asks, whereas setupRotaryKnob() copies the accent of the moment into the knob.
    fader.setFillColourProvider ([] { return ThemePalette::instance().accent.primary; });
    fader.lookAndFeelChanged();
    fader.getSlider().setValue (initialDb, juce::dontSendNotification);
    fader.getSlider().setDoubleClickReturnValue (true, initialDb);
    // The fader says what it is; its knob reads the level it shows.
    fader.setTooltip (tooltip);
    fader.refreshTooltip();
}

void showFaderDb (VerticalDbVolumeSlider& fader, double db)
{
    // Limited before the comparison: an engine level of -80 dB is shown as -60, and comparing the
    // raw value would make each call look like a change and renew the read-out.
    const double shown = juce::jlimit (-60.0, 6.0, db);
    if (std::abs (fader.getSlider().getValue() - shown) > 1.0e-9)
    {
        // Set without notification, so the read-out is renewed here.
        fader.getSlider().setValueFromHost (shown, juce::dontSendNotification);
        fader.refreshTooltip();
    }
}

juce::Rectangle<int> popupTargetArea (juce::Component& control)
{
    const auto bounds = control.getScreenBounds();
    // Rounded to whole pixels to match the integer screen bounds. With the pointer elsewhere, as
    // after a key press, the control itself becomes the target.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    return bounds.contains (mouse) ? juce::Rectangle<int> (mouse.x, mouse.y, 1, 1) : bounds;
}
} // namespace PanelControls
