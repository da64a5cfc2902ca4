#pragma once

#include "rack/RackOwner.h"
#include "rack/RightClickThroughButton.h"

#include "instrumentpanels/sfz/SfzInstrumentPanel.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnobIndex.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/RackCompactButton.h"
#include "widgets/RackSidebarComponent.h"
#include "widgets/SlotFramePainters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SfzInstrumentProcessor;
class RackModulatorPanelController;

namespace Virodad::Rack
{

// The instrument slot's panel: the slot sidebar with the instrument's output
// volume and pan, and the instrument's own surface: the SFZ panel, a custom
// panel from the registry, or the empty cell with the instrument image and
// "Load...". The slot host installs it for an empty or built-in instrument
// slot, fills it from each view model and turns its callbacks into rack
// intents; the instrument panel controller and the chain set the others. It
// changes no state itself. Message thread only.
class RackInstrumentPanel : public ModulatableSlotComponent, public juce::TooltipClient
{
public:
    RackInstrumentPanel();
    ~RackInstrumentPanel() override;

    std::function<void()> onPreviousPreset, onNextPreset;
    std::function<void()> onOpenEditor, onResetToDefaults, onRemove;
    std::function<void (juce::Rectangle<int>)> onReplaceInstrument;
    std::function<void()> onLoadInstrument;
    std::function<void (juce::Rectangle<int>)> onShowInstrumentOutputs, onChooseModulatorSource;
    std::function<void()> onOpenInWindow, onOpenInSynthTab;
    // The sidebar's volume (dB) and pan (-1..1) knobs moved.
    std::function<void (float)> onOutputGainChanged, onOutputPanChanged;
    std::function<void (bool)> onMuteChanged, onSoloChanged;
    // The components whose mapped controls modulators may target (empty or
    // unset: the panel alone).
    std::function<std::vector<juce::Component*>()> getModulationTargets;

    // What the slot shows: written by the slot host from each view model.
    juce::String instrumentName, loadErrorText;
    bool hasInstrument = false, loadFailed = false, pluginWindowOpen = false;
    bool pluginButtonTextSet = false;
    // Built-in content (a custom panel, the SFZ panel or a placeholder) is the
    // cell's surface instead of the empty cell's image and buttons.
    bool builtInPanelShown = false;
    // Menu offers, set by the instrument panel controller from the engine.
    bool offersModulatorSource = false, offersOwnWindow = false;
    // A right press on the custom panel's own surface opens the slot's menu.
    bool customPanelMenu = false;
    bool presetButtonsAllowed = true;
    bool muted = false, soloed = false;
    // The SFZ player the SFZ panel shows (not owned; only compared and
    // handed on while the track holds it).
    SfzInstrumentProcessor* sfzProcessor = nullptr;
    juce::int64 trackId = 0;
    // The modulator-strip element a press landed on, served on the release.
    int pressedStripElement = -1;
    // The slot colour; painted as 0xff3a5a6a while transparent.
    juce::Colour accentColour;
    int titleTop = 0, titleBottom = 0;

    RackSidebarComponent sidebar;
    RackCompactButton previousPresetButton{"<"}, nextPresetButton{">"}, showPluginButton{"Show VST"};
    RightClickThroughButton<juce::ImageButton> instrumentImageButton;
    RightClickThroughButton<juce::TextButton> nameButton;
    SfzInstrumentPanel sfzPanel;
    std::unique_ptr<Virodad::InstrumentPanelBase> customPanel;
    // The custom panel's own colours for the title column (empty: the slot's).
    std::vector<SlotColourStrip> livery;
    int customPanelWidth = 280, builtInPanelWidth = 280;

