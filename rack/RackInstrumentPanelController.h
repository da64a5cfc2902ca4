#pragma once

#include "rack/AutomationLaneBinder.h"
#include "rack/RackInstrumentPanel.h"
#include "rack/RackIntent.h"
#include "rack/RackViewModel.h"
#include "store/Action.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class PresetBar;

namespace Virodad::Rack
{
// Picks the panel of the instrument slot from the registry and the class of
// the engine the track holds, reuses it while that engine stays (a new engine
// at the same address is caught by its serial), wires the pane's hooks and
// the panel's edits and knob automation. What the store must hear leaves
// through `sendIntent`, except the pane's mute and solo, which are dispatched
// as they are. An unset callback does nothing and is logged once. Lives as long as its owner; message thread only.
class RackInstrumentPanelController
{
public:
    struct Dependencies
    {
        std::function<void()> togglePluginWindow;
        std::function<void (int direction)> stepPreset;
        std::function<void()> removeInstrument;
        std::function<void (juce::Rectangle<int>)> chooseInstrumentAt;
        std::function<void()> chooseInstrument;
        std::function<void (juce::Rectangle<int>)> showInstrumentOutputsMenu;
        std::function<void (juce::Rectangle<int>)> showModulatorSourceMenu;
        std::function<void()> openInWindow;
        std::function<void()> openInSynthTab;
        std::function<void (const juce::String&)> showStatusMessage;
        std::function<std::vector<Virodad::ModulatorSourceEntry>()> listModulatorSources;
        std::function<void (int)> setModulatorSource;
        std::function<void()> commitSfzPanelState;
        std::function<void (juce::Rectangle<int>)> showInstrumentEqPopup;
        std::function<void (int element, juce::Rectangle<int>)> showInstrumentElementEqPopup;
        std::function<void()> refreshRack;
        // Runs the given work so that what it stores is one undo step.
        std::function<void (const juce::String& label, const std::function<void()>& work)> runAsOneUndoStep;
        std::function<int()> selectedTrackIndex;
        std::function<void (const juce::String& key, std::function<void (const juce::File&)>)> ensureCloudSampleCached;
        std::function<void (int trackIndex, const juce::String& targetId)> toggleAutomationLane;
        std::function<void (int trackIndex, const juce::String& targetId)> addClipAutomation;
        std::function<bool (int trackIndex)> canAddClipAutomation;
        std::function<bool (int trackIndex, const juce::String& targetId)> hasAutomationLane;
        std::function<void (int trackIndex, const juce::String& targetId, float normalised)> recordParameterAutomation;
        std::function<std::set<juce::String>()> starredSfzKeys;
        std::function<void (const juce::String&)> toggleSfzStar;
        std::function<bool()> showStarredSfzOnly;
        std::function<void (bool)> setShowStarredSfzOnly;
        // Before a panel auditions a sound of its own (a slice): a running
        // loop preview stops, and the transport with it.
        std::function<void()> beforeAudition;
        // Instrument state for the store.
        std::function<void (const RackIntent&)> sendIntent;
        // The pane's mute and solo: the store's own actions.
        std::function<void (const VirodadStore::Action&)> dispatch;
    };

    static constexpr const char* automationPrefix = "instrument:";

    explicit RackInstrumentPanelController (Dependencies dependencies = {});

    // True when a panel was made or kept; false without an engine and when the
    // registry has no panel for the engine (the pane shows its plain cell).
    bool createOrUpdateCustomPanel (RackInstrumentPanel& pane, const InstrumentSlotViewModel& slot);
    // Installs the pane's hooks, replacing what it held.
    void wire (RackInstrumentPanel& pane);
    // After undo and redo: the last wired pane's panel reads its engine again.
    void refreshCustomPanel();
    // "Reset to defaults": the panel's instrument takes a new engine's state.
    void resetInstrumentToDefaults (RackInstrumentPanel& pane);

