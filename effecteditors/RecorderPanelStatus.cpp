/*
 * Turns one set of recorder readings into what the panel shows, touching no component.
 * decideRecorderPanel returns early for an unbound recorder, then sets the control flags, then the
 * status line, then the empty-view text, and calls the two formatters for its times.
 */
#include "effecteditors/RecorderPanelStatus.h"

#include <cmath>

juce::String formatRecorderTime (double seconds)
{
    // Works in whole tenths, rounded down: 65.37 s gives 653, shown as 1:05.3. The tiny addition
    // keeps a product that lands a hair below a whole tenth from losing that tenth.
    const auto tenths = (int64_t) std::floor (std::max (0.0, seconds) * 10.0 + 1.0e-9);
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "."
           + juce::String (tenths % 10);
}

juce::String formatRecorderLimit (int seconds)
{
    seconds = std::max (0, seconds);
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

RecorderPanelLook decideRecorderPanel (const RecorderPanelFacts& f)
{
    RecorderPanelLook look;
    const juce::String usual = TRANS ("Press the record button and play");
    if (!f.bound)
    {
        look.emptyText = usual;
        return look;
    }
    // Muting blocks a new recording, but an armed recorder keeps the button live even when muted.
    look.record = !f.muted || f.armed;
    look.takeHandle = f.hasAudio && !f.armed;
    look.discard = f.hasAudio || f.armed;
    look.play = f.hasAudio && !f.armed;
    look.stop = true;
    look.editorEnabled = !f.armed;

    if (f.armed)
    {
        const auto captured = formatRecorderTime (f.capturedFrames / std::max (1.0, f.captureRate));
        // The order matters: muted wins over capturing, so a muted slot never reads as recording.
        if (f.muted)
            look.status = TRANS ("Slot muted - not recording");
        else if (f.capturing)
            look.status = TRANS ("Recording") + " " + captured;
        else if (f.modeAtArm == 1)
            look.status = TRANS ("Armed - waiting for play") + (f.capturedFrames > 0 ? " " + captured : juce::String());
        else if (f.modeAtArm == 2 && f.capturedFrames == 0)
            look.status = TRANS ("Armed - waiting for signal");
        else
            look.status = TRANS ("Armed") + " " + captured;
        if (f.maxSeconds > 0)
            look.status << " / " << formatRecorderLimit (f.maxSeconds);
    }
    else if (f.hasAudio)
    {
        look.status = formatRecorderTime (f.takeSeconds);
        if (f.outOfMemory)
            look.status << " - " << TRANS ("stopped - out of memory");
        else if (f.atLimit)
            look.status << " - " << TRANS ("stopped at the recording limit");
        if (f.unsaved)
            look.status << " (" << TRANS ("saving") << ")";
    }

    // A silent discard outranks the missing-file text, even when a source path is set.
    if (f.silentDiscarded)
        look.emptyText = TRANS ("Nothing recorded - the input was silent");
    else if (!f.armed && !f.hasAudio && f.sourcePathSet)
        look.emptyText = TRANS ("Source file missing");
    else
        look.emptyText = usual;
    return look;
}
