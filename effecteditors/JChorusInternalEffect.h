#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/JChorusState.h"

#include <vector>

// What each speaker of the J-Chorus gets: the dry signal parked at 0 ms and
// the chorus voices sliding behind it on a 0..8 ms axis, trailing their
// recent paths, with their detune in cents. The phases are display state
// only; they advance on the UI clock while the view shows.
class JChorusVisualizer : public EditorVisualizer, public juce::SettableTooltipClient
{
public:
    struct Voice
    {
        float baseMs = 0.0f, depthMs = 0.0f, rateHz = 0.0f, phase = 0.0f, rightOffset = 0.0f;
        float gainLeft = 0.0f, gainRight = 0.0f;
        juce::Colour colour;
    };
    struct Voices
    {
        std::vector<Voice> voices;
        float dryLeft = 0.0f, dryRight = 0.0f;
    };

    JChorusVisualizer();
    // True when anything differed (the view repaints).
    bool setValues (int mode, float depth, float mix, float width, float rateHz);
    Voices computeVoices() const;
    static int detuneCents (const Voice& v);
    // One clock step of dt seconds; true when the picture should repaint.
    bool step (double dtSeconds);
    int getMode() const noexcept { return mode; }
    float getRateHz() const noexcept { return rateHz; }
    // Runs before each clock step (the panel takes the project tempo there).
    std::function<void()> beforeStep;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;

private:
    void updateTooltip();
    void drawVoiceTrail (juce::Graphics& g, const Voice& v, bool right, float ys, float edge, float trail,
                         juce::Rectangle<float> axis) const;

    int mode = 1;
    float depth = 0.5f, mix = 0.5f, width = 0.5f, rateHz = 2.5f;
    float phaseOne = 0.0f, phaseTwo = 0.25f, phaseCe = 0.0f;
    double lastTickMs = 0.0;
};

// "jchorus": four chorus modes, rate or synced division, depth, mix and width, over the voice view.
class JChorusInternalEffect : public AudioRecordEditor<JChorusState>
{
public:
    JChorusInternalEffect();
    void setTempo (double bpm) override;
    double getTempo() const noexcept { return tempo; }
    JChorusVisualizer voices;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
    void applyPanelRules() override;

private:
    juce::Label modeLabel;
    double tempo = 120.0;
};
