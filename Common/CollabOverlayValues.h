#pragma once

// The other collaborators as the views draw them: their pointers and
// playheads, and the locks on tracks and clips. Plain values: the collaboration
// layer fills them, the shell hands them to the arrangement.

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
struct RemoteCursor
{
    juce::String displayName;
    juce::Colour colour;
    bool hasCursor = false;
    double cursorBeat = 0.0;
    int cursorTrack = -1;
    bool hasPlayhead = false;
    double playheadBeat = 0.0;
    bool operator== (const RemoteCursor&) const = default;
};

struct LockOverlay
{
    juce::Colour colour;
    bool mine = false; // held by this client's connection
    int trackIndex = -1;
    bool isClip = false;
    double clipStartBeat = 0.0, clipLengthBeats = 0.0; // zero for a track lock
    juce::int64 clipId = 0;
    bool operator== (const LockOverlay&) const = default;
};
} // namespace Virodad
