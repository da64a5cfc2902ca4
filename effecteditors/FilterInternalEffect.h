#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/FilterSection.h"
#include "effects/processors/FilterState.h"
#include "widgets/SectionSwitches.h"

#include <array>

// The response curve of the "filter" editor: one or two filter sections
// with the Q values the filter effect itself uses, sampled at 101
// frequencies from 20 Hz to 20 kHz and redrawn only on change. A panel that
// gives it a title gets it drawn top right, clickable when switchable.
class FilterCurveVisualizer : public EditorVisualizer, public juce::SettableTooltipClient
{
public:
    FilterCurveVisualizer();

    // Copies the settings; the sections are configured again and the curve
    // repainted only when one that shapes them changed (drive only repaints).
    void setSettings (const FilterState& s);
    // The sections and curveDb from the fields below.
    void configureFilterSections();
    // The curve's gain in dB at a frequency, from the sections.
    float magnitudeDbAt (float hz) const;
    // The drive shows in the curve's colour alone.
    juce::Colour curveColour() const;

    float cutoff = 1000.0f, resonance = 0.0f, drive = 0.0f;
    int filterType = 0, slope = 0, character = 0;
    // A flat line instead of the curve.
    bool showFlat = false;
    static constexpr int curvePoints = 101;
    std::array<float, curvePoints> curveDb{};
    float cutoffDb = 0.0f;
    Virodad::SectionTitleLabel::Style title{this};

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

protected:
    void paintPicture (juce::Graphics& g) override;

private:
    std::array<FilterSection, 2> sections;
    bool secondInUse = false;
};

// "filter": cutoff, resonance, drive and the type, slope and character boxes.
class FilterInternalEffect : public AudioRecordEditor<FilterState>
{
public:
    FilterInternalEffect();
    FilterCurveVisualizer response;

    // The three knobs' plain values into the state (not the modulated ones).
    void syncStateFromControls();

protected:
    // The curve from the knobs' effective values, so it shows modulation.
    void pushTargets() override;
    // The three boxes in a row, the knobs under them, the curve in the rest.
    void layoutBody (juce::Rectangle<int> body) override;
};
