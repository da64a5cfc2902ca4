#pragma once

#include "effects/framework/EffectProcessorRef.h"
#include "widgets/ModulatableSlotComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class InternalEffectProcessor;
class ModulatorEngine;
class PresetBar;
class RackSidebarComponent;
class VstModulationBridge;

// Base of the built-in effect editors. The owner binds a processor and a
// modulation bridge with their liveness tokens; a bound object is used only
// while its token holds true.
class InternalEffectComponent : public ModulatableSlotComponent
{
public:
    using AliveToken = std::shared_ptr<std::atomic<bool>>;

    // The effect's type id in the registry; the shell makes editors by it.
    virtual juce::String getEffectTypeId() const { return {}; }
    virtual juce::String getDisplayName() const { return {}; }
    virtual void setState (const juce::var& state) { juce::ignoreUnused (state); }
    // What "Reset to defaults" restores; void changes nothing.
    virtual juce::var getDefaultState() const { return {}; }
    // Applies the default state and reports it once to the owner.
    virtual void resetToDefaults();
    // The panel's own sidebar (collapse, remove, mute, solo), when it has one;
    // the slot host wires it to the slot.
    virtual RackSidebarComponent* getSlotSidebar() { return nullptr; }

    // The detail view asks for its large layout; re-lays the panel out.
    void setLayoutFlag (bool large);
    bool getLayoutFlag() const noexcept { return largeLayout; }

    // Slot look; each repaints only on change.
    void setMuted (bool);
    void setBypassed (bool);
    // The rules run again after the mute or the bypass changed.
    void updateMutedLook();
    void setSoloed (bool);
    void setMix (float);
    void setPan (float);
    // The engine's modulated mix and pan (0..1; negative for none) as markers
    // on the panel's own sidebar knobs, when it has them.
    void setMixPanModulation (float mixValue, float panValue);
    void setAccentColour (juce::Colour);
    // Adds a label to the panel with its text (no notification), centred, bold 10.
    void addStyledLabel (juce::Label& label, const juce::String& text);
    // The slot is in the rack's selection.
    void setSelected (bool);
    bool isSelected() const noexcept { return selected; }
    bool isMuted() const noexcept { return muted; }
    bool isBypassed() const noexcept { return bypassed; }
    bool isDrawnMuted() const noexcept { return muted || bypassed; }
    bool isSoloed() const noexcept { return soloed; }
    float getMix() const noexcept { return mix; }
    float getPan() const noexcept { return pan; }
    juce::Colour getAccentColour() const noexcept { return accent; }

    // Binds the slot's processor (or none) through its alive flag; panels
    // whose pictures hold a processor of their own class take it in
    // boundProcessorChanged.
    void setBoundProcessor (InternalEffectProcessor* processor);
    void setModulationBridge (VstModulationBridge* bridge, AliveToken token);
    InternalEffectProcessor* getLiveProcessor() const noexcept;
    VstModulationBridge* getLiveBridge() const noexcept;

    // Collapsed width when collapsed, else the modulator strip beside the panel.
    int getFullWidth() const;
    virtual int getModulatorStripWidth (int panelHeight) const { juce::ignoreUnused (panelHeight); return 0; }

    // The modulator strip's face; editors with a strip override these.
    virtual void setModulationHost (ModulatorEngine* engine) { juce::ignoreUnused (engine); }
    virtual void setModulatorsFromVar (const juce::var& slots) { juce::ignoreUnused (slots); }
    virtual void rebindConnectionTargets (const std::vector<juce::Component*>& targets) { juce::ignoreUnused (targets); }
    // The strip's slots as saved into a preset; without a strip of its own,
    // what its owner's modulatorStateSource gives (void when none is set).
    virtual juce::var getModulatorsAsVar() const { return modulatorStateSource ? modulatorStateSource() : juce::var(); }
    // A preset saves and restores the panel's modulators with the device (through a safe pointer).
    void connectPresetBarToModulators (PresetBar& bar);
    // The owner keeps the modulators of a panel without a strip (the rack slot's
    // strip, the detail view's stored slots): it reads them for a preset and
    // takes a loaded preset's slots (void: the preset had none).
    std::function<juce::var()> modulatorStateSource;
    std::function<void (const juce::var& slots)> onPresetModulatorsLoaded;
    // The owner runs a preset's load (the sound, then the modulators) as one undo step.
    std::function<void (const std::function<void()>& load)> runPresetLoadAsOneStep;
    // Set while a reset goes through a preset: the slot keeps its modulators.
    bool keepModulatorsOnPresetLoad = false;

