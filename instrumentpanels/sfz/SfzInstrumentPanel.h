#pragma once

#include "instruments/SfzInstrumentProcessor.h"
#include "theme/PeakMeter.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/MutedVisualizerClient.h"
#include "widgets/PresetBar.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The knob size of the mixer strips in an area of the given height; halves
// round to even, so a 180-px area gets 42, not 43.
int sfzStripKnobSize (int areaHeight);

// The rack panel of the SFZ-played instruments ("piano", "drums"): reverb,
// maximize, exciter, output level, polyphony, sample-set variant, the master
// EQ button, a status text, and per group either a level knob or a mixer strip
// with its output routing. Each edit is applied to the processor as one whole
// state (captureState) and reported once through onParametersChanged. The preset bar's place is kept at
// the top (setPresetBar). Message thread only; the clock tick (4 Hz, 30 Hz
// with groups) runs while the processor lives and the panel shows.
class SfzInstrumentPanel : public Virodad::RackHostedInstrumentPanel<SfzInstrumentProcessor>,
                           public Virodad::MutedVisualizerClient
{
public:
    struct RouteTarget
    {
        juce::int64 id = 0;
        juce::String name;
    };

    // A label with a routing arrow at its right end.
    class PopupNameLabel : public juce::Label
    {
    public:
        std::function<void()> onArrowClicked, onNameClicked;
        bool hovered = false, arrowHovered = false;
        PopupNameLabel();
        bool isInArrow (juce::Point<int> p) const;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
    };

    struct GroupKnob
    {
        MappedKnob knob;
        juce::Label caption;
        int groupIndex = 0;
        PeakMeterBallistics meter;
        juce::Rectangle<int> meterBounds;
    };

    struct MixerStrip
    {
        PopupNameLabel name;
        MappedKnob level;
        juce::Label levelCaption;
        MappedKnob pan;
        juce::Label panCaption;
        juce::TextButton eqButton{"EQ"};
        int groupIndex = 0;
        PeakMeterBallistics meter;
        juce::Rectangle<int> meterBounds;
        std::vector<juce::int64> targets{-1};
        double flashStartMs = 0.0;
        int lastHits = 0;
    };

    static constexpr int defaultWidth = 280;
    static constexpr const char* instrumentOutputName = "Instrument Output";

    SfzInstrumentPanel();
    ~SfzInstrumentPanel() override;

    std::function<void (juce::Rectangle<int>)> onMasterEqRequested;
    std::function<void (int group, juce::Rectangle<int>)> onGroupEqRequested;
    void setEqRequestHandlers (std::function<void (juce::Rectangle<int>)> master,
                               std::function<void (int element, juce::Rectangle<int>)> element) override
    {
        onMasterEqRequested = std::move (master);
        onGroupEqRequested = std::move (element);
    }
    std::function<void (int itemIndex)> onVariantSelected;
    std::function<void (const InstrumentFxState&)> onPresetStateApplied;

    // Where the preset bar goes (not owned; null leaves the row empty). The
    // bar asks getPresetBarState and applies a chosen preset through applyPresetState.
    // Binding a processor gives the panel its own bar for that instrument's presets.
    void setPresetBar (juce::Component* bar);
    PresetBar* getOwnPresetBar() const noexcept { return ownPresetBar.get(); }
    juce::var getPresetBarState() { return instrumentFxStateToVar (captureState()); }
    void applyPresetState (const juce::var& preset);

    InstrumentFxState captureState();
    void refreshFromProcessor();
    void refreshFromEngine() override { refreshFromProcessor(); }
    PresetBar* getPresetBar() override { return ownPresetBar.get(); }

    void setRouteTargets (std::vector<RouteTarget> busTargets, std::vector<RouteTarget> interfaceTargets);
    void showDrumOutputMenu (int stripIndex);
    // What a chosen item of that menu does (0 nothing, 100 instrument output,
    // 101 master, 200 + k bus k, 400 + k interface output k).
    void handleOutputMenuResult (int stripIndex, int result);
    void toggleStripTarget (int stripIndex, juce::int64 id);
    static std::vector<juce::int64> normaliseOutputTargets (const std::vector<juce::int64>& list);
    juce::String targetName (juce::int64 id) const;
    // The nearest polyphony entry to a voice count (ties keep 64, then the earlier).
    static int nearestPolyphony (int voices);
    juce::PopupMenu buildOutputMenu (int stripIndex) const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    // While muted the meters rest and the clock repaints nothing.
    void setVisualizersMuted (bool muted) override;
    // Kept for tests: they check muting reaches the panel.
    bool areVisualizersMuted() const noexcept { return visualizersMuted; }

    // For tests and the rack.
    MappedKnob reverbKnob, maximizeKnob, exciterKnob;
    VerticalDbVolumeSlider masterLevelSlider;
    juce::ComboBox polyBox, variantBox;
    juce::TextButton masterEqButton{"Master EQ"};
    juce::Label statusLabel, typeLabel, polyLabel, volLabel, reverbLabel, maximizeLabel, exciterLabel;
    const std::vector<std::unique_ptr<GroupKnob>>& getGroupKnobs() const noexcept { return groupKnobs; }
    const std::vector<std::unique_ptr<MixerStrip>>& getStrips() const noexcept { return strips; }
    const juce::String& getInstrumentId() const noexcept { return instrumentId; }
    int getTimerHz() const noexcept { return timerHz; }
    int getTickRepaints() const noexcept { return tickRepaints; }

private:
    void onEngineBound (SfzInstrumentProcessor* processor) override;
    void onEngineTick (SfzInstrumentProcessor& processor) override;
    void onEngineLost() override;
    void onMutedChanged (bool muted) override { setVisualizersMuted (muted); }

    void setupKnob (MappedKnob& knob, const juce::String& name, double min, double max, double def,
                    const juce::String& tooltip);
    void applyKnobColours (MappedKnob& knob);
    void createGroupKnobs (const SfzInstrumentConfig& config);
    void createMixerStrips (const SfzInstrumentConfig& config);
    void clearGroupControls();
    void refreshStripTooltip (MixerStrip& strip);
    void refreshStatus (SfzInstrumentProcessor& processor);
    void makePresetBar (const juce::String& deviceId);
    void edited();
    void layoutWithoutStrips (juce::Rectangle<int> content);
    void layoutWithStrips (juce::Rectangle<int> content);

    const void* boundProcessor = nullptr; // only compared
    juce::String instrumentId, presetName;
    std::vector<std::unique_ptr<GroupKnob>> groupKnobs;
    std::vector<std::unique_ptr<MixerStrip>> strips;
    std::vector<RouteTarget> busTargets, interfaceTargets;
    juce::Component* presetBar = nullptr;
    // Made for the bound instrument's id (a bar reads one device's presets).
    std::unique_ptr<PresetBar> ownPresetBar;
    bool hasGroups = false, refreshing = false, visualizersMuted = false;
    int timerHz = 0, tickRepaints = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SfzInstrumentPanel)
};
