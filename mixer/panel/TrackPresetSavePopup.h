#pragma once

#include "widgets/PresetNaming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The form in which a track preset gets its name, category, tags and
// description. It checks name and category through validate, shows the
// problem under the fields, and hands valid answers to onSave; it touches no
// file. Owned by its call-out box. Message thread.
class TrackPresetSavePopup : public juce::Component
{
public:
    TrackPresetSavePopup();
    ~TrackPresetSavePopup() override;

    std::function<void (juce::String name, juce::String category, juce::StringArray tags, juce::String description)>
        onSave;
    std::function<Virodad::PresetNaming::FormProblem (const juce::String& name, const juce::String& category)> validate;

    juce::TextEditor nameEditor, categoryEditor, tagsEditor, descriptionEditor;
    juce::TextButton saveButton{"Save"};

    // The Save button, and Return in the name field.
    void submit();
    void clearProblem();
    const juce::String& getProblemText() const noexcept { return problemText; }
    int getProblemHeight() const noexcept { return problemHeight; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int formWidth = 260, formHeight = 190;

private:
    void showProblem (const juce::String& message);

    juce::Label nameLabel{{}, "Name:"}, categoryLabel{{}, "Category:"}, tagsLabel{{}, "Tags:"},
        descriptionLabel{{}, "Description:"};
    juce::String problemText;
    int problemHeight = 0;
    juce::Rectangle<int> problemBounds;
};