    // What the instrument panel controller remembers of the last engine (only
    // compared) and its instance serial: a new engine at an old address has
    // another serial.
    const void* lastEngine = nullptr;
    std::uint64_t lastEngineSerial = 0;
    bool usesModulatorInput = false;
    // The registry id of the shown panel and the state text last seen.
    juce::String customPanelId, lastInstrumentStateText;
    // The stored state object last written as text, and that text: the store
    // replaces a state object whenever the state changes, so the same object
    // has the same text.
    juce::var textedStoreState;
    juce::String textedStoreStateText;
    // The knobs of the content panel the controller hooked up, so that a
    // refresh tells a knob that came or went (or took another id) from none.
    MappedKnobIndex hookedKnobs;
    struct MutedApplied
    {
        const juce::Component* content = nullptr;
        std::uint64_t treeChanges = 0;
        bool muted = false, valid = false;
    } mutedApplied;
    // The slot the panel stands for, written by the slot host.
    RackSlotRef paneSlot;
    // The slot's modulator strip, drawn and owned by the slot host beside the
    // panel (not owned; the host outlives the panel it holds).
    RackModulatorPanelController* modulatorStrip = nullptr;

    Virodad::InstrumentPanelBase* getCustomPanel() const noexcept { return customPanel.get(); }
    // The instrument's own surface: the custom panel, or the SFZ panel while it shows a processor.
    Virodad::InstrumentPanelBase* getContentPanel() noexcept;
    RackSlotRef getPaneSlot() const { return paneSlot; }

    // Null drops the panel (the cell shows no built-in content).
    void setCustomPanel (std::unique_ptr<Virodad::InstrumentPanelBase> panel, int width);
    // The SFZ player's content; null returns to the empty cell.
    void setSfzProcessor (SfzInstrumentProcessor* processor);
    // A built-in instrument without a panel of its own: built-in content of
    // that width (below 1: 280) with the SFZ panel unbound.
    void showPlaceholderPanel (int preferredWidth);
    // Which controls the content and the collapsed state leave visible.
    void updateHeaderControls();
    // The track's mute dims the shown content.
    void applyMutedState();
    // The same, unless the content and its components are those it was
    // last applied to with the same mute.
    void applyMutedStateIfStale();
    // Takes the custom panel's colour strips for the title column.
    void refreshLivery();
    // Sidebar, preset buttons and content visibility for the current state.
    void layoutChrome();
    // Knob ids and names after the track, the name or the instrument changed.
    void updateKnobMappingIds();
    // The modulator strip's connect request for one of its slots.
    void startConnectionMode (int modulatorSlot);
    // The panel's menu at a screen area, and what a chosen item does (1
    // replace, 2 reset, 4 load, 5 outputs, 6 modulator source, 7 own window,
    // 8 synth tab); each hook as it is when chosen.
    void showContextMenu (juce::Rectangle<int> anchor);
    juce::PopupMenu buildContextMenu() const;
    void applyContextMenuResult (int result, juce::Rectangle<int> anchor);
    void refreshSidebar();
    // The slot's modulator strip as its JSON array, and taking one (a void
    // value resets it); the targets are bound again once the panel settled.
    juce::var getModulatorState() const;
    void restoreModulatorState (const juce::var& slots);
    // Re-resolves the strip's connections among the panel's target roots on a
    // later message, after whatever rebuilds the panel's controls has finished;
    // nothing when the panel is gone by then.
    void rebindModulatorTargetsLater();
    // The candidate roots of the strip's targets.
    std::vector<juce::Component*> modulationTargetRoots();

    // Beside the base's steps the panel also lays out, repaints and reports.
    void setCollapsed (bool shouldCollapse) override;
    void setModulatorsOpen (bool shouldOpen) override;
    int getPanelWidth() const override;
    void paintTitle (juce::Graphics& g) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override { return {}; }

private:
    juce::Colour frameColour() const;
    // Events the custom panel's own surface passes on (the panel listens to it).
    bool fromCustomPanel (const juce::MouseEvent& e) const noexcept
    {
        return customPanel != nullptr && e.eventComponent == customPanel.get();
    }
    // The content rectangle beside the title column.
    juce::Rectangle<int> contentBounds() const;
    void contentChanged();

    JUCE_DECLARE_WEAK_REFERENCEABLE (RackInstrumentPanel)
};

// A custom panel that colours the slot's title column itself.
class RackSidebarLiveryProvider
{
public:
    virtual ~RackSidebarLiveryProvider() = default;
    virtual std::vector<SlotColourStrip> getSidebarLivery() const = 0;
};
} // namespace Virodad::Rack
