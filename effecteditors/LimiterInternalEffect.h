#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/framework/EditorDisplay.h"
#include "effects/processors/LimiterEffectState.h"

// The limiter's transfer curve with the live gain-reduction bar beside it
// and a dot at the input level. The rack's feed pushes the live values on
// each refresh; a change repaints the bar alone, or the picture when the dot
// moved.
class LimiterCurveVisualizer : public EditorVisualizer
{
public:
    LimiterCurveVisualizer();
    void setTargets (const EditorDisplay::LimiterCurveSettings& s);
    const EditorDisplay::LimiterCurveSettings& getTargets() const noexcept { return settings; }

    // The processor's current gain (linear) as a reduction of -60..0 dB;
    // true when it moved by 0.1 dB or more (and the bar was repainted).
    bool showCurrentGain (float linearGain);
    // The processor's input level and whether its meter is live; true when
    // the flag changed or the level moved by 0.1 dB or more (and repainted).
    bool showInputLevel (float inputDb, bool active);

    float gainReductionDb = 0.0f; // 0 or below
    float inputLevelDb = -60.0f;
    bool inputLevelActive = false;
    // The bar's rectangle in whole pixels, grown by one; empty before the first paint.
    juce::Rectangle<int> getMeterArea() const noexcept { return meterArea; }
    // The curve as last painted, and the plot area it was built for.
    const juce::Path& getCurveLine() const noexcept { return curveLine; }
    juce::Rectangle<float> getCurveArea() const noexcept { return curveArea; }

protected:
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    // The grid with its dB labels, unity, threshold and ceiling lines, the
    // curve, the input dot and the caption in the plot area.
    void paintPlot (juce::Graphics& g, juce::Rectangle<float> area);
    // The curve's line and fill for the area; kept until the targets or the area change.
    void buildCurvePaths (juce::Rectangle<float> area);
    EditorDisplay::LimiterCurveSettings settings;
    juce::Rectangle<int> meterArea;
    juce::Path curveLine, curveFill;
    juce::Rectangle<float> curveArea;
    bool curveDirty = true;
};

// "limiter": three engine modes ("Legacy" only while the state is one),
// each showing its own knobs over the transfer curve.
class LimiterInternalEffect : public AudioRecordEditor<LimiterEffectState>
{
public:
    LimiterInternalEffect();
    LimiterCurveVisualizer curve;

    // 0 "Legacy", 1 "Opto", 2 "Brick".
    int engineMode() const noexcept { return record.brickwall ? 2 : (record.optoVersion == 1 ? 0 : 1); }
    // The makeup gain (0..40 dB in 0.1 dB steps) with which engine mode m
    // sounds as loud as the current state does now, measured on the slot's
    // last second of input (or a test signal when there is none or it is quiet).
    float levelMatchedGain (int mode) const;

protected:
    void pushTargets() override;
    // The engine buttons, the mode's knobs in one row, the curve below.
    void layoutBody (juce::Rectangle<int> body) override;

private:
    void setMode (int mode);
};
