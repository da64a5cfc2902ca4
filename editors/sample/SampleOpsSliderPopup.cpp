/*
 * Builds and runs the small slider popups of the sample editor. A Config sets up the controls;
 * slider and mode changes both go through changed(), which previews at once or starts the debounce
 * timer, and the popup ends through apply(), cancel() or its destructor. The finished flag is what
 * these three share: it makes sure that a commit is not followed by a cancel and that the cancel
 * hook runs at most once. The scale and denoise popups are the same popup with their own settings
 * and hooks that drop the mode argument.
 */
#include "editors/sample/SampleOpsSliderPopup.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad
{
namespace
{
SampleEditorContainer::SampleOpsSliderPopup::Config scaleConfig()
{
    SampleEditorContainer::SampleOpsSliderPopup::Config c;
    c.label = "Scale level (dB)";
    c.minimum = -20.0;
    c.maximum = 20.0;
    c.interval = 0.1;
    c.decimals = 1;
    return c;
}

// The minimum stays at the default 0, so the slider runs from 0 to 100 percent and opens at 45.
SampleEditorContainer::SampleOpsSliderPopup::Config denoiseConfig()
{
    SampleEditorContainer::SampleOpsSliderPopup::Config c;
    c.label = "Noise removal strength";
    c.maximum = 100.0;
    c.interval = 1.0;
    c.initialValue = 45.0;
    c.decimals = 0;
    return c;
}
} // namespace

// Apply takes 60 pixels and the gap 8; Cancel gets up to 70 of what is left, so a row of 120 gives
// it 52.
void layOutPopupButtons (juce::Rectangle<int> row, juce::Button& apply, juce::Button& cancel)
{
    apply.setBounds (row.removeFromLeft (60));
    row.removeFromLeft (8);
    cancel.setBounds (row.removeFromLeft (juce::jmin (70, row.getWidth())));
}

SampleEditorContainer::SampleOpsSliderPopup::SampleOpsSliderPopup (const Config& config, ValueHook onPreview,
                                                                   ValueHook onApply, std::function<void()> onCancel)
    : previewHook (std::move (onPreview)), applyHook (std::move (onApply)), cancelHook (std::move (onCancel)),
      debounceMs (config.debounceMs)
{
    label.setText (config.label, juce::dontSendNotification);
    ThemedDialog::styleLabel (label, 0);
    // The popups' labels are light grey whatever the dialog theme says.
    label.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    label.setJustificationType (juce::Justification::centredLeft);
    slider.setRange (config.minimum, config.maximum, config.interval);
    // A mid-point on or outside the range would give a broken (NaN) skew.
    if (config.skewMidPoint > config.minimum && config.skewMidPoint < config.maximum)
        slider.setSkewFactorFromMidPoint (config.skewMidPoint);
    // Set silently and before onValueChange is hooked up, so opening the popup neither previews
    // nor marks it dirty.
    slider.setValue (juce::jlimit (config.minimum, config.maximum, config.initialValue), juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, juce::jlimit (config.minimum, config.maximum, config.resetValue),
                                      juce::ModifierKeys::altModifier);
    slider.setTextValueSuffix (config.suffix);
    slider.setNumDecimalPlacesToDisplay (config.decimals);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 64, 20);
    ThemedDialog::styleSliderTextBox (slider);
    slider.onValueChange = [this] { changed(); };
    modeSelector.addItem ("Resample (changes pitch)", 1);
    modeSelector.addItem ("Stretch (retains pitch)", 2);
    modeSelector.setTooltip ("Whether changing the playtime resamples the audio, which shifts its pitch, or "
                             "time-stretches it, which keeps the pitch.");
    modeSelector.setSelectedId (config.mode == 2 ? 2 : 1, juce::dontSendNotification);
    modeSelector.setVisible (config.showMode);
    ThemedDialog::styleComboBox (modeSelector);
    modeSelector.onChange = [this] { changed(); };
    // Keeps the visibility chosen above, where addAndMakeVisible would show the selector in every
    // popup. isStretch() and resized() both depend on that visibility: a hidden selector never
    // means stretch and takes no room.
    addChildComponent (modeSelector);
    ThemedDialog::stylePrimaryButton (applyButton);
    ThemedDialog::styleSecondaryButton (cancelButton);
    applyButton.onClick = [this] { apply(); };
    cancelButton.onClick = [this] { cancel(); };
    for (auto* c : std::initializer_list<juce::Component*>{&label, &slider, &applyButton, &cancelButton})
        addAndMakeVisible (c);
}