    AutomationLaneBinder makeAutomationLaneBinder (std::function<int()> trackIndex) const;
    // What a custom panel runs after each edit, for the track it shows: the
    // engine's state goes out as that track's instrument state when it moved
    // ("Update internal instrument"; the visual one makes no undo step).
    std::function<void()> makeParameterChangedCallback (juce::int64 trackId);
    std::function<void()> makeVisualParameterChangedCallback (juce::int64 trackId);
    // A preset's modulator slots for the store (a value that is no array stores none).
    std::function<void (const juce::var&)> makeModulatorPresetLoadedCallback (const RackSlotRef& slot);
    // A preset bar over the pane's instrument: a saved preset keeps the
    // strip's slots beside the sound, a loaded one restores them into the
    // strip and hands them on, and the rack refreshes after each preset.
    void connectPresetBarToInstrumentModulators (PresetBar& bar, RackInstrumentPanel& pane,
                                                 std::function<void (const juce::var&)> onModulatorPresetLoaded);
    // Gives the panel the slot's modulator sources and where a choice goes
    // (a panel without a source chooser ignores them).
    void wireVocoderModulatorSource (Virodad::InstrumentPanelBase& panel);
    // Reports a panel's engine state once it differs from the last one seen.
    void onInstrumentParameterChanged (RackInstrumentPanel& pane, Virodad::InstrumentPanelBase& panel,
                                       const RackSlotRef& slot, bool viewOnly);

    const Dependencies& getDependencies() const noexcept { return deps; }
    // How often a panel's hooks were installed (for tests).
    int getHookInstallCount() const noexcept { return hookInstalls; }
    // Names of unset callbacks that were asked for (each logged once).
    const std::set<std::string>& getUnsetCallbacksSeen() const noexcept { return unsetSeen; }

private:
    // The custom panel last made or kept for a track, so that a report naming
    // the track finds its panel, its pane and the slot it was bound for.
    struct PanelBinding
    {
        juce::Component::SafePointer<juce::Component> pane, panel;
        RackInstrumentPanel* paneInterface = nullptr;           // valid while pane is
        Virodad::InstrumentPanelBase* panelInterface = nullptr; // valid while panel is
        RackSlotRef slot;
        std::uint64_t knobSignature = 0; // the panel's knobs when it was hooked up
    };

    template <typename Result, typename... Args, typename... Given>
    Result call (const char* name, const std::function<Result (Args...)>& fn, Given&&... args);
    // The SFZ players' content: the pane's own SFZ panel bound to the engine.
    bool showSfzPanel (RackInstrumentPanel& pane, SfzInstrumentProcessor& sfz, const InstrumentSlotViewModel& slot,
                       const juce::String& stateText);
    void installPanelHooks (RackInstrumentPanel& pane, Virodad::InstrumentPanelBase& panel, const RackSlotRef& slot);
    // The SFZ panel's variant choice and applied preset go to the store.
    void installSfzPanelHooks (SfzInstrumentPanel& panel, const RackSlotRef& slot);
    // Hooks are installed again only when what they capture moved: the pane,
    // the panel, the slot (its track index among them) or the panel's knobs.
    // The modulator source list, which follows the project, is asked again
    // either way.
    void refreshPanelHooks (RackInstrumentPanel& pane, Virodad::InstrumentPanelBase& panel, const RackSlotRef& slot);
    bool panelHooksCurrent (RackInstrumentPanel& pane, Virodad::InstrumentPanelBase& panel, const RackSlotRef& slot);
    void reportParameterChange (juce::int64 trackId, bool visual);
    int selectedIndex();
    void send (const RackIntent& intent);

    Dependencies deps;
    juce::Component::SafePointer<juce::Component> lastWiredPane;
    RackInstrumentPanel* lastWiredPaneInterface = nullptr; // valid while lastWiredPane is
    std::set<std::string> unsetSeen;
    // By track id; an entry whose panel is gone is dropped at the next bind.
    std::map<juce::int64, PanelBinding> boundPanels;
    int hookInstalls = 0;
    bool loadingInitPreset = false; // a new panel's "Init" belongs to adding the instrument: no undo step
};
} // namespace Virodad::Rack
