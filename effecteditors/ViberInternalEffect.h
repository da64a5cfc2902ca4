#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/UniVibeState.h"

#include <functional>

// The photocell sweep. Its 30-Hz clock (silent while hidden or dimmed) runs
// the editor's display step, which moves the phase; redrawn only when the
// phase or a drawn setting moved.
class ViberLfoVisualizer : public EditorVisualizer
{
public:
    static constexpr int clockHz = 30;
    ~ViberLfoVisualizer() override { stopTimer(); }
    ViberLfoVisualizer() : EditorVisualizer (clockHz) {}
    // The drawn settings; repaints when one of them changed.
    void setTargets (const UniVibeState& s);
    // The phase to draw (wrapped into 0..1); true when it moved.
    bool showPhase (float newPhase);

    // The time one tick stands for: the clock's interval while it runs, else nothing.
    int tickIntervalMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    std::function<bool()> onClockTick;
    float phase = 0.0f;
    const UniVibeState& getSettings() const noexcept { return settings; }

protected:
    bool advance() override { return onClockTick != nullptr && onClockTick(); }
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    UniVibeState settings;
    float drawnPhase = -1.0f;
};

// "viber": chorus or vibrato, the photocell sweep's rate free or synced.
class ViberInternalEffect : public AudioRecordEditor<UniVibeState>
{
public:
    ViberInternalEffect();
    ViberLfoVisualizer sweep;

    // The sweep's clock step: the bound processor's phase, else the phase
    // moved on by one clock interval at the editor's rate; true when the
    // drawn phase moved.
    bool advanceLfoDisplay();

protected:
    void pushTargets() override;
    void layoutBody (juce::Rectangle<int> body) override;
    // The "Rate" caption stays over its column while the division replaces the knob.
    void applyPanelRules() override;

private:
    // The sync switch: the rate knob and the division box trade places.
    void updateRateControls() { resized(); }
    // Rate's caption, taken from its knob so that it stays while synced.
    std::unique_ptr<juce::Label> rateCaption;
};
