#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/EffectResizeHandle.h"
#include "effecteditors/VisualizerCanvas.h"
#include "effects/processors/VisualizerState.h"

// "visualizer": six display modes picked by buttons (a combo box below 300
// px), the mono switch, a click to pause and the grip that widens the display.
class VisualizerInternalEffect : public AudioRecordEditor<VisualizerState>
{
public:
    VisualizerInternalEffect();
    ~VisualizerInternalEffect() override;
    int getPanelWidth() const override { return 210 + juce::jlimit (0, 600, record.extraWidth); }
    void setState (const juce::var& state) override;
    void setExtraWidth (int width);
    void togglePause();
    // The mode buttons' "Reset": back to Scope, reported once.
    void resetDisplayMode();
    // One clock step: the bound processor's buffers copied (when its flag is free) and the canvas repainted.
    void onClockTick();

    VisualizerCanvas canvas;
    EffectResizeHandle resizeHandle;

    juce::TextButton& modeButton (int mode) const;
    juce::ComboBox& modeBox() const;
    juce::ToggleButton& monoToggle() const;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
    void applyPanelRules() override;

private:
    bool wide() const noexcept { return getWidth() >= 300; }
    void updateTabLabels();
    void sizeToState();

    struct Clock : Virodad::UiClockedTimer
    {
        explicit Clock (VisualizerInternalEffect& o) : UiClockedTimer (&o, ownerBound), owner (o) {}
        void timerCallback() override { owner.onClockTick(); }
        VisualizerInternalEffect& owner;
    } clock{*this};
    int dragStartWidth = 0;
    int lastGeneration = -1;
};
