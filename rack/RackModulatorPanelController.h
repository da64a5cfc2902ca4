#pragma once

// The model of a device panel's modulator strip: the eight slots, their kinds
// and JSON form, and the hand-over to the device's ModulatorEngine (slot
// settings written in place, target tables published whole). The strip's
// views sit on top of it. Message thread only; it holds the engine, the
// processors and the bridge by plain pointer beside a copy of each one's alive
// flag and touches none whose flag is false.

#include "Common/ModulatorSlot.h"
#include "engine/VstModulationBridge.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "realtime/ModulatorEngine.h"
#include "realtime/ModulatorSlotHandover.h"
#include "rack/ModulatorDrag.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>

class MappedKnob;
namespace Virodad::Rack
{
struct ModulatorSlotWidgets;
}

class RackModulatorPanelController : public ModulatorStripContract, private Virodad::UiClockedTimer
{
public:
    using AliveFlag = std::shared_ptr<std::atomic<bool>>;

    // A connection resolved to the value it moves (no value = unresolved); a
    // hosted parameter also names its bridge and parameter index. `owner` and
    // `ownerIndex` mean what the target provider and the engine make of them
    // (the target's ramp and its scale); the strip copies them unchanged.
    struct ResolvedTarget
    {
        float* value = nullptr;
        float minimum = 0.0f;
        float maximum = 1.0f;
        VstModulationBridge* bridge = nullptr;
        int bridgeParameterIndex = -1;
        ModulationRamp* owner = nullptr;
        int32_t ownerIndex = 0;
    };

