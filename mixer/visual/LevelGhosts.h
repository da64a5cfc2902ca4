#pragma once

#include "mixer/panel/LevelTracker.h"

#include <array>
#include <map>
#include <utility>

class HostAudioProcessor;
namespace VirodadStore
{
struct AppState;
}

// The recent balance and level of one track as its meters show them, with the
// trackers and secondary readings of the two small meters beside its puck.
struct TrackGhostTrail
{
    static constexpr int historyLength = 60;
    std::array<float, historyLength> balanceHistory{}, levelHistory{};
    std::array<bool, historyLength> activeHistory{};
    int historyIndex = 0;
    float smoothedLeft = 0.0f, smoothedRight = 0.0f;
    float balance = 0.0f, level = 0.0f;
    bool active = false;
    LevelTracker leftTracker, rightTracker;
    float meterDbLeft = -200.0f, meterDbRight = -200.0f;
};

// The visual mixer's level ghosts: a trail per engine slot and the master
// marker, followed from the engine's published meters once a tick, without
// any spectral work. Message thread; the meters are read as lock-free snapshots.
class LevelGhosts
{
public:
    static constexpr float signalFloor = 0.00001f, activeSum = 0.002f, smoothing = 0.35f;

    // One tick: every track record of the state in order, then the master, then the prune.
    void update (const VirodadStore::AppState& state, const HostAudioProcessor& engine, double nowSeconds);
    void updateMasterGhost (float left, float right);
    void readTrackMeterDb (TrackGhostTrail& trail, int slot, const HostAudioProcessor& engine) const;
    void pruneGhostTrails (const VirodadStore::AppState& state);
    TrackGhostTrail& findOrCreateGhostTrail (int slot) { return ghostTrails[slot]; }
    const TrackGhostTrail* find (int slot) const;
    // Ghosts switched off: no trail or marker shows until they are on again.
    void clearActive();

    int ghostsMode = 1; // 1 trails follow the meters, 0 only the meters do
    int meterMode = 0;  // 0 "Peak" (no secondary reading), 1 "Peak + RMS", 2 "VU"
    bool hasSignal = false;
    float masterSmoothedLeft = 0.0f, masterSmoothedRight = 0.0f, masterBalance = 0.0f, masterLevel = 0.0f;
    bool masterActive = false;
    std::map<int, TrackGhostTrail> ghostTrails; // by engine slot

    // 20 log10 v floored at -200, and -200 for v <= 0.
    static float readingDb (float v);
};
