#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// First form of the built-in effects' editor panel: what the effect
// framework and the shell ask of an editor (its type id and its state as
// the project stores it). Paints, layout and slot gestures come with the rack.
class InternalEffectComponent : public juce::Component
{
public:
    ~InternalEffectComponent() override = default;

    virtual juce::String getEffectTypeId() const = 0;
    virtual juce::var getState() const { return {}; }
};
