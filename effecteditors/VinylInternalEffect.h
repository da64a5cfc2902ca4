#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/VinylState.h"

#include <array>
#include <functional>

// The record on its platter: the angle from the processor when one is bound,
// else its own turn at the type's speed; crackle marks flash as they pass the
// arm, dust pops while it turns, scratches as many as the noise asks. 30 Hz.
class VinylVisualizer : public EditorVisualizer
{
public:
    VinylVisualizer() : EditorVisualizer (30) {}
    void setTargets (const VinylState& s);

    std::function<bool (float&)> readLiveAngle;

    struct Shown
    {
        float wow = 0.1f, drive = 0.2f, age = 0.2f, wear = 0.2f, dust = 0.3f, noise = 0.15f;
    } shown;
    float angle = 0.0f; // turns
    int stillTicks = 0;
    std::array<int, 9> flashes{};
    int markCount() const noexcept;

    static float turnsPerSecond (int type) noexcept;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;

private:
    void scatterMarks (int newSeed);
    struct Scratch
    {
        float angle, radius;
    };
    Shown target;
    int type = 0, seed = 1, pop = -1, popTicks = 0, scratchCount = -1;
    std::vector<Scratch> scratches;
    juce::Random random{1};
};

// "vinyl": the speed type, "New copy" (a new seed) and six knobs; "enabled"
// follows the slot's mute and is reported at once.
class VinylInternalEffect : public AudioRecordEditor<VinylState>
{
public:
    VinylInternalEffect();
    VinylVisualizer record3d;

protected:
    bool mirrorsEnabled() const override { return true; }
    bool publishesMirroredEnabled() const override { return true; }

private:
    // The record's picture from the state; the panel's state-changed hook.
    void updateVisualizer() { record3d.setTargets (record); }
};
