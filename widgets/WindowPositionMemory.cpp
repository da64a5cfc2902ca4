/*
 * Keeps window bounds in a map by key and gives each entry a rising stamp, which serves both to
 * evict the oldest entry and to order the saved list. Loading goes through remember, so the file's
 * entries meet the same checks and the same capacity as live ones.
 */
#include "widgets/WindowPositionMemory.h"

#include "Common/WindowPositionsElement.h"

#include <algorithm>

void WindowPositionMemory::remember (const juce::String& key, juce::Rectangle<int> bounds, bool parented)
{
    if (key.isEmpty() || bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;
    // Remembering a known key again replaces its bounds and renews its stamp, which moves it to
    // the back of the eviction order.
    entries[key] = {bounds, parented, nextSequence++};
    while ((int) entries.size() > capacity)
    {
        // Oldest stamp first; on equal stamps the first key, as the map walks.
        auto oldest = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->second.sequence < oldest->second.sequence)
                oldest = it;
        entries.erase (oldest);
    }
}

std::optional<WindowPositionMemory::Found> WindowPositionMemory::lookup (const juce::String& key) const
{
    if (auto it = entries.find (key); it != entries.end())
        return Found{it->second.bounds, it->second.parented};
    return std::nullopt;
}

void WindowPositionMemory::loadFromXml (const juce::XmlElement& settingsRoot)
{
    const auto* element = settingsRoot.getChildByName ("WindowPositions");
    if (element == nullptr)
        return;
    entries.clear();
    nextSequence = 0;
    // Most recent first in the file: walking backwards gives the oldest the
    // smallest stamp, so the order survives a round trip.
    const auto positions = Virodad::readWindowPositions (*element);
    // For a file listing A, B, C the stamps become C 0, B 1, A 2. If a key appears twice, the one
    // nearer the front is remembered last and wins.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        remember (it->key, {it->x, it->y, it->w, it->h}, it->parented);
}

void WindowPositionMemory::saveToXml (juce::XmlElement& settingsRoot) const
{
    std::vector<std::pair<juce::int64, Virodad::WindowPosition>> sorted;
    for (const auto& [key, e] : entries)
        sorted.push_back ({e.sequence,
                           {key, e.bounds.getX(), e.bounds.getY(), e.bounds.getWidth(), e.bounds.getHeight(), e.parented}});
    // Descending stamps put the newest first, the order loadFromXml relies on: 5, 9, 7 is written
    // as 9, 7, 5.
    std::sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Virodad::WindowPosition> positions;
    for (auto& s : sorted)
        positions.push_back (s.second);
    Virodad::writeWindowPositions (settingsRoot, positions);
}
