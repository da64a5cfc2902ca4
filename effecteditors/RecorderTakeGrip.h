#pragma once

// The recorder's take handle: a small waveform overview of the take (from a
// level cache) that is dragged onto a track to place the take, or just its
// highlighted part, as a clip; a click places it on the recorder's own track.
// The drag starts from the enclosing drag container with a "recorder_take"
// payload. Message thread.

#include "Common/WaveformLevelCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RecorderTakeGrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    RecorderTakeGrip();

    // The take's processed audio; the level cache is dropped when the buffer or the id changes.
    void setTake (std::shared_ptr<const juce::AudioBuffer<float>> buffer, double sampleRate, juce::int64 takeId,
                  const juce::String& name);
    void clearTake() { setTake (nullptr, 44100.0, 0, {}); }
    // Seconds; a start of -1 (or an empty range) highlights nothing.
    void setHighlight (double startSeconds, double endSeconds);
    void setMutedLook (bool muted);

    bool hasTake() const noexcept { return take != nullptr && take->getNumSamples() > 0; }
    juce::int64 getTakeId() const noexcept { return takeId; }
    std::pair<double, double> getHighlight() const noexcept { return {highlightStart, highlightEnd}; }
    // What a drag carries: type, name, documentId, isAudio and, with a highlighted range, selStart and selEnd.
    juce::var makeDragPayload() const;
    int getCacheResetCount() const noexcept { return cacheResets; }

    std::function<void()> onClick;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool hasHighlight() const noexcept { return highlightStart >= 0.0 && highlightStart < highlightEnd; }
    void paintWaveform (juce::Graphics&, juce::Rectangle<int> inner);

    WaveformLevelCache levels;
    std::shared_ptr<const juce::AudioBuffer<float>> take;
    double rate = 44100.0;
    juce::int64 takeId = 0;
    juce::String takeName;
    double highlightStart = -1.0, highlightEnd = -1.0;
    bool mutedLook = false, dragStarted = false;
    int cacheResets = 0;
};
