#include "mixer/routing/WireStrokeCache.h"

// Hand-off between the bands of one paint: entries change only under the lock; an outline
// is handed out as a shared pointer to a const path, so one replaced meanwhile is retired
// when the last band drawing it lets go.

std::shared_ptr<const juce::Path> WireStrokeCache::get (size_t edge, Stroke stroke, const juce::Path& path,
                                                        const juce::PathStrokeType& type, float accuracy,
                                                        const std::vector<float>& dashes)
{
    const size_t slot = edge * (size_t)Stroke::count + (size_t)stroke;
    auto matches = [&] (const Entry& e) {
        return e.outline != nullptr && e.width == type.getStrokeThickness() && e.joint == type.getJointStyle()
               && e.cap == type.getEndStyle() && e.accuracy == accuracy && e.dashes == dashes && e.source == path;
    };
    {
        const std::scoped_lock l (lock);
        if (slot < entries.size() && matches (entries[slot]))
            return entries[slot].outline;
    }
    auto outline = std::make_shared<juce::Path>();
    if (dashes.empty())
        type.createStrokedPath (*outline, path, {}, accuracy);
    else
        type.createDashedStroke (*outline, path, dashes.data(), (int)dashes.size(), {}, accuracy);
    const std::scoped_lock l (lock);
    if (entries.size() <= slot)
        entries.resize (slot + 1);
    auto& e = entries[slot];
    if (!matches (e))
    {
        e = {path, type.getStrokeThickness(), accuracy, type.getJointStyle(), type.getEndStyle(), dashes, std::move (outline)};
        ++strokesMade;
    }
    return e.outline;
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
