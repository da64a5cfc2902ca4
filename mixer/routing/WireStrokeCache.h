#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <mutex>
#include <vector>

// The stroked outlines of the routing canvas's wires, by edge index and stroke
// (glow or core), kept while the wire's path, width and flattening accuracy stay:
// a zoom out, a pan, a hover or a new frame of the same activity reuse them.
// Strokes are made in content coordinates. Shared by the bands of one paint, which run on several threads:
// every call takes the lock; a stroke is made outside it and the first one kept.
class WireStrokeCache
{
public:
    enum class Stroke
    {
        glow,
        core,
        count
    };

    // The outline of `path` in `type` (dashed when `dashes` is given), made or reused; the
    // accuracy is Graphics::strokePath's extra accuracy (the caller's pixel scale).
    std::shared_ptr<const juce::Path> get (size_t edge, Stroke stroke, const juce::Path& path, const juce::PathStrokeType& type,
                                           float accuracy, const std::vector<float>& dashes = {});
    // Drops everything (a new snapshot renumbers the edges).
    void clear();
    int getStrokesMade() const;

private:
    struct Entry
    {
        juce::Path source;
        float width = -1.0f, accuracy = 0.0f;
        juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::mitered;
        juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::butt;
        std::vector<float> dashes;
        std::shared_ptr<const juce::Path> outline;
    };
    mutable std::mutex lock;
    std::vector<Entry> entries; // edge * count + stroke
    int strokesMade = 0;
};
