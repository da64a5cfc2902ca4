/*
 * Two popups for a call-out box: one chooses how slices are placed, the other confirms a stretch
 * to the project tempo. In the slice popup each change of mode or slider runs the preview callback
 * and shows the count it returns. Apply marks the popup as committed before closing, and the
 * destructor reads that mark to decide whether to cancel. The stretch popup has no preview and no
 * cancel callback; it runs its apply callback after asking the box to close.
 */
#include "editors/sample/SampleSlicePopup.h"

#include "editors/sample/SampleOpsSliderPopup.h"

#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

#include <cmath>

namespace Virodad
{
namespace
{
constexpr int margin = 10, labelWidth = 80, rowHeight = 24, rowGap = 8;

// Does nothing when the component sits outside a call-out box, so Apply and Cancel then leave it
// open.
void closeEnclosingBox (juce::Component& c)
{
    if (auto* box = c.findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void paintPanel (juce::Graphics& g, juce::Component& c)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.rack.bottom);
    g.setColour (palette.border.panel);
    g.drawRect (c.getLocalBounds(), 1);
}
} // namespace

// The callbacks are assigned after construction, so the initial values are set without
// notification. The count stays blank until refreshPreview runs with a preview callback in place.
SampleEditorContainer::SlicePopupContent::SlicePopupContent (int mode, float sens, float length, bool markersExist)
{
    setSize (width, height);
    const auto& palette = ThemePalette::instance();
    for (auto [label, text] : {std::pair{&modeLabel, "Mode"}, std::pair{&sensitivityLabel, "Sensitivity"},
                               std::pair{&lengthLabel, "Min length"}, std::pair{&countLabel, ""}})
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, palette.text.label);
        addAndMakeVisible (*label);
    }
    countLabel.setJustificationType (juce::Justification::centredRight);

    // Callbacks receive the item id, not the row, so this entry can come first without shifting
    // the other modes.
    if (markersExist)
        modeSelector.addItem ("Keep current markers", 8);
    modeSelector.addItem ("Beat detection", 1);
    modeSelector.addItem ("Fixed - 1/4 note", 2);
    modeSelector.addItem ("Fixed - 1/8 note", 3);
    modeSelector.addItem ("Fixed - 1/16 note", 4);
    modeSelector.addItem ("Triplet - 1/12", 5);
    modeSelector.addItem ("Triplet - 1/24", 6);
    modeSelector.addItem ("Manual (clear)", 7);
    // Existing markers win over the passed mode: mode 3 with markers present still opens on 8.
    // Without markers a mode of 0 or less becomes 1.
    modeSelector.setSelectedId (markersExist ? 8 : mode > 0 ? mode : 1, juce::dontSendNotification);
    modeSelector.setTooltip ("How the slice markers are placed across the sample.");
    ThemedDialog::styleComboBox (modeSelector);
    modeSelector.onChange = [this]
    {
        enableForMode();
        refreshPreview();
    };

    // The range has to precede the value: against the slider's default range, which starts at 0, a
    // negative sensitivity would be cut to 0.
    sensitivity.setRange (-1.0, 1.0, 0.01);
    sensitivity.setNumDecimalPlacesToDisplay (2);
    sensitivity.setTextBoxStyle (juce::Slider::TextBoxRight, false, 54, 18);
    sensitivity.setValue (juce::jlimit (-1.0f, 1.0f, sens), juce::dontSendNotification);
    sensitivity.setTooltip ("How readily the detector calls a peak a slice. Higher finds more slices.");
    minimumLength.setRange (0.01, 10.0, 0.01);
    // Puts 1 s at the middle of the track, so the short lengths from 0.01 to 1 s get half the
    // travel. It is worked out from the range, which must be set first.
    minimumLength.setSkewFactorFromMidPoint (1.0);
    minimumLength.setNumDecimalPlacesToDisplay (2);
    minimumLength.setTextValueSuffix (" s");
    minimumLength.setTextBoxStyle (juce::Slider::TextBoxRight, false, 54, 18);
    minimumLength.setValue (juce::jlimit (0.01f, 10.0f, length), juce::dontSendNotification);
    minimumLength.setTooltip ("The shortest a slice may be. Raise it to stop a busy passage being cut into fragments.");
    for (auto* s : {&sensitivity, &minimumLength})
    {
        ThemedDialog::styleSliderTextBox (*s);
        s->onValueChange = [this] { refreshPreview(); };
    }

    for (auto* c : std::initializer_list<juce::Component*>{&modeSelector, &sensitivity, &minimumLength})
        addAndMakeVisible (c);
    // Cancel carries the primary look: leaving the markers as they were is
    // the safe answer.
    ThemedDialog::setupSecondaryButton (*this, applyButton, "Apply", {}, [this] { apply(); });
    ThemedDialog::setupPrimaryButton (*this, cancelButton, "Cancel", {}, [this] { closeEnclosingBox (*this); });
    for (auto* b : {&applyButton, &cancelButton})
        b->setLookAndFeel (&ThemedDialog::getLookAndFeel());
    enableForMode();
}

