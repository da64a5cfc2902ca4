#pragma once

// The curve EQ's rack panel ("eqcurve", shown as "EQ"): the graph with its
// "Add band" button, and the band row of the selected band. The panel owns the effect's state; every edit is
// reported through publishStateToOwner, state from outside is not reported
// back. The one value written straight into the running processor is the
// listen band. Message thread.

#include "effecteditors/EQCurveBandRow.h"
#include "effecteditors/EQCurveVisualizer.h"
#include "widgets/EQBandButtons.h"
#include "widgets/InternalEffectComponent.h"

class EQCurveInternalEffect : public InternalEffectComponent
{
public:
    static constexpr int baseWidth = 589, height = 300;

    EQCurveInternalEffect();

    juce::String getEffectTypeId() const override { return "eqcurve"; }
    juce::String getDisplayName() const override { return "EQ"; }
    int getPanelWidth() const override { return baseWidth + state.vizExtraWidth; }
    juce::var getState() const override { return state.toVar(); }
    void setState (const juce::var& json) override;
    juce::var getDefaultState() const override { return EQCurveState::makeInitial().toVar(); }
    // Without a selectable "Flat" preset the initial state is restored (and reported).
    void resetToDefaults() override;

    bool showsSpectrum() const override { return true; }
    void setSpectrumSampleRate (double rate) override { graph.setSampleRate (rate); }
    void updateSpectrum (const float* bins96, bool newFrame) override { graph.updateSpectrum (bins96, newFrame); }

    void setListenBand (int band);
    EQCurveVisualizer& getGraph() noexcept { return graph; }
    EQAddBandButton& getAddButton() noexcept { return addButton; }
    EQCurveBandRow& getBandRow() noexcept { return bandRow; }
    const EQCurveState& getCurveState() const noexcept { return state; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void updateEnabledStates() override { refreshGraph(); }

private:
    void refreshGraph();
    void afterEdit();
    void addBand();
    void refreshBandRow();

    EQCurveState state = EQCurveState::makeInitial();
    EQCurveVisualizer graph;
    EQAddBandButton addButton;
    EQCurveBandRow bandRow;
    bool listenLatched = false;
};
