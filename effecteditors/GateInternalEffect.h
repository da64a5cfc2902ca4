#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/framework/MeterReadings.h"
#include "effects/processors/GateState.h"

#include <array>
#include <functional>

// Five seconds of the gate's input and output levels with its state strip,
// on a -80..0 dB scale whose threshold line can be dragged. The ring empties
// itself after a gap of more than 250 ms, so a history never joins across a pause.
class GateHistoryVisualizer : public EditorVisualizer
{
public:
    struct Entry
    {
        float inputDb = -100.0f, outputDb = -100.0f, gain = 0.0f;
        int state = 0;
        bool valid = false;
        double timeMs = 0.0;
    };

    GateHistoryVisualizer();

    // Ignored while hidden or dimmed; `nowMs` is the millisecond counter.
    void pushMeter (const GateMeterReading& reading, double nowMs);
    void setThreshold (float thresholdDb, float hysteresisDb);

    int getCount() const noexcept { return count; }
    bool hasData() const noexcept { return data; }
    juce::Rectangle<float> getPlot() const noexcept;
    float yOf (float db) const noexcept;
    // "Closed", "Open", "Holding", "Closing" or "Idle".
    juce::String stateText() const;

    std::function<void (float)> onThresholdDragged;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    void paintPicture (juce::Graphics& g) override;

private:
    bool overThreshold (juce::Point<float> p) const;
    void applyDrag (float y);

    std::array<Entry, 256> ring{};
    int writeIndex = 0, count = 0;
    double newestMs = 0.0;
    bool data = false, dragging = false;
    float threshold = -45.0f, hysteresis = 6.0f;
};

// "gate": six knobs in two rows over the signal history.
class GateInternalEffect : public AudioRecordEditor<GateState>
{
public:
    GateInternalEffect();
    void pushGateMeter (const GateMeterReading& reading);
    GateHistoryVisualizer history;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
};
