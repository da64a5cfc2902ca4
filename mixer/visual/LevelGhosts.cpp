/*
 * Follows the engine's meters tick by tick and turns them into a smoothed balance and level for
 * each track, plus one marker for the master. update drives the rest: it finds or makes a track's
 * trail, feeds the peaks to its trackers and, with ghosts on, adds a step to its history. Pruning
 * runs last because its shortcut relies on the trails that loop has just made.
 */
#include "mixer/visual/LevelGhosts.h"

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"

#include <cmath>
#include <set>

// Gain 1 reads as 0 and 0.5 as about -6. Testing before the logarithm also sends NaN to -200,
// since it fails the comparison.
float LevelGhosts::readingDb (float v)
{
    return v > 0.0f ? std::max (-200.0f, 20.0f * std::log10 (v)) : -200.0f;
}

// Never adds a trail, unlike findOrCreateGhostTrail. The pointer holds until that trail is erased,
// as pruning does for unused slots.
const TrackGhostTrail* LevelGhosts::find (int slot) const
{
    const auto it = ghostTrails.find (slot);
    return it == ghostTrails.end() ? nullptr : &it->second;
}

void LevelGhosts::update (const VirodadStore::AppState& state, const HostAudioProcessor& engine, double now)
{
    const auto master = engine.getMasterMeterLevels();
    hasSignal = master.first > signalFloor || master.second > signalFloor;
    for (const auto& track : state.tracks)
    {
        auto& g = findOrCreateGhostTrail (track.index);
        const auto [left, right] = engine.getTrackMeterLevels (track.index);
        hasSignal = hasSignal || left > signalFloor || right > signalFloor;
        g.leftTracker.trackSample (left, now);
        g.rightTracker.trackSample (right, now);
        if (ghostsMode != 0)
        {
            // A jump from 0 to 1 gives 0.35 on the first tick and about 0.58 on the second.
            g.smoothedLeft = smoothing * left + (1.0f - smoothing) * g.smoothedLeft;
            g.smoothedRight = smoothing * right + (1.0f - smoothing) * g.smoothedRight;
            const float s = g.smoothedLeft + g.smoothedRight;
            g.active = s > activeSum;
            // Smoothed levels 0.2 and 0.6 give a balance of 0.4 / 0.8 = 0.5, towards the right.
            // Below the threshold the last balance and level stay, and no near-zero sum is divided
            // by.
            if (g.active)
            {
                g.balance = (g.smoothedRight - g.smoothedLeft) / s;
                g.level = std::max (g.smoothedLeft, g.smoothedRight);
            }
            g.balanceHistory[(size_t)g.historyIndex] = g.balance;
            g.levelHistory[(size_t)g.historyIndex] = g.level;
            g.activeHistory[(size_t)g.historyIndex] = g.active;
            // The index now names the oldest entry, which the next tick overwrites.
            g.historyIndex = (g.historyIndex + 1) % TrackGhostTrail::historyLength;
        }
        else
        {
            g.active = false;
        }
        readTrackMeterDb (g, track.index, engine);
    }
    if (ghostsMode != 0)
    {
        const auto again = engine.getMasterMeterLevels();
        updateMasterGhost (again.first, again.second);
    }
    pruneGhostTrails (state);
}

void LevelGhosts::updateMasterGhost (float left, float right)
{
    masterSmoothedLeft = smoothing * left + (1.0f - smoothing) * masterSmoothedLeft;
    masterSmoothedRight = smoothing * right + (1.0f - smoothing) * masterSmoothedRight;
    const float s = masterSmoothedLeft + masterSmoothedRight;
    if (s > activeSum)
    {
        masterBalance = (masterSmoothedRight - masterSmoothedLeft) / s;
        masterLevel = std::max (masterSmoothedLeft, masterSmoothedRight);
    }
    masterActive = s > activeSum;
}

void LevelGhosts::readTrackMeterDb (TrackGhostTrail& trail, int slot, const HostAudioProcessor& engine) const
{
    if (meterMode == 0)
    {
        trail.meterDbLeft = trail.meterDbRight = -200.0f;
        return;
    }
    const auto v = meterMode == 2 ? engine.getTrackVuLevels (slot) : engine.getTrackRmsLevels (slot);
    trail.meterDbLeft = readingDb (v.first);
    trail.meterDbRight = readingDb (v.second);
}

void LevelGhosts::pruneGhostTrails (const VirodadStore::AppState& state)
{
    // Every record has just found or made its trail: as many trails as records means none is stale.
    if (ghostTrails.size() == state.tracks.size())
        return;
    std::set<int> used;
    for (const auto& track : state.tracks)
        used.insert (track.index);
    for (auto it = ghostTrails.begin(); it != ghostTrails.end();)
        it = used.count (it->first) == 0 ? ghostTrails.erase (it) : std::next (it);
}

void LevelGhosts::clearActive()
{
    // Smoothed values and histories stay. masterActive needs clearing here too, because update
    // leaves it alone while ghostsMode is 0.
    for (auto& [slot, trail] : ghostTrails)
        trail.active = false;
    masterActive = false;
}
