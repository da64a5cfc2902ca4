#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class InternalEffectProcessor;
class InternalInstrumentProcessor;

namespace Virodad
{
// One built-in device made for a picture: its panel or editor and, where the
// device has one, the processor behind it. Width 0 means nothing to shoot.
struct ShotTarget
{
    // Declared before the panel: the panel is destroyed first and never
    // outlives what it is bound to.
    std::unique_ptr<InternalInstrumentProcessor> instrument;
    std::unique_ptr<InternalEffectProcessor> processor;
    std::unique_ptr<juce::Component> panel;
    int width = 0;
    int height = 320;
};

// Each binds the panel to its device as the rack does; the device's panel
// factories must be registered first. Message thread.
ShotTarget createInstrumentPanelForShot (const juce::String& typeId);
ShotTarget createEffectPanelForShot (const juce::String& typeId);
ShotTarget createMidiEffectPanelForShot (const juce::String& typeId);
} // namespace Virodad
