#pragma once

#include "rack/RackModulatorPanelController.h"

#include "rack/RackInstrumentPanel.h"
#include "rack/RackInstrumentPanelController.h"
#include "rack/RightClickThroughButton.h"

#include "rack/RackIntent.h"
#include "rack/RackViewModel.h"

#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnobIndex.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/RackSidebarComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class InternalEffectComponent;

namespace Virodad::Rack
{
// One cell of the rack chain. It shows a built-in device's editor panel from
// the registries (for the instrument slot without a hosted plug-in, a
// RackInstrumentPanel), or draws a hosted plug-in's cell itself (sidebar,
// knobs, "Open plugin", load errors), applies each slot view model in place
// and turns clicks, drags and right clicks into rack intents. Never touches
// the state or the engine. Message thread only.
class RackSlotHost : public ModulatableSlotComponent
{
public:
    enum class PrimaryKnobMode
    {
        NoParameters = 0,
        EffectMixPan = 1,
        InstrumentGainPan = 2
    };

    // What the host's own modulator strip drives; built on the stack for one
    // bind. The processors are set only for a built-in device without a panel
    // of its own; a hosted plug-in's parameters come through the bridge.
    struct FallbackModulatorBinding
    {
        juce::var modulatorSlots;
        ModulatorEngine* modulatorEngine = nullptr;
        InternalEffectProcessor* effectProcessor = nullptr;
        InternalInstrumentProcessor* instrumentProcessor = nullptr;
        Track* engineTrack = nullptr;
        InternalMidiEffectProcessor* midiProcessor = nullptr;
        VstModulationBridge* modulationBridge = nullptr;
        bool modulatorsOpen = false;
    };

    // One text for a strip's stored slots and the engine objects it serves:
    // an unchanged key leaves the strip's slots, selection and connections alone.
    static juce::String makeModulatorKey (const juce::var& modulatorSlots, const void* modulationHost,
                                          const void* processor, const void* instrument, const void* engineTrack,
                                          int number, int stripIdentity);

    explicit RackSlotHost (RackSlotKind kind);
    ~RackSlotHost() override;

    std::function<void (const RackIntent&)> onIntent;
    std::function<juce::String()> getRackTitle;
    std::function<juce::Colour()> getRackColour;
    std::function<bool (const RackOwner&, const juce::String&)> hasAutomationFor;
    std::function<bool (const RackOwner&)> isSelectedClipOnTrack;
    std::function<void (const juce::String& key, std::function<void (const juce::File&)> onReady)>
        ensureCloudSampleCached;
    // The audio that may feed an owner's instrument modulator input, and a
    // choice from it (an entry id) for the store.
    std::function<std::vector<Virodad::ModulatorSourceEntry> (const RackOwner&)> modulatorSourcesFor;
    std::function<void (const RackOwner&, int entryId)> chooseModulatorSource;
    // What the owner answers for any instrument slot (status line, stars,
    // preset steps, rack refresh): the start of the slot's own controller,
    // whose slot requests then leave as intents. Not owned; read when that
    // controller is made, so it is set before the first instrument slot.
    const RackInstrumentPanelController::Dependencies* instrumentServices = nullptr;
    // The instrument's pane was wired for a new slot: the chain binds it.
    std::function<void (RackInstrumentPanel&, const InstrumentSlotViewModel&)> onInstrumentPanelInstalled;

    void setAudioSlot (const AudioEffectSlotViewModel& v);
    void setInstrumentSlot (const InstrumentSlotViewModel& v);
    void setMidiSlot (const MidiEffectSlotViewModel& v);

    juce::Component* getPanel() const noexcept { return panel.get(); }
    int getSlotWidth() const;
    int getPanelWidth() const override;
    // The installed instrument panel (null for other slots and hosted instruments).
    RackInstrumentPanel* getInstrumentPane() const noexcept { return dynamic_cast<RackInstrumentPanel*> (panel.get()); }
    // What that panel shows of a built-in instrument: its custom panel or its SFZ panel.
    Virodad::InstrumentPanelBase* getInstrumentPanel() const noexcept
    {
        auto* pane = getInstrumentPane();
        return pane != nullptr ? pane->getContentPanel() : nullptr;
    }
    // The owner's controller of instrument panels; without one the slot uses
    // its own, whose requests leave as rack intents. Null returns to that.
    void setInstrumentPanelController (RackInstrumentPanelController* controller);
    RackInstrumentPanelController& getInstrumentPanelController();
    // The strip's connect request: the instrument panel's targets, else the slot's.
    void startConnectionMode (int modulatorSlot);

