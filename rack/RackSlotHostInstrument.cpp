// The instrument slot's panel: chosen and wired by the instrument panel
// controller, with the slot's own rack intents behind its requests.

#include "rack/RackSlotHost.h"

#include "theme/ThemedDrawing.h"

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
    // After the controller's wiring: these act on this very slot.
    onOpenEditor = [this] {
        auto i = makeSlotIntent<ToggleEditorIntent> (getSlotRef());
        i.ensureOpen = true;
        sendIntent (i);
    };
    onMuteChanged = [this] (bool on) { setMuteFromSidebar (on); };
    onSoloChanged = [this] (bool on) { sendSolo (on); };
    onRemove = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
    onOutputGainChanged = [this] (float db) { sendIntent (SetInstrumentOutputGainIntent{owner, db}); };
    onOutputPanChanged = [this] (float pan) { sendIntent (SetInstrumentOutputPanIntent{owner, pan}); };
}

void RackSlotHost::setCustomPanel (std::unique_ptr<Virodad::InstrumentPanelBase> newPanel, int width)
{
    // The old panel goes first, while everything it may report through exists.
    customPanel.reset();
    customPanel = std::move (newPanel);
    customPanelWidth = width;
    builtInPanelShown = customPanel != nullptr;
    builtInPanelWidth = 280;
    sfzProcessor = nullptr;
    if (customPanel != nullptr)
    {
        addAndMakeVisible (*customPanel);
        // Right presses on the panel's own surface may open the slot's menu.
        customPanel->addMouseListener (this, false);
    }
    applyMutedState();
    updateHeaderButtons();
    refreshLivery();
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
    repaint();
}

void RackSlotHost::setSfzProcessor (SfzInstrumentProcessor* processor)
{
    const bool before = builtInPanelShown;
    const auto* shown = sfzProcessor;
    RackInstrumentPanel::setSfzProcessor (processor);
    if (before == builtInPanelShown && shown == sfzProcessor)
        return;
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
    repaint();
}

void RackSlotHost::showPlaceholderPanel (int preferredWidth)
{
    RackInstrumentPanel::showPlaceholderPanel (preferredWidth);
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
    repaint();
}

void RackSlotHost::applyMutedState()
{
    if (customPanel == nullptr)
        return;
    customPanel->setMuted (shownMute);
    // Every slider of the panel greys with the track, at any depth.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        if (dynamic_cast<juce::Slider*> (&c) != nullptr)
            Virodad::setSlotMuted (c, shownMute);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (*customPanel);
}

void RackSlotHost::startConnectionMode (int modulatorSlot)
{
    if (modulators != nullptr)
        modulators->enterConnectionMode (modulatorSlot, false, modulatorRoots());
}

void RackSlotHost::installRackInstrumentPanel (const InstrumentSlotViewModel& v)
{
    auto& controller = getInstrumentPanelController();
    const auto ref = v.ref();
    if (!instrumentWired || !(wiredSlot == ref))
    {
        controller.wire (*this);
        installOwnInstrumentHooks();
        wiredSlot = ref;
        instrumentWired = true;
        if (auto installed = onInstrumentPanelInstalled)
            installed (*this, v);
    }
    const bool shown = controller.createOrUpdateCustomPanel (*this, v);
    if (!shown && customPanel != nullptr)
    {
        setCustomPanel (nullptr, 0);
        customPanelId.clear();
    }
    // A hosted plug-in or an empty slot shows the plug-in's header.
    if (v.instrumentKind != 2)
        setSfzProcessor (nullptr);
    if (customPanel != nullptr)
    {
        applyMutedState();
        customPanel->setVisible (!collapsed);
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
    reconnectModulatorTargetsAsync (this);
}

void RackSlotHost::reconnectModulatorTargetsAsync (juce::Component::SafePointer<RackSlotHost> slot)
{
    juce::MessageManager::callAsync ([slot] {
        if (slot != nullptr && slot->modulators != nullptr)
            slot->modulators->rebindConnectionTargets (slot->modulatorRoots());
    });
}
} // namespace Virodad::Rack
