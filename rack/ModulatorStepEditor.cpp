/*
 * Shows a step pattern as bars and lets the user draw, reset, type or replace it. Pointer
 * positions become a step and a value, and go through setStep, which stores, repaints and reports
 * a real change. onEditFinished then marks the end of a gesture, a menu choice or a typed value.
 * Values pushed in through setSteps raise no callback, so an owner can write back what it was told
 * without a loop. Steps are stored as 0 to 1 in both polarities.
 */
#include "rack/ModulatorStepEditor.h"

#include "rack/ModulatorStepShapes.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/ThemedDialog.h"
#include "widgets/gestures/SyntheticMouseDispatch.h"

namespace Virodad::Rack
{
ModulatorStepEditor::ModulatorStepEditor()
{
    for (int i = 0; i < maxSteps; ++i)
        steps[(size_t) i] = i % 2 == 0 ? 1.0f : 0.0f;
    setTooltip (TRANS ("Drag a bar to set that step. Drag across to draw the pattern. Right-click for reset, typed "
                       "values and presets."));
}

ModulatorStepEditor::~ModulatorStepEditor() = default;

juce::Rectangle<float> ModulatorStepEditor::contentArea() const
{
    // Leaves one pixel on each side for the border; the lower limit keeps a tiny editor from
    // getting a negative size.
    return {1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2)};
}

// `values` must hold maxSteps floats even when `count` is smaller, since all of them are copied;
// null changes the count alone. A count of 0 becomes 1.
void ModulatorStepEditor::setSteps (const float* values, int count)
{
    bool changed = false;
    const int n = juce::jlimit (1, maxSteps, count);
    if (n != stepCount)
    {
        stepCount = n;
        changed = true;
    }
    if (values != nullptr)
        for (int i = 0; i < maxSteps; ++i)
            if (steps[(size_t) i] != values[i])
            {
                steps[(size_t) i] = values[i];
                changed = true;
            }
    // A shorter pattern drops marks past its end: going from 16 steps to 8 while step index 11 is
    // playing clears the marker.
    if (currentStep >= stepCount)
    {
        currentStep = -1;
        changed = true;
    }
    if (hoverStep >= stepCount)
    {
        hoverStep = -1;
        changed = true;
    }
    if (changed)
        repaint();
}

void ModulatorStepEditor::setStep (int index, float value)
{
    // Checked against maxSteps, not the current count, so a step beyond the pattern's end can be
    // set too.
    if (index < 0 || index >= maxSteps)
        return;
    // Limited before the comparison, so dragging above the top of a full bar reports nothing more.
    value = juce::jlimit (0.0f, 1.0f, value);
    if (steps[(size_t) index] == value)
        return;
    steps[(size_t) index] = value;
    repaint();
    if (onStepChanged)
        onStepChanged (index, value);
}

void ModulatorStepEditor::setCurrentStep (int index)
{
    if (index < 0 || index >= stepCount)
        index = -1;
    if (index == currentStep)
        return;
    currentStep = index;
    repaint();
}

void ModulatorStepEditor::setBipolar (bool shouldBeBipolar)
{
    if (bipolar == shouldBeBipolar)
        return;
    bipolar = shouldBeBipolar;
    repaint();
}

// Writes the step under the pointer and returns its index, or -1 with nothing written when the
// pointer is over no step.
int ModulatorStepEditor::applyPointer (juce::Point<float> p, bool reset)
{
    const auto area = contentArea();
    const int step = stepIndexAt (area, p.x, stepCount);
    if (step < 0)
        return -1;
    setStep (step, reset ? restValue() : stepValueAt (area, p.y));
    return step;
}

void ModulatorStepEditor::mouseMove (const juce::MouseEvent& e)
{
    const int step = isEnabled() ? stepIndexAt (contentArea(), e.position.x, stepCount) : -1;
    if (step != hoverStep)
    {
        hoverStep = step;
        repaint();
    }
}

void ModulatorStepEditor::mouseExit (const juce::MouseEvent&)
{
    if (hoverStep >= 0)
    {
        hoverStep = -1;
        repaint();
    }
}

void ModulatorStepEditor::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // Drags and releases count only after a press on an enabled editor. The left button edits at
    // once; the right one only marks the step, as it may still turn out to be a menu click.
    dragging = true;
    if (!e.mods.isRightButtonDown())
        hoverStep = applyPointer (e.position, false);
    else
        hoverStep = stepIndexAt (contentArea(), e.position.x, stepCount);
    repaint();
}

// Tells a right drag from a right click: 3 pixels from the press is still a click, 4 is a drag.
bool ModulatorStepEditor::rightDragCounts (const juce::MouseEvent& e) const
{
    return Virodad::SyntheticMouseDispatch::mouseWasDragged (e) || e.getDistanceFromDragStart() >= 4;
}

void ModulatorStepEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const bool right = e.mods.isRightButtonDown();
    if (right && !rightDragCounts (e))
        return;
    const int step = applyPointer (e.position, right);
    if (step != hoverStep)
    {
        hoverStep = step;
        repaint();
    }
}

void ModulatorStepEditor::mouseUp (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    dragging = false;
    // A right click has changed nothing yet, so it opens the menu without reporting a finished
    // edit; the menu's result does that.
    if (e.mods.isRightButtonDown() && !rightDragCounts (e))
    {
        showStepMenu (stepIndexAt (contentArea(), e.position.x, stepCount), e.getScreenPosition());
        return;
    }
    if (onEditFinished)
        onEditFinished();
}

void ModulatorStepEditor::showStepMenu (int step, juce::Point<int> screenPoint)
{
    juce::PopupMenu menu;
    if (step >= 0 && step < stepCount)
    {
        menu.addSectionHeader (TRANS ("Step") + " " + juce::String (step + 1));
        menu.addItem (1, TRANS ("Reset"));
        menu.addItem (2, TRANS ("Set value..."));
        menu.addSeparator();
    }
    juce::PopupMenu presets;
    // Preset ids start at 100 to stay clear of the step items 1 and 2, and of 0, which means
    // dismissed.
    for (int i = 0; i < stepShapeCount(); ++i)
        presets.addItem (100 + i, TRANS (stepShapeName (i)));
    menu.addSubMenu (TRANS ("Presets"), presets);
    ++menuOpenCount;
    // The menu answers later, when the editor may be gone; the weak reference is then null and the
    // answer is dropped.
    juce::WeakReference<ModulatorStepEditor> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}),
                        [self, step] (int result)
                        {
                            if (auto* editor = self.get())
                                editor->handleMenuResult (step, result);
                        });
}

void ModulatorStepEditor::handleMenuResult (int step, int result)
{
    // The step is checked again because the pattern may have become shorter while the menu was
    // open.
    if (result == 1 && step >= 0 && step < stepCount)
    {
        setStep (step, restValue());
        if (onEditFinished)
            onEditFinished();
    }
    else if (result == 2 && step >= 0 && step < stepCount)
        showSetValueDialog (step);
    else if (result >= 100)
    {
        // Result 103 applies shape 3. The shape is written straight into the array, so
        // onStepChanged stays silent and one onPatternReplaced covers the whole pattern.
        applyStepShape (result - 100, steps.data(), stepCount);
        repaint();
        if (onPatternReplaced)
            onPatternReplaced (steps.data(), stepCount);
        if (onEditFinished)
            onEditFinished();
    }
}

void ModulatorStepEditor::showSetValueDialog (int step)
{
    if (step < 0 || step >= stepCount)
        return;
    const float v = steps[(size_t) step];
    // A stored 0.75 is shown as 50 in bipolar mode and as 75 otherwise.
    const float shown = bipolar ? v * 200.0f - 100.0f : v * 100.0f;
    ++dialogOpenCount;
    juce::WeakReference<ModulatorStepEditor> self (this);
    ThemedDialog::showNumericInput (TRANS ("Set step value"), TRANS ("Step") + " " + juce::String (step + 1) + ":",
                      juce::String (shown, 1), 1.0, 1,
                      [self, step] (const juce::String& text)
                      {
                          if (auto* editor = self.get())
                              editor->applyTypedValue (step, text);
                      });
}

// Reverses the dialog's scale: 50 typed in bipolar mode is stored as 0.75. Blank input leaves the
// step alone, text without a number reads as 0, and setStep limits values out of range.
void ModulatorStepEditor::applyTypedValue (int step, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return;
    const float v = trimmed.getFloatValue();
    setStep (step, bipolar ? (v + 100.0f) / 200.0f : v / 100.0f);
    if (onEditFinished)
        onEditFinished();
}

void ModulatorStepEditor::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    fillThemedPanel (g, getLocalBounds().toFloat(), 3.0f, 1.0f, 1.0f, 1.0f, false);
    const auto area = contentArea();
    if (hoverStep >= 0 && hoverStep < stepCount)
    {
        g.setColour (palette.menu.highlight.withAlpha (0.08f));
        g.fillRect (stepBarBounds (area, hoverStep, stepCount, 0.0f));
    }
    paintStepBars (g, area, steps.data(), stepCount, {bipolar, 2.0f, currentStep, true});
    g.setColour (palette.border.default_);
    // Drawn last so that neither the bars nor the hover tint cover the border.
    g.drawRect (getLocalBounds(), 1);
}
} // namespace Virodad::Rack
