#pragma once

// What the piano roll may ask of the engine, as plain hooks the shell fills
// (note previews, tempo and meter, transport, the clip-preview loop). Every
// member is optional; a caller falls back when one is empty. Message thread.

#include "Common/PianoRollInteractionSettings.h"

#include <functional>
#include <utility>

namespace Virodad
{
struct PianoRollEngineAccess
{
    std::function<void (int note, int velocity)> previewNoteOn;
    std::function<void (int note)> previewNoteOff;
    std::function<double()> getTempo;
    std::function<double (double timelineBeat)> getTempoAtBeat; // the tempo map's BPM at a song beat
    std::function<int()> getBeatsPerBar;
    std::function<bool()> isPlaying;
    std::function<bool()> getEngineFlag; // the clip-preview loop runs
    std::function<void()> raiseEngineRequest; // the next block treats the position as jumped
    std::function<PianoRollInteractionSettings()> getInteractionSettings;
    std::function<void (double seconds)> setRangeStart;
    std::function<void (double seconds)> setRangeEnd; // -1 for none
    std::function<std::pair<double, double>()> getSnapshotRange; // as last published by the audio thread
    std::function<std::pair<double, double>()> getEngineRange;   // as set, at once

    double tempoOr120() const
    {
        auto bpm = getTempo ? getTempo() : 120.0;
        return bpm > 1e-6 ? bpm : 120.0;
    }
    std::pair<double, double> engineRange() const { return getEngineRange ? getEngineRange() : std::pair{0.0, -1.0}; }
    std::pair<double, double> snapshotRange() const
    {
        return getSnapshotRange ? getSnapshotRange() : std::pair{0.0, -1.0};
    }
};
} // namespace Virodad
