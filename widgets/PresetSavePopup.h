#pragma once

#include "widgets/PresetNaming.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small form in which a preset is named and given a category. It checks
// the input through validate, shows the problem under the fields, and hands a
// valid name and category to onSave; it touches no file. Owned by its
// call-out box. Message thread.
class PresetSavePopup : public juce::Component
{
public:
    PresetSavePopup (const juce::String& name, const juce::String& category, const juce::StringArray& suggestions);
    ~PresetSavePopup() override;

    std::function<void (juce::String name, juce::String category)> onSave;
    std::function<Virodad::PresetNaming::FormProblem (const juce::String& name, const juce::String& category)> validate;

    // The Save button, and Return in either field.
    void commit();

    juce::TextEditor& getNameField() noexcept { return nameField; }
    Virodad::ThemedControls::ComboEditor& getCategoryField() noexcept { return categoryField; }
    juce::Button& getSaveButton() noexcept { return saveButton; }
    const juce::String& getProblemText() const noexcept { return problem; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int formWidth = 232, formHeight = 110, textWidth = 216;

private:
    void showProblem (const juce::String& message);
    void clearProblem();

    juce::Label nameLabel{{}, "Name:"}, categoryLabel{{}, "Category:"};
    juce::TextEditor nameField;
    Virodad::ThemedControls::ComboEditor categoryField;
    Virodad::ThemedControls::Button saveButton{"Save"};
    juce::String problem;
    int problemHeight = 0;
    juce::Rectangle<int> problemArea;
};
