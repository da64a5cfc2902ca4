#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/PhaserState.h"

class PhaserEffectProcessor;

// The magnitude response at the phaser's current sweep position, from a
// model of its all-pass chain and the flanger's delay, with a marker for
// every notch stage. Repaints only when the sweep moved.
class PhaserResponseVisualizer : public EditorVisualizer
{
public:
    void setShape (int mode, int stages, float depth, float feedback);
    bool setSweep (float phase, float leftHz, float rightHz);
    void setSampleRate (double rate) noexcept { sampleRate = rate > 0.0 ? rate : 48000.0; }
    double responseAt (double frequency, float lfo) const;
    double getSampleRate() const noexcept { return sampleRate; }
    float getPhase() const noexcept { return phase; }
    float getLeftHz() const noexcept { return leftHz; }
    int getMode() const noexcept { return mode; }

protected:
    void paintPicture (juce::Graphics& g) override;

private:
    int mode = 0, stages = 6;
    float depth = 0.5f, feedback = 0.3f, phase = 0.0f, leftHz = 1000.0f, rightHz = 1000.0f;
    double sampleRate = 48000.0;
};

// 1 at 0 and 1, -1 at 0.5.
inline float triangleLfo (float p) noexcept { return std::abs (p - 0.5f) * 4.0f - 1.0f; }

// "phaser": phaser, flanger or both; rate or synced division, depth, feedback,
// width and the stage count over the animated response.
class PhaserInternalEffect : public AudioRecordEditor<PhaserState>
{
public:
    PhaserInternalEffect();
    // The rack hands over the slot's processor (or none) on each refresh; the
    // display follows its live sweep and takes its sample rate at once.
    void setProcessor (PhaserEffectProcessor* processor);
    // One clock step of `ms`: the processor's live sweep when bound, else the panel's own LFO at 120 BPM.
    void onClockTick (double ms);
    PhaserResponseVisualizer response;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
    void applyPanelRules() override;

private:
    bool hasStages() const noexcept { return record.mode != 1; }

    struct Clock : Virodad::UiClockedTimer
    {
        explicit Clock (PhaserInternalEffect& o) : UiClockedTimer (&o, ownerBound), owner (o) {}
        void timerCallback() override { owner.onClockTick (33.0); }
        PhaserInternalEffect& owner;
    } clock{*this};
    juce::Label stagesLabel;
};