    RackSlotRef getSlotRef() const { return {owner, kind, slotId, slotIndex}; }
    RackSlotKind getKind() const noexcept { return kind; }
    void setSelected (bool isSelected);
    bool isSelected() const noexcept { return selected; }
    bool isEditorOpen() const noexcept { return editorOpen; }
    const juce::String& getShownName() const noexcept { return shownName; }
    // The plug-in case's detail line (kept only to notice changes, never drawn).
    const juce::String& getDetailText() const noexcept { return detailText; }
    int getPanelInstallCount() const noexcept { return panelInstallCount; }
    // How often the panel's tree was walked for its knobs (for tests).
    int getKnobWalkCount() const noexcept { return panelKnobs.getWalkCount(); }
    // How often the cell's picture was drawn into its image (for tests).
    int getBodyRenderCount() const noexcept { return bodyRenderCount; }

    RackSidebarComponent sidebar;
    RightClickThroughButton<juce::TextButton> openPluginButton{"Open plugin"}, mapOutputsButton{"Map outputs..."};

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    RackModulatorPanelController* getModulatorStrip() const noexcept { return modulators.get(); }
    // The sidebar button that opens and closes the modulator strip (the
    // instrument panel's own while one is installed).
    juce::Component& getModulatorToggle() noexcept;
    // The strip's kind menu for a slot button, as a click on an empty one opens it.
    void showModulatorKindMenu (int slot);
    // A hosted instrument's menu (1 replace, 2 outputs) and what a chosen
    // item sends, anchored at the point the menu opened at.
    static juce::PopupMenu buildHostedInstrumentMenu();
    void applyHostedInstrumentMenuResult (int result, juce::Rectangle<int> anchor);

private:
    bool installAudioPanel (const AudioEffectSlotViewModel& v);
    bool installMidiPanel (const MidiEffectSlotViewModel& v);
    // The live feeds, run on every view model after the panel is filled.
    void bindAudioEditor (InternalEffectComponent& editor, const AudioEffectSlotViewModel& v);
    void bindMidiEditor (InternalMidiEffectComponent& editor, const MidiEffectSlotViewModel& v);
    bool installRackInstrumentPanel (const InstrumentSlotViewModel& v);
    // The view model into the installed instrument panel.
    void fillRackInstrumentPanel (RackInstrumentPanel& pane, const InstrumentSlotViewModel& v);
    RackInstrumentPanelController::Dependencies makeIntentDependencies();
    void installOwnInstrumentHooks (RackInstrumentPanel& pane);
    // A hosted instrument's own volume and pan knobs, mapped to its track.
    void mapInstrumentGainPanKnobs();
    void installPanel (std::unique_ptr<juce::Component> newPanel, const juce::String& key);
    // A built-in panel's own sidebar acts on this slot.
    void wirePanelSidebar (RackSidebarComponent& own, ModulatableSlotComponent& editor);
    // A built-in panel's background gestures and requests leave as this slot's intents.
    void wireSlotGestures (ModulatableSlotComponent& editor);
    // The slot's mute (a MIDI effect's bypass) and solo, as intents.
    void setMuteFromSidebar (bool on);
    void sendSolo (bool on);
    void showPluginSidebar (const SlotViewModelHead& head, const juce::String& detail, bool mute, bool solo,
                            bool bypass, bool takeCollapsed);
    // The detail line of each kind's plug-in case.
    static juce::String makeAudioDetailText (const AudioEffectSlotViewModel& v);
    static juce::String makeInstrumentDetailText (const InstrumentSlotViewModel& v);
    static juce::String makeMidiDetailText (const MidiEffectSlotViewModel& v);
    void setPrimaryKnobMode (PrimaryKnobMode mode);
    // The slot's "Effect Mix" and "Effect Pan" on a sidebar (the host's own or
    // a built-in panel's): their edits leave as the slot's mix and pan
    // requests, their mapping and automation ids carry the slot's prefix.
    void configureEffectMixPanKnobs (RackSidebarComponent& target);
    void mapEffectMixPanKnobs (RackSidebarComponent& target);
    void refreshSidebar();
    // The strip holds at least one modulator: the sidebar is highlighted.
    bool stripHoldsModulator() const;
    // The solo, modulators and highlight of a built-in panel's own sidebar.
    void showPanelSidebarToggles (bool soloed);
    void updateHeaderButtons();
    void updatePluginButtonText();
    void sendIntent (const RackIntent& intent);
    // The strip of the slot's device: restored from the slot's array, fed its
    // engine and sources, its edits sent as intents.
    void bindFallbackModulators (const FallbackModulatorBinding& binding);
    // The strip's edits, layout changes and target clicks, as this slot's.
    void wireModulatorCallbacks();
    std::vector<juce::Component*> modulatorRoots();
    int modStripX0() const override;
    bool handleRightClick (juce::Point<int> screen);
    void showHostedInstrumentContextMenu (juce::Point<int> screen);
    int dropIndexAt (int screenX) const;
    // While a slot is dragged: the chain's insertion mark under the pointer.
    void updateDropIndicator (int screenX);
    void reportModulatorsOpen (bool open);
    void paintModulatorOverlay (juce::Graphics& g);
    void paintBody (juce::Graphics& g);
    void paintLoadError (juce::Graphics& g);
    juce::String automationPrefix() const;
    // The panel's knobs (their identities and ids, from panelKnobs) or the
    // automation services changed since the panel was last wired.
    bool needsWiring (const juce::Component& panel);
    // Every knob with a parameter id under the root offers and records
    // automation of prefix + id for this slot.
    void wireAutomationIntents (juce::Component& root, const juce::String& prefix);
    // An audio panel's knobs under the slot's prefix; remembers their signature.
    void wireAudioPanelKnobs (juce::Component& panelRoot);

