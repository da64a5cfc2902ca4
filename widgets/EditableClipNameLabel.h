#pragma once

// A clip's name that the user renames in place with a double click; the
// rename style is shared with every other inline rename. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
class EditableClipNameLabel : public juce::Component
{
public:
    EditableClipNameLabel();
    ~EditableClipNameLabel() override;

    // Called with the committed text after each change by the user.
    std::function<void (const juce::String&)> onRename;

    juce::Label& getLabel() noexcept { return label; }
    const juce::Label& getLabel() const noexcept { return label; }
    void resized() override { label.setBounds (getLocalBounds()); }

    // The accent outline, dark field and white text of an inline rename, also
    // for editors opened after a theme change.
    static void applyRenameLabelStyle (juce::Label& label);

private:
    juce::Label label{{}, {}};
};
} // namespace Virodad
