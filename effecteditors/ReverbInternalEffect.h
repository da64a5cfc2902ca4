#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/ReverbState.h"
#include "widgets/VisualizerPainters.h"

// The reverb's decay picture for its mode; two phases run at 30 Hz.
class ReverbModeVisualizer : public EditorVisualizer
{
public:
    ReverbModeVisualizer() : EditorVisualizer (30) {}
    void setTargets (const ReverbState& s);
    Virodad::ReverbModeView view;
    float cyclePhase = 0.0f;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;
};

// "reverb": the mode box, six knobs and one knob whose meaning follows the
// mode ("Shimmer" in the shimmer mode, "Warp" in spring and expanse).
class ReverbInternalEffect : public AudioRecordEditor<ReverbState>
{
public:
    ReverbInternalEffect();
    ReverbModeVisualizer picture;

    // The mode-dependent knob's key, or nullptr in modes without one.
    static const char* extraKnobKey (int mode) noexcept;

protected:
    void pushTargets() override;
};
