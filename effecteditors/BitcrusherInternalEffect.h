#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/BitcrusherState.h"
#include "widgets/VisualizerPainters.h"

// The bitcrusher's stepped wave; its phase runs at 30 Hz while showing.
class BitcrusherDisplay : public EditorVisualizer
{
public:
    BitcrusherDisplay() : EditorVisualizer (30) {}
    void setTargets (const BitcrusherState& s);
    Virodad::BitcrusherView view;

protected:
    bool advance() override
    {
        view.time += 0.04f;
        return true;
    }
    void paintPicture (juce::Graphics& g) override;
};

// "bitcrusher": bit depth, hold rate, noise, jitter and the aliasing switch.
class BitcrusherInternalEffect : public AudioRecordEditor<BitcrusherState>
{
public:
    BitcrusherInternalEffect();
    BitcrusherDisplay display;

protected:
    void pushTargets() override { display.setTargets (record); }
    // Bits and Rate, Noise and Jitter in two rows of halves, the switch, the display below.
    void layoutBody (juce::Rectangle<int> body) override;
};
