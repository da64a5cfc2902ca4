#pragma once

// The curve EQ's rack panel ("eqcurve", shown as "EQ"): the preset bar with
// "Open in window", the graph with its "Add band" button and widening grip,
// and the band row of the selected band. Behind them 72 invisible mapped
// controls (nine bands by eight parameters) take controller links and
// modulation. The panel owns the effect's state; every edit is reported
// through publishStateToOwner, state from outside is not reported back. The
// one value written straight into the running processor is the listen band.
// Message thread.

#include "effecteditors/EQBandMappedControl.h"
#include "effecteditors/EQCurveBandRow.h"
#include "effecteditors/EQCurveVisualizer.h"
#include "effecteditors/EffectResizeHandle.h"
#include "widgets/EQBandButtons.h"
#include "widgets/GlyphButtons.h"
#include "widgets/InternalEffectComponent.h"

#include <array>
#include <memory>

class PresetBar;

class EQCurveInternalEffect : public InternalEffectComponent
{
public:
    static constexpr int baseWidth = 589, height = 300, maxExtraWidth = 600;
    static constexpr int parameterCount = EQBandMappedControl::parameterCount;

    EQCurveInternalEffect();
    ~EQCurveInternalEffect() override;

    // Opens the sidechain source chooser at a screen area; set by the owner.
    std::function<void (juce::Rectangle<int>)> onChooseSidechainSource;

    juce::String getEffectTypeId() const override { return "eqcurve"; }
    juce::String getDisplayName() const override { return "EQ"; }
    int getPanelWidth() const override { return baseWidth + state.vizExtraWidth; }
    juce::var getState() const override { return state.toVar(); }
    void setState (const juce::var& json) override;
    juce::var getDefaultState() const override { return EQCurveState::makeInitial().toVar(); }
    // Loads the "Flat" preset; without one the initial state is restored (and reported).
    void resetToDefaults() override;
    void setSidechainActive (bool active) override;
    bool isSidechainActive() const noexcept { return sidechainActive; }

    bool showsSpectrum() const override { return true; }
    void setSpectrumSampleRate (double rate) override { graph.setSampleRate (rate); }
    // The analyser frame, and the live gain changes of the bound processor's dynamic bands.
    void updateSpectrum (const float* bins96, bool newFrame) override;

    void setListenBand (int band);
    // Visibility of the graph, row, preset bar, grip, add and window buttons.
    void refreshControlStates() override;
    void setExtraWidth (int width);

    EQCurveVisualizer& getGraph() noexcept { return graph; }
    EQAddBandButton& getAddButton() noexcept { return addButton; }
    EQCurveBandRow& getBandRow() noexcept { return bandRow; }
    Virodad::EffectResizeHandle& getResizeHandle() noexcept { return resizeHandle; }
    PresetBar* getPresetBar() const noexcept { return presetBar.get(); }
    Virodad::PopOutGlyphButton& getOpenInWindowButton() noexcept { return openInWindowButton; }
    const EQCurveState& getCurveState() const noexcept { return state; }
    EQBandMappedControl& bandControl (int band, int param) { return *controls[(size_t) param][(size_t) band]; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void updateEnabledStates() override { refreshGraph(); }
    void layoutFlagChanged() override;

private:
    void refreshGraph();
    void refreshBandRow();
    void resizeToState();
    void afterBandEdit();
    void addBand();
    void loadPreset (const juce::var& preset);
    juce::Rectangle<int> bandScreenArea (int band) const;

    EQCurveState state = EQCurveState::makeInitial();
    EQCurveVisualizer graph;
    Virodad::EffectResizeHandle resizeHandle;
    EQCurveBandRow bandRow;
    bool listenLatched = false;
    bool sidechainActive = false;
    EQAddBandButton addButton;
    std::unique_ptr<PresetBar> presetBar;
    Virodad::PopOutGlyphButton openInWindowButton;
    std::array<std::array<std::unique_ptr<EQBandMappedControl>, EQCurveDspState::maxBands>, parameterCount> controls;
};
