/*
 * Builds and runs the save form. Return in either field and the Save button all lead to commit(),
 * which trims the input, asks validate, and then either shows the message or calls onSave and
 * dismisses the box. The message decides the form's height, so showing or clearing it resizes the
 * form and lays it out again. Editing either field clears the message.
 */
#include "widgets/PresetSavePopup.h"

#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

namespace
{
constexpr int margin = 8, rowHeight = 24, rowGap = 6, labelWidth = 72;
const juce::Colour labelColour{0xff818181};
} // namespace

PresetSavePopup::PresetSavePopup (const juce::String& name, const juce::String& category,
                                  const juce::StringArray& suggestions)
{
    for (auto* label : {&nameLabel, &categoryLabel})
    {
        label->setFont (juce::Font (10.0f));
        label->setColour (juce::Label::textColourId, labelColour);
        addAndMakeVisible (*label);
    }
    auto& dialogLook = Virodad::ThemedDialog::getLookAndFeel();
    nameField.setLookAndFeel (&dialogLook);
    nameField.setFont (juce::Font (13.0f));
    nameField.setTooltip ("Name for the saved preset.");
    nameField.setText (name, false);
    categoryField.setLookAndFeel (&dialogLook);
    categoryField.setFont (juce::Font (13.0f));
    categoryField.setTextToShowWhenEmpty ("(optional)", labelColour);
    categoryField.setItems (suggestions);
    categoryField.setText (category, false);
    for (auto* field : {&nameField, static_cast<juce::TextEditor*> (&categoryField)})
    {
        field->onReturnKey = [this] { commit(); };
        field->onTextChange = [this] { clearProblem(); };
        addAndMakeVisible (*field);
    }
    saveButton.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
    saveButton.onClick = [this] { commit(); };
    addAndMakeVisible (saveButton);
    setSize (formWidth, formHeight);
}

PresetSavePopup::~PresetSavePopup()
{
    // Detach the shared look-and-feels, as JUCE expects no component to refer to one when it is
    // deleted.
    nameField.setLookAndFeel (nullptr);
    categoryField.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
}

void PresetSavePopup::commit()
{
    const auto name = nameField.getText().trim(), category = categoryField.getText().trim();
    // Without a validate function only an empty name is refused, and then the form just stays open
    // with no message.
    if (validate)
    {
        const auto found = validate (name, category);
        if (found.message.isNotEmpty())
        {
            showProblem (found.message);
            juce::TextEditor& field = found.field == Virodad::PresetNaming::FormProblem::Field::category
                                          ? static_cast<juce::TextEditor&> (categoryField)
                                          : nameField;
            field.grabKeyboardFocus();
            field.setCaretPosition (field.getTotalNumChars());
            return;
        }
    }
    else if (name.isEmpty())
        return;
    // onSave may delete this form, so this pointer is checked before a member is used again.
    const juce::Component::SafePointer<PresetSavePopup> self (this);
    if (const auto save = onSave)
        save (name, category);
    if (self != nullptr)
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
}

void PresetSavePopup::showProblem (const juce::String& message)
{
    if (message == problem)
        return;
    problem = message;
    problemHeight = Virodad::ThemedDialog::measureSmallTextHeight (message, textWidth);
    // The 6 pixels beyond formHeight are the gap below the message. A 20-pixel text gives a height
    // of 136, which leaves the same spare room at the bottom as the plain form has.
    setSize (formWidth, problemHeight > 0 ? 116 + problemHeight : formHeight);
    // setSize lays out only when the size changes; this call covers a new message as tall as the
    // last one.
    resized();
    repaint();
}

void PresetSavePopup::clearProblem()
{
    // Runs on every edit, so it leaves early when no message is showing.
    if (problem.isEmpty())
        return;
    problem = {};
    problemHeight = 0;
    setSize (formWidth, formHeight);
    resized();
    repaint();
}

void PresetSavePopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101010));
    if (problem.isEmpty())
        return;
    Virodad::ThemedDialog::drawSmallText (g, problem, problemArea,
                                            Virodad::ThemedDialog::getLookAndFeel().findColour (juce::Label::textColourId));
}

void PresetSavePopup::resized()
{
    auto area = getLocalBounds().reduced (margin);
    auto row = area.removeFromTop (rowHeight);
    nameLabel.setBounds (row.removeFromLeft (labelWidth));
    nameField.setBounds (row);
    area.removeFromTop (rowGap);
    row = area.removeFromTop (rowHeight);
    categoryLabel.setBounds (row.removeFromLeft (labelWidth));
    categoryField.setBounds (row);
    area.removeFromTop (rowGap);
    problemArea = {};
    if (problem.isNotEmpty())
    {
        // A 20-pixel message moves Save from y 68 to y 94: its own height plus one gap.
        problemArea = area.removeFromTop (problemHeight);
        area.removeFromTop (rowGap);
    }
    saveButton.setBounds (area.removeFromTop (rowHeight));
}
