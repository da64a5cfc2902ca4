// The instrument slot's panel: chosen and wired by the instrument panel
// controller, with the slot's own rack intents behind its requests.

#include "rack/RackSlotHost.h"

namespace Virodad::Rack
{
void RackSlotHost::setInstrumentPanelController (RackInstrumentPanelController* controller)
{
    if (instrumentController == controller)
        return;
    instrumentController = controller;
    instrumentWired = false; // the next instrument slot wires again
}

RackInstrumentPanelController& RackSlotHost::getInstrumentPanelController()
{
    if (instrumentController != nullptr)
        return *instrumentController;
    if (ownInstrumentController == nullptr)
        ownInstrumentController = std::make_unique<RackInstrumentPanelController> (makeIntentDependencies());
    return *ownInstrumentController;
}

RackInstrumentPanelController::Dependencies RackSlotHost::makeIntentDependencies()
{
    // The owner's services, with what the slot answers itself on top; what
    // neither answers stays unset (logged once).
    auto d = instrumentServices != nullptr ? *instrumentServices : RackInstrumentPanelController::Dependencies{};
    d.sendIntent = [this] (const RackIntent& i) { sendIntent (i); };
    d.togglePluginWindow = [this] {
        auto i = makeSlotIntent<ToggleEditorIntent> (getSlotRef());
        i.ensureOpen = true;
        sendIntent (i);
    };
    d.openInWindow = d.togglePluginWindow;
    d.removeInstrument = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
    d.chooseInstrumentAt = [this] (juce::Rectangle<int> area) {
        auto i = makeSlotIntent<ReplaceSlotIntent> (getSlotRef());
        i.anchor = area;
        sendIntent (i);
    };
    d.chooseInstrument = [this] { sendIntent (makeSlotIntent<ReplaceSlotIntent> (getSlotRef())); };
    d.showInstrumentOutputsMenu = [this] (juce::Rectangle<int> area) {
        auto i = makeSlotIntent<ShowInstrumentOutputsIntent> (getSlotRef());
        i.anchor = area;
        sendIntent (i);
    };
    auto eq = [this] (int element, juce::Rectangle<int> area) {
        auto i = makeSlotIntent<ShowInstrumentEqIntent> (getSlotRef());
        i.element = element;
        i.anchor = area;
        sendIntent (i);
    };
    d.showInstrumentEqPopup = [eq] (juce::Rectangle<int> area) { eq (-1, area); };
    d.showInstrumentElementEqPopup = eq;
    d.selectedTrackIndex = [this] { return owner.trackIndex; };
    d.listModulatorSources = [this] {
        return modulatorSourcesFor ? modulatorSourcesFor (owner) : std::vector<Virodad::ModulatorSourceEntry>{};
    };
    d.setModulatorSource = [this] (int id) {
        if (chooseModulatorSource)
            chooseModulatorSource (owner, id);
    };
    auto automation = [this] (const juce::String& id, bool clip) {
        auto i = makeSlotIntent<AddAutomationIntent> (getSlotRef());
        i.parameterId = id;
        i.clipAutomation = clip;
        sendIntent (i);
    };
    d.toggleAutomationLane = [automation] (int, const juce::String& id) { automation (id, false); };
    d.addClipAutomation = [automation] (int, const juce::String& id) { automation (id, true); };
    d.canAddClipAutomation = [this] (int) { return isSelectedClipOnTrack != nullptr && isSelectedClipOnTrack (owner); };
    d.hasAutomationLane = [this] (int, const juce::String& id) {
        return id.isNotEmpty() && hasAutomationFor != nullptr && hasAutomationFor (owner, id);
    };
    if (ensureCloudSampleCached)
        d.ensureCloudSampleCached = [this] (const juce::String& key, std::function<void (const juce::File&)> onReady) {
            ensureCloudSampleCached (key, std::move (onReady));
        };
    d.recordParameterAutomation = [this] (int, const juce::String& id, float value) {
        auto i = makeSlotIntent<RecordAutomationIntent> (getSlotRef());
        i.parameterId = id;
        i.value = value;
        sendIntent (i);
    };
    return d;
}

void RackSlotHost::installOwnInstrumentHooks()
{
    // After the controller's wiring: these four act on this very slot.
    onTogglePluginWindow = [this] {
        auto i = makeSlotIntent<ToggleEditorIntent> (getSlotRef());
        i.ensureOpen = true;
        sendIntent (i);
    };
    onMuteToggled = [this] (bool on) { sendMute (on); };
    onSoloToggled = [this] (bool on) { sendSolo (on); };
    onRemoveInstrument = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
}

void RackSlotHost::setCustomPanel (std::unique_ptr<Virodad::InstrumentPanelBase> newPanel, int width)
{
    // The old panel goes first, while everything it may report through exists.
    instrumentPanel.reset();
    instrumentPanel = std::move (newPanel);
    instrumentPanelWidth = instrumentPanel != nullptr ? width : 0;
    if (instrumentPanel != nullptr)
        addAndMakeVisible (*instrumentPanel);
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
    repaint();
}

void RackSlotHost::installInstrumentPanel (const InstrumentSlotViewModel& v)
{
    auto& controller = getInstrumentPanelController();
    const auto ref = v.ref();
    if (!instrumentWired || !(wiredSlot == ref))
    {
        controller.wire (*this);
        installOwnInstrumentHooks();
        wiredSlot = ref;
        instrumentWired = true;
    }
    if (!controller.createOrUpdateCustomPanel (*this, v) && instrumentPanel != nullptr)
    {
        setCustomPanel (nullptr, 0);
        customPanelId.clear();
    }
    if (instrumentPanel != nullptr)
    {
        instrumentPanel->setMuted (v.trackMuted);
        instrumentPanel->setVisible (!collapsed);
    }
}

juce::var RackSlotHost::getModulatorState() const
{
    return modulators != nullptr ? modulators->getModulatorsAsVar() : juce::var();
}

void RackSlotHost::restoreModulatorState (const juce::var& slots)
{
    if (modulators == nullptr)
        return;
    modulators->setModulatorsFromVar (slots);
    // The preset's panel may still be rebuilding its controls: bind after it.
    rebindModulatorTargetsLater (this);
}

void RackSlotHost::rebindModulatorTargetsLater (juce::Component::SafePointer<RackSlotHost> slot)
{
    juce::MessageManager::callAsync ([slot] {
        if (slot != nullptr && slot->modulators != nullptr)
            slot->modulators->rebindConnectionTargets (slot->modulatorRoots());
    });
}
} // namespace Virodad::Rack
