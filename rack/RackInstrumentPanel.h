#pragma once

#include "rack/RackOwner.h"

#include "widgets/InstrumentPanelBase.h"
#include "widgets/SlotFramePainters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SfzInstrumentProcessor;

namespace Virodad::Rack
{
// The instrument slot's panel as the instrument panel controller sees it:
// the hooks the controller, the chain and the slot host wire, the content
// slot (a custom panel, the SFZ processor shown or a placeholder) and what it
// remembers of the last engine. The slot host implements it. Message thread
// only.
class RackInstrumentPanel
{
public:
    virtual ~RackInstrumentPanel() = default;

    // Filled by RackInstrumentPanelController::wire; the slot host installs
    // its own rack intents on the editor, remove, mute and solo afterwards.
    std::function<void()> onPreviousPreset, onNextPreset, onOpenEditor, onResetToDefaults, onRemove, onLoadInstrument;
    std::function<void (juce::Rectangle<int>)> onReplaceInstrument, onShowInstrumentOutputs, onChooseModulatorSource;
    std::function<void()> onOpenInWindow, onOpenInSynthTab;
    // The sidebar's volume (dB) and pan (-1..1) knobs moved.
    std::function<void (float)> onOutputGainChanged, onOutputPanChanged;
    std::function<void (bool)> onMuteChanged, onSoloChanged;

    // What the slot shows: written by the slot host from each view model.
    juce::String loadErrorText;
    bool loadFailed = false, pluginWindowOpen = false;
    // Built-in content (a custom panel, the SFZ panel or a placeholder) stands
    // in the cell instead of the hosted plug-in's header.
    bool builtInPanelShown = false;
    // Menu offers, set by the instrument panel controller from the engine.
    bool offersModulatorSource = false, offersOwnWindow = false;
    // A right press on the custom panel's own surface opens the slot's menu.
    bool customPanelMenu = false;
    // The SFZ player the built-in content shows (not owned; only compared
    // and handed on while the track holds it).
    SfzInstrumentProcessor* sfzProcessor = nullptr;
    // The modulator-strip element a press landed on, served on the release.
    int pressedStripElement = -1;
    // The custom panel's own colours for the title column (empty: the slot's).
    std::vector<SlotColourStrip> livery;
    int customPanelWidth = 280, builtInPanelWidth = 280;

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
    // The SFZ player's content: the processor is remembered and the cell
    // shows built-in content; null returns to the hosted plug-in's header.
    virtual void setSfzProcessor (SfzInstrumentProcessor* processor);
    // A built-in instrument without a panel of its own: an empty built-in
    // cell of that width (below 1: 280).
    virtual void showPlaceholderPanel (int preferredWidth);
    // Which header controls the content leaves visible.
    virtual void updateHeaderControls() {}
    // The track's mute dims the shown content.
    virtual void applyMutedState() {}
    // Takes the custom panel's colour strips for the title column.
    virtual void refreshLivery();
    // Sidebar and header buttons for the current size.
    virtual void layoutChrome() {}
    // Knob ids and names after the track, the name or the instrument changed.
    virtual void updateKnobMappingIds() {}
    // The modulator strip's connect request for one of its slots.
    virtual void startConnectionMode (int modulatorSlot) { juce::ignoreUnused (modulatorSlot); }

    virtual juce::Component& getPaneComponent() = 0;
    virtual RackSlotRef getPaneSlot() const = 0;
    // The slot's modulator strip as its JSON array, and taking one (a void
    // value resets it); the targets are bound again once the panel settled.
    virtual juce::var getModulatorState() const = 0;
    virtual void restoreModulatorState (const juce::var& slots) = 0;
};

// A custom panel that colours the slot's title column itself.
class RackSidebarLiveryProvider
{
public:
    virtual ~RackSidebarLiveryProvider() = default;
    virtual std::vector<SlotColourStrip> getSidebarLivery() const = 0;
};
} // namespace Virodad::Rack
