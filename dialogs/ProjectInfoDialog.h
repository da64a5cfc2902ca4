#pragma once

#include "store/StateStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The project's descriptive texts (title, author, genre, comment), read from
// the store when the form opens and written back on OK as one undoable action.
class ProjectInfoContentComponent : public juce::Component
{
public:
    explicit ProjectInfoContentComponent (VirodadStore::StateStore& store);

    void applyProjectInfo();
    void closeProjectInfo();

    // The fields, for tests that type into the form as a user does.
    juce::TextEditor& titleEditor() noexcept { return titleField; }
    juce::TextEditor& authorEditor() noexcept { return authorField; }
    juce::TextEditor& genreEditor() noexcept { return genreField; }
    juce::TextEditor& commentEditor() noexcept { return commentField; }
    juce::TextButton& okButton() noexcept { return ok; }
    juce::TextButton& cancelButton() noexcept { return cancel; }

    // One row off the top: 24 px, a 70 px label, 10 px apart, then a 10 px gap.
    static void layoutRow (juce::Rectangle<int>& area, juce::Component& label, juce::Component& editor);
    void resized() override;
    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;

private:
    VirodadStore::StateStore& store;
    juce::Label titleLabel, authorLabel, genreLabel, commentLabel;
    juce::TextEditor titleField, authorField, genreField, commentField;
    juce::TextButton ok{"OK"}, cancel{"Cancel"};
};
