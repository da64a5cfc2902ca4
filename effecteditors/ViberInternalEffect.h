#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/UniVibeState.h"

#include <functional>

// The photocell sweep: the LFO's phase from the processor when one is bound,
// else its own clock at the editor's rate; redrawn only when the phase or a
// drawn setting moved. 30 Hz.
class ViberLfoVisualizer : public EditorVisualizer
{
public:
    ViberLfoVisualizer() : EditorVisualizer (30) {}
    void setTargets (const UniVibeState& s, float rateHz);

    std::function<bool (float&)> readLivePhase;
    float phase = 0.0f;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;

private:
    UniVibeState settings;
    float rate = 3.0f;
    float drawnPhase = -1.0f;
};

// "viber": chorus or vibrato, the photocell sweep's rate free or synced.
class ViberInternalEffect : public AudioRecordEditor<UniVibeState>
{
public:
    ViberInternalEffect();
    ViberLfoVisualizer sweep;

protected:
    void pushTargets() override;

private:
    // The sync switch: the rate knob and the division box trade places.
    void updateRateControls() { resized(); }
};