    // The slot column's Target button; it also reports the pointer entering
    // (true) and leaving (false), after the button's own handling.
    class TargetButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;
        std::function<void (bool)> onHoverChanged;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
    };

    // The plain ground placed exactly behind the open slot's column.
    class SettingsBackground : public juce::Component
    {
    };

    template <typename T> struct Source
    {
        T* object = nullptr;
        AliveFlag alive;
        T* get() const { return object != nullptr && alive != nullptr && alive->load() ? object : nullptr; }
    };

    static constexpr int refreshHz = 30;
    static constexpr int kindMenuNone = 100;
    static constexpr int maxConnections = 8;
    static constexpr int maxDisplayed = 64;
    using TargetRef = juce::Component::SafePointer<juce::Component>;

    explicit RackModulatorPanelController (juce::Component* hostComponent = nullptr);
    ~RackModulatorPanelController() override;

    // The array form in and out; a restore never reports itself.
    void setModulatorsFromVar (const juce::var& value);
    juce::var getModulatorsAsVar() const;
    void notifyModulatorsChanged();

    // Attach (or, with null, detach) the device's engine; every slot's settings follow.
    void setModulationHost (ModulatorEngine* engine);
    void pushSlotSettingsToEngine();
    void pushEnvelopeToEngine (int slot);
    void pushStepsToEngine (int slot);
    // The step editor's new pattern: its first 32 values become the slot's
    // steps, reach the engine and the slot's button repaints.
    void stepPatternEdited (int slot, const float* values, int count);
    void publishTargets();
    ResolvedTarget resolveTarget (const RackSlotStyle::ModulatorConnection& connection) const;

    void applyKindChoice (int slot, int menuResult);
    void clearSlot (int slot);
    bool hasAnyModulator() const;
    void detachSources();

    // The strip (host contract): geometry, clicks, kind menu, wheel and hover.
    void setExpanded (bool shouldExpand) override;
    void closeOpenEditors() override;
    bool isExpanded() const override { return expanded; }
    void updateTimerState() { updateRefreshTimer(); }
    int getModulatorAreaWidth (int hostHeight) const override;
    int hitTestSlots (juce::Point<int> p, juce::Rectangle<int> bounds, int x0) const override;
    ClickAnswer handleSlotClick (int slot, juce::Rectangle<int> bounds, int x0) override;
    void layoutSlots (juce::Rectangle<int> bounds, int x0) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> bounds, int x0) override;
    void showSlotMenu (int slot, juce::Rectangle<int> bounds, int x0, juce::Component* parent = nullptr) override;
    bool handleMouseWheel (juce::Point<int> p, juce::Rectangle<int> bounds, int x0,
                           const juce::MouseWheelDetails& wheel) override;
    bool updateHover (juce::Point<int> p, juce::Rectangle<int> bounds, int x0) override;
    bool clearHover() override;
    void setSlotSelected (int slot, bool shouldSelect);
    juce::Rectangle<int> slotButtonBounds (int slot) const;
    int getScrollOffset() const noexcept { return scrollOffset; }
    int getHoverSlot() const noexcept { return hoverSlot; }
    int getOpenSlot() const;
    // The kind menu's last opening: the ticked entry's id (for tests).
    int getLastMenuTickedId() const noexcept { return lastMenuTickedId; }
    // Kept for tests: one refresh now, without waiting for the 30 Hz clock.
    void refreshNow() { timerCallback(); }

    // Connections: targets under the host's candidate roots, found again by id.
    void enterConnectionMode (int slot, bool overlayFlag, const std::vector<juce::Component*>& roots);
    void handleConnectionClick (juce::Component* clicked, MappedControlHelpers::KeyboardMappedControl* mapped);
    void rebindConnectionTargets (const std::vector<juce::Component*>& roots);
    void validateConnectionTargets();
    void showVstParameterPicker (int slot);
    void toggleHostedParameter (int slot, const juce::String& id);
    void bindDepthCallbackForKnob (MappedKnob& knob);
    // Drops knobs that are gone, are not mapped knobs, or are the given one,
    // keeping the order of the rest.
    void pruneModulatedKnobs (const MappedKnob* removed);
    int getModulatedKnobCount() const noexcept { return (int) boundKnobs.size(); }
    void applyKnobDepth (MappedKnob* knob, float depth);
    void refreshKnobModulation (MappedKnob& knob);
    void refreshConnectedKnobs();
    juce::Component* getConnectionTarget (int slot, int connection) const;
    // The slot in connection mode while this strip's session runs, else -1.
    int getConnectionModeSlot() const;
    void cancelConnectionMode();
    // Hover lines from a slot's Target button to its connected controls.
    void showSlotConnections (int slot);
    void onTargetButtonHover (int slot, bool entering);
    int getReportCount() const noexcept { return (int) reportedIssues.size(); }
    static juce::String describeTargetComponent (const juce::Component* c);
    // Controls by modulation id under the roots: the root at the index, then
    // (with the any-root permission) the others.
    MappedKnob* findKnobById (const juce::String& id, int rootIndex, bool anyRoot,
                              const std::vector<juce::Component*>& roots) const;
    juce::Component* findMappedControlById (const juce::String& id, int rootIndex, bool anyRoot,
                                            const std::vector<juce::Component*>& roots) const;
    // A registered mapped control other than a knob, reporting this modulation id.
    static bool isRegisteredMappedControl (const juce::Component* c, const juce::String& modulationId);
    // What the hosted-parameter picker offers, and how often it opened (for tests).
    int getPickerOpenCount() const noexcept { return pickerOpenCount; }
    std::function<void (int slot)> onTargetButtonClicked;

    // The settings column of the open slot.
    void hideAllSlotControls();
    void syncControlsFromSlots();
    void updateRateControlVisibility (int slot);
    juce::Component* findSlotControl (int slot, const juce::String& name) const;
    void pollMidiLearn();

    // A pending MIDI learn (slot -1: none).
    void beginMidiLearn (int slot, uint64_t baseline);
    void cancelMidiLearn();

    const RackSlotStyle::ModulatorSlots& getSlots() const { return slots; }
    RackSlotStyle::ModulatorSlot& slot (int index) { return slots[(size_t) index]; }
    bool isRefreshRunning() const { return isTimerRunning(); }
    bool isRestoring() const { return restoring; }
    AliveFlag getAliveFlag() const { return aliveFlag; }
    ModulatorEngine* getEngine() const;

    // Sources the host fills when it binds a device.
    Source<InternalEffectProcessor> effectProcessor;
    Source<InternalInstrumentProcessor> instrumentProcessor;
    Source<InternalMidiEffectProcessor> midiEffectProcessor;
    Source<VstModulationBridge> modulationBridge;
    std::function<ResolvedTarget (const RackSlotStyle::ModulatorConnection&, RackModulatorPanelController&)> targetResolver;
    std::function<ResolvedTarget (const RackSlotStyle::ModulatorConnection&)> fallbackTargetResolver;

    std::function<void (const juce::var&)> onModulatorsChanged;
    std::function<void()> onLayoutChanged;
    std::function<void()> onSlotDisplayChanged; // after a restore: knobs and slot controls refresh

    // False where the owner binds the engine's targets itself from the
    // reported array; the strip then still writes settings and reads outputs.
    bool publishesTargets = true;

    int learnSlot = -1;
    uint64_t learnBaseline = 0;
    int instanceId = 0;

