#pragma once

#include "instrumentpanels/common/SynthFilterVisualizer.h"
#include "instrumentpanels/zezarezozo/ZezarEzozoEnvelopeDisplay.h"
#include "instrumentpanels/zezarezozo/ZezarEzozoWaveSelector.h"
#include "instruments/InstrumentEngineRef.h"
#include "instruments/zezarezozo/ZezarEzozoEngine.h"
#include "widgets/MappedKnob.h"
#include "widgets/ModMatrixComponent.h"
#include "widgets/PresetBar.h"
#include "widgets/SharpIconButton.h"
#include "widgets/UiFrameClock.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <functional>

namespace Virodad::ZezarEzozo
{
// The rack editor of one ZezarEzozo engine: the Alpha Juno's controls in
// their groups, the live filter and envelope displays, the aftertouch matrix
// and the SysEx import menu. Every edit goes straight into the engine and is
// then reported through onParameterChanged; a drag reports once, at its end,
// or when it is cut off (panel destroyed, engine rebound, the control lost
// the mouse). The 25 Hz tick keeps the displays in step. Message thread; the
// menu and chooser callbacks hold safe pointers.
class Panel : public juce::Component, public UiClockedTimer
{
public:
    static constexpr int panelWidth = 777;

    Panel();
    ~Panel() override;

    std::function<void()> onParameterChanged;
    // Where the import's outcome is shown: the themed dialogs unless replaced.
    // Empty details give the plain message.
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& details)> showNotice;

    void setEngine (Engine* engine);
    Engine* liveEngine() const noexcept { return engineRef.get(); }
    void refreshFromProcessor();
    // After the rack made or rebound the panel: an engine with no tone and no
    // preset name gets "Init" (again, as long as it has neither).
    void loadInitPresetIfUnnamed();
    void showPanelMenu();
    void chooseSysExFile();
    // The chooser's result: empty means cancelled.
    void importSysExFile (const juce::File& file);
    // One clock tick now (tests and benchmarks).
    void tickNow() { timerCallback(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    PresetBar presetBar{"verezureviv", true};
    SharpIconButton menuButton;
    juce::Label dcoLabel, filterLabel, lfoLabel, pwmLabel, chorusLabel, portamentoLabel, matrixLabel, envelopeLabel;
    WaveSelector saw{0}, pulse{1}, sub{2}, noise{3}, dcoEnvMode{4}, vcfEnvMode{5}, vcaMode{6};
    MappedKnob dcoRange, dcoLfoMod, dcoEnvMod, subLevel, noiseLevel, hpf, cutoff, resonance, vcfLfoMod, vcfEnvMod,
        vcfKeyFollow, lfoRate, lfoDelay, pwmDepth, pwmRate, chorusRate, vcaLevel, benderRange, portamentoTime;
    juce::Label dcoRangeLabel, dcoLfoModLabel, dcoEnvModLabel, subLevelLabel, noiseLevelLabel, hpfLabel, cutoffLabel,
        resonanceLabel, vcfLfoModLabel, vcfEnvModLabel, vcfKeyFollowLabel, lfoRateLabel, lfoDelayLabel, pwmDepthLabel,
        pwmRateLabel, chorusRateLabel, vcaLevelLabel, benderRangeLabel, portamentoTimeLabel;
    SynthFilterVisualizer filterDisplay;
    juce::TextButton chorusSwitch, portamentoSwitch;
    ModMatrixComponent aftertouch;
    std::array<MappedKnob, 8> envSliders;
    std::array<juce::Label, 8> envLabels;
    EnvelopeDisplay envelopeDisplay;
    VerticalDbVolumeSlider output;
    juce::Label outputLabel;

    bool faderDragging = false, envSliderDragging = false, knobDragging = false;
    bool sawUsesPwm = false, pulseUsesPwm = false;

    // Layout results, read by paint.
    juce::Rectangle<int> dcoSection, filterSection, envelopeSection, vcaSection;
    std::array<juce::Line<float>, 5> separators;
    std::array<std::array<juce::Point<float>, 4>, 2> pwmLinks; // to SAW, to PULSE

private:
    using Apply = std::function<void (Engine&, float)>;
    void setupValueKnob (MappedKnob& knob, juce::Label& label, const juce::String& name, const juce::String& labelText,
                         const juce::String& parameterId, const juce::String& controllerId, const juce::String& tooltip,
                         double defaultValue, Apply apply, double maximum);
    void setupEnvSlider (int index, const juce::String& name, const juce::String& tooltip);
    void setupSectionLabel (juce::Label& label, const juce::String& text);
    void setupSelectors();
    void setupSwitchesAndMatrix();
    void setupFader();
    void updateDisplays();
    void updateAftertouchMatrix();
    void updatePwmLinks();
    void updateChorusEnablement();
    void updatePortamentoEnablement();
    void updateDcoEnvModeTooltip (int mode);
    void updateVcfEnvModeTooltip (int mode);
    void updateVcaModeTitle (int mode);
    void report();
    void dragEnded (bool& flag);
    void finishCutOffDrags();
    void timerCallback() override;

    InstrumentEngineRef<Engine> engineRef;
    bool refreshing = false;
    int lastHpfPosition = -2;
    JUCE_DECLARE_WEAK_REFERENCEABLE (Panel)
};

// Mode names of the two envelope-mode selectors' tooltips.
juce::String dcoEnvModeName (int mode);
juce::String vcfEnvModeName (int mode);
} // namespace Virodad::ZezarEzozo
