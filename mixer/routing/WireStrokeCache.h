#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The centre lines of the routing canvas's wires flattened to polylines (content
// coordinates), by edge index and stroke (plain, or cut into dashes), kept while the
// wire's path, dashes and flattening accuracy stay: a pan, a hover or a new frame of
// activity reuse them; a zoom flattens afresh. Shared by the bands of one paint, which
// run on several threads and ask for the same lines at about the same time: a kept line
// is found without a lock; one is made outside any and the first one kept.
class WireStrokeCache
{
public:
    using Line = std::vector<juce::Point<float>>;
    using Pieces = std::vector<Line>;

    enum class Stroke
    {
        plain,
        dashed,
        count
    };

    // `path` flattened as Graphics::strokePath would at `accuracy` (the caller's pixel scale),
    // cut by `dashes` (on and off lengths along the path, starting on) when given.
    std::shared_ptr<const Pieces> get (size_t edge, Stroke stroke, const juce::Path& path, float accuracy,
                                       const std::vector<float>& dashes = {});
    // Drops everything (a new snapshot renumbers the edges).
    void clear();
    int getStrokesMade() const;

    // The parts of `line` the dash pattern leaves on, each a polyline of its own.
    static Pieces dash (const Line& line, const std::vector<float>& pattern);

private:
    // One made line with what it was made from; never changed once shared.
    struct Entry
    {
        juce::Path source;
        float accuracy = 0.0f;
        std::vector<float> dashes;
        Pieces pieces;
    };
    using Slot = std::atomic<std::shared_ptr<const Entry>>;
    static constexpr size_t slotsPerChunk = 256, chunkCount = 1024; // edge * count + stroke below their product
    struct Chunk
    {
        std::array<Slot, slotsPerChunk> slots;
    };
    // Chunks are added (first one kept) and never moved or dropped before the cache.
    std::array<std::atomic<Chunk*>, chunkCount> chunks{};
    Slot* slotFor (size_t slot);
    std::atomic<int> strokesMade{0};

public:
    WireStrokeCache() = default;
    ~WireStrokeCache();
    WireStrokeCache (const WireStrokeCache&) = delete;
    WireStrokeCache& operator= (const WireStrokeCache&) = delete;
};
