#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/dsp/AdsrEchoEngine.h"
#include "effects/processors/DelayState.h"

// The delay's echo pattern: the echo envelope over at least four seconds and
// one bar per repeat, darkened by the tone and widened by the drift from
// repeat to repeat; the right channel's repeats in their own colour while unlinked.
class DelayVisualizer : public EditorVisualizer
{
public:
    struct Shape
    {
        double msPerBeat = 500.0;
        float timeL = 500.0f, timeR = 500.0f, beatsL = 1.0f, beatsR = 1.0f;
        bool linked = true, synced = false;
        float attack = 0.0f, decay = 200.0f, sustain = 0.5f, release = 1000.0f;
        float echoVolume = 0.5f, dryWet = 0.5f, darkening = 0.0f, drift = 0.0f;
    };
    struct EchoLayout
    {
        int count = 0, fullCount = 1;
        float fadeDivisor = 1.0f;
    };

    void setShape (const Shape& s);
    const Shape& getShape() const noexcept { return shape; }
    EchoLayout computeEchoLayout (double spacingMs) const;
    double tempo = 120.0;

protected:
    void paintPicture (juce::Graphics& g) override;

private:
    float level (double tMs) const;
    void drawEnvelope (juce::Graphics& g, juce::Rectangle<float> plot, float total, float cut, juce::Colour c) const;
    void drawEchoes (juce::Graphics& g, juce::Rectangle<float> plot, float total, double spacing, juce::Colour c) const;
    Shape shape;
};

// Beats of sync division 0..5 ("1/1" .. "1/32"), clamped into range.
float delayDivisionBeats (int division);

// "delay": time (or division) per channel, echo volume, dry/wet, tone, the
// echo envelope and drift, Sync and Link, over the echo pattern.
class DelayInternalEffect : public AudioRecordEditor<DelayState>
{
public:
    DelayInternalEffect();
    void setState (const juce::var& state) override;
    // The "Init" preset (the Factory one first) when there is one, else the family's defaults.
    juce::var getDefaultState() const override;
    // The "Init" preset's state under the name "Init"; void without one.
    static juce::var loadInitPresetState();
    void setTempo (double bpm) override;
    DelayVisualizer pattern;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    // The bar stands 4 px below the top of the content area.
    void layoutPresetRow (juce::Rectangle<int> row) override;
    void pushTargets() override;

private:
    void updateTimeKnobMode();
};
