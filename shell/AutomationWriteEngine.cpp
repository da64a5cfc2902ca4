/*
 * Collects live values in pendingWrites and turns the passes there into commits. recordValue opens
 * a pass on a target's first value and adds to it until commitAll, commitIdleTouches, a mode
 * change or a backward move of the beat sends it through commitEntry, which finds the track, thins
 * the points and calls onCommit. The open passes also give the write mask. The bulk commits empty
 * the map and publish the mask before onCommit runs.
 */
#include "shell/AutomationWriteEngine.h"

#include <cmath>

namespace Virodad
{
bool AutomationWriteEngine::TargetKey::operator< (const TargetKey& other) const
{
    // Keys with the same non-zero trackId and parameter are one target whatever their index: id 7
    // at index 2 and id 7 at index 5 share a pass, so moving a track does not split it.
    if (trackId != other.trackId)
        return trackId < other.trackId;
    // A target with a track id follows its track when tracks move; the master and
    // other id-less targets go by index.
    if (trackId == 0 && trackIndex != other.trackIndex)
        return trackIndex < other.trackIndex;
    return parameterId < other.parameterId;
}

double AutomationWriteEngine::passStart (double beat) const
{
    // In write mode a pass reaches back to where playback began: with a start at beat 4 and the
    // first move at beat 9 it covers from 4, in the other modes from 9. The minimum keeps the
    // start from lying after the beat when a loop lands before playStartBeat.
    return mode == writeMode ? std::min (beat, playStartBeat) : beat;
}

bool AutomationWriteEngine::resolve (const TargetKey& key, int& trackIndex) const
{
    if (key.trackId != 0 && resolveTrackIndex)
    {
        trackIndex = resolveTrackIndex (key.trackId);
        return trackIndex >= 0;
    }
    trackIndex = key.trackIndex;
    return true;
}

void AutomationWriteEngine::recordValue (int trackIndex, const juce::String& parameterId, double beat, float value,
                                         juce::uint32 nowMs, juce::int64 trackId)
{
    if (mode == readMode || parameterId.isEmpty() || beat < 0.0)
        return;
    value = juce::jlimit (0.0f, 1.0f, value);

    const TargetKey key{trackId, trackIndex, parameterId};
    auto found = pendingWrites.find (key);
    const bool created = found == pendingWrites.end();
    if (created)
    {
        found = pendingWrites.emplace (key, PendingWrite{passStart (beat), 0.0, 0, {}}).first;
    }
    else if (found->second.endBeat - beat > 0.000000001)
    {
        // The playhead went back (a loop or a jump): the pass so far is done.
        commitEntry (found->first, found->second, -1.0);
        found->second = PendingWrite{passStart (beat), 0.0, 0, {}};
    }

    auto& pass = found->second;
    if (!pass.points.empty())
    {
        auto& last = pass.points.back();
        if (std::abs (beat - last.beatPosition) < 1.0 / 960.0)
        {
            // Within 1/960 beat the last point takes the new value but keeps its position, so
            // points do not pile up on one spot.
            last.value = value;
            pass.endBeat = std::max (pass.endBeat, beat);
            pass.lastValueMs = nowMs;
            return;
        }
        if (std::abs (value - last.value) < 0.001f && beat - last.beatPosition < 1.0 / 240.0)
        {
            // No point is added, but the fresh time keeps commitIdleTouches from ending a touch
            // that still sends values.
            pass.lastValueMs = nowMs;
            return;
        }
    }

    AutomationPoint point;
    point.beatPosition = beat;
    point.value = value;
    point.curve = 0.0f;
    point.shape = AutomationPoint::curveShape;
    pass.points.push_back (point);
    pass.endBeat = std::max (pass.endBeat, beat);
    pass.lastValueMs = nowMs;

    if (created)
        publishWriteMask();
}

void AutomationWriteEngine::commitEntry (const TargetKey& key, PendingWrite& pass, double endBeat)
{
    if (pass.points.empty())
        return;
    int trackIndex = -1;
    if (!resolve (key, trackIndex))
    {
        pass.points.clear(); // the track is gone
        return;
    }

    // Holds the last value up to the end: in latch mode, 0.6 at beat 6 and a stop at beat 10 add a
    // point of 0.6 at 10, while touch mode ends at 6. Callers pass -1.0 for no hold.
    if (endBeat > pass.endBeat && (mode == latchMode || mode == writeMode))
    {
        AutomationPoint held = pass.points.back();
        held.beatPosition = endBeat;
        held.curve = 0.0f;
        held.shape = AutomationPoint::curveShape;
        pass.points.push_back (held);
        pass.endBeat = endBeat;
    }

    AutomationLane lane;
    lane.points = std::move (pass.points);
    pass.points.clear();
    simplifyAutomationPoints (lane, 0.01, false);

    Commit commit;
    commit.trackIndex = trackIndex;
    commit.parameterId = key.parameterId;
    commit.startBeat = pass.startBeat;
    commit.endBeat = std::max (pass.startBeat, pass.endBeat);
    commit.points = std::move (lane.points);
    if (onCommit)
        onCommit (commit);
}

void AutomationWriteEngine::commitAll (double endBeat)
{
    if (pendingWrites.empty())
        return;
    // Taken out first: calls made from within the callbacks see no open passes.
    auto taken = std::exchange (pendingWrites, {});
    publishWriteMask();
    for (auto& [key, pass] : taken)
        commitEntry (key, pass, endBeat);
}

void AutomationWriteEngine::commitIdleTouches (juce::uint32 nowMs)
{
    if (mode != touchMode || pendingWrites.empty())
        return;
    std::vector<std::pair<TargetKey, PendingWrite>> taken;
    for (auto it = pendingWrites.begin(); it != pendingWrites.end();)
    {
        // With the last value at 4294967200 ms and now at 400, the unsigned difference is 496, so
        // the pass is taken.
        if ((juce::uint32)(nowMs - it->second.lastValueMs) >= 450u) // wraps correctly past 2^32
        {
            taken.emplace_back (it->first, std::move (it->second));
            it = pendingWrites.erase (it);
        }
        else
        {
            ++it;
        }
    }
    if (taken.empty())
        return;
    publishWriteMask();
    for (auto& [key, pass] : taken)
        commitEntry (key, pass, -1.0);
}

void AutomationWriteEngine::setMode (int newMode)
{
    newMode = juce::jlimit (0, 3, newMode);
    if (newMode == mode)
        return;
    // Runs before the switch, so open passes end under the mode they were recorded in.
    commitAll (-1.0);
    mode = newMode;
}

void AutomationWriteEngine::publishWriteMask()
{
    if (!onWriteMaskChanged)
        return;
    std::vector<AutomationWriteMask::Entry> mask;
    for (const auto& [key, pass] : pendingWrites)
    {
        int trackIndex = -1;
        if (resolve (key, trackIndex))
            mask.push_back ({key.parameterId, trackIndex});
    }
    const bool same = mask.size() == lastPublishedMask.size()
                   && std::equal (mask.begin(), mask.end(), lastPublishedMask.begin(), [] (auto& a, auto& b) {
                          return a.trackIndex == b.trackIndex && a.id == b.id;
                      });
    if (same)
        return;
    // Stored before the call, so a publish from within the callback compares with the new mask.
    lastPublishedMask = mask;
    onWriteMaskChanged (mask);
}
} // namespace Virodad
