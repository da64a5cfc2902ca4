#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/TunerState.h"

#include <array>

// "tuner": a cents gauge with its needle, the note (General) or string
// (Guitar) in large letters and a status line, the mode and tuning boxes and
// the A4 reference. A reading repaints only when it differs from the last.
class TunerInternalEffect : public AudioRecordEditor<TunerState>
{
public:
    struct Reading
    {
        float frequency = 0.0f, cents = 0.0f;
        int index = -1;
        bool active = false;
    };

    TunerInternalEffect();

    // The rack hands over the slot's latest reading on each refresh; the
    // panel has no clock of its own.
    void setReading (float frequency, float cents, float clarity, int noteIndex, bool active);
    const Reading& getReading() const noexcept { return reading; }
    // Wheel steps on the reference field: 1 Hz, 0.1 Hz with Shift.
    void nudgeReference (bool up, bool fine);

    void setState (const juce::var& state) override;
    void paint (juce::Graphics&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    juce::Colour needleColour() const;
    // The needle's deviation in cents, pinned to +-50, 0 while nothing is shown.
    float needleCents() const noexcept;
    juce::Rectangle<float> getGauge() const noexcept { return gauge; }
    int getRepaintRequests() const noexcept { return repaintRequests; }

    juce::Label statusLabel, noteLabel, referenceField, a4Label, hzLabel;
    std::array<juce::Label, 6> stringLabels;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
    bool mirrorsEnabled() const override { return true; }
    void applyPanelRules() override;
    void updateEnabledStates() override;

private:
    bool showing() const noexcept { return reading.active && !isDrawnMuted(); }
    bool general() const noexcept { return record.tuningMode == 1; }
    void updateReadingDisplay();
    void writeReference();

    Reading reading;
    juce::Rectangle<float> gauge;
    int repaintRequests = 0;
};

// The readout texts: "In tune (440.0 Hz)", "5.1 cents flat", "60.0 cents sharp".
juce::String tunerCentsText (float cents, float frequency);
