#pragma once

// A control host over a real store with a small project whose ids and orders
// are unlike the ones the program would make itself.
#include "remote/ControlCommandExecutor.h"
#include "remote/ControlTargets.h"
#include "store/StateStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace Virodad::ControlTest
{
inline juce::var parse (const juce::String& json) { return juce::JSON::parse (json); }

inline juce::String codeOf (const juce::var& reply) { return reply["error"]["code"].toString(); }
inline juce::String messageOf (const juce::var& reply) { return reply["error"]["message"].toString(); }

// Tracks with ids 40, 7 and 3 (in that order); clips 9 and 5 on track 0 both
// covering beat 4, clip 12 ending exactly at beat 8 on track 1, clip 31 on track 2.
inline VirodadStore::AppState makeSmallProject()
{
    auto state = VirodadStore::makeDefaultAppState (3);
    const juce::int64 trackIds[] = {40, 7, 3};
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        state.tracks[i].trackId = trackIds[i];
        state.tracks[i].contentIds.clear();
    }
    state.nextTrackId = 41;
    state.contents.clear();
    auto addClip = [&state] (juce::int64 id, int track, double start, double length)
    {
        VirodadStore::ContentState clip;
        clip.id = id;
        clip.trackIndex = track;
        clip.startBeat = start;
        clip.lengthBeats = length;
        clip.name = "Clip " + juce::String (id);
        state.contents[id] = clip;
        state.tracks[static_cast<size_t> (track)].contentIds.push_back (id);
    };
    addClip (9, 0, 0.0, 8.0);
    addClip (5, 0, 2.0, 4.0);
    addClip (12, 1, 4.0, 4.0);
    addClip (31, 2, 16.0, 4.0);
    state.nextContentId = 32;
    state.editorView.selectedContentIds.clear();
    state.editorView.selectedTrackIndices.clear();
    return state;
}

class TestHost : public ControlCommandHost
{
public:
    TestHost() { store.replaceState (makeSmallProject(), true); }
    ~TestHost() override { revokeControlCommandReferences(); }

    VirodadStore::StateStore& getControlStore() override { return store; }
    int getSelectedTrackIndex() override
    {
        return Virodad::getSelectedTrackIndex (store.getState(), masterFocused, lastFocusedTrackIndex);
    }
    bool isAudioExportRunning() override { return exportRunning; }
    bool isShuttingDown() const override { return shuttingDown.load(); }
    bool runControlSurfaceCommand (const juce::String& method, const juce::var& params, juce::var& reply) override
    {
        if (! surfaceCommands.contains (method))
            return false;
        juce::ignoreUnused (params);
        reply = juce::var ("surface:" + method);
        return true;
    }
    juce::var handleTutorialCommand (const juce::String& method, const juce::var&) override
    {
        return juce::var ("tutorial:" + method);
    }
    juce::var executeControlCommand (const juce::String& method, const juce::var& params) override
    {
        if (onExecute)
            return onExecute (method, params);
        return executor.execute (method, params);
    }

    VirodadStore::StateStore store;
    ControlCommandExecutor executor {*this};
    bool masterFocused = false;
    int lastFocusedTrackIndex = -1;
    bool exportRunning = false;
    std::atomic<bool> shuttingDown {false};
    juce::StringArray surfaceCommands;
    std::function<juce::var (const juce::String&, const juce::var&)> onExecute;
};
} // namespace Virodad::ControlTest
