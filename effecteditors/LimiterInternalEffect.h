#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/framework/EditorDisplay.h"
#include "effects/processors/LimiterEffectState.h"

// The limiter's transfer curve with the live gain reduction as a bar beside
// it. Redrawn when its targets change or the reduction moves (30 Hz check).
class LimiterCurveVisualizer : public EditorVisualizer
{
public:
    LimiterCurveVisualizer();
    void setTargets (const EditorDisplay::LimiterCurveSettings& s);
    const EditorDisplay::LimiterCurveSettings& getTargets() const noexcept { return settings; }

    // The live reduction in dB (0 or positive), or false when unbound.
    std::function<bool (float&)> readLiveReduction;
    float shownReductionDb = 0.0f;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;

private:
    EditorDisplay::LimiterCurveSettings settings;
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

protected:
    void pushTargets() override;

private:
    void setEngineMode (int mode);
};
