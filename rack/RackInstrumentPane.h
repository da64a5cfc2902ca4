#pragma once

#include "rack/RackOwner.h"

#include "widgets/InstrumentPanelBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Virodad::Rack
{
// The instrument slot's side of the instrument panel controller: the hooks
// the controller wires, the content slot it fills and what it remembers of
// the last engine. The slot host implements it. Message thread only.
class RackInstrumentPane
{
public:
    virtual ~RackInstrumentPane() = default;

    // Filled by RackInstrumentPanelController::wire; the slot host installs
    // its own rack intents on the first four afterwards.
    std::function<void()> onTogglePluginWindow, onRemoveInstrument, onResetToDefaults, onLoadInstrument;
    std::function<void (juce::Rectangle<int>)> onReplaceInstrument, onShowInstrumentOutputs, onShowModulatorSource;
    std::function<void (bool)> onMuteToggled, onSoloToggled;

    // The engine seen last (only compared) and its instance serial: a new
    // engine at an old address has another serial.
    const void* lastEngine = nullptr;
    std::uint64_t lastEngineSerial = 0;
    bool usesModulatorInput = false;
    // The registry id of the shown panel and the state text last seen.
    juce::String customPanelId, lastInstrumentStateText;

    virtual Virodad::InstrumentPanelBase* getCustomPanel() const = 0;
    // Null drops the panel and shows the plain cell.
    virtual void setCustomPanel (std::unique_ptr<Virodad::InstrumentPanelBase> panel, int width) = 0;
    virtual juce::Component& getPaneComponent() = 0;
    virtual RackSlotRef getPaneSlot() const = 0;
    // The slot's modulator strip as its JSON array, and taking one (a void
    // value resets it); the targets are bound again once the panel settled.
    virtual juce::var getModulatorState() const = 0;
    virtual void restoreModulatorState (const juce::var& slots) = 0;
};
} // namespace Virodad::Rack
