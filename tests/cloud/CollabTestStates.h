/*
 * Builds a project state in memory whose size is set by three counts, with ids a test can predict.
 * makeCollabState nests loops over tracks, clips and notes, and noteObject supplies each note as a
 * dynamic object.
 */
#pragma once

// Shared documents of a given size for the collaboration tests and benchmark.

#include "store/AppState.h"

namespace VirodadTest
{
inline juce::var noteObject (int pitch, double start, double length, int velocity)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("note", pitch);
    o->setProperty ("start", start);
    o->setProperty ("length", length);
    o->setProperty ("velocity", velocity);
    return juce::var (o);
}

// tracks x clipsPerTrack note clips of notesPerClip notes each; clip ids from 1.
inline VirodadStore::AppState makeCollabState (int tracks, int clipsPerTrack, int notesPerClip)
{
    VirodadStore::AppState state;
    juce::int64 nextClip = 1;
    for (int t = 0; t < tracks; ++t)
    {
        VirodadStore::TrackState track;
        track.trackId = t + 1;
        track.index = t;
        track.name = "Track " + juce::String (t + 1);
        track.trackUid = juce::String::toHexString (t + 1).paddedLeft ('0', 32);
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            VirodadStore::ContentState clip;
            clip.id = nextClip++;
            clip.trackIndex = t;
            clip.name = "Clip " + juce::String (clip.id);
            clip.startBeat = c * 4.0;
            juce::Array<juce::var> notes;
            // Pitches step by 7 modulo 24 and so stay within 48 to 71: n = 4 gives 48 + 28 % 24 =
            // 52. Starts are 0.0625 apart but notes last 0.25, so neighbours overlap.
            for (int n = 0; n < notesPerClip; ++n)
                notes.add (noteObject (48 + (n * 7) % 24, n * 0.0625, 0.25, 100));
            clip.notesData = notes;
            track.contentIds.push_back (clip.id);
            state.contents.emplace (clip.id, std::move (clip));
        }
        state.tracks.push_back (std::move (track));
    }
    state.nextTrackId = tracks + 1;
    // nextClip is already one past the last id used: 2 tracks of 3 clips use 1 to 6 and leave 7
    // here.
    state.nextContentId = nextClip;
    return state;
}
} // namespace VirodadTest
