#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/VinylState.h"

#include <array>
#include <functional>

// The record on its platter: the angle from the processor when one is bound,
// else its own turn at the type's speed. Scratches pop as they pass the
// stylus, a dust speck flashes now and then while it turns, surface noise
// specks stand still over it. 30 Hz.
class VinylVisualizer : public EditorVisualizer
{
public:
    // Off the clock before any member goes.
    ~VinylVisualizer() override { stopTimer(); }
    VinylVisualizer() : EditorVisualizer (30) { scatterMarks (1); }
    void setTargets (const VinylState& s);

    std::function<bool (float&)> readLiveAngle;

    struct Shown
    {
        float wow = 0.0f, drive = 0.0f, age = 0.0f, wear = 0.0f, dust = 0.0f, noise = 0.0f;
    } shown;
    float angle = 0.0f; // revolutions 0..1
    int stillTicks = 6;
    std::array<int, 9> pops{};
    // Scratches shown (from the wear) and dust specks shown (from the dust).
    int markCount() const noexcept;
    int dustCount() const noexcept;
    // The pressing's scratches and dust, the processor's own layout for the seed.
    const VinylRecordLayout& getLayout() const noexcept { return layout; }
    int getSeed() const noexcept { return seed; }

    static float turnsPerSecond (int type) noexcept;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    void scatterMarks (int newSeed);
    struct NoiseSpeck
    {
        float angle = 0.0f, radius = 0.5f;
    };
    Shown target;
    int type = 0, flashSpeck = 0, flashTicks = 0, noiseCount = 0, seed = 0;
    VinylRecordLayout layout;
    std::array<NoiseSpeck, 36> noise{};
    juce::Random random;
    juce::TextLayout captionText, labelText;
    juce::Rectangle<float> captionBox, labelBox;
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
    void layoutPresetRow (juce::Rectangle<int> row) override;
    void layoutBody (juce::Rectangle<int> body) override;

    // Modulation moves the picture too.
    void showEffectiveValues() override { updateVisualizer(); }

private:
    // The record's picture from the knobs' effective values; the panel's state-changed hook.
    void updateVisualizer();
};