SampleEditorContainer::SampleOpsSliderPopup::~SampleOpsSliderPopup()
{
    // The timer must not fire into a popup that is going. A popup closed without apply() or
    // cancel() is still unfinished here, and so is a debounced one applied without a change.
    stopTimer();
    if (!finished && cancelHook)
        cancelHook();
}

void SampleEditorContainer::SampleOpsSliderPopup::changed()
{
    // Set before the debounce runs out, so an Apply pressed while the preview is still pending
    // does commit.
    dirty = true;
    if (debounceMs <= 0)
    {
        if (previewHook)
            previewHook (slider.getValue(), isStretch());
        return;
    }
    startTimer (debounceMs); // again from now
}

void SampleEditorContainer::SampleOpsSliderPopup::timerCallback()
{
    // Returning without stopTimer() keeps the timer running, so the button is checked again after
    // each further interval until it is up.
    if (slider.isMouseButtonDown (true))
        return; // still held: the preview waits for the release
    stopTimer();
    if (previewHook)
        previewHook (slider.getValue(), isStretch());
}

void SampleEditorContainer::SampleOpsSliderPopup::apply()
{
    // A second click, or one after cancel(), must not commit again.
    if (finished)
        return;
    stopTimer();
    // Unchanged, a debounced popup commits nothing: closing then cancels.
    finished = debounceMs <= 0 || dirty;
    // The box closes first (and may delete this popup), then the value goes on.
    const auto hook = finished ? applyHook : ValueHook{};
    // Value, mode and hook are copied to locals because close() may delete this popup; after it no
    // member may be touched.
    const double value = slider.getValue();
    const bool stretch = isStretch();
    close();
    if (hook)
        hook (value, stretch);
}

void SampleEditorContainer::SampleOpsSliderPopup::cancel()
{
    if (finished)
        return;
    stopTimer();
    // Set before the hook runs, so the destructor does not call it a second time.
    finished = true;
    if (cancelHook)
        cancelHook();
    close();
}

void SampleEditorContainer::SampleOpsSliderPopup::close()
{
    // Outside a call-out box there is nothing to close, and the popup stays with its owner.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void SampleEditorContainer::SampleOpsSliderPopup::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().rack.bottom);
}

void SampleEditorContainer::SampleOpsSliderPopup::resized()
{
    auto area = getLocalBounds().reduced (8);
    label.setBounds (area.removeFromTop (18));
    slider.setBounds (area.removeFromTop (28));
    if (modeSelector.isVisible())
    {
        area.removeFromTop (4);
        modeSelector.setBounds (area.removeFromTop (24));
    }
    area.removeFromTop (6);
    layOutPopupButtons (area.removeFromTop (24), applyButton, cancelButton);
}
// The popup has no debounce, so each slider change goes straight to the live callback. Both
// callbacks may be empty.
SampleEditorContainer::ScalePopup::ScalePopup (std::function<void (float)> onCommit,
                                               std::function<void (float)> onLiveChange, std::function<void()> onCancel)
    : SampleOpsSliderPopup (
          scaleConfig(),
          [live = std::move (onLiveChange)] (double v, bool)
          {
              if (live)
                  live ((float)v);
          },
          [commit = std::move (onCommit)] (double v, bool)
          {
              if (commit)
                  commit ((float)v);
          },
          std::move (onCancel))
{
    // Runs after the base constructor and so replaces the wider text box and the reset by double
    // click that it set.
    getSlider().setTextBoxStyle (juce::Slider::TextBoxRight, false, 48, 20);
    getSlider().setDoubleClickReturnValue (false, 0.0); // a plain slider
}

// With no preview and no cancel hook, moving the slider only marks the popup dirty and closing it
// does nothing. With no debounce either, OK commits even an untouched slider: the 45 it opens with
// is handed on as 0.45.
SampleEditorContainer::DenoisePopup::DenoisePopup (std::function<void (float)> onCommit)
    : SampleOpsSliderPopup (
          denoiseConfig(), nullptr,
          [commit = std::move (onCommit)] (double v, bool)
          {
              if (commit)
                  commit ((float)(v / 100.0));
          },
          nullptr)
{
    getSlider().setTextBoxStyle (juce::Slider::TextBoxRight, false, 48, 20);
    getSlider().setDoubleClickReturnValue (false, 0.0); // a plain slider
}
} // namespace Virodad
