#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/FilterState.h"

// The response curve of the "filter" editor: the SVF stages' magnitude over
// 20 Hz..20 kHz from the same dampings the kernel uses. Redrawn on change.
class FilterResponseVisualizer : public EditorVisualizer
{
public:
    void setSettings (const FilterState& s);
    // The curve's gain in dB at a frequency.
    float magnitudeDbAt (float hz) const;

protected:
    void paintPicture (juce::Graphics& g) override;

private:
    FilterState shown;
};

// "filter": cutoff, resonance, drive and the type, slope and character boxes.
class FilterInternalEffect : public AudioRecordEditor<FilterState>
{
public:
    FilterInternalEffect();
    FilterResponseVisualizer response;

protected:
    void pushTargets() override { response.setSettings (record); }
};
