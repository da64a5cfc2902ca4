// The modulator strip of a rack slot: the slot host is the strip's host
// component; the device's panel sits to the right of the strip's area.

#include "rack/RackSlotHost.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"
#include "instruments/InternalInstrumentProcessor.h"

namespace Virodad::Rack
{
constexpr int column = RackSidebarComponent::columnWidth;

void RackSlotHost::wireModulatorCallbacks()
{
    // The sync binds the engine's targets from every reported array, with
    // what the rack cannot reach (the instrument's output gain and pan,
    // later slots of the track); a table of the strip's own would drop them.
    modulators->publishesTargets = false;
    modulators->setExpanded (areModulatorsOpen());
    modulators->onModulatorsChanged = [this] (const juce::var& array)
    {
        shownModulatorsText = juce::JSON::toString (array, true);
        auto i = makeSlotIntent<SetModulatorStateIntent> (getSlotRef());
        i.state = array;
        sendIntent (i);
    };
    modulators->onLayoutChanged = [this]
    {
        resized();
        if (auto* parent = getParentComponent())
            parent->resized();
    };
    modulators->onTargetButtonClicked = [this] (int slot) { startConnectionMode (slot); };
    onConnectionModeRequested = [this] (int slot) { startConnectionMode (slot); };
    onModStripChanged = [this]
    {
        resized();
        if (auto* parent = getParentComponent())
            parent->resized();
        repaint();
    };
}

template <typename Processor>
void RackSlotHost::bindFallbackModulators (const juce::var& slotsArray, bool open, ModulatorEngine* engine,
                                           Processor* processor, VstModulationBridge* bridge)
{
    if (modulators == nullptr)
    {
        modulators = std::make_unique<RackModulatorPanelController> (this);
        modulatorPanel = modulators.get();
        wireModulatorCallbacks();
    }
    if (open != areModulatorsOpen())
        setModulatorsOpen (open);
    // A host may be handed another device: the old engine is let go before the
    // new array is restored, and the new one attached after, so neither
    // engine ever sees the other device's slots.
    const bool engineChanged = modulators->getEngine() != engine;
    if (engineChanged)
        modulators->setModulationHost (nullptr);
    if (processor != modulatorProcessor)
    {
        modulatorProcessor = processor;
        if constexpr (std::is_base_of_v<InternalEffectProcessor, Processor>)
            modulators->effectProcessor = {processor, processor != nullptr ? processor->aliveToken : nullptr};
        else if constexpr (std::is_base_of_v<InternalInstrumentProcessor, Processor>)
            modulators->instrumentProcessor = {processor, processor != nullptr ? processor->getAliveFlag() : nullptr};
        else
            modulators->midiEffectProcessor = {processor, processor != nullptr ? processor->aliveToken : nullptr};
    }
    if (bridge != modulators->modulationBridge.object)
        modulators->modulationBridge = {bridge, bridge != nullptr ? bridge->aliveToken : nullptr};
    // Our own reports come back through the store: only a different array restores.
    const auto text = juce::JSON::toString (slotsArray, true);
    if (text != shownModulatorsText)
    {
        shownModulatorsText = text;
        modulators->setModulatorsFromVar (slotsArray);
    }
    if (engineChanged)
        modulators->setModulationHost (engine);
    modulators->rebindConnectionTargets (modulatorRoots());
}

template void RackSlotHost::bindFallbackModulators (const juce::var&, bool, ModulatorEngine*, InternalEffectProcessor*,
                                            VstModulationBridge*);
template void RackSlotHost::bindFallbackModulators (const juce::var&, bool, ModulatorEngine*, InternalMidiEffectProcessor*,
                                            VstModulationBridge*);
template void RackSlotHost::bindFallbackModulators (const juce::var&, bool, ModulatorEngine*, InternalInstrumentProcessor*,
                                            VstModulationBridge*);

std::vector<juce::Component*> RackSlotHost::modulatorRoots()
{
    if (panel != nullptr)
        return {panel.get()};
    // An instrument's cell is one root: its panel and its output gain and pan
    // knobs (roots after the first stand for later slots of the track).
    return {this};
}

int RackSlotHost::modStripX0() const
{
    // A drawn cell keeps its sidebar column at the left edge; a panel has none.
    return panel != nullptr ? 0 : column;
}

void RackSlotHost::showModulatorKindMenu (int slot)
{
    if (modulators != nullptr && modulators->isExpanded())
        modulators->showSlotMenu (slot, getLocalBounds(), modStripX0());
}

void RackSlotHost::paintOverChildren (juce::Graphics& g) { paintModulatorOverlay (g); }

void RackSlotHost::paintModulatorOverlay (juce::Graphics& g) { paintModStrip (g, modStripX0()); }

void RackSlotHost::mouseMove (const juce::MouseEvent& e)
{
    if (!fromCustomPanel (e))
        forwardMouseMoveToModStrip (e, modStripX0());
}

void RackSlotHost::mouseExit (const juce::MouseEvent& e)
{
    if (!fromCustomPanel (e) && modulators != nullptr && modulators->clearHover())
        repaint();
}

void RackSlotHost::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (fromCustomPanel (e))
        return; // the panel had it already
    if (!handleModulatorWheel (e, wheel, collapsed, modStripX0()))
        ModulatableSlotComponent::mouseWheelMove (e, wheel);
}
} // namespace Virodad::Rack
