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
        fallbackModulatorKey = fallbackKeyFor (array);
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
    onLayoutChanged = [this]
    {
        if (applyingViewModel)
            return; // the refresh lays the chain out once it is done
        resized();
        if (auto* parent = getParentComponent())
            parent->resized();
        repaint();
    };
}

juce::String RackSlotHost::makeModulatorKey (const juce::var& modulatorSlots, const void* modulationHost,
                                             const void* processor, const void* instrument, const void* engineTrack,
                                             int number, int stripIdentity)
{
    const auto identity = [] (const void* p) { return juce::String::toHexString ((juce::pointer_sized_int)p); };
    const auto slotsText = modulatorSlots.isVoid() ? juce::String() : juce::JSON::toString (modulatorSlots, true, 15);
    return slotsText + "|" + identity (modulationHost) + "|" + identity (processor) + "|" + identity (instrument) +
           "|" + identity (engineTrack) + "|" + juce::String (number) + "|" + juce::String (stripIdentity);
}

juce::String RackSlotHost::fallbackKeyFor (const juce::var& modulatorSlots) const
{
    const auto& b = fallbackBinding;
    const void* processor =
        b.effectProcessor != nullptr ? (const void*)b.effectProcessor : (const void*)b.midiProcessor;
    return makeModulatorKey (modulatorSlots, b.modulatorEngine, processor, b.instrumentProcessor, b.engineTrack, 0,
                             modulators != nullptr ? modulators->instanceId : 0);
}

void RackSlotHost::bindFallbackModulators (const FallbackModulatorBinding& binding)
{
    if (modulators == nullptr)
    {
        modulators = std::make_unique<RackModulatorPanelController> (this);
        modulatorPanel = modulators.get();
        wireModulatorCallbacks();
    }
    if (binding.modulatorsOpen != areModulatorsOpen())
        setModulatorsOpen (binding.modulatorsOpen);
    // A host may be handed another device: the old engine is let go before the
    // new array is restored, and the new one attached after, so neither
    // engine ever sees the other device's slots.
    const bool engineChanged = modulators->getEngine() != binding.modulatorEngine;
    if (engineChanged)
        modulators->setModulationHost (nullptr);
    auto& strip = *modulators;
    if (strip.effectProcessor.get() != binding.effectProcessor)
        strip.effectProcessor = {binding.effectProcessor,
                                 binding.effectProcessor != nullptr ? binding.effectProcessor->aliveToken : nullptr};
    if (strip.instrumentProcessor.get() != binding.instrumentProcessor)
        strip.instrumentProcessor = {binding.instrumentProcessor, binding.instrumentProcessor != nullptr
                                                                      ? binding.instrumentProcessor->getAliveFlag()
                                                                      : nullptr};
    if (strip.midiEffectProcessor.get() != binding.midiProcessor)
        strip.midiEffectProcessor = {binding.midiProcessor,
                                     binding.midiProcessor != nullptr ? binding.midiProcessor->aliveToken : nullptr};
    if (binding.modulationBridge != strip.modulationBridge.object)
        strip.modulationBridge = {binding.modulationBridge,
                                  binding.modulationBridge != nullptr ? binding.modulationBridge->aliveToken : nullptr};
    fallbackBinding = binding;
    fallbackBinding.modulatorSlots = juce::var(); // the key holds their text
    if (const auto key = fallbackKeyFor (binding.modulatorSlots); key != fallbackModulatorKey)
    {
        fallbackModulatorKey = key;
        strip.setModulatorsFromVar (binding.modulatorSlots);
    }
    if (engineChanged)
        strip.setModulationHost (binding.modulatorEngine);
    strip.rebindConnectionTargets (modulatorRoots());
}

std::vector<juce::Component*> RackSlotHost::modulatorRoots()
{
    if (auto* pane = getInstrumentPane())
        return pane->modulationTargetRoots();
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

void RackSlotHost::paintOverChildren (juce::Graphics& g)
{
    paintModulatorOverlay (g);
}

void RackSlotHost::paintModulatorOverlay (juce::Graphics& g)
{
    paintModStrip (g, modStripX0());
}

} // namespace Virodad::Rack
