#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VirodadCollab
{
// The "Save Project to Cloud As" page: name, description, tags and the
// public toggle. Save with an empty name keeps the page open and puts the
// focus back in the name field.
class CloudSaveAsDialog : public juce::Component
{
public:
    std::function<void (const juce::String& name, const juce::String& description, const juce::String& tags, bool isPublic)> onSave;

    CloudSaveAsDialog (const juce::String& name, const juce::String& description, const juce::String& tags, bool isPublic);
    ~CloudSaveAsDialog() override;

    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    // Open for tests: the button's and Return's step.
    void save();

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    juce::TextEditor& getTagsEditor() noexcept { return tagsEditor; }
    juce::ToggleButton& getPublicToggle() noexcept { return publicToggle; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void close (int result);

    juce::Label nameLabel, descriptionLabel, tagsLabel;
    juce::TextEditor nameEditor, descriptionEditor, tagsEditor;
    juce::ToggleButton publicToggle;
    juce::TextButton saveButton, cancelButton;
};
} // namespace VirodadCollab