SampleEditorContainer::SlicePopupContent::~SlicePopupContent()
{
    // Detaches the look and feel the constructor set, which the buttons point to but do not own.
    for (auto* b : {&applyButton, &cancelButton})
        b->setLookAndFeel (nullptr);
    // The Cancel button merely closes the box, so its callback comes from here too, as it does for
    // a click outside.
    if (!committed && onCancel)
        onCancel();
}

void SampleEditorContainer::SlicePopupContent::enableForMode()
{
    // The sliders are greyed outside beat detection but keep their values, which are still passed
    // to the callbacks.
    const bool detecting = modeSelector.getSelectedId() == 1;
    for (auto* c : std::initializer_list<juce::Component*>{&sensitivity, &minimumLength, &sensitivityLabel, &lengthLabel})
        c->setEnabled (detecting);
}

void SampleEditorContainer::SlicePopupContent::refreshPreview()
{
    if (!onPreview)
        return;
    const int n = onPreview (modeSelector.getSelectedId(), (float)sensitivity.getValue(), (float)minimumLength.getValue());
    countLabel.setText (juce::String (n) + " " + (n == 1 ? "slice" : "slices"), juce::dontSendNotification);
}

void SampleEditorContainer::SlicePopupContent::apply()
{
    // Must be set before the box closes, or the destructor would cancel what was just applied.
    committed = true;
    if (onApply)
        onApply (modeSelector.getSelectedId(), (float)sensitivity.getValue(), (float)minimumLength.getValue());
    closeEnclosingBox (*this);
}

void SampleEditorContainer::SlicePopupContent::paint (juce::Graphics& g)
{
    paintPanel (g, *this);
}

void SampleEditorContainer::SlicePopupContent::resized()
{
    // Of the 184 px height, 164 remain inside the margins. The rows and gaps take 94 and the count
    // 20, which leaves 50 for the buttons. A taller row needs a taller popup.
    auto area = getLocalBounds().reduced (margin);
    const auto row = [&] (juce::Label& label, juce::Component& control, int gapBelow)
    {
        // Each call cuts its row off the top of the shared area, so the order of the calls is the
        // order on screen.
        auto r = area.removeFromTop (rowHeight);
        label.setBounds (r.removeFromLeft (labelWidth));
        control.setBounds (r);
        area.removeFromTop (gapBelow);
    };
    row (modeLabel, modeSelector, rowGap);
    row (sensitivityLabel, sensitivity, rowGap);
    row (lengthLabel, minimumLength, 6);
    countLabel.setBounds (area.removeFromTop (20));
    ThemedDialog::layoutButtonRow (area, applyButton, &cancelButton);
}

//==============================================================================
SampleEditorContainer::StretchToProjBpmPopup::StretchToProjBpmPopup (double detected, double fromName, double project, double ratio)
{
    setSize (width, height);
    text.setText (describe (detected, fromName, project, ratio), juce::dontSendNotification);
    text.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    text.setJustificationType (juce::Justification::centredLeft);
    text.setFont (juce::Font (13.0f)); // the hint line fits the width whole
    ThemedDialog::stylePrimaryButton (applyButton);
    ThemedDialog::styleSecondaryButton (cancelButton);
    applyButton.onClick = [this]
    {
        auto apply = onApply; // the box deletes this popup as it closes
        closeEnclosingBox (*this);
        if (apply)
            apply();
    };
    cancelButton.onClick = [this] { closeEnclosingBox (*this); };
    for (auto* c : std::initializer_list<juce::Component*>{&text, &applyButton, &cancelButton})
        addAndMakeVisible (c);
}

// The ratio is shown as given, not derived from the tempos: 1.25 reads 25.0% slower and 0.8 reads
// 20.0% faster. A file name tempo of 0 or less drops the hint.
juce::String SampleEditorContainer::StretchToProjBpmPopup::describe (double detected, double fromName, double project, double ratio)
{
    juce::String first = "Detected BPM:   " + juce::String (detected, 1);
    if (fromName > 0.0)
        first << "  (filename hint: " << juce::String (juce::roundToInt (fromName)) << ")";
    const juce::String second = "Project BPM:      " + juce::String (project, 1);
    // The sign after the ratio is not ASCII, so it needs the explicit UTF-8 pointer; a
    // juce::String built from a plain char literal expects ASCII.
    const juce::String third = "Stretch ratio:      " + juce::String (ratio, 3) + juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) +
                               "  (" + juce::String (std::abs (ratio - 1.0) * 100.0, 1) + "% " +
                               (ratio > 1.0 ? "slower" : "faster") + ")";
    return first + "\n" + second + "\n" + third;
}

void SampleEditorContainer::StretchToProjBpmPopup::paint (juce::Graphics& g)
{
    paintPanel (g, *this);
}

void SampleEditorContainer::StretchToProjBpmPopup::resized()
{
    // The parts add up to 86 of the 90 px left inside the margins, so there is little room for a
    // fourth line of text.
    auto area = getLocalBounds().reduced (8);
    text.setBounds (area.removeFromTop (56));
    area.removeFromTop (6);
    layOutPopupButtons (area.removeFromTop (24), applyButton, cancelButton);
}
} // namespace Virodad
