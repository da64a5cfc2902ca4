#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/ReverbState.h"
#include "widgets/VisualizerPainters.h"

// The reverb's decay picture for its mode with a sweep line across it; two
// phases run at 30 Hz.
class ReverbModeVisualizer : public EditorVisualizer
{
public:
    // Off the clock before any member goes.
    ~ReverbModeVisualizer() override { stopTimer(); }
    ReverbModeVisualizer() : EditorVisualizer (30) { updateRt60Text(); }
    // Mode, room, damping and freeze as shown; nothing happens when all equal the shown ones.
    void setTargets (int mode, float room, float damping, float freeze);
    Virodad::ReverbModeView view;
    float cyclePhase = 0.0f;

    // How often the still curves were drawn again into their layer (for tests).
    int getLayerRenderCount() const noexcept { return layerRenders; }
    // The moving line across the plot at sweep 0..1; empty once it has faded out.
    static juce::Rectangle<float> sweepLine (juce::Rectangle<float> plot, float sweep) noexcept;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;
    // Its own themed panel and grid under the curves.
    bool paintsOwnBackground() const override { return true; }

private:
    // The decay read-out ("RT60~4.5s", "RT60~600ms") from the mode, the room size and freeze.
    void updateRt60Text();
    void paintSweep (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintPanelAndGrid (juce::Graphics& g, juce::Rectangle<float> plot) const;
    juce::Rectangle<float> plotArea() const;
    // The algorithms whose curves do not move keep them in a layer that is
    // drawn again only when what it shows changes.
    struct LayerKey
    {
        int width = 0, height = 0, mode = -1;
        float size = 0.0f, damping = 0.0f, hold = 0.0f, scale = 0.0f;
        juce::String label;
        juce::Colour accent;
        bool operator== (const LayerKey&) const = default;
    };
    juce::Image layer;
    LayerKey layerKey;
    int layerRenders = 0;
};

// "reverb": the mode box, six knobs and one knob whose meaning follows the
// mode ("Shimmer" in the shimmer mode, "Warp" in spring and expanse).
class ReverbInternalEffect : public AudioRecordEditor<ReverbState>
{
public:
    void resetToDefaults() override;
    ReverbInternalEffect();
    ReverbModeVisualizer picture;

    // The mode-dependent knob's key, or nullptr in modes without one.
    static const char* extraKnobKey (int mode) noexcept;

protected:
    void pushTargets() override;
    // Modulation moves only the picture; the extra knob keeps what it shows.
    void showEffectiveValues() override { showPicture(); }
    // The preset bar 6 px down and 24 px high; the mode row and two knob rows
    // from the top, the decay picture at the bottom.
    void layoutPresetRow (juce::Rectangle<int> row) override;
    void layoutBody (juce::Rectangle<int> body) override;

private:
    void updateExtraKnob();
    // The picture from the knobs' effective values, so modulation shows.
    void showPicture();
};