    // Live displays fed by a detail view: the spectrum editors take 96-bin
    // analyser frames; other editors ignore them.
    virtual bool showsSpectrum() const { return false; }
    virtual void setSpectrumSampleRate (double sampleRate) { juce::ignoreUnused (sampleRate); }
    virtual void updateSpectrum (const float* bins96, bool newFrame) { juce::ignoreUnused (bins96, newFrame); }
    // The detail view's processor, or none, on every tick; an editor that
    // follows its processor itself (the recorder) binds it here.
    virtual void takeLiveProcessor (InternalEffectProcessor* live) { juce::ignoreUnused (live); }

    // Edits reach the owner through these; the panel never writes the store.
    void publishStateToOwner();
    // Runs the display refresh hook, then reports the state.
    void notifyStateChanged();
    // The editor's display refresh, run after a state arrived or a control moved.
    void setOnStateChanged (std::function<void()> refresh);
    virtual juce::var getState() const { return {}; }

    // The owner's side of the slot: removal, replacement (the secondary one
    // for editors with a second device choice), the larger editor in its own
    // window (a panel without that hook shows no button for it), a new slot
    // colour from `colourSwatches`, and a drag that left `dragOutsideReference`.
    std::function<void()> onRemoveRequested, onReplaceRequested, onSecondaryReplaceRequested, onToggleEditorRequested;
    std::function<void (juce::Colour)> onColourChanged;
    std::function<void (const juce::MouseEvent&)> onDragOutside;
    juce::Component* dragOutsideReference = nullptr;
    std::vector<juce::Colour> colourSwatches;

    // The slot's place, which names its mix and pan knobs for controller
    // mappings; a change maps them again.
    void setMappingContext (bool isMaster, juce::int64 trackId);
    void setSlotIndex (int index);
    int getSlotIndex() const noexcept { return slotIndex; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void childrenChanged() override;
    // The user turned the panel's own mix (0..1) or pan (-1..1) knob.
    std::function<void (float)> onMixChanged, onPanChanged;
    std::function<void (const juce::var&)> onStateChanged;
    // The project tempo as the slot's processor last saw it, pushed by the rack; nothing here.
    virtual void setTempo (double bpm) { juce::ignoreUnused (bpm); }
    // The slot's sidechain source, pushed by the rack on every refresh; nothing here.
    virtual void setSidechainActive (bool active) { juce::ignoreUnused (active); }
    virtual void setSidechainSourceName (const juce::String& name) { juce::ignoreUnused (name); }

protected:
    // Panels that lay themselves out under a title row (the rack draws the
    // slot's sidebar beside them). Collapsed: only the control states are
    // refreshed. Expanded: the same, and the area (already inset) loses the
    // title row, leaving the content part.
    void layoutSidebar();
    void layoutSidebarAndGetContentArea (juce::Rectangle<int>& area);
    // Their ground: the narrow collapsed strip, the expanded panel, and the
    // title (read upwards while collapsed), all dimmed while muted.
    void paintBackground (juce::Graphics& g) const;
    void paintOverlay (juce::Graphics& g) const;
    void paintTitle (juce::Graphics& g, const juce::String& title) const;
    // The frame for the collapsed or expanded panel, then the title.
    void paintChrome (juce::Graphics& g) const;
    int titleRowHeight = 22;
    // Every knob of the panel runs the display refresh when it turns.
    void wireVisualizerRefreshToKnobs();
    // The mix and pan knobs' mapping ids from the slot's place (none without one).
    void updateSidebarMappingIds();

    // A panel's own mix and pan knobs report the user's edits through these.
    void mixEditedByUser (float value);
    void panEditedByUser (float value);
    // Called after the large-layout flag changed; the panel lays itself out again.
    virtual void layoutFlagChanged() { resized(); }
    // Called after the slot's mute or the chain bypass changed.
    virtual void updateEnabledStates() {}
    // Shows, hides and enables the panel's own controls for the collapsed and
    // muted flags; panels with controls of their own override it.
    virtual void refreshControlStates() {}
    // The display refresh hook, when one is set.
    void runStateChangedHook();
    virtual void boundProcessorChanged() {}

private:
    std::function<void()> visualizerRefresh;
    bool largeLayout = false;
    bool muted = false, bypassed = false, soloed = false, selected = false;
    int slotIndex = -1;
    bool mappingIsMaster = false, mappingContextSet = false;
    juce::int64 mappingTrackId = 0;
    float mix = 1.0f, pan = 0.0f;
    juce::Colour accent{0xff4a5568}; // editors and the slot host set their own
    EffectProcessorRef<> processorRef;
    VstModulationBridge* bridge = nullptr;
    AliveToken bridgeToken;
};
