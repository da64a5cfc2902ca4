/*
 * Keeps drawn tiles in a list ordered by last use, with a map from owner and column to the tile's
 * place in it. A caller tries find first and, on null, draws into the image that store returns.
 * List iterators survive splicing, so a tile can move to the front without touching the map.
 */
#include "arrangement/tracklane/LaneTileCache.h"

const juce::Image* LaneTileCache::find (const void* owner, int column, juce::uint64 key)
{
    const auto it = index.find ({owner, column});
    // A tile with an outdated key is a miss but stays filed, so store can reuse its image when the
    // height still matches.
    if (it == index.end() || it->second->key != key)
        return nullptr;
    order.splice (order.begin(), order, it->second);
    return &it->second->image;
}

juce::Image& LaneTileCache::store (const void* owner, int column, juce::uint64 key, int height)
{
    height = std::max (1, height);
    ++drawn;
    auto it = index.find ({owner, column});
    if (it == index.end())
    {
        order.push_front ({owner, column, key, {}});
        it = index.emplace (std::make_pair (owner, column), order.begin()).first;
    }
    else
        order.splice (order.begin(), order, it->second);
    auto& tile = *it->second;
    tile.key = key;
    if (! tile.image.isValid() || tile.image.getHeight() != height)
    {
        // The old image leaves the total before the new one enters it. A tile 100 pixels high
        // counts as 256 * 100 * 3 = 76800 bytes.
        used -= tile.image.isValid() ? bytesOf (tile.image) : 0;
        tile.image = juce::Image (juce::Image::RGB, tileWidth, height, false, juce::SoftwareImageType());
        used += bytesOf (tile.image);
    }
    // The tile just stored is at the front and eviction works from the back, so the reference
    // returned below stays valid.
    evictBeyondBudget();
    return tile.image;
}

void LaneTileCache::forget (const void* owner)
{
    for (auto it = order.begin(); it != order.end();)
        if (it->owner == owner)
        {
            used -= bytesOf (it->image);
            // The map entry goes first, because its key is read from the list node that the next
            // line destroys.
            index.erase ({it->owner, it->column});
            it = order.erase (it);
        }
        else
            ++it;
}

void LaneTileCache::evictBeyondBudget()
{
    // The newest tile always stays, whatever the budget.
    while (used > budget && order.size() > 1)
    {
        auto& last = order.back();
        used -= bytesOf (last.image);
        index.erase ({last.owner, last.column});
        order.pop_back();
    }
}
