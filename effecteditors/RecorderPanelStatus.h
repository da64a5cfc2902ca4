#pragma once

// What the recorder panel shows for one moment of its recorder: which
// controls are live, the status line and the empty-view text. A plain
// decision from the recorder's readings, so every state is tested without a
// component. Any thread.

#include <juce_core/juce_core.h>

struct RecorderPanelFacts
{
    bool bound = false, muted = false, armed = false, capturing = false;
    bool hasAudio = false, unsaved = false;
    bool outOfMemory = false, atLimit = false; // how the last take ended early
    int modeAtArm = 0;                         // 0 manual, 1 on play, 2 on signal
    int capturedFrames = 0;
    double captureRate = 44100.0;
    int maxSeconds = 600;
    double takeSeconds = 0.0;
    bool silentDiscarded = false; // the last take was thrown away as silent
    bool sourcePathSet = false;   // the state names a take file
};

struct RecorderPanelLook
{
    bool record = false, takeHandle = false, discard = false, play = false, stop = false;
    bool editorEnabled = true; // the sample editor, its tools and both combo boxes
    juce::String status, emptyText;
};

RecorderPanelLook decideRecorderPanel (const RecorderPanelFacts& facts);

// Minutes, two-digit seconds and tenths: 1:05.3.
juce::String formatRecorderTime (double seconds);
// Minutes and two-digit seconds: 10:00.
juce::String formatRecorderLimit (int seconds);
