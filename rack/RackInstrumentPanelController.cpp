#include "rack/RackInstrumentPanelController.h"

#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/robot/RobotPanel.h"
#include "instrumentpanels/sub/SubPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "instrumentpanels/vocoder/VocoderPanel.h"
#include "instrumentpanels/water/WaterInstrumentComponent.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "instruments/SfzInstrumentProcessor.h"
#include "instruments/synth/SynthEngine.h"
#include "instruments/water/WaterInstrumentEngine.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"

#include <cmath>

namespace Virodad::Rack
{
namespace
{
// An instrument state as one line of JSON with its numbers kept to 15
// decimals: float noise below that is no edit (JUCE 7's writer keeps every digit).
void writeStateText (juce::String& out, const juce::var& v)
{
    // Whole numbers are numbers too: a state read back from a file says 1 where the engine says 1.0.
    if (v.isDouble() || v.isInt() || v.isInt64())
    {
        const double d = v;
        out << (std::isfinite (d) ? juce::String (d, 15) : juce::String ("null"));
    }
    else if (const auto* array = v.getArray())
    {
        out << "[";
        for (int i = 0; i < array->size(); ++i)
        {
            out << (i > 0 ? "," : "");
            writeStateText (out, array->getReference (i));
        }
        out << "]";
    }
    else if (auto* object = v.getDynamicObject())
    {
        out << "{";
        bool first = true;
        for (const auto& p : object->getProperties())
        {
            out << (first ? "" : ",") << juce::JSON::toString (p.name.toString()) << ":";
            writeStateText (out, p.value);
            first = false;
        }
        out << "}";
    }
    else
        out << juce::JSON::toString (v, true);
}

juce::String instrumentStateText (const juce::var& v)
{
    juce::String out;
    writeStateText (out, v);
    return out;
}

// The stored state's text, written again only for another state object.
const juce::String& storeStateText (RackInstrumentPanel& pane, const juce::var& state)
{
    const auto* object = state.getDynamicObject();
    if (object == nullptr || object != pane.textedStoreState.getDynamicObject())
    {
        pane.textedStoreState = state;
        pane.textedStoreStateText = instrumentStateText (state);
    }
    return pane.textedStoreStateText;
}
} // namespace

RackInstrumentPanelController::RackInstrumentPanelController (Dependencies d) : deps (std::move (d)) {}

template <typename Result, typename... Args, typename... Given>
Result RackInstrumentPanelController::call (const char* name, const std::function<Result (Args...)>& fn,
                                            Given&&... args)
{
    if (fn)
        return fn (std::forward<Given> (args)...);
    // An empty std::function would throw and end the program: the request is
    // dropped, and said once so a missing wiring shows in the log.
    if (unsetSeen.insert (name).second)
        juce::Logger::writeToLog (juce::String ("[RackInstrumentPanelController] no handler for ") + name +
                                  "; the request is ignored");
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

int RackInstrumentPanelController::selectedIndex()
{
    if (deps.selectedTrackIndex)
        return deps.selectedTrackIndex();
    call<void> ("selectedTrackIndex", std::function<void()>());
    return -1; // no track: nothing is acted on
}

void RackInstrumentPanelController::send (const RackIntent& intent)
{
    call<void> ("sendIntent", deps.sendIntent, intent);
}

void RackInstrumentPanelController::wire (RackInstrumentPanel& pane)
{
    pane.onOpenEditor = [this] { call<void> ("togglePluginWindow", deps.togglePluginWindow); };
    pane.onRemove = [this] { call<void> ("removeInstrument", deps.removeInstrument); };
    pane.onResetToDefaults = [this, paneRef = juce::Component::SafePointer<juce::Component> (&pane), p = &pane]
    {
        if (paneRef != nullptr)
            resetInstrumentToDefaults (*p);
    };
    pane.onLoadInstrument = [this] { call<void> ("chooseInstrument", deps.chooseInstrument); };
    // Offered only while set: an unset one stays empty, so the menu leaves it out.
    pane.onOpenInWindow = deps.openInWindow;
    pane.onOpenInSynthTab = deps.openInSynthTab;
    pane.onReplaceInstrument = [this] (juce::Rectangle<int> area)
    { call<void> ("chooseInstrumentAt", deps.chooseInstrumentAt, area); };
    pane.onShowInstrumentOutputs = [this] (juce::Rectangle<int> area)
    {
        if (deps.showInstrumentOutputsMenu)
            deps.showInstrumentOutputsMenu (area);
    };
    pane.onChooseModulatorSource = [this] (juce::Rectangle<int> area)
    {
        if (deps.showModulatorSourceMenu)
            deps.showModulatorSourceMenu (area);
    };
    // Two toggles are two undo entries: these never merge.
    pane.onMuteChanged = [this] (bool on)
    {
        if (const int index = selectedIndex(); index >= 0)
            call<void> ("dispatch", deps.dispatch,
                        VirodadStore::Action (VirodadStore::SetTrackMuteAction{
                            index, on, VirodadStore::makeActionUndoInfo ("Toggle mute", true, false)}));
    };
    pane.onSoloChanged = [this] (bool on)
    {
        if (const int index = selectedIndex(); index >= 0)
            call<void> ("dispatch", deps.dispatch,
                        VirodadStore::Action (VirodadStore::SetTrackSoloAction{
                            index, on, VirodadStore::makeActionUndoInfo ("Toggle solo", true, false)}));
    };
    lastWiredPane = &pane;
    lastWiredPaneInterface = &pane;
}

bool RackInstrumentPanelController::createOrUpdateCustomPanel (RackInstrumentPanel& pane,
                                                               const InstrumentSlotViewModel& slot)
{
    auto* engine = slot.instrumentKind == 2 ? slot.instrumentHandles.processor : nullptr;
    if (engine == nullptr)
        return false;

    const auto serial = engine->getInstanceSerial();
    if (pane.lastEngine == engine && pane.lastEngineSerial != serial)
    {
        // A new engine at the old address: its content is made again.
        if (pane.getCustomPanel() != nullptr)
            pane.setCustomPanel (nullptr, 0);
        if (pane.sfzProcessor != nullptr)
            pane.setSfzProcessor (nullptr);
    }
    pane.lastEngine = engine;
    pane.lastEngineSerial = serial;
    pane.usesModulatorInput = engine->usesModulatorInput();
    pane.offersModulatorSource = pane.usesModulatorInput;
    // The synth's panel has free surface: a right press there opens the slot's menu.
    pane.customPanelMenu = dynamic_cast<SynthEngine*> (engine) != nullptr;
    auto* sfz = dynamic_cast<SfzInstrumentProcessor*> (engine);

    const auto stateText = storeStateText (pane, slot.internalState);
    const auto ref = slot.ref();
    // The SFZ players have no panel of their own: the pane's SFZ panel shows
    // them, and no custom panel was made.
    if (sfz != nullptr)
    {
        showSfzPanel (pane, *sfz, slot, stateText);
        return false;
    }
    auto* current = pane.getCustomPanel();
    // The synth's panel serves any synth engine: one that shows another is
    // bound to this one and kept, with its scroll position and open pop-ups.
    bool rebound = false;
    if (current != nullptr && pane.customPanelId == slot.internalInstrumentId &&
        current->getBoundProcessor() != engine && dynamic_cast<SynthPanel*> (current) != nullptr &&
        dynamic_cast<SynthEngine*> (engine) != nullptr)
    {
        current->bindProcessor (engine);
        pane.lastInstrumentStateText = {};
        rebound = current->getBoundProcessor() == engine;
    }
    // Reused while it shows this very engine (a gone engine binds as null).
    if (current != nullptr && pane.customPanelId == slot.internalInstrumentId && current->getBoundProcessor() == engine)
    {
        refreshPanelHooks (pane, *current, ref);
        // A recoloured track recolours its open panel (nothing when unchanged).
        current->setTrackColour (slot.colour);
        if (stateText != pane.lastInstrumentStateText)
        {
            // Undo, a preset or a remote edit changed the stored state; the sync
            // has given it to the engine already.
            pane.lastInstrumentStateText = stateText;
            current->refreshFromEngine();
        }
        if (rebound && slot.internalState.isVoid())
        {
            const juce::ScopedValueSetter<bool> initLoad (loadingInitPreset, true);
            current->onMadeForNewInstrument();
        }
        return true;
    }

    const auto* entry = Virodad::InstrumentPanelRegistry::instance().find (slot.internalInstrumentId);
    std::unique_ptr<Virodad::InstrumentPanelBase> made = entry != nullptr && entry->make ? entry->make() : nullptr;
    if (made != nullptr)
        made->bindProcessor (engine);
    // A panel that does not take this engine's class serves no one.
    if (made == nullptr || made->getBoundProcessor() != engine)
    {
        if (current != nullptr)
            pane.setCustomPanel (nullptr, 0);
        pane.customPanelId.clear();
        // Still a built-in instrument: its cell stays built-in content, as
        // wide as the instrument's registration asks.
        const auto& instruments = InternalInstrumentRegistry::instance();
        const auto registered = instruments.find (slot.internalInstrumentId);
        pane.showPlaceholderPanel (registered != instruments.end() && registered->second.panelHeight >= 1
                                       ? registered->second.panelHeight
                                       : 280);
        return false;
    }
    auto& panel = *made;
    // The panel it replaces may report a cut-off drag as it goes: the state
    // text is taken after that.
    pane.setCustomPanel (std::move (made), entry->width);
    pane.lastInstrumentStateText = stateText;
    pane.customPanelId = slot.internalInstrumentId;
    installPanelHooks (pane, panel, ref);
    panel.setTrackColour (slot.colour); // the instrument slot's colour is its track's
    panel.refreshFromEngine();
    if (slot.internalState.isVoid())
    {
        // After the hooks, so that the "Init" it loads reaches the store.
        const juce::ScopedValueSetter<bool> initLoad (loadingInitPreset, true);
        panel.onMadeForNewInstrument();
    }
    return true;
}

bool RackInstrumentPanelController::showSfzPanel (RackInstrumentPanel& pane, SfzInstrumentProcessor& sfz,
                                                  const InstrumentSlotViewModel& slot, const juce::String& stateText)
{
    // The SFZ players show the pane's own SFZ panel; a new engine at the old
    // address is bound afresh.
    auto& panel = pane.sfzPanel;
    const bool fresh = pane.sfzProcessor != &sfz || panel.getBoundProcessor() != &sfz ||
                       pane.getCustomPanel() != nullptr || pane.customPanelId != slot.internalInstrumentId;
    if (fresh)
    {
        pane.setSfzProcessor (nullptr);
        pane.setSfzProcessor (&sfz);
        pane.customPanelId = slot.internalInstrumentId;
    }
    refreshPanelHooks (pane, panel, slot.ref());
    panel.setTrackColour (slot.colour);
    if (fresh)
    {
        pane.lastInstrumentStateText = stateText;
        panel.refreshFromEngine();
        if (slot.internalState.isVoid())
        {
            const juce::ScopedValueSetter<bool> initLoad (loadingInitPreset, true);
            panel.onMadeForNewInstrument();
        }
    }
    else if (stateText != pane.lastInstrumentStateText)
    {
        pane.lastInstrumentStateText = stateText;
        panel.refreshFromEngine();
    }
    return true;
}

void RackInstrumentPanelController::wireVocoderModulatorSource (Virodad::InstrumentPanelBase& panel)
{
    // Copies of the callbacks: the panel may outlive this controller.
    panel.setModulatorSourceHandlers ([list = deps.listModulatorSources]
                                      { return list ? list() : std::vector<Virodad::ModulatorSourceEntry>{}; },
                                      [choose = deps.setModulatorSource] (int id)
                                      {
                                          if (choose)
                                              choose (id);
                                      });
}

bool RackInstrumentPanelController::panelHooksCurrent (RackInstrumentPanel& pane, Virodad::InstrumentPanelBase& panel,
                                                       const RackSlotRef& slot)
{
    const auto it = boundPanels.find (slot.owner.trackId);
    if (it == boundPanels.end() || pane.hookedKnobs.getRoot() != &panel)
        return false;
    const auto& b = it->second;
    return b.pane == &pane && b.panel == &panel && b.slot == slot && b.knobSignature == pane.hookedKnobs.signature();
}

void RackInstrumentPanelController::refreshPanelHooks (RackInstrumentPanel& pane, Virodad::InstrumentPanelBase& panel,
                                                       const RackSlotRef& slot)
{
    if (panelHooksCurrent (pane, panel, slot))
        panel.refreshModulatorSources();
    else
        installPanelHooks (pane, panel, slot);
}

void RackInstrumentPanelController::installPanelHooks (RackInstrumentPanel& pane, Virodad::InstrumentPanelBase& panel,
                                                       const RackSlotRef& slot)
{
    // The panel may report from its destructor (a cut-off drag), when the pane
    // may show another track already: its reports name the track it was made
    // for, whose binding keeps the slot of the latest bind.
    ++hookInstalls;
    for (auto it = boundPanels.begin(); it != boundPanels.end();)
        it = it->second.panel == nullptr ? boundPanels.erase (it) : std::next (it);
    boundPanels[slot.owner.trackId] = {&pane, &panel, &pane, &panel, slot};
    panel.onParametersChanged = makeParameterChangedCallback (slot.owner.trackId);
    panel.onVisualParametersChanged = makeVisualParameterChangedCallback (slot.owner.trackId);
    panel.setEqRequestHandlers (
        [this] (juce::Rectangle<int> area) { call<void> ("showInstrumentEqPopup", deps.showInstrumentEqPopup, area); },
        [this] (int element, juce::Rectangle<int> area)
        { call<void> ("showInstrumentElementEqPopup", deps.showInstrumentElementEqPopup, element, area); });
    // Only with a cache: a panel without one ignores cloud keys.
    panel.setCloudSampleRequestHandler (deps.ensureCloudSampleCached);
    // A copy: the panel may outlive this controller.
    panel.setBeforeAuditionHandler (
        [before = deps.beforeAudition]
        {
            if (before)
                before();
        });

    wireVocoderModulatorSource (panel);
    // Copies again: the stars and the status line belong to the owner.
    panel.setSfzStarHandlers (
        {deps.starredSfzKeys, deps.toggleSfzStar, deps.showStarredSfzOnly, deps.setShowStarredSfzOnly});
    panel.setStatusMessageHandler (
        [show = deps.showStatusMessage] (const juce::String& text)
        {
            if (show)
                show (text);
        });

    if (&panel == &pane.sfzPanel)
        installSfzPanelHooks (pane.sfzPanel, slot);

    // The slot's modulators travel with the panel's presets.
    if (auto* bar = panel.getPresetBar())
        connectPresetBarToInstrumentModulators (*bar, pane, makeModulatorPresetLoadedCallback (slot));

    const auto trackIndex = slot.owner.trackIndex;
    makeAutomationLaneBinder ([trackIndex] { return trackIndex; }).bind (panel);
    if (deps.recordParameterAutomation)
        MappedKnob::setParameterChangeCallback (panel,
                                                [this] (const juce::String& id, float value)
                                                {
                                                    if (const int index = selectedIndex(); index >= 0)
                                                        deps.recordParameterAutomation (index, automationPrefix + id,
                                                                                        value);
                                                });

    if (pane.hookedKnobs.getRoot() != &panel)
        pane.hookedKnobs.setRoot (&panel);
    boundPanels[slot.owner.trackId].knobSignature = pane.hookedKnobs.signature();
}

void RackInstrumentPanelController::installSfzPanelHooks (SfzInstrumentPanel& panel, const RackSlotRef& slot)
{
    // The engine reports only the set it could load: the chosen variant and a
    // preset's whole record are stored as the panel holds them, so a set that
    // is not installed here is still what the project asks for.
    panel.onVariantSelected = [this] (int) { call<void> ("commitSfzPanelState", deps.commitSfzPanelState); };
    panel.onPresetStateApplied = [this, slot] (const InstrumentFxState& state)
    {
        if (slot.owner.trackIndex < 0)
            return;
        auto i = makeSlotIntent<SetInternalPluginStateIntent> (slot);
        i.state = instrumentFxStateToVar (state);
        send (i);
        call<void> ("refreshRack", deps.refreshRack);
    };
}

std::function<void()> RackInstrumentPanelController::makeParameterChangedCallback (juce::int64 trackId)
{
    return [this, trackId] { reportParameterChange (trackId, false); };
}

std::function<void()> RackInstrumentPanelController::makeVisualParameterChangedCallback (juce::int64 trackId)
{
    return [this, trackId] { reportParameterChange (trackId, true); };
}

void RackInstrumentPanelController::reportParameterChange (juce::int64 trackId, bool visual)
{
    const auto it = boundPanels.find (trackId);
    if (it == boundPanels.end())
        return;
    const auto& b = it->second;
    if (b.pane != nullptr && b.panel != nullptr)
        onInstrumentParameterChanged (*b.paneInterface, *b.panelInterface, b.slot, visual);
}

void RackInstrumentPanelController::onInstrumentParameterChanged (RackInstrumentPanel& pane,
                                                                  Virodad::InstrumentPanelBase& panel,
                                                                  const RackSlotRef& slot, bool viewOnly)
{
    auto* engine = panel.getBoundProcessor();
    if (engine == nullptr || slot.owner.trackIndex < 0)
        return;
    // The SFZ panel's own record names the chosen set even when the engine
    // could not load it and plays the previous one.
    const auto state =
        &panel == &pane.sfzPanel ? instrumentFxStateToVar (pane.sfzPanel.captureState()) : engine->getState();
    const auto text = instrumentStateText (state);
    if (text == pane.lastInstrumentStateText)
        return;
    pane.lastInstrumentStateText = text;
    auto i = makeSlotIntent<SetInternalPluginStateIntent> (slot);
    i.state = state;
    i.viewOnly = viewOnly || loadingInitPreset;
    send (i);
}

namespace
{
// The panels whose defaults are their "Init" preset.
bool resetsThroughInitPreset (juce::Component& panel)
{
    return dynamic_cast<SynthPanel*> (&panel) != nullptr || dynamic_cast<SubPanel*> (&panel) != nullptr ||
           dynamic_cast<RobotPanel*> (&panel) != nullptr || dynamic_cast<AnalogDrumsPanel*> (&panel) != nullptr ||
           dynamic_cast<VocoderPanel*> (&panel) != nullptr || dynamic_cast<TerrainInstrumentPanel*> (&panel) != nullptr;
}
} // namespace

void RackInstrumentPanelController::resetInstrumentToDefaults (RackInstrumentPanel& pane)
{
    auto* panel = pane.getContentPanel();
    auto* engine = panel != nullptr ? panel->getBoundProcessor() : nullptr;
    if (engine == nullptr)
        return;
    // Water starts over at its next block (surface, walls, voices); its
    // settings stay as they are, so there is nothing to undo.
    if (auto* water = dynamic_cast<WaterInstrumentEngine*> (engine))
    {
        water->requestReset();
        if (auto* view = dynamic_cast<WaterInstrumentComponent*> (panel))
            view->repaint();
        return;
    }
    // These panels reset to their "Init" preset through their preset bar,
    // which loads and stores it and shows its name. Without one (the user
    // deleted it) the new engine's state below stands in.
    if (resetsThroughInitPreset (*panel))
        if (auto* bar = panel->getPresetBar();
            bar != nullptr && Virodad::hasInitPreset (bar->getManager()) && bar->selectPresetByName ("Init"))
            return;
    if (pane.customPanelId.isEmpty())
        return;
    // A new engine's default look, as one undoable step; a sample set the
    // track plays stays (the defaults are of the sound, not of the samples).
    const auto fresh = InternalInstrumentRegistry::instance().create (pane.customPanelId);
    if (fresh == nullptr)
        return;
    const auto current = engine->getState();
    auto state = fresh->getVisualState (current);
    if (state.getDynamicObject() != nullptr)
    {
        state = state.clone();
        if (current.hasProperty ("sfzFile"))
            state.getDynamicObject()->setProperty ("sfzFile", current["sfzFile"]);
    }
    auto i = makeSlotIntent<SetInternalPluginStateIntent> (pane.getPaneSlot());
    i.state = state;
    send (i);
}

void RackInstrumentPanelController::refreshCustomPanel()
{
    if (lastWiredPane == nullptr || lastWiredPaneInterface == nullptr)
        return;
    if (auto* panel = lastWiredPaneInterface->getContentPanel())
        panel->refreshFromEngine();
}

AutomationLaneBinder RackInstrumentPanelController::makeAutomationLaneBinder (std::function<int()> trackIndex) const
{
    return {automationPrefix,       std::move (trackIndex),    deps.toggleAutomationLane,
            deps.addClipAutomation, deps.canAddClipAutomation, deps.hasAutomationLane};
}

std::function<void (const juce::var&)>
RackInstrumentPanelController::makeModulatorPresetLoadedCallback (const RackSlotRef& slot)
{
    return [this, slot] (const juce::var& v)
    {
        if (slot.owner.trackIndex < 0 && !slot.owner.isMaster())
            return;
        auto i = makeSlotIntent<SetModulatorStateIntent> (slot);
        i.state = v.isArray() ? v : juce::var (juce::Array<juce::var>());
        send (i);
    };
}

void RackInstrumentPanelController::connectPresetBarToInstrumentModulators (
    PresetBar& bar, RackInstrumentPanel& pane, std::function<void (const juce::var&)> onModulatorPresetLoaded)
{
    // The bar may outlive the pane: every hook tests it first.
    juce::Component::SafePointer<juce::Component> paneRef (&pane);
    auto* p = &pane;
    bar.getModulatorState = [paneRef, p] { return paneRef != nullptr ? p->getModulatorState() : juce::var(); };
    bar.onLoadModulatorState = [this, paneRef, p, stored = std::move (onModulatorPresetLoaded)] (const juce::var& v)
    {
        // A new instrument's "Init" leaves the slot's modulators as they are:
        // adding the instrument stays one step.
        if (loadingInitPreset)
            return;
        if (paneRef != nullptr)
            p->restoreModulatorState (v);
        // Handed on even when nothing changes: the preset load's one undo step
        // takes the sound and the modulators together.
        if (stored)
            stored (v);
    };
    bar.onPresetLoaded = [this] { call<void> ("refreshRack", deps.refreshRack); };
    // The sound and the modulators of one preset are one undo step.
    bar.runPresetLoad = [this] (const std::function<void()>& load)
    {
        if (deps.runAsOneUndoStep)
            deps.runAsOneUndoStep ("Update internal instrument", load);
        else
            load();
    };
}
} // namespace Virodad::Rack
