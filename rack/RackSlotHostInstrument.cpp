// The instrument slot's panel: chosen and wired by the instrument panel
// controller, with the slot's own rack intents behind its requests.

#include "rack/RackSlotHost.h"

#include "theme/ThemedDrawing.h"

namespace Virodad::Rack
{
// Passing null makes getInstrumentPanelController() fall back to the host's own controller.
// Setting the same pointer again changes nothing, so a refresh can call this without forcing the
// panel to be wired again.
void RackSlotHost::setInstrumentPanelController (RackInstrumentPanelController* controller)
{
    if (instrumentController == controller)
        return;
    instrumentController = controller;
    instrumentWired = false; // the next instrument slot wires again
}

// A controller that was set from outside wins. Otherwise the host builds its own at the first call
// and keeps it, so the dependencies are gathered once, at that moment.
RackInstrumentPanelController& RackSlotHost::getInstrumentPanelController()
{
    if (instrumentController != nullptr)
        return *instrumentController;
    if (ownInstrumentController == nullptr)
        ownInstrumentController = std::make_unique<RackInstrumentPanelController> (makeIntentDependencies());
    return *ownInstrumentController;
}

// The services are copied into d first and the slot's hooks assigned after, so where both supply a
// hook the slot's one stays. Each lambda captures this and asks for the slot when it runs, which
// keeps it right after the slot ref changes; the result must not be used once the host is gone.
RackInstrumentPanelController::Dependencies RackSlotHost::makeIntentDependencies()
{
    // The owner's services, with what the slot answers itself on top; what
    // neither answers stays unset (logged once).
    auto d = instrumentServices != nullptr ? *instrumentServices : RackInstrumentPanelController::Dependencies{};
    d.sendIntent = [this] (const RackIntent& i) { sendIntent (i); };
    d.togglePluginWindow = [this]
    {
        auto i = makeSlotIntent<ToggleEditorIntent> (getSlotRef());
        i.ensureOpen = true;
        sendIntent (i);
    };
    d.removeInstrument = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
    // The area goes along as the intent's anchor; chooseInstrument below sends the same intent
    // with its anchor left at the default.
    d.chooseInstrumentAt = [this] (juce::Rectangle<int> area)
    {
        auto i = makeSlotIntent<ReplaceSlotIntent> (getSlotRef());
        i.anchor = area;
        sendIntent (i);
    };
    d.chooseInstrument = [this] { sendIntent (makeSlotIntent<ReplaceSlotIntent> (getSlotRef())); };
    d.showInstrumentOutputsMenu = [this] (juce::Rectangle<int> area)
    {
        auto i = makeSlotIntent<ShowInstrumentOutputsIntent> (getSlotRef());
        i.anchor = area;
        sendIntent (i);
    };
    d.selectedTrackIndex = [this] { return owner.trackIndex; };
    d.listModulatorSources = [this]
    { return modulatorSourcesFor ? modulatorSourcesFor (owner) : std::vector<Virodad::ModulatorSourceEntry>{}; };
    d.setModulatorSource = [this] (int id)
    {
        if (chooseModulatorSource)
            chooseModulatorSource (owner, id);
    };
    // Shared by the two hooks below, which hold it by value because this local ends with the
    // function. The id goes out without a prefix, unlike the ids that wireAutomationIntents sends
    // for built-in panels.
    auto automation = [this] (const juce::String& id, bool clip)
    {
        auto i = makeSlotIntent<AddAutomationIntent> (getSlotRef());
        i.parameterId = id;
        i.clipAutomation = clip;
        sendIntent (i);
    };
    d.toggleAutomationLane = [automation] (int, const juce::String& id) { automation (id, false); };
    d.addClipAutomation = [automation] (int, const juce::String& id) { automation (id, true); };
    d.canAddClipAutomation = [this] (int) { return isSelectedClipOnTrack != nullptr && isSelectedClipOnTrack (owner); };
    // An empty id answers false before the callback is asked.
    d.hasAutomationLane = [this] (int, const juce::String& id)
    { return id.isNotEmpty() && hasAutomationFor != nullptr && hasAutomationFor (owner, id); };
    // Tested while the dependencies are built: if the callback is unset now, whatever the owner's
    // services supplied stays in place, and setting the callback later does not add this hook.
    if (ensureCloudSampleCached)
        d.ensureCloudSampleCached = [this] (const juce::String& key, std::function<void (const juce::File&)> onReady)
        { ensureCloudSampleCached (key, std::move (onReady)); };
    d.recordParameterAutomation = [this] (int, const juce::String& id, float value)
    {
        auto i = makeSlotIntent<RecordAutomationIntent> (getSlotRef());
        i.parameterId = id;
        i.value = value;
        sendIntent (i);
    };
    return d;
}

void RackSlotHost::installOwnInstrumentHooks (RackInstrumentPanel& pane)
{
    // After the controller's wiring: these act on this very slot, read at call time.
    pane.onOpenEditor = [this]
    {
        auto i = makeSlotIntent<ToggleEditorIntent> (getSlotRef());
        i.ensureOpen = true;
        sendIntent (i);
    };
    // While applyingViewModel is set, a change comes from the model and not from the user; sending
    // it on would echo the model's own state back as a new request. The solo, gain and pan hooks
    // keep the same rule.
    pane.onMuteChanged = [this] (bool on)
    {
        if (!applyingViewModel)
            setMuteFromSidebar (on);
    };
    pane.onSoloChanged = [this] (bool on)
    {
        if (!applyingViewModel)
            sendSolo (on);
    };
    pane.onRemove = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
    pane.onOutputGainChanged = [this] (float db)
    {
        if (!applyingViewModel)
            sendIntent (SetInstrumentOutputGainIntent{owner, db});
    };
    pane.onOutputPanChanged = [this] (float pan)
    {
        if (!applyingViewModel)
            sendIntent (SetInstrumentOutputPanIntent{owner, pan});
    };
    // The strip beside the panel is the host's: it opens and closes with the panel's button.
    pane.onModulatorsOpenChanged = [this] (bool open)
    {
        if (applyingViewModel)
            return;
        // The base class is named outright so that its version runs, whatever override the host
        // may have. The parent is laid out as well, since opening the strip can change the room
        // the slot needs.
        ModulatableSlotComponent::setModulatorsOpen (open);
        if (modulators != nullptr)
            modulators->setExpanded (open);
        reportModulatorsOpen (open);
        resized();
        if (auto* parent = getParentComponent())
            parent->resized();
        repaint();
    };
    pane.onCollapsedChanged = [this] (bool isCollapsed)
    {
        // The parent is laid out before the guard, so a collapse that comes from the view model
        // still moves the neighbours; only the intent is held back.
        if (auto* parent = getParentComponent())
            parent->resized();
        if (applyingViewModel)
            return;
        auto i = makeSlotIntent<ToggleCollapsedIntent> (getSlotRef());
        i.collapsed = isCollapsed;
        sendIntent (i);
    };
}

// With an instrument panel in place the request goes through the panel; otherwise the strip starts
// the mode itself with the host's modulatorRoots(). Without a strip nothing happens.
void RackSlotHost::startConnectionMode (int modulatorSlot)
{
    if (modulators == nullptr)
        return;
    if (auto* pane = getInstrumentPane())
        pane->startConnectionMode (modulatorSlot);
    else
        modulators->enterConnectionMode (modulatorSlot, false, modulatorRoots());
}

// Returns true when a panel fills the cell and false when the host has to draw it. Runs for each
// view model: the panel is rebuilt only for a new key and wired only when needed, but its values
// are filled in every time.
bool RackSlotHost::installRackInstrumentPanel (const InstrumentSlotViewModel& v)
{
    if (v.instrumentKind == 1)
    {
        // A hosted plug-in: the host draws the cell itself.
        if (panel != nullptr)
            installPanel (nullptr, {});
        return false;
    }
    const auto key = "instrument:" + v.slotId;
    if (key != panelKey || panel == nullptr)
    {
        auto made = std::make_unique<RackInstrumentPanel>();
        made->modulatorStrip = modulators.get();
        installPanel (std::move (made), key);
        // A new panel carries no hooks yet, so it must be wired even if the slot ref is the same
        // as before.
        instrumentWired = false;
    }
    auto* pane = getInstrumentPane();
    if (pane == nullptr)
        return false;
    // Set again for a panel that was kept, as the host's strip may have been replaced since.
    pane->modulatorStrip = modulators.get();
    auto& controller = getInstrumentPanelController();
    const auto ref = v.ref();
    pane->paneSlot = ref;
    // The key covers only the slotId, so a kept panel whose ref has changed is caught here and
    // wired again.
    if (!instrumentWired || !(wiredSlot == ref))
    {
        // The order matters: a hook that both calls assign ends up with the host's version.
        controller.wire (*pane);
        installOwnInstrumentHooks (*pane);
        wiredSlot = ref;
        instrumentWired = true;
        // The callback is called through a local copy, so it stays alive even if the call replaces
        // the member.
        if (auto installed = onInstrumentPanelInstalled)
            installed (*pane, v);
        // The strip was bound above, before the panel's own controls exist.
        pane->rebindModulatorTargetsLater();
    }
    fillRackInstrumentPanel (*pane, v);
    if (v.instrumentKind == 2)
    {
        const bool shown = controller.createOrUpdateCustomPanel (*pane, v);
        // A built-in instrument without its engine keeps a built-in cell.
        if (!shown && pane->getCustomPanel() == nullptr && pane->sfzProcessor == nullptr)
            pane->showPlaceholderPanel (280);
    }
    else
    {
        // Any other kind, including 0 for an empty slot, drops what an earlier built-in instrument
        // left in the panel.
        if (pane->getCustomPanel() != nullptr)
            pane->setCustomPanel (nullptr, 0);
        pane->customPanelId.clear();
        pane->setSfzProcessor (nullptr);
    }
    pane->applyMutedStateIfStale();
    // The panel's own modulator button shows the host's strip.
    if (pane->areModulatorsOpen() != v.modulatorsOpen)
        pane->setModulatorsOpen (v.modulatorsOpen);
    mapOutputsButton.setVisible (false);
    return true;
}

// Copies the model into the panel, touching most parts only where a value differs, and gathers the
// changes into one repaint at the end.
void RackSlotHost::fillRackInstrumentPanel (RackInstrumentPanel& pane, const InstrumentSlotViewModel& v)
{
    bool repaintPane = false;
    if (pane.trackId != v.owner.trackId)
    {
        pane.trackId = v.owner.trackId;
        pane.updateKnobMappingIds();
    }
    if (pane.instrumentName != v.name)
    {
        pane.instrumentName = v.name;
        // The button shows at most 12 characters, while instrumentName keeps the full name for the
        // comparison above.
        pane.nameButton.setButtonText (v.name.substring (0, 12));
        pane.updateKnobMappingIds();
        repaintPane = true;
    }
    const bool has = v.instrumentKind != 0;
    // The second test clears a name that the block above has just taken from the model of an empty
    // slot.
    if (pane.hasInstrument != has || (!has && pane.instrumentName.isNotEmpty()))
    {
        pane.hasInstrument = has;
        if (!has)
        {
            pane.instrumentName.clear();
            pane.nameButton.setButtonText ({});
        }
        pane.updateKnobMappingIds();
        pane.updateHeaderControls();
        repaintPane = true;
    }
    // On a failed load, pluginName serves as the error text.
    const auto errorText = v.loadFailed ? v.pluginName : juce::String();
    if (pane.loadFailed != v.loadFailed || pane.loadErrorText != errorText)
    {
        pane.loadFailed = v.loadFailed;
        pane.loadErrorText = errorText;
        pane.updateHeaderControls();
        repaintPane = true;
    }
    pane.showPluginButton.setEnabled (true);
    // pluginButtonTextSet forces the first label, even when the window flag already matches the
    // panel's initial value.
    if (!pane.pluginButtonTextSet || pane.pluginWindowOpen != v.runtimeFlag)
    {
        pane.pluginButtonTextSet = true;
        pane.pluginWindowOpen = v.runtimeFlag;
        pane.showPluginButton.text = v.runtimeFlag ? "Hide plugin" : "Show plugin";
        pane.showPluginButton.repaint();
        repaintPane = true;
    }
    auto& volume = pane.sidebar.mixKnob;
    auto& pan = pane.sidebar.panKnob;
    // A knob held by the mouse is left alone, so a refresh can't pull it away from the user. Both
    // knobs are set without notification, so no gain or pan intent follows.
    if (!volume.isMouseButtonDown())
        volume.setValue (juce::jlimit (-60.0f, 20.0f, v.outputGainDb), juce::dontSendNotification);
    if (!pan.isMouseButtonDown())
        pan.setValue (juce::jlimit (-1.0f, 1.0f, v.outputPan), juce::dontSendNotification);
    // The engine reports the gain normalised over its -60..20 dB.
    volume.showParameterDisplayValue (
        v.engineValueA < 0.0f ? -1.0f : (float)volume.normaliseParameterValue (80.0 * v.engineValueA - 60.0));
    // Pan needs no conversion, whereas the gain above does: a reading of 0.75 becomes 80 * 0.75 -
    // 60 = 0 dB and is then normalised by the knob, and a negative reading is passed on as -1.
    pan.showParameterDisplayValue (v.engineValueB);
    if (pane.accentColour != v.colour)
    {
        pane.accentColour = v.colour;
        repaintPane = true;
    }
    if (pane.muted != v.trackMuted)
    {
        pane.muted = v.trackMuted;
        pane.sidebar.muteButton.toggledOn = pane.muted;
        pane.sidebar.muteButton.repaint();
        pane.applyMutedState();
        repaintPane = true;
    }
    if (pane.soloed != v.trackSoloed)
    {
        pane.soloed = v.trackSoloed;
        pane.sidebar.soloButton.toggledOn = pane.soloed;
        pane.sidebar.soloButton.repaint();
        repaintPane = true;
    }
    pane.sidebar.setHighlighted (stripHoldsModulator());
    // Compared first because setCollapsed can lead to onCollapsedChanged, which lays out the
    // parent.
    if (pane.isCollapsed() != v.collapsed)
        pane.setCollapsed (v.collapsed);
    if (repaintPane)
        pane.repaint();
}
} // namespace Virodad::Rack
