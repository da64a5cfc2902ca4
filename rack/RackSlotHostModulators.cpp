// The modulator strip of a rack slot: the slot host is the strip's host
// component; the device's panel sits to the right of the strip's area.

#include "rack/RackSlotHost.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"

namespace Virodad::Rack
{
template <typename Processor>
void RackSlotHost::bindModulators (const juce::var& slotsArray, bool open, ModulatorEngine* engine, Processor* processor)
{
    if (modulators == nullptr)
    {
        modulators = std::make_unique<RackModulatorPanelController> (this);
        modStrip = modulators.get();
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
        modulators->onTargetButtonClicked = [this] (int slot)
        { modulators->enterConnectionMode (slot, false, modulatorRoots()); };
        onModStripChanged = [this]
        {
            resized();
            if (auto* parent = getParentComponent())
                parent->resized();
            repaint();
        };
    }
    if (open != areModulatorsOpen())
        setModulatorsOpen (open);
    if (modulators->getEngine() != engine)
        modulators->setModulationHost (engine);
    if (processor != modulatorProcessor)
    {
        modulatorProcessor = processor;
        if constexpr (std::is_base_of_v<InternalEffectProcessor, Processor>)
            modulators->effectProcessor = {processor, processor != nullptr ? processor->aliveToken : nullptr};
        else
            modulators->midiEffectProcessor = {processor, processor != nullptr ? processor->aliveToken : nullptr};
    }
    // Our own reports come back through the store: only a different array restores.
    const auto text = juce::JSON::toString (slotsArray, true);
    if (text != shownModulatorsText)
    {
        shownModulatorsText = text;
        modulators->setModulatorsFromVar (slotsArray);
    }
    modulators->rebindConnectionTargets (modulatorRoots());
}

template void RackSlotHost::bindModulators (const juce::var&, bool, ModulatorEngine*, InternalEffectProcessor*);
template void RackSlotHost::bindModulators (const juce::var&, bool, ModulatorEngine*, InternalMidiEffectProcessor*);

std::vector<juce::Component*> RackSlotHost::modulatorRoots()
{
    if (panel != nullptr)
        return {panel.get()};
    return {this};
}

void RackSlotHost::paintOverChildren (juce::Graphics& g) { paintModStrip (g); }

void RackSlotHost::mouseMove (const juce::MouseEvent& e) { forwardMouseMoveToModStrip (e); }

void RackSlotHost::mouseExit (const juce::MouseEvent&)
{
    if (modulators != nullptr && modulators->clearHover())
        repaint();
}

void RackSlotHost::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!forwardWheelToModStrip (e, wheel, collapsed, 0))
        ModulatableSlotComponent::mouseWheelMove (e, wheel);
}
} // namespace Virodad::Rack