    RackSlotKind kind;
    RackOwner owner;
    juce::String slotId;
    int slotIndex = -1;
    AudioEffectSlotViewModel lastAudio;
    MidiEffectSlotViewModel lastMidi;
    InstrumentSlotViewModel lastInstrument;
    juce::String shownName, detailText;
    // The plug-in case's load failure and its text.
    juce::String loadErrorText;
    bool loadFailed = false;
    // The hosted plug-in's editor window is open.
    bool editorOpen = false;
    juce::Colour shownColour{0xff808080};
    bool selected = false, shownMute = false, shownSolo = false, shownBypass = false;
    bool shownChainBypass = false, hostedMidiPlugin = false;
    bool suppressKnobCallbacks = false, applyingViewModel = false;
    PrimaryKnobMode primaryKnobMode = PrimaryKnobMode::NoParameters;
    bool knobModeConfigured = false;
    RackSlotRef knobModeSlot;
    // What a built-in panel's callbacks were last wired for: another panel,
    // slot, set of knobs (their ids included: a mode may name a knob later)
    // or automation service wires them again on the next refresh.
    const juce::Component* wiredPanel = nullptr;
    RackSlotRef wiredPanelSlot;
    std::uint64_t wiredKnobSignature = 0;
    int wiredCallbacks = -1;
    bool pluginSidebarValid = false;
    // Set when a panel is installed; the first update afterwards repaints.
    bool panelRefreshNeeded = false;
    juce::String panelKey;
    juce::var cachedState;
    bool stateCached = false;
    int extraOutputCount = 0;
    int panelInstallCount = 0;
    juce::Image bodyCache;
    juce::String bodyKey;
    int bodyRenderCount = 0;
    std::unique_ptr<juce::Component> panel;
    // The panel's knobs, found again only when its tree changes.
    MappedKnobIndex panelKnobs;
    std::unique_ptr<RackInstrumentPanelController> ownInstrumentController;
    RackInstrumentPanelController* instrumentController = nullptr;
    RackSlotRef wiredSlot;
    bool instrumentWired = false;
    const void* boundProcessor = nullptr; // only compared
    std::unique_ptr<RackModulatorPanelController> modulators;
    // The strip's key and what it was made of (the pointers only compared);
    // the strip's own edits renew the key, so their echo restores nothing.
    juce::String fallbackModulatorKey;
    FallbackModulatorBinding fallbackBinding;
    juce::String fallbackKeyFor (const juce::var& modulatorSlots) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RackSlotHost)
};
} // namespace Virodad::Rack
