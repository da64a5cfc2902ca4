#pragma once

#include "effecteditors/EditorVisualizer.h"

#include <atomic>
#include <functional>
#include <memory>

class OverdriveEffectProcessor;

// Transfer-curve pictures with a level dot that follows the processor's live
// level: the overdrive and tube editors'. Ticked at 30 Hz; shown values
// follow their targets by a fixed fraction; repainted only on change (the
// overdrive also while its wobble runs).
class TransferCurveVisualizer : public EditorVisualizer
{
public:
    TransferCurveVisualizer();

    float shownLevel = 0.0f;

protected:
    // Moves the dot to a live level (0..8 linear) beyond a thousandth away;
    // nothing without one.
    bool followLevel (bool hasLive, float live);
};

class OverdriveCurveVisualizer : public TransferCurveVisualizer
{
public:
    // Off the clock before any member goes.
    ~OverdriveCurveVisualizer() override { stopTimer(); }
    void setTargets (int model, float drive, float gainDb);
    // The slot's processor and its running flag (neither owned); the level
    // is read only while the flag says the processor lives. Null unbinds.
    void setProcessor (OverdriveEffectProcessor* p);
    OverdriveEffectProcessor* processor = nullptr;
    std::shared_ptr<std::atomic<bool>> activeFlag;
    float driveShown = 0.2f, gainShown = 0.0f, wobblePhase = 0.0f;
    int getModel() const noexcept { return model; }

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    int model = 0;
    float driveTarget = 0.2f, gainTarget = 0.0f;
};

class TubeWaveshaperVisualizer : public TransferCurveVisualizer
{
public:
    // Off the clock before any member goes.
    ~TubeWaveshaperVisualizer() override { stopTimer(); }
    void setTargets (int model, float drive, float sag, float presence);
    // The live level (0..8 linear), or false when no processor is bound.
    std::function<bool (float&)> readLiveLevel;
    float shownDrive = 0.5f, shownSag = 0.35f, shownPresence = 0.5f;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    int model = 1;
    float targetDrive = 0.5f, targetSag = 0.35f, targetPresence = 0.5f;
};
