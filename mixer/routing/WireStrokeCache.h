#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <mutex>
#include <vector>

// The centre lines of the routing canvas's wires flattened to polylines (content
// coordinates), by edge index and stroke (plain, or cut into dashes), kept while the
// wire's path, dashes and flattening accuracy stay: a pan, a hover or a new frame of
// activity reuse them; a zoom flattens afresh. Shared by the bands of one paint, which
// run on several threads: every call takes the lock; a line is made outside it and the
// first one kept.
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
    struct Entry
    {
        juce::Path source;
        float accuracy = 0.0f;
        std::vector<float> dashes;
        std::shared_ptr<const Pieces> pieces;
    };
    mutable std::mutex lock;
    std::vector<Entry> entries; // edge * count + stroke
    int strokesMade = 0;
};
