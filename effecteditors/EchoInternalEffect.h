#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/EchoState.h"

#include <vector>

// The echo train: eight repeats falling by the feedback, alternating around
// the centre in ping-pong, as rising curves in Reverse, smeared by diffusion.
class EchoVisualizer : public EditorVisualizer
{
public:
    void setShape (float feedback, float diffusion, bool pingPong, int mode);
    // The drawn echoes' amplitudes (1 for the first); echoes at 0 are not drawn.
    std::vector<float> amplitudes() const;
    bool isPingPong() const noexcept { return pingPong; }
    int getMode() const noexcept { return mode; }

protected:
    void paintPicture (juce::Graphics& g) override;
    // The picture fills its own themed panel.
    bool paintsOwnBackground() const override { return true; }

private:
    float feedback = 0.45f, diffusion = 0.0f;
    bool pingPong = false;
    int mode = 0;
};

// "echo": twelve knobs from the echo's parameter table, routing, mode, sync,
// link and the two divisions, over the echo train.
class EchoInternalEffect : public AudioRecordEditor<EchoState>
{
public:
    EchoInternalEffect();
    EchoVisualizer train;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
    bool mirrorsEnabled() const override { return true; }
};