private:
    friend struct ConnectionSearch;
    void timerCallback() override;
    void createSlotWidgets();
    void wireSlot (int slot);
    void layOutSlot (int slot, bool shown);
    // One group's controls from its record, quietly; repaints only what changed.
    void syncSlotControls (int slot);
    std::vector<juce::Component*> liveRoots() const;
    // The slot's connections whose control is alive, as the overlay compares them.
    std::vector<ModulatorDrag::ConnectionTarget> liveConnectionTargets (int slot) const;
    bool ownsConnectionSession() const;
    bool isTargetValid (int slot, int connection, const std::vector<juce::Component*>& roots) const;
    // A connection's control by its id: knobs first, then other mapped controls.
    juce::Component* findTargetById (const RackSlotStyle::ModulatorConnection& connection,
                                     const std::vector<juce::Component*>& roots) const;
    void retarget (int slot, int connection, juce::Component* found);
    void sanitizeConnectionTargets (int slot, const juce::String& paramId, const juce::String& reason,
                                    const juce::Component* actual, const juce::Component* expected);
    void syncTargetLists();
    void eraseConnection (int slot, int connection);
    // Drops the slot's connections whose target is gone and that name no
    // parameter (those are bound again later), keeping the order.
    void pruneModulatorConnections (int slot);
    // Appends a connection at the slot's first depth; false when that target
    // and parameter are connected already.
    bool addModulatorConnection (int slot, juce::Component* target, const juce::String& paramId, int scopeRootIndex);
    float firstDepth (int slot) const;
    void updateRefreshTimer();
    void layOutAndRepaintHost();
    void repaintHost();

    juce::Component::SafePointer<juce::Component> host;
    RackSlotStyle::ModulatorSlots slots;
    // Which slots the stored list set: those take every field, as the sync writes them.
    std::array<bool, RackSlotStyle::modulatorSlotCount> namedSlots{};
    // The resolved target of each connection, beside the record (same order).
    std::array<std::vector<TargetRef>, RackSlotStyle::modulatorSlotCount> targets;
    std::vector<TargetRef> connectionRoots;
    std::vector<juce::WeakReference<juce::Component>> boundKnobs;
    std::set<juce::String> reportedIssues;
    std::array<int, RackSlotStyle::modulatorSlotCount> connectionCounts{};
    std::vector<TargetRef> decoratedControls;
    int hoverSlot = -1, scrollOffset = 0, connectionModeSlot = -1, lastMenuTickedId = 0, pickerOpenCount = 0;
    int lastHostHeight = 0, lastX0 = 0;
    bool expanded = false;
    std::array<std::unique_ptr<Virodad::Rack::ModulatorSlotWidgets>, RackSlotStyle::modulatorSlotCount> groups;
    Source<ModulatorEngine> modulatorEngine; // set through setModulationHost
    bool restoring = false;
    AliveFlag aliveFlag = std::make_shared<std::atomic<bool>> (true);
    // The waveform picker's call-out while it is open.
    juce::Component::SafePointer<juce::CallOutBox> openPicker;
};
