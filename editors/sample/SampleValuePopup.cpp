/*
 * A slider popup with an optional resample or stretch choice, previewing while the user edits and
 * ending in either apply or cancel. Both controls report to one change handler, which previews at
 * once or, with a debounce time, through the timer. The finished flag records that an outcome was
 * delivered, so later clicks are ignored and the destructor cancels only when there was none.
 */
#include "editors/sample/SampleValuePopup.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad
{
// Filled from the right: in a row 284 px wide, Cancel starts at 214 and Apply runs from 146 to
// 206.
void layOutPopupButtons (juce::Rectangle<int> row, juce::Button& apply, juce::Button& cancel)
{
    cancel.setBounds (row.removeFromRight (70));
    row.removeFromRight (8);
    apply.setBounds (row.removeFromRight (60));
}

SampleValuePopup::SampleValuePopup (const Config& config, ValueHook onPreview, ValueHook onApply,
                                    std::function<void()> onCancel)
    : applyButton (config.applyText), previewHook (std::move (onPreview)), applyHook (std::move (onApply)),
      cancelHook (std::move (onCancel)), debounceMs (config.debounceMs)
{
    label.setText (config.label, juce::dontSendNotification);
    ThemedDialog::styleLabel (label, 0);
    slider.setRange (config.minimum, config.maximum, config.step);
    slider.setValue (config.value, juce::dontSendNotification);
    // Besides a double click, a single click with Alt held returns to this value, which is first
    // limited to the range.
    if (config.resetValue)
        slider.setDoubleClickReturnValue (true, juce::jlimit (config.minimum, config.maximum, *config.resetValue),
                                          juce::ModifierKeys::altModifier);
    slider.setTextValueSuffix (config.suffix);
    slider.setNumDecimalPlacesToDisplay (config.decimals);
    ThemedDialog::styleSliderTextBox (slider);
    slider.onValueChange = [this] { changed(); };
    modeSelector.addItem ("Resample (changes pitch)", 1);
    modeSelector.addItem ("Stretch (retains pitch)", 2);
    modeSelector.setTooltip ("Whether changing the playtime resamples the audio, which shifts its pitch, or "
                             "time-stretches it, which keeps the pitch.");
    modeSelector.setSelectedId (config.mode > 0 ? config.mode : 2, juce::dontSendNotification);
    modeSelector.setVisible (config.mode > 0);
    ThemedDialog::styleComboBox (modeSelector);
    modeSelector.onChange = [this] { changed(); };
    // Added without being made visible, which keeps the visibility chosen above; a mode of 0 or
    // less leaves the selector hidden.
    addChildComponent (modeSelector);
    ThemedDialog::stylePrimaryButton (applyButton);
    ThemedDialog::styleSecondaryButton (cancelButton);
    applyButton.onClick = [this] { apply(); };
    cancelButton.onClick = [this] { cancel(); };
    for (auto* c : std::initializer_list<juce::Component*>{&label, &slider, &applyButton, &cancelButton})
        addAndMakeVisible (c);
}

SampleValuePopup::~SampleValuePopup()
{
    stopTimer();
    if (!finished && cancelHook)
        cancelHook();
}

void SampleValuePopup::changed()
{
    dirty = true;
    if (debounceMs <= 0)
    {
        if (previewHook)
            previewHook (slider.getValue(), getMode());
        return;
    }
    // With 200 ms, changes at 0 and 150 ms give one preview, at 350 ms.
    startTimer (debounceMs); // again from now
}

void SampleValuePopup::timerCallback()
{
    // The timer is left running on this path, so the button is checked again every interval until
    // it is released. The flag includes the slider's child components.
    if (slider.isMouseButtonDown (true))
        return; // still held: the preview waits for the release
    stopTimer();
    if (previewHook)
        previewHook (slider.getValue(), getMode());
}

void SampleValuePopup::apply()
{
    if (finished)
        return;
    // Drops a preview still waiting; the hook below gets the current value anyway.
    stopTimer();
    // Unchanged, a debounced popup commits nothing: closing then cancels.
    finished = debounceMs <= 0 || dirty;
    // Without a debounce time the value is applied even if nothing was changed.
    if (finished && applyHook)
        applyHook (slider.getValue(), getMode());
    close();
}

void SampleValuePopup::cancel()
{
    if (finished)
        return;
    stopTimer();
    // Set before closing, so the destructor does not call the cancel hook a second time.
    finished = true;
    if (cancelHook)
        cancelHook();
    close();
}

void SampleValuePopup::close()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void SampleValuePopup::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().rack.bottom);
}

void SampleValuePopup::resized()
{
    auto area = getLocalBounds().reduced (8);
    label.setBounds (area.removeFromTop (18));
    slider.setBounds (area.removeFromTop (28));
    // The selector takes 28 px only when shown: the buttons start at y = 88 with it and at 60
    // without.
    if (modeSelector.isVisible())
    {
        area.removeFromTop (4);
        modeSelector.setBounds (area.removeFromTop (24));
    }
    area.removeFromTop (6);
    layOutPopupButtons (area.removeFromTop (24), applyButton, cancelButton);
}
} // namespace Virodad
