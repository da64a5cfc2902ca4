#include "mixer/routing/WireStrokeCache.h"

#include <cmath>

// Hand-off between the bands of one paint: a slot holds a shared pointer to a const entry,
// swapped whole (atomically), so a band reads an entry no one changes; one replaced meanwhile
// is retired when the last band drawing it lets go.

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

WireStrokeCache::~WireStrokeCache()
{
    for (auto& c : chunks)
        delete c.load();
}

WireStrokeCache::Slot* WireStrokeCache::slotFor (size_t slot)
{
    const size_t c = slot / slotsPerChunk;
    if (c >= chunkCount)
        return nullptr;
    auto* chunk = chunks[c].load (std::memory_order_acquire);
    if (chunk == nullptr)
    {
        auto made = std::make_unique<Chunk>();
        if (chunks[c].compare_exchange_strong (chunk, made.get(), std::memory_order_acq_rel))
            chunk = made.release();
    }
    return &chunk->slots[slot % slotsPerChunk];
}

std::shared_ptr<const WireStrokeCache::Pieces> WireStrokeCache::get (size_t edge, Stroke stroke, const juce::Path& path, float accuracy,
                                                                     const std::vector<float>& dashes)
{
    auto matches = [&] (const std::shared_ptr<const Entry>& e) {
        return e != nullptr && e->accuracy == accuracy && e->dashes == dashes && e->source == path;
    };
    auto piecesOf = [] (std::shared_ptr<const Entry> e) { return std::shared_ptr<const Pieces> (e, &e->pieces); };
    auto* slot = slotFor (edge * (size_t)Stroke::count + (size_t)stroke);
    auto kept = slot != nullptr ? slot->load() : nullptr;
    if (matches (kept))
        return piecesOf (std::move (kept));
    auto line = flatten (path, accuracy);
    auto made = std::make_shared<const Entry> (Entry{path, accuracy, dashes, dashes.empty() ? Pieces{std::move (line)} : dash (line, dashes)});
    if (slot == nullptr)
        return piecesOf (std::move (made));
    // The first line made for this path is kept; a band that made another draws the kept one.
    while (!matches (kept))
        if (slot->compare_exchange_weak (kept, made))
        {
            ++strokesMade;
            return piecesOf (std::move (made));
        }
    return piecesOf (std::move (kept));
}

void WireStrokeCache::clear()
{
    for (auto& c : chunks)
        if (auto* chunk = c.load())
            for (auto& s : chunk->slots)
                s.store (nullptr);
}

int WireStrokeCache::getStrokesMade() const { return strokesMade.load(); }
