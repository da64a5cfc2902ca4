#pragma once

#include "effects/eqcurve/EQCurveState.h"
#include "widgets/MappedControlHelpers.h"

#include <functional>

// One band parameter of the curve EQ as an invisible mapped control, so that
// controller links and modulators reach band b's parameter p whatever band
// the row shows. Controller id "eqcurve/band<b>/<key>" (b from 0); modulation
// id "band<b + 1><Short>", the processor's parameter name. The panel owns 72.
class EQBandMappedControl : public MappedControlHelpers::KeyboardMappedControl
{
public:
    static constexpr int parameterCount = 8;
    struct Param
    {
        const char* key;
        const char* shortName;
        const char* displayName;
        float minimum, maximum, resetValue;
        bool logarithmic;
    };
    static const Param& param (int p);

    EQBandMappedControl (juce::Component& graph, int band, int param);

    std::function<void()> onModulationChanged;
    std::function<EQBandState()> getBand;
    std::function<void (EQBandState)> setBand;
    std::function<juce::Rectangle<int>()> getScreenArea;

    int getBandIndex() const noexcept { return band; }
    int getParamIndex() const noexcept { return paramIndex; }
    float getModulationOffset() const noexcept { return modulationOffset; }
    bool isModulationActive() const noexcept { return modulationActive; }

    juce::Rectangle<int> getControlScreenBounds() const override;
    juce::String getShortName() const;
    juce::String getMappingDisplayName() const override;
    juce::String getModulationId() const override { return getShortName(); }
    void setModulationOffset (float offset) override;
    juce::Component* getComponent() override { return &graph; }
    void applyRelativeChange (double delta, bool isPercent) override;
    void setValueFromMapping (double value, double proportion, bool useProportion) override;
    double getNormalisedValue() const override;
    bool hasSkewedRange() const override { return param (paramIndex).logarithmic; }

    // The standard controller menu; its reset writes the table's reset value.
    void showContextMenu (juce::Point<int> screenPosition);
    void openLinkDialog() { openControllerLinkDialog(); }

    // The parameter's field of a band, and the band with it changed (limited to the range).
    static float read (const EQBandState& band, int param);
    static EQBandState write (EQBandState band, int param, float value);
    static double normalise (int param, float value);
    static float denormalise (int param, double n);

private:
    juce::Component& graph;
    int band, paramIndex;
    float modulationOffset = 0.0f;
    bool modulationActive = false;
};
