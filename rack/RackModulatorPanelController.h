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

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RackModulatorPanelController : private juce::Timer
{
public:
    using AliveFlag = std::shared_ptr<std::atomic<bool>>;

    // A connection resolved to the value it moves (no value = unresolved); a
    // hosted parameter also names its bridge and parameter index.
    struct ResolvedTarget
    {
        float* value = nullptr;
        float minimum = 0.0f;
        float maximum = 1.0f;
        VstModulationBridge* bridge = nullptr;
        int bridgeParameterIndex = -1;
        ModulationRamp* ramp = nullptr;
        int32_t scale = 0;
    };

    template <typename T> struct Source
    {
        T* object = nullptr;
        AliveFlag alive;
        T* get() const { return object != nullptr && alive != nullptr && alive->load() ? object : nullptr; }
    };

    static constexpr int refreshHz = 30;
    static constexpr int kindMenuNone = 100;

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
    void publishTargets();
    ResolvedTarget resolveTarget (const RackSlotStyle::ModulatorConnection& connection) const;

    void applyKindChoice (int slot, int menuResult);
    void clearSlot (int slot);
    bool hasAnyModulator() const;
    void detachSources();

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

    int learnSlot = -1;
    uint64_t learnBaseline = 0;
    int instanceId = 0;

private:
    void timerCallback() override;
    void updateRefreshTimer();
    void layOutAndRepaintHost();
    void repaintHost();

    juce::Component::SafePointer<juce::Component> host;
    RackSlotStyle::ModulatorSlots slots;
    Source<ModulatorEngine> engine;
    bool restoring = false;
    AliveFlag aliveFlag = std::make_shared<std::atomic<bool>> (true);
};
