#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "widgets/EQBandButtons.h"
#include "effecteditors/EQCurveBandRow.h"
#include "effecteditors/EQExtKeyButton.h"
#include "effecteditors/EffectResizeHandle.h"
#include "effecteditors/MultibandBandMappedControl.h"
#include "effecteditors/MultibandBandStrip.h"
#include "effecteditors/MultibandVisualizer.h"
#include "effects/processors/MultibandState.h"
#include "widgets/GlyphButtons.h"
#include "widgets/UiFrameClock.h"

// "multiband": the band graph over the strip of the selected band (its
// edges typed as "2k" or "500", eight knobs, mute), with the grip that
// widens the graph by up to 600 px.
class MultibandInternalEffect : public AudioRecordEditor<MultibandState>
{
public:
    MultibandInternalEffect();
    ~MultibandInternalEffect() override;
    int getPanelWidth() const override { return 616 + record.vizExtraWidth; }
    void setState (const juce::var& state) override;
    void updateSpectrum (const float* bins96, bool newFrame) override;
    bool showsSpectrum() const override { return true; }
    void setSpectrumSampleRate (double rate) override { graph.setSampleRate (rate); }
    void setExtraWidth (int width);

    MultibandVisualizer graph;
    EQAddBandButton addBandButton;
    // The add-band button: a band in the largest free gap (one octave at its centre when wider than two).
    void addBand();
    // The widest gap between bands of at least a third of an octave, or false.
    static bool findLargestFreeGap (const MultibandState& s, float& low, float& high);
    // A band edit kept between its neighbours (as they stood before it) and a third of an octave wide.
    static MultibandBandState constrainBandEdges (const MultibandState& s, int band, MultibandBandState edited);
    Virodad::EffectResizeHandle resizeHandle;
    // Shown beside the preset bar while the rack offers a window and the panel is not in one.
    Virodad::PopOutGlyphButton openInWindowButton;
    // The detail view hosts the panel: no window button, no resize handle, and it feeds the spectrum.
    bool isHostedInDetailView() const noexcept { return getLayoutFlag(); }
    // The selected band's row: edges, mute, listen, EXT, eight knobs, remove and its live reduction.
    MultibandBandStrip bandStrip;
    void setSidechainActive (bool active) override;
    bool isSidechainActive() const noexcept { return sidechainActive; }
    // Installed by the rack: opens the sidechain source menu at a screen area.
    std::function<void (juce::Rectangle<int>)> onSidechainSourceMenu;
    // The band the processor plays alone (-1 none), as last sent.
    int getListenBand() const noexcept { return listenBand; }

    // Sixty controls, band-major: bandControl (b, p) drives band b's parameter p.
    MultibandBandMappedControl& bandControl (int band, int param) { return *bandControls[(size_t) (band * MultibandParams::count + param)]; }

    static float parseEdgeText (const juce::String& text) { return MultibandBandStrip::parseEdgeText (text); }

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void layoutPresetRow (juce::Rectangle<int> row) override;
    void layoutFlagChanged() override;
    void pushTargets() override;
    void applyPanelRules() override;

private:
    void syncBandStrip();
    void sizeToState();
    void updateAddBandButton();
    void setListenBand (int band);
    void loadPreset (const juce::var& preset);
    void showReduction (float db);
    bool sidechainActive = false;
    int listenBand = -1;
    float stripReductionDb = 0.0f;
    int laidOutBands = -1;
    std::vector<std::unique_ptr<MultibandBandMappedControl>> bandControls;

public:
    // The gain reduction of the selected band the strip shows, as last taken.
    float getStripReductionDb() const noexcept { return stripReductionDb; }
};
