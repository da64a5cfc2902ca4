#pragma once

#include "widgets/TutorialAnchorProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace Virodad
{
// The call-out content in which a user types an exact value: a caption, the
// field, an optional unit and "Set". It knows nothing of what it edits: the
// parser turns text into a value and onCommit receives it.
class ValueEntryPopup : public juce::Component, public TutorialAnchorProvider
{
public:
    struct DisplayValue
    {
        juce::String number, unit;
    };
    using Parser = std::function<std::optional<float> (const juce::String&)>;

    ValueEntryPopup (const juce::String& valueText, const juce::String& unitText, Parser parser);
    ~ValueEntryPopup() override;

    std::function<void (float)> onCommit;
    std::function<DisplayValue (float)> displayFunction;
    std::function<juce::String (const juce::String& text, int direction, bool fine)> stepFunction;
    bool unitFollowsFormat = false;
    juce::String currentUnit;

    void setUnit (const juce::String& text);
    juce::String getEntryText() const;
    void commit();

    juce::TextEditor& getField() noexcept { return field; }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    void resized() override;
    bool findTutorialAnchor (const juce::String& name, juce::Component*& component,
                             juce::Rectangle<int>& bounds) override;

private:
    void dismiss();

    Parser parser;
    juce::Label caption, unitLabel;
    juce::TextEditor field;
    juce::TextButton setButton{"Set"};
    int unitWidth = 0;
};
} // namespace Virodad
