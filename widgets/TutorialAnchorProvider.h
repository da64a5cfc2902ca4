#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// A component that can point a tutorial at one of its parts by name.
class TutorialAnchorProvider
{
public:
    virtual ~TutorialAnchorProvider() = default;
    virtual bool findTutorialAnchor (const juce::String& name, juce::Component*& component,
                                     juce::Rectangle<int>& bounds) = 0;
};
} // namespace Virodad
