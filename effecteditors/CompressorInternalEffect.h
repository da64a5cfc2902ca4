#pragma once

#include "effecteditors/EQExtKeyButton.h"
#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/CompressorState.h"

#include <functional>

// The compressor's transfer curve for the shown engine, its live operating
// point and gain-reduction bar. The curve is rebuilt only when the engine,
// peak, gain or plot changed; meter moves under 0.01 dB do not repaint.
class CompressorCurveVisualizer : public EditorVisualizer
{
public:
    CompressorCurveVisualizer();
    bool setCurve (CompressorState::Engine engine, float peak, float gainDb);
    bool setMeters (float inputDb, float reductionDb, bool showPoint);
    void setSidechainName (const juce::String& name);
    static float displayThresholdDb (CompressorState::Engine engine, float peak);
    float outputLevelDb (float inputDb) const;
    int getCurveBuilds() const noexcept { return curveBuilds; }
    int getMeterRepaints() const noexcept { return meterRepaints; }
    CompressorState::Engine getEngine() const noexcept { return engine; }

protected:
    void paintPicture (juce::Graphics& g) override;

private:
    CompressorState::Engine engine = CompressorState::opto;
    float peak = 0.45f, gain = 10.0f, inputDb = -60.0f, reductionDb = 0.0f;
    bool showPoint = false;
    juce::String sidechainName;
    juce::Path curve, fill;
    juce::Rectangle<float> cachedPlot;
    CompressorState::Engine cachedEngine = CompressorState::opto;
    float cachedPeak = -1.0f, cachedGain = -1.0f;
    bool cacheValid = false;
    int curveBuilds = 0, meterRepaints = 0;
};

// "compressor": Legacy (only while the state is one), Opto and VCA engines,
// Peak, Gain and the engine's Color, the curve, and the EXT sidechain key.
// Switching engines proposes the makeup gain that keeps the output level.
class CompressorInternalEffect : public AudioRecordEditor<CompressorState>
{
public:
    CompressorInternalEffect();

    // The processor's meter reading from the rack; the output level is not shown.
    void updateMeters (float inputDb, float outputDb, float gainReductionDb, bool showOperatingPoint);
    void setSidechainActive (bool active) override;
    void setSidechainSourceName (const juce::String& name) override;
    bool hasSidechainSourceChooser() const noexcept { return sidechainChooser != nullptr; }
    void setSidechainSourceChooser (std::function<void (juce::Rectangle<int>)> chooser);
    void selectEngine (CompressorState::Engine engine);
    float levelMatchedGain (CompressorState::Engine engine) const;

    CompressorCurveVisualizer curve;
    EQExtKeyButton extButton;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
    void applyPanelRules() override;

private:
    std::function<void (juce::Rectangle<int>)> sidechainChooser;
};
