#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/TapeState.h"

// A tape-coloured wave against a plain reference; wow, flutter, drive, noise,
// tone and age follow their targets, and an aged tape drops out now and then.
class TapeVisualizer : public EditorVisualizer
{
public:
    // Off the clock before any member goes.
    ~TapeVisualizer() override { stopTimer(); }
    TapeVisualizer() : EditorVisualizer (30) {}
    void setTargets (const TapeState& s);

    // Targets and shown values start at 0, so a new picture rises to its state.
    struct Shown
    {
        float wow = 0.0f, flutter = 0.0f, drive = 0.0f, noise = 0.0f, tone = 0.0f, age = 0.0f;
    } shown;
    float reelPhase = 0.0f;
    int countdown = -1, dropoutTicks = 0;
    float dropoutPosition = 0.5f, dropoutWidth = 0.08f;

    // The longest wait between dropouts, in ticks, at an age.
    static int longestWait (float age) noexcept;
    // How often the caption was laid out: once per size.
    int captionLayouts = 0;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    void drawCountdown (float age);
    juce::GlyphArrangement caption;
    juce::Rectangle<float> captionBox{-1.0f, -1.0f, 0.0f, 0.0f};
    Shown target;
    juce::Random random;
};

// "tape": the type box and six knobs; "enabled" follows the slot's mute and
// is reported at once.
class TapeInternalEffect : public AudioRecordEditor<TapeState>
{
public:
    TapeInternalEffect();
    TapeVisualizer picture;

protected:
    bool mirrorsEnabled() const override { return true; }
    bool publishesMirroredEnabled() const override { return true; }
    // The preset bar 4 px down, the type row, two rows of three knobs, the picture below.
    void layoutPresetRow (juce::Rectangle<int> row) override;
    void layoutBody (juce::Rectangle<int> body) override;

    // Modulation moves the picture too.
    void showEffectiveValues() override { updateVisualizerTargets(); }

private:
    // The picture's targets from the knobs' effective values; the panel's state-changed hook.
    void updateVisualizerTargets();
};
