#pragma once

#include "effects/processors/MultibandState.h"
#include "widgets/MappedControlHelpers.h"

#include <functional>

// One band parameter of the multiband compressor as a mapped control, so
// that controller links, shortcuts, sidechain levels and modulators reach
// band b's parameter whichever band the strip shows. Its link key is
// "multiband/band<b>/<key>" (b from 0) and it is offered to the user as
// "Band <b + 1> <Name>"; its mapping name and modulation id are the
// processor's, "band<b + 1><Name>". The panel owns sixty of them.
class MultibandBandMappedControl : public MappedControlHelpers::KeyboardMappedControl
{
public:
    MultibandBandMappedControl (int band, int param, juce::Component& owner);

    int getBand() const noexcept { return band; }
    int getParam() const noexcept { return param; }

    // The current value, and where a new one goes (the panel stores it and publishes).
    std::function<float()> read;
    std::function<void (float)> write;
    std::function<void()> onModulationChanged;
    std::function<MultibandBandState()> readBand;
    // The band's badge on screen; empty while the band does not exist.
    std::function<juce::Rectangle<int>()> screenBounds;

    juce::Rectangle<int> getControlScreenBounds() const override;
    juce::String getMappingDisplayName() const override;
    juce::String getModulationId() const override { return getMappingDisplayName(); }
    // What menus show; links stay stored under the "multiband/..." key.
    juce::String getControllerTargetId() const override;
    juce::Component* getComponent() override { return &owner; }
    void applyRelativeChange (double amount, bool isPercent) override;
    void setValueFromMapping (double value, double normalised, bool useNormalised) override;
    double getNormalisedValue() const override;
    bool hasSkewedRange() const override { return MultibandParams::info (param).logScale; }
    // A modulator's normalised offset, shown in the graph and never stored; active above 0.0001.
    void setModulationOffset (float offset) override;
    float getModulationOffset() const noexcept { return modulationOffset; }
    bool isModulated() const noexcept { return modulationOffset != 0.0f; }

    // The standard controller menu, its "Reset" setting the table default
    // (an edge kept a third of an octave from the other edge).
    void showContextMenu (juce::Point<int> screen);
    // What "Reset" stores, given the band's other edge.
    static float resetValue (int param, const MultibandBandState& band);
    // An edge value kept a third of an octave from the band's other edge (other parameters as given).
    static float keptFromOtherEdge (int param, float value, const MultibandBandState& band);

    // Opens the controller link dialog for this band parameter.
    void openLinkDialog() { openControllerLinkDialog(); }

    double toValue (double normalised) const;
    double toNormalised (double value) const;

private:
    int band, param;
    juce::Component& owner;
    float modulationOffset = 0.0f;
};
