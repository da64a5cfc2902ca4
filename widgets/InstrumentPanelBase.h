#pragma once

#include "instruments/InstrumentEngineRef.h"
#include "widgets/ModulatorSourceEntry.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class PresetBar;

namespace Virodad
{
// What the rack knows of a built-in instrument's panel: it binds the track's
// engine, hears each edit through onParametersChanged and asks for a refresh
// after outside changes (undo, presets, the control API). Message thread only.
class InstrumentPanelBase : public juce::Component, public UiClockedTimer
{
public:
    // The panel's clock runs free unless a panel asks for another mode.
    explicit InstrumentPanelBase (int clockMode = UiClockedTimer::free) : UiClockedTimer (this, clockMode) {}
    ~InstrumentPanelBase() override = default;

    // Called after every edit the panel wrote into the engine;
    // onVisualParametersChanged after a change of the view alone (a camera),
    // which makes no undo step.
    std::function<void()> onParametersChanged, onVisualParametersChanged;

    // Null, or an engine of another class, unbinds.
    virtual void bindProcessor (InternalInstrumentProcessor* processor) = 0;
    virtual InternalInstrumentProcessor* getBoundProcessor() const = 0;
    virtual void refreshFromEngine() = 0;
    // Called once by the rack after it made, bound and hooked the panel for
    // an instrument that has no stored state yet (just added): panels with a
    // preset bar start an unnamed engine from "Init". Never for a restored
    // one, whose sound it is.
    virtual void onMadeForNewInstrument() {}
    // The panel's preset bar, or null: the rack keeps the slot's modulators
    // with the presets it saves and restores them with the presets it loads.
    virtual PresetBar* getPresetBar() { return nullptr; }

    // Where the panel's EQ buttons go (the instrument's master EQ, or one
    // output group's); panels without EQ buttons ignore them.
    virtual void setEqRequestHandlers (std::function<void (juce::Rectangle<int>)> master,
                                       std::function<void (int element, juce::Rectangle<int>)> element)
    {
        juce::ignoreUnused (master, element);
    }

    // Where the panel asks for the local file of a cloud sample (empty: no
    // cache; the panel then ignores cloud keys); panels taking none ignore it.
    using CloudSampleRequest =
        std::function<void (const juce::String& key, std::function<void (const juce::File&)> onReady)>;
    virtual void setCloudSampleRequestHandler (CloudSampleRequest request) { juce::ignoreUnused (request); }
    // What feeds the instrument's modulator input: the current choices and
    // where a choice goes. Panels without a source chooser ignore them.
    virtual void setModulatorSourceHandlers (std::function<std::vector<ModulatorSourceEntry>()> list,
                                             std::function<void (int id)> chosen)
    {
        juce::ignoreUnused (list, chosen);
    }
    // The choices may have changed (a track renamed, added or removed): a
    // panel with a source chooser asks its list handler again.
    virtual void refreshModulatorSources() {}

    // The favourite stars of an SFZ chooser, kept by the owner: the starred
    // keys, a key toggled, and the "starred only" filter read and stored.
    // Panels without an SFZ chooser ignore them.
    struct SfzStarHandlers
    {
        std::function<std::set<juce::String>()> starredKeys;
        std::function<void (const juce::String&)> toggleStar;
        std::function<bool()> starredOnly;
        std::function<void (bool)> setStarredOnly;
    };
    virtual void setSfzStarHandlers (SfzStarHandlers handlers) { juce::ignoreUnused (handlers); }
    // Where a panel's short status texts go (the shell's status line).
    virtual void setStatusMessageHandler (std::function<void (const juce::String&)> show) { juce::ignoreUnused (show); }
    // The track's colour, for panels drawn in it; the others ignore it.
    virtual void setTrackColour (juce::Colour colour) { juce::ignoreUnused (colour); }
    // Called before the panel auditions a sound of its own, so that a running
    // loop preview and the transport stop first; panels without auditions
    // ignore it.
    virtual void setBeforeAuditionHandler (std::function<void()> handler) { juce::ignoreUnused (handler); }

    // The slot's mute: passed to every dimming display below the panel.
    void setMuted (bool shouldBeMuted);
    bool isMuted() const noexcept { return muted; }

protected:
    virtual void onMutedChanged (bool) {}
    void notifyParametersChanged()
    {
        if (auto callback = onParametersChanged)
            callback();
    }
    void notifyVisualParametersChanged()
    {
        if (auto callback = onVisualParametersChanged ? onVisualParametersChanged : onParametersChanged)
            callback();
    }

private:
    bool muted = false;
};

// The base of one engine class's panel. The engine is held with its alive
// flag and tested before every access; the clock tick runs only while it lives.
template <typename Engine> class RackHostedInstrumentPanel : public InstrumentPanelBase
{
public:
    explicit RackHostedInstrumentPanel (int clockMode = UiClockedTimer::free) : InstrumentPanelBase (clockMode) {}

    void bindEngine (Engine* engine)
    {
        if (ref.engine != engine)
            engineAboutToChange();
        ref = makeInstrumentEngineRef (engine);
        onEngineBound (ref.get());
    }
    void bindProcessor (InternalInstrumentProcessor* processor) override
    {
        bindEngine (dynamic_cast<Engine*> (processor));
    }
    InternalInstrumentProcessor* getBoundProcessor() const override { return ref.get(); }
    Engine* liveEngine() const noexcept { return ref.get(); }
    // One clock tick now (tests and benchmarks).
    void tickNow() { timerCallback(); }

protected:
    virtual void onEngineBound (Engine* engine) = 0;
    virtual void onEngineTick (Engine& engine) = 0;
    virtual void onEngineLost() { stopTimer(); }
    // Before another engine (or none) is bound: the old one is still reachable.
    virtual void engineAboutToChange() {}

private:
    void timerCallback() final
    {
        if (auto* engine = ref.get())
            onEngineTick (*engine);
        else
            onEngineLost();
    }

    InstrumentEngineRef<Engine> ref;
};

// Built-in instrument panels by registry id, filled by the panels' layer at
// start-up and read by the rack (which links no panel code).
class InstrumentPanelRegistry
{
public:
    struct Entry
    {
        juce::String id;
        int width = 0; // the panel's width in the rack
        std::function<std::unique_ptr<InstrumentPanelBase>()> make;
    };

    static InstrumentPanelRegistry& instance();
    void add (Entry entry);
    const Entry* find (const juce::String& id) const;

private:
    std::vector<Entry> entries;
};
} // namespace Virodad
