#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/Pan2DEffectProcessor.h"

#include <functional>

// One cycle of the movement for both channels, with the sweep's position. With a live processor it shows
// the kernel's own reading (depth, speed, roundness, phase and position read
// together), repainting only when it moved; without one it runs its own
// phase at the editor's speed. 30 Hz.
class Pan2DVisualizer : public EditorVisualizer
{
public:
    Pan2DVisualizer() : EditorVisualizer (30, Virodad::UiClockedTimer::ownerBoundDivided) {}
    void setTargets (int mode, float depth, float speedHz, float roundness, float phase);

    // The slot's processor and its running flag (neither owned); its
    // reading is used only while the flag says it lives. Null unbinds.
    void setProcessor (Pan2DEffectProcessor* p);
    Pan2DEffectProcessor* processor = nullptr;
    std::shared_ptr<std::atomic<bool>> activeFlag;
    Pan2DReading shown;
    int mode = 0;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    bool readLive (Pan2DReading& r) const;
};

// "pan2d": pan or tremolo along a morphing path, its rate free or synced.
class Pan2DInternalEffect : public AudioRecordEditor<Pan2DState>
{
public:
    Pan2DInternalEffect();
    Pan2DVisualizer picture;

protected:
    void pushTargets() override;
    void layoutBody (juce::Rectangle<int> body) override;
    void boundProcessorChanged() override;

private:
    // The sync switch: the rate knob and the division box trade places.
    void updateSyncVisibility() { resized(); }
};
