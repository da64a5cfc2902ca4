#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"

#include <memory>

namespace EditorTest
{
// Every family row whose registry entry has a panel, made through the registry
// as the rack makes it.
struct Made
{
    std::unique_ptr<juce::Component> panel;
    ModulatableSlotComponent* slot = nullptr;
    EditorControls* controls = nullptr;
    EditorVisualizer* visualizer = nullptr;
    int published = 0;
    juce::var last;

    void setState (const juce::var& v);
    juce::var getState() const;
    juce::var getDefaultState() const;
    void setMuted (bool muted);
};

std::unique_ptr<Made> make (const EditorFamily::Row& row);
std::vector<const EditorFamily::Row*> rowsWithPanels();
juce::String rowName (const EditorFamily::Row& row);
} // namespace EditorTest
