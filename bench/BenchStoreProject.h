#pragma once

#include "store/AppState.h"

#include <juce_core/juce_core.h>

// The store-side benchmark project: 128 tracks of 20 four-beat notes clips
// (16 notes each, ids from 1 in track order), optionally with a volume lane
// of 64 points and a pan lane of 32 on every track. Shared by the benchmarks
// of saving, loading and archiving so their figures stay comparable.
namespace VirodadBench
{
// `count` sixteenth-spaced notes; `shift` moves every pitch (two lists with
// different shifts differ in every note).
inline juce::var storeNoteList (int count, int shift = 0)
{
    juce::Array<juce::var> notes;
    for (int n = 0; n < count; ++n)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", 48 + (n * 7 + shift) % 24);
        o->setProperty ("velocity", 100);
        o->setProperty ("start", n * 0.25);
        o->setProperty ("duration", 0.25);
        notes.add (juce::var (o));
    }
    return notes;
}

inline VirodadStore::AutomationLaneState storeAutomationLane (const juce::String& id, int points)
{
    VirodadStore::AutomationPointList list;
    for (int p = 0; p < points; ++p)
    {
        VirodadStore::AutomationPointState point;
        point.beatPosition = p * 2.0;
        point.value = (float)((p % 8) / 8.0);
        list.push_back (point);
    }
    VirodadStore::AutomationLaneState lane;
    lane.parameterId = id;
    lane.points = VirodadStore::makeSharedAutomationPoints (std::move (list));
    return lane;
}

inline VirodadStore::AppState makeStoreProject128 (bool withLanes)
{
    auto state = VirodadStore::makeDefaultAppState (128);
    juce::int64 id = 1;
    const auto notes = storeNoteList (16);
    for (auto& t : state.tracks)
    {
        for (int c = 0; c < 20; ++c)
        {
            VirodadStore::ContentState clip;
            clip.id = id++;
            clip.trackIndex = t.index;
            clip.type = VirodadStore::ContentState::Type::Notes;
            clip.name = "Clip " + juce::String (c + 1);
            clip.startBeat = c * 4.0;
            clip.lengthBeats = 4.0;
            clip.notesData = notes;
            state.contents[clip.id] = clip;
            t.contentIds.push_back (clip.id);
        }
        if (withLanes)
            t.automationLanes = {storeAutomationLane ("volume", 64), storeAutomationLane ("pan", 32)};
    }
    state.nextContentId = id;
    return state;
}
} // namespace VirodadBench
