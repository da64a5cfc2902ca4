#pragma once

#include "effecteditors/EQCurveBandRow.h"
#include "effecteditors/EQExtKeyButton.h"
#include "effects/processors/MultibandState.h"
#include "widgets/EQBandButtons.h"
#include "widgets/MappedKnob.h"
#include "widgets/MixerStyleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class MultibandBandMappedControl;

// The row under the multiband graph for the selected band: its number and
// live gain reduction, mute, listen and EXT, the two edges typed as "2k" or
// "500", eight knobs and remove. It edits its own copy of the band and hands
// every edit to the panel, which keeps it between its neighbours and stores
// it; setBand shows a band without any callback. Message thread.
class MultibandBandStrip : public juce::Component
{
public:
    static constexpr int numKnobs = 8, firstKnobParam = (int) MultibandParam::threshold;

    MultibandBandStrip();

    std::function<void (const MultibandBandState&)> onBandChanged;
    std::function<void()> onRemove;
    std::function<void (bool)> onListenChanged;
    std::function<void (juce::Rectangle<int>)> onSidechainSourceRequested;

    void setBand (int index, const MultibandBandState& band);
    int getBandIndex() const noexcept { return bandIndex; }
    const MultibandBandState& getBand() const noexcept { return band; }
    // The shown band's ten controls, for the knobs' and edges' context menus (null entries skipped).
    void setParamControls (const std::array<MultibandBandMappedControl*, MultibandParams::count>& controls);
    // Clamps, keeps a third of an octave from the other edge and shows the value; does not report.
    void setEdgeValue (MultibandParam edge, float hz);
    void wheelEdge (MultibandParam edge, float delta);
    void setSidechainActive (bool active);
    void setGainReduction (float db);
    float getGainReductionDb() const noexcept { return gainReductionDb; }
    // "-3.2 dB", or "0.0 dB" at 0.05 dB and less.
    juce::String getGainReductionText() const;
    void updateMuteLook();
    void updateExtLook();

    // The leading number of the text, times 1000 when it ends in "k" or "khz" (any case).
    static float parseEdgeText (const juce::String& text);

    MappedKnob& knob (MultibandParam p) { return knobs[(size_t) ((int) p - firstKnobParam)]; }
    juce::Label& knobCaption (MultibandParam p) { return captions[(size_t) ((int) p - firstKnobParam)]; }

    MixerStyleButton muteButton;
    EQListenButton listenButton;
    EQExtKeyButton extButton;
    EQCurveBandParamLabel lowEdge, highEdge;
    juce::Label lowUnit, highUnit, lowCaption, highCaption;
    juce::ImageButton removeButton;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void setupKnob (MultibandParam p, double mid, const juce::String& suffix, const juce::String& caption, const juce::String& tip);
    void showEdge (MultibandParam edge);
    void changed();
    void showContextMenu (int param, juce::Point<int> screen);

    int bandIndex = 0;
    MultibandBandState band;
    bool sidechainActive = false;
    float gainReductionDb = 0.0f;
    juce::Rectangle<int> badgeArea, gainReductionArea;
    std::array<MappedKnob, numKnobs> knobs;
    std::array<juce::Label, numKnobs> captions;
    std::array<MultibandBandMappedControl*, MultibandParams::count> paramControls{};
};
