#include "shell/ops/AutomationRecording.h"

#include "store/actions/AutomationActions.h"

#include <cmath>

namespace Virodad
{
namespace
{
void replaceAndShow (VirodadStore::StateStore& store, int trackIndex, const juce::String& id, double start, double end,
                     std::vector<VirodadStore::AutomationPointState> points)
{
    VirodadStore::ReplaceAutomationRangeAction replace;
    replace.trackIndex = trackIndex;
    replace.parameterId = id;
    replace.startBeat = start;
    replace.endBeat = end;
    replace.points = std::move (points);
    store.dispatch (replace);
    VirodadStore::SetAutomationLaneEnabledAction show;
    show.trackIndex = trackIndex;
    show.parameterId = id;
    show.enabled = true;
    show.undo = VirodadStore::makeActionUndoInfo ("Toggle automation lane", true, false);
    store.dispatch (show);
}
} // namespace

bool AutomationRecordBuffer::add (int trackIndex, const juce::String& targetId, double beat, float value)
{
    if (targetId.isEmpty() || beat < 0.0)
        return false;
    const float v = juce::jlimit (0.0f, 1.0f, value);
    auto& points = entries[{trackIndex, targetId}];
    if (!points.empty())
    {
        auto& last = points.back();
        if (std::abs (last.beatPosition - beat) < samePositionBeats)
        {
            last.value = v;
            return false;
        }
        if (std::abs (last.value - v) < thinningValue && beat - last.beatPosition < thinningBeats)
            return false;
    }
    VirodadStore::AutomationPointState point;
    point.beatPosition = beat;
    point.value = v;
    points.push_back (point);
    return true;
}

bool AutomationRecordBuffer::commit (VirodadStore::StateStore& store)
{
    if (entries.empty())
        return false;
    bool wrote = false;
    {
        const VirodadStore::StateStore::ScopedTransaction group (store, "Record automation");
        for (auto& [key, points] : entries)
        {
            if (points.empty())
                continue;
            double start = points.front().beatPosition, end = start;
            for (const auto& p : points)
            {
                start = juce::jmin (start, p.beatPosition);
                end = juce::jmax (end, p.beatPosition);
            }
            replaceAndShow (store, key.first, key.second, start, end, points);
            wrote = true;
        }
    }
    entries.clear();
    return wrote;
}

void commitLiveAutomationPass (VirodadStore::StateStore& store, const AutomationWriteEngine::Commit& pass)
{
    if (pass.points.empty() || pass.parameterId.isEmpty())
        return;
    std::vector<VirodadStore::AutomationPointState> points;
    for (const auto& p : pass.points)
    {
        VirodadStore::AutomationPointState s;
        s.beatPosition = p.beatPosition;
        s.value = p.value;
        s.curve = p.curve;
        s.shape = p.shape;
        points.push_back (s);
    }
    const VirodadStore::StateStore::ScopedTransaction group (store, "Write automation");
    replaceAndShow (store, pass.trackIndex, pass.parameterId, pass.startBeat, pass.endBeat, std::move (points));
}
} // namespace Virodad
