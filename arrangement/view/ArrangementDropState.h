#pragma once

#include <juce_core/juce_core.h>

// What a drag over the arrangement currently shows: the new-track hint,
// the insertion line, the row highlights and the ghost clips. Plain values,
// written and read on the message thread only.
namespace Virodad::Arrangement
{
// A ghost clip where the drop would put it.
struct DropGhost
{
    bool active = false;
    int track = -1;
    double startBeat = 0.0, lengthBeats = 4.0;
    bool replacesClip = false; // samples only: the clip under the pointer gets the new sample

    bool operator== (const DropGhost& o) const
    {
        return active == o.active && track == o.track && startBeat == o.startBeat && lengthBeats == o.lengthBeats
               && replacesClip == o.replacesClip;
    }
    bool operator!= (const DropGhost& o) const { return ! (*this == o); }
};

struct DragHoverState
{
    bool newTrackHintVisible = false;
    juce::String newTrackHintType;
    bool insertLineVisible = false;
    int insertLineIndex = -1;
    bool instrumentTargetVisible = false;
    int instrumentTargetTrack = -1;
    bool effectTargetVisible = false;
    int effectTargetTrack = -1;
    bool samplerLoadTargetVisible = false;
    int samplerLoadTargetTrack = -1;
    juce::String samplerLoadTargetLabel;
    DropGhost midiDropPreview, sampleDropPreview;

    // Whether anything the panel paints over its viewports is shown.
    bool showsPanelOverlay() const
    {
        return newTrackHintVisible || insertLineVisible || instrumentTargetVisible || effectTargetVisible
               || samplerLoadTargetVisible;
    }
    bool sameOverlay (const DragHoverState& o) const
    {
        return newTrackHintVisible == o.newTrackHintVisible && newTrackHintType == o.newTrackHintType
               && insertLineVisible == o.insertLineVisible && insertLineIndex == o.insertLineIndex
               && instrumentTargetVisible == o.instrumentTargetVisible && instrumentTargetTrack == o.instrumentTargetTrack
               && effectTargetVisible == o.effectTargetVisible && effectTargetTrack == o.effectTargetTrack
               && samplerLoadTargetVisible == o.samplerLoadTargetVisible
               && samplerLoadTargetTrack == o.samplerLoadTargetTrack
               && samplerLoadTargetLabel == o.samplerLoadTargetLabel;
    }
};
} // namespace Virodad::Arrangement
