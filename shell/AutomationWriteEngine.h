#pragma once

// Turns live parameter moves into automation while the transport plays
// without recording: one open pass per target, thinned points on the beat
// timeline, each pass ended by the automation mode ("Read", "Touch", "Latch",
// "Write") and handed to the owner as one commit. While a target has an open
// pass it is in the write mask, so its existing lane does not play back over
// the user's moves. Message thread only; time comes in as arguments.

#include "Common/AutomationLane.h"
#include "engine/AutomationValueList.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

namespace Virodad
{
class AutomationWriteEngine
{
public:
    struct Commit
    {
        int trackIndex = -1;
        juce::String parameterId;
        double startBeat = 0.0, endBeat = 0.0;
        std::vector<AutomationPoint> points;
    };

    enum Mode
    {
        readMode = 0,
        touchMode = 1,
        latchMode = 2,
        writeMode = 3
    };

    std::function<void (const Commit&)> onCommit;
    std::function<void (std::vector<AutomationWriteMask::Entry>)> onWriteMaskChanged;
    std::function<int (juce::int64)> resolveTrackIndex;

private:
    struct TargetKey
    {
        juce::int64 trackId = 0;
        int trackIndex = -1;
        juce::String parameterId;

        bool operator< (const TargetKey& other) const;
    };

    struct PendingWrite
    {
        double startBeat = 0.0, endBeat = 0.0;
        juce::uint32 lastValueMs = 0;
        std::vector<AutomationPoint> points;
    };

    std::map<TargetKey, PendingWrite> pendingWrites;
    int mode = readMode;

public:
    // Where playback last started; the owner writes it.
    double playStartBeat = 0.0;

    void recordValue (int trackIndex, const juce::String& parameterId, double beat, float value, juce::uint32 nowMs,
                      juce::int64 trackId);
    void commitAll (double endBeat);
    void onTransportStopped (double stopBeat) { commitAll (stopBeat); }
    void commitIdleTouches (juce::uint32 nowMs);
    void setMode (int newMode);
    void publishWriteMask();

    int getMode() const noexcept { return mode; }
    size_t openPassCount() const noexcept { return pendingWrites.size(); }

private:
    std::vector<AutomationWriteMask::Entry> lastPublishedMask;

    double passStart (double beat) const;
    // The track index a key commits to; false when its track is gone.
    bool resolve (const TargetKey& key, int& trackIndex) const;
    void commitEntry (const TargetKey& key, PendingWrite& pass, double endBeat);
};
} // namespace Virodad
