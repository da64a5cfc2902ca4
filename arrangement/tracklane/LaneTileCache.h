#pragma once

#include <juce_graphics/juce_graphics.h>

#include <list>
#include <map>
#include <utility>

// Opaque pictures of lane strips, a fixed width each, that a lane blits
// instead of painting its grid and clips again: the software renderer
// spends a frame blending clip bodies otherwise. A tile is valid for the key
// it was drawn with; past the byte budget the least recently used go.
// Message thread only.
class LaneTileCache
{
public:
    static constexpr int tileWidth = 256;

    explicit LaneTileCache (size_t budgetBytes = (size_t) 64 << 20) : budget (budgetBytes) {}

    // The owner's tile of that column if it was drawn with that key, else null.
    const juce::Image* find (const void* owner, int column, juce::uint64 key);
    // A tile to draw into (contents undefined), filed under that key.
    juce::Image& store (const void* owner, int column, juce::uint64 key, int height);
    // Drops the owner's tiles; a lane calls it when it goes.
    void forget (const void* owner);

    size_t bytes() const { return used; }
    int tileCount() const { return (int) order.size(); }
    // How many tiles were drawn since the cache began.
    // Kept for tests: they count redraws to prove the cache holds.
    juce::int64 tilesDrawn() const { return drawn; }

private:
    struct Tile
    {
        const void* owner = nullptr;
        int column = 0;
        juce::uint64 key = 0;
        juce::Image image;
    };
    static size_t bytesOf (const juce::Image& image) { return (size_t) image.getWidth() * (size_t) image.getHeight() * 3; }
    void evictBeyondBudget();

    size_t budget, used = 0;
    juce::int64 drawn = 0;
    std::list<Tile> order; // most recently used first
    std::map<std::pair<const void*, int>, std::list<Tile>::iterator> index;
};
