#pragma once

// The recorder effect's document state ("recorder"): the take's file and
// name, how recording starts and how long it may run, playback looping and
// the take's edits. Plain value; the processor guards its copy with a mutex.

#include <juce_core/juce_core.h>

struct RecorderState
{
    bool enabled = true;
    juce::String sampleFilePath; // empty while the take is only in memory
    juce::String name = "Take";
    int32_t recordMode = 0; // 0 manual, 1 on play, 2 on signal
    float signalThresholdDb = -40.0f;
    int32_t maxSeconds = 600; // 0: no limit
    int32_t extraWidth = 0;
    double recordStartBeat = -1.0;
    bool loopPlayback = false;
    juce::var sampleEditOps; // an array of edit operations, or void
    bool reverse = false, removeDc = false, reversePolarity = false, normalize = false;
    float gain = 1.0f;
    juce::var slicePoints; // an array of sample positions, or void

    static RecorderState fromVar (const juce::var& v);
    juce::var toVar() const;

    // A new take: no edits, no slices, no processing, unity gain.
    void clearTakeEdits();

    // The linear threshold of on-signal recording; 0 at -100 dB and below.
    float linearThreshold() const noexcept;
};
