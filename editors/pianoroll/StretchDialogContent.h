#pragma once

// The "Stretch Notes" dialog's content: a free factor and the anchor the
// selection scales about. Message thread.

#include "editors/PianoRollComponent.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"

#include <functional>

namespace Virodad
{
class StretchDialogContent : public juce::Component
{
public:
    StretchDialogContent (int selectedNotes, double spanBeats);

    std::function<void (double factor, PianoRollComponent::StretchAnchor anchor)> onStretch;

    // Applies the factor when it is positive and closes the window; else keeps the field focused.
    void commit();
    juce::TextEditor& getFactorField() noexcept { return factor; }
    juce::ComboBox& getAnchorBox() noexcept { return anchor; }

    void resized() override;
    void parentHierarchyChanged() override;

private:
    void closeWindow (int result);

    juce::Label info, factorLabel{{}, "Factor:"}, anchorLabel{{}, "Anchor:"};
    juce::TextEditor factor;
    ThemedControls::ComboBox anchor;
    juce::TextButton stretch, cancel;
};
} // namespace Virodad
