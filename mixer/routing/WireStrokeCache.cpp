#include "mixer/routing/WireStrokeCache.h"

#include <cmath>

// Hand-off between the bands of one paint: entries change only under the lock; a line
// is handed out as a shared pointer to const pieces, so one replaced meanwhile is retired
// when the last band drawing it lets go.

namespace
{
WireStrokeCache::Line flatten (const juce::Path& path, float accuracy)
{
    // The tolerance PathStrokeType uses for a stroke at this accuracy.
    juce::PathFlatteningIterator it (path, {}, juce::Path::defaultToleranceForMeasurement / std::max (accuracy, 0.01f));
    WireStrokeCache::Line line;
    while (it.next())
    {
        if (it.subPathIndex == 0 && !line.empty())
            break; // a wire is one sub-path
        if (line.empty())
            line.emplace_back (it.x1, it.y1);
        line.emplace_back (it.x2, it.y2);
    }
    return line;
}
} // namespace

WireStrokeCache::Pieces WireStrokeCache::dash (const Line& line, const std::vector<float>& pattern)
{
    Pieces pieces;
    float total = 0.0f;
    for (auto d : pattern)
        total += std::max (d, 0.0f);
    if (line.size() < 2 || pattern.empty() || total <= 0.0f)
    {
        if (line.size() >= 2)
            pieces.push_back (line);
        return pieces;
    }
    size_t which = 0;
    float left = std::max (pattern[0], 0.0f);
    bool on = true;
    Line current{line.front()};
    for (size_t i = 1; i < line.size(); ++i)
    {
        auto from = line[i - 1];
        const auto to = line[i];
        float length = from.getDistanceFrom (to);
        while (length > 0.0f && left < length)
        {
            // The pattern changes within this segment.
            const auto at = from + (to - from) * (left / length);
            if (on)
            {
                current.push_back (at);
                if (current.size() >= 2)
                    pieces.push_back (std::move (current));
            }
            current = {at};
            length -= left;
            from = at;
            on = !on;
            which = (which + 1) % pattern.size();
            left = std::max (pattern[which], 0.0f);
        }
        left -= length;
        if (on)
            current.push_back (to);
    }
    if (on && current.size() >= 2)
        pieces.push_back (std::move (current));
    return pieces;
}

std::shared_ptr<const WireStrokeCache::Pieces> WireStrokeCache::get (size_t edge, Stroke stroke, const juce::Path& path, float accuracy,
                                                                     const std::vector<float>& dashes)
{
    const size_t slot = edge * (size_t)Stroke::count + (size_t)stroke;
    auto matches = [&] (const Entry& e) { return e.pieces != nullptr && e.accuracy == accuracy && e.dashes == dashes && e.source == path; };
    {
        const std::scoped_lock l (lock);
        if (slot < entries.size() && matches (entries[slot]))
            return entries[slot].pieces;
    }
    auto line = flatten (path, accuracy);
    auto pieces = std::make_shared<Pieces> (dashes.empty() ? Pieces{std::move (line)} : dash (line, dashes));
    const std::scoped_lock l (lock);
    if (entries.size() <= slot)
        entries.resize (slot + 1);
    auto& e = entries[slot];
    if (!matches (e))
    {
        e = {path, accuracy, dashes, std::move (pieces)};
        ++strokesMade;
    }
    return e.pieces;
}

void WireStrokeCache::clear()
{
    const std::scoped_lock l (lock);
    entries.clear();
}

int WireStrokeCache::getStrokesMade() const
{
    const std::scoped_lock l (lock);
    return strokesMade;
}
