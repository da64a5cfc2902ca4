#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/Pan3DSceneView.h"
#include "effects/processors/Pan3DState.h"

#include <functional>

// "pan3d": the motion path, its rate free or synced, strength and mono
// input; "enabled" follows the slot's mute. Without the head-related data
// file the processor passes audio through, and the header says so, with the
// places it looked in the tooltip. The scene on the left animates the two
// sources along the path itself, 20 times a second while the panel shows,
// expanded and playing; it never reads the processor.
class Pan3DInternalEffect : public AudioRecordEditor<Pan3DState>, private Virodad::UiClockedTimer
{
public:
    // Off the clock before any member goes.
    ~Pan3DInternalEffect() override { stopTimer(); }
    Pan3DInternalEffect();

    void setState (const juce::var& state) override;

    // A path restarts from angle 0.
    void setMode (int mode);
    // The sources where the path puts them at the current angle, and the mono flag.
    void updateSceneView();
    // One animation step of dt seconds (the clock's, limited to 0.25 s).
    void advanceOrbit (double dtSeconds);
    float getOrbitAngle() const noexcept { return orbitAngle; }
    Pan3DSceneView& getScene() noexcept { return scene; }

    // Asks whether the data can be loaded and updates the notice.
    void checkHrtf();
    bool isHrtfAvailable() const noexcept { return hrtfAvailable; }
    juce::Label& getHrtfWarning() noexcept { return hrtfWarning; }

    // Where the answer comes from: the data set's own search unless a test
    // puts something else here. Message thread.
    struct HrtfLookup
    {
        std::function<bool()> available;
        std::function<juce::Array<juce::File>()> candidates;
    };
    static HrtfLookup& hrtfLookup();

protected:
    bool mirrorsEnabled() const override { return true; }
    void layoutBody (juce::Rectangle<int> body) override;
    void applyPanelRules() override;

private:
    void timerCallback() override;
    // The sync switch: the rate knob and the division box trade places.
    void updateSyncVisibility() { resized(); }
    // The four captions: 11 px bold; the rate and strength ones centred.
    void styleCaptions();
    bool hrtfAvailable = false;
    float orbitAngle = 0.0f;
    double lastTickMs = 0.0;
    Pan3DSceneView scene;
    juce::Label hrtfWarning, speedLabel, monoLabel;
    static constexpr int sceneWidth = 213, clockHz = 20;
};
