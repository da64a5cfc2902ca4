#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/BitcrusherState.h"
#include "widgets/VisualizerPainters.h"

// The bitcrusher's stepped wave; its phase runs at 30 Hz while showing.
class BitcrusherDisplay : public EditorVisualizer
{
public:
    // Off the clock before any member goes.
    ~BitcrusherDisplay() override { stopTimer(); }
    BitcrusherDisplay() : EditorVisualizer (30, Virodad::UiClockedTimer::ownerBoundDivided)
    {
        view.bits = 8.0f;
        view.rate = 5000.0f;
        updateCaption();
    }
    // The shown values; false (and nothing repainted) when all equal the shown ones.
    bool setTargets (float bits, float rate, float noise, float jitter, bool preventAliasing);
    Virodad::BitcrusherView view;

protected:
    bool advance() override
    {
        view.time += 0.04f;
        return true;
    }
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    void updateCaption();
};

// "bitcrusher": bit depth, hold rate, noise, jitter and the aliasing switch.
class BitcrusherInternalEffect : public AudioRecordEditor<BitcrusherState>
{
public:
    BitcrusherInternalEffect();
    BitcrusherDisplay display;

protected:
    // The display shows the knobs' effective values, so modulation moves it.
    void pushTargets() override;
    // Bits and Rate, Noise and Jitter in two rows of halves, the switch, the display below.
    void layoutBody (juce::Rectangle<int> body) override;
};
