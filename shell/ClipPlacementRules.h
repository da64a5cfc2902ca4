#pragma once

namespace Virodad
{
// Which clips may go to a track of another kind. Kinds as the store and the
// engine number them: clips 0 notes, 1 audio, 3 beats; tracks 0 instrument,
// 1 audio, 2 drums, 3 bus.

// A copy, or a clip dragged to another track: notes only onto instrument
// tracks, audio only onto audio tracks, any other clip onto any track.
constexpr bool clipFitsTrack (int clipKind, int trackKind) noexcept
{
    if (clipKind == 0)
        return trackKind == 0;
    if (clipKind == 1)
        return trackKind == 1;
    return true;
}

// A project clip placed from another panel: notes onto instrument tracks,
// audio onto audio tracks, beats onto drums tracks; other kinds never move.
constexpr bool placedClipFitsTrack (int clipKind, int trackKind) noexcept
{
    switch (clipKind)
    {
    case 0: return trackKind == 0;
    case 1: return trackKind == 1;
    case 3: return trackKind == 2;
    default: return false;
    }
}
} // namespace Virodad
