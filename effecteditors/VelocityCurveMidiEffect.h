#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/VelocityCurveMidiState.h"
#include "widgets/UiFrameClock.h"
#include "widgets/VelocityCurveEditor.h"

class VelocityCurveMidiProcessor;

// "midi_velocity_curve": the preset bar, the four-point curve (every step of
// a drag publishes) and "Reset". Recent notes show as fading marks: the rack's refresh
// hands the bound processor in and the editor takes the velocities it has
// not seen; a 45 Hz timer runs only while marks are shown.
class VelocityCurveMidiEffect : public MidiRecordEditor<VelocityCurveMidiState>, private Virodad::UiClockedTimer
{
public:
    VelocityCurveMidiEffect();

    VelocityCurveEditor curve;
    juce::TextButton resetButton{"Reset"};
    juce::Label hint{{}, "Drag the dots to shape velocity"};

    // The rack's refresh; a different processor only starts counting.
    void pollProcessorHits (const VelocityCurveMidiProcessor* processor, juce::uint32 nowMs);
    // The marker tick (45 Hz); public for tests.
    void tickMarkers (juce::uint32 nowMs);
    bool isMarkerTimerRunning() const noexcept { return isTimerRunning(); }

    static constexpr int maxMarkers = 24;
    static constexpr juce::uint32 markerLifeMs = 419;

protected:
    void pushTargets() override;
    void layoutBody (juce::Rectangle<int> body) override;
    void updateEnabledStates() override;
    void visibilityChanged() override;

private:
    void timerCallback() override { tickMarkers (juce::Time::getMillisecondCounter()); }
    const void* seenProcessor = nullptr;
    std::uint32_t seenCount = 0;
};
